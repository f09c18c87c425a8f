/*
 * Turns two hexadecimal fields into one program-memory write and confirms it by reading the word
 * back. Write parses the fields, locks the buttons, decides from the program mode whether the old
 * content must be looked at first, and leaves the driver calls to WriteAndCheck. Driver failures
 * and a differing read-back go through Error, which shows a message and then leaves the same text
 * as the status.
 */
#include "WriteOneWord.h"

#include "Messages.h"
#include "TargetState.h"

#include <cstdio>

namespace zul {

namespace {

std::string Hex4(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

}  // namespace

std::optional<uint32_t> ParseHexWord(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    const std::string t = text.substr(first, text.find_last_not_of(' ') - first + 1);
    // Six digits give at most 0xFFFFFF, so the value neither overflows here nor turns negative
    // when the address is later cast to int32_t.
    if (t.empty() || t.size() >= 7) return std::nullopt;
    uint32_t value = 0;
    for (char c : t) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        // For "3f" the value goes 0, 3, then 3 * 16 + 15 = 63.
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return value;
}

void TWriteOne::Error(const std::string& text) {
    presenter_.show(text, "ICD Error", MessageKind::Error, ButtonSet::Ok);
    state_.SetStatusText(text);
}

void TWriteOne::WriteAndCheck(uint32_t address, uint32_t value) {
    uint8_t error[256] = {0};
    const uint16_t word = static_cast<uint16_t>(value);
    uint16_t back = 0;
    // The read runs only if the write succeeded, so the error buffer belongs to whichever call
    // failed.
    if (!dbg_.DBG_WRITE_ROM(0, static_cast<int32_t>(address), 1, &word, error, 255) ||
        !dbg_.DBG_READ_ROM(0, static_cast<int32_t>(address), 1, &back, error, 255)) {
        Error(FromShortString(error));
        return;
    }
    // The sentence names the word read back, not the one asked for, so on a mismatch the error
    // shows what the memory really holds.
    const std::string sentence = Hex4(back) + " was written to address " + Hex4(address);
    if (back == word)
        state_.SetStatusText(sentence);
    else
        Error(sentence);
}

void TWriteOne::Write(const std::string& addressText, const std::string& valueText,
                      const std::function<void(bool)>& enableWrite) {
    const auto address = ParseHexWord(addressText);
    const auto value = ParseHexWord(valueText);
    if (!address || !value) {
        presenter_.show("Please enter valid hexidecimal values", "Format Error", MessageKind::Error, ButtonSet::Ok);
        return;
    }
    if (enableAdvanced_) enableAdvanced_(false);
    if (enableWrite) enableWrite(false);
    // Normal mode writes without looking; any other mode reads the word first, and a failed read
    // or a No answer writes nothing.
    if (state_.ProgramMode == kProgramNormal) {
        WriteAndCheck(*address, *value);
    } else {
        uint16_t current = 0;
        uint8_t error[256] = {0};
        if (!dbg_.DBG_READ_ROM(0, static_cast<int32_t>(*address), 1, &current, error, 255)) {
            Error(FromShortString(error));
        } else if (current == 0x3FFF) {
            WriteAndCheck(*address, *value);
        } else if (presenter_.show("The address is already programmed, write may not work with this programming "
                                   "mode,try changing the mode to normal, if supported and try it again.Do you still "
                                   "want to continue with the write?",
                                   "ICD Warning", MessageKind::Warning, ButtonSet::YesNo) == MessageAnswer::Yes) {
            WriteAndCheck(*address, *value);
        }
    }
    if (enableWrite) enableWrite(true);
    if (enableAdvanced_) enableAdvanced_(true);
}

}  // namespace zul
