/*
 * Keeps the text and flags of the compile status window and tells registered observers which row
 * changed. beginCompile resets the state and stores the two extensions, report translates each
 * progress code into row updates, and endCompile puts the collected output file list or the error
 * on show. announceHold then passes on the decision that DecideHold works out from the hold flags.
 * State is changed before the matching notification, so observers read the new values.
 */
#include "CompileStatus.h"

#include "AsciiCase.h"

#include <algorithm>
#include <optional>

namespace zul {

namespace {

// Strips spaces only, not tabs; a text of nothing but spaces becomes empty.
std::string withoutLeadingBlanks(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
}

// The output file that a "Writing ..." code announces; nullopt for other codes.
std::optional<std::string> outputFileOfCode(uint8_t code, const std::string& outputExtension,
                                            const std::string& listingExtension) {
    switch (code) {
    case 80:
        return UpperCaseAscii(outputExtension);
    case 90:
        return "SYM";
    case 91:
        return "TRE";
    case 92:
        return "STA";
    case 93:
        return UpperCaseAscii(listingExtension);
    case 95:
        return "$$$";
    case 96:
        return "PJT";
    case 97:
        return "MAP";
    case 98:
        return "COD";
    case 99:
        return "COF";
    default:
        return std::nullopt;
    }
}

}  // namespace

// Bit 0x40 holds the window after an error, bit 0x80 without 0x20 after a clean compile, and 0x20
// asks for a timed hold with the seconds in the high byte. For example, 0x0560 gives 5 seconds
// after a clean compile but waits for dismissal after an error. 0x05A0 gives 5 seconds when clean
// and no hold at all after an error.
HoldDecision DecideHold(uint16_t holdFlags, bool hadError) {
    HoldDecision decision;
    bool timed = holdFlags & 0x20;
    if (hadError ? (holdFlags & 0x40) : ((holdFlags & 0x80) && !(holdFlags & 0x20))) {
        decision.untilDismissed = true;
        timed = false;
    }
    if (timed && !((holdFlags & 0xFF) == 0xA0 && hadError)) decision.timedSeconds = holdFlags >> 8;
    return decision;
}

// Observers are kept as plain pointers, so each must be removed before it is destroyed. One added
// twice is called twice, and a single removal drops both entries.
void CompileStatus::addObserver(CompileStatusObserver* observer) { observers_.push_back(observer); }

void CompileStatus::removeObserver(CompileStatusObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

// Walks the live list, so an observer must not add or remove observers from inside the callback.
void CompileStatus::changed(StatusRow row) {
    for (auto* observer : observers_) observer->rowChanged(state_, row);
}

void CompileStatus::processMessages() {
    for (auto* observer : observers_) observer->processMessages();
}

void CompileStatus::setCaption(const std::string& caption) {
    state_.caption = caption;
    changed(StatusRow::Caption);
}

void CompileStatus::beginCompile(const std::string& sourcePath, const std::string& outputExtension,
                                 const std::string& listingExtension) {
    // Kept because report needs them later to name the files behind codes 80 and 93.
    outputExtension_ = outputExtension;
    listingExtension_ = listingExtension;
    state_.lineCount = 0;
    state_.outputFiles = "Output files: ERR";
    state_.line1 = "Project:  " + sourcePath;
    // Rows of an earlier compile are cleared so that nothing stale is shown.
    state_.line2.clear();
    state_.line3.clear();
    state_.line7.clear();
    state_.romPercent = state_.ramPercent = 0;
    state_.romText.clear();
    state_.ramText.clear();
    state_.error1.clear();
    state_.error2.clear();
    state_.line7Shown = false;
    state_.barsShown = false;
    state_.errorPanelShown = false;
    state_.animationShown = true;
    changed(StatusRow::Line1);
    changed(StatusRow::Layout);
}

void CompileStatus::appendOutputFile(const std::string& name) { state_.outputFiles += "  " + name; }

void CompileStatus::report(uint8_t show, const char* text, uint32_t fullCode) {
    // Only the low byte selects the action below.
    const uint8_t code = static_cast<uint8_t>(fullCode);
    const std::string message = text ? text : "";
    std::optional<std::string> line3;
    bool pump = false;

    if (code >= 151) {
        // Codes from 151 up carry a line increment: 151 adds 1 line, 255 adds 105.
        state_.lineCount += code - 150;
        state_.line2 = "Lines: " + std::to_string(state_.lineCount);
        changed(StatusRow::LineCount);
        pump = true;
    } else if (code == 20) {
        state_.line2 = message;
        changed(StatusRow::Line2);
    } else if (code == 21) {
        state_.line7 = message;
        changed(StatusRow::Line7);
    } else if (code == 101) {
        state_.romPercent = show;
        state_.romText = message;
        changed(StatusRow::Rom);
    } else if (code == 102) {
        state_.ramPercent = show;
        state_.ramText = message;
        // The bars appear with the RAM report, so a ROM report that came earlier is already stored
        // when they show.
        state_.barsShown = true;
        state_.line7Shown = true;
        changed(StatusRow::Ram);
        changed(StatusRow::Layout);
    } else if (auto file = outputFileOfCode(code, outputExtension_, listingExtension_)) {
        // This branch stands before the 70 to 89 range because code 80 lies in both; the other way
        // round its file would be missing from the list.
        appendOutputFile(*file);
        line3 = withoutLeadingBlanks(message);
        pump = true;
    } else if ((code >= 70 && code <= 89) || code == 94) {
        line3 = withoutLeadingBlanks(message);
        pump = true;
    }

    if (show != 0) line3 = message;
    if (line3) {
        state_.line3 = *line3;
        changed(StatusRow::Line3);
    }
    if (pump) processMessages();
}

void CompileStatus::endCompile(bool hadError, const std::string& errorFile, uint16_t line,
                               const std::string& errorText) {
    // Empty here means that no line count and no text for this row arrived during the compile.
    if (state_.line2.empty()) {
        state_.line2 = "Compilation complete.";
        changed(StatusRow::Line2);
    }
    // Replaces the last progress text with the collected list, such as "Output files: ERR  COF".
    state_.line3 = state_.outputFiles;
    changed(StatusRow::Line3);
    state_.animationShown = false;
    if (hadError) {
        state_.barsShown = false;
        state_.errorPanelShown = true;
        state_.line7Shown = true;
        state_.error1 = errorFile + ",  Line " + std::to_string(line);
        state_.error2 = errorText;
        changed(StatusRow::Layout);
        changed(StatusRow::ErrorPanel);
    } else {
        // barsShown is left alone, so usage bars reported during a clean compile stay visible.
        state_.errorPanelShown = false;
        changed(StatusRow::Layout);
    }
}

void CompileStatus::announceHold(const HoldDecision& hold) {
    for (auto* observer : observers_) observer->finished(state_, hold);
}

}  // namespace zul
