/*
 * Carries one download through an ordered chain: compare the file's target with the detected part,
 * settle and write the burn-time ID, check the voltage, call the driver, then read its
 * verification report. A step that returns false stops the chain and leaves its reason in
 * failure_, from which DownloadFile builds Outcome. While the driver works, it reports through a
 * static callback that finds the current ProgressWindow by a file-level pointer. The ID travels in
 * a PendingId from the step that writes it to the commit after the driver's success.
 */
#include "Download.h"

#include "MRUList.h"
#include "Messages.h"
#include "SettingsListeners.h"
#include "TargetState.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

namespace zul {

namespace {

// The driver's callback is a plain function pointer with no context argument, so the window it
// must reach is kept here. The window built last wins; null means the callback has nowhere to
// report.
ProgressWindow* g_progress = nullptr;

std::string Fixed2(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

}  // namespace

const char* const kNoBurnCodeAnswer =
    "The burn-time ID must be entered, and no one can enter it on this run; nothing was downloaded.";

ProgressWindow::ProgressWindow(IProgressView& view) : view_(view) { g_progress = this; }

ProgressWindow::~ProgressWindow() {
    // A newer window may have taken the pointer over; clearing it then would cut that one off from
    // the driver.
    if (g_progress == this) g_progress = nullptr;
}

uint8_t ProgressWindow::Progress(int32_t percent, bool cancelAllowed, const std::string& text) {
    // cancelEnabled_ starts at -1, which equals neither 0 nor 1, so the first call sets the button
    // whatever its state; later calls touch the view only on a change.
    if (cancelEnabled_ != int(cancelAllowed)) {
        cancelEnabled_ = cancelAllowed;
        view_.SetCancelEnabled(cancelAllowed);
    }
    view_.SetCaption(text);
    // The first call of an operation opens the window and drops a cancel request left from before.
    // Finish must therefore follow each driver operation, or the next one would start as already
    // active and keep the old request.
    if (!active_) {
        active_ = true;
        cancelRequested_ = false;
        view_.SetPercent(-1);
        view_.SetPercent(0);
        view_.Show();
        view_.ProcessEvents();
    } else if (cancelRequested_) {
        active_ = false;
        view_.Hide();
    }
    // Keeps the low byte only: 100 stays 100, and -1 becomes 255, so a driver value can never be
    // taken for the -1 that clears the label.
    view_.SetPercent(percent & 0xFF);
    return cancelRequested_ ? 0 : 1;
}

void ProgressWindow::Finish() {
    active_ = false;
    view_.Hide();
}

uint8_t ProgressWindow::DriverProgressCallback(int32_t percent, uint8_t cancelEnabled, const uint8_t* text) {
    // With no window nobody can cancel, so the answer is 1, the same as from a window without a
    // cancel request.
    if (!g_progress) return 1;
    return g_progress->Progress(percent, cancelEnabled == 1, text ? FromShortString(text) : "");
}

std::vector<uint8_t> BuildIdImage(const std::string& id, bool binary, bool byteWide, size_t size) {
    if (binary) {
        std::vector<uint8_t> bytes(size, 0);
        // Text that is not a number counts as 0. The value is stored low byte first: 0x1234 in 4
        // byte-wide places gives 34 12 00 00.
        const uint32_t value = ParseIdNumber(id).value_or(0);
        if (byteWide) {
            for (size_t k = 0; k < std::min<size_t>(size, 4); ++k) bytes[k] = static_cast<uint8_t>(value >> (8 * k));
        } else {
            // Each value byte takes a two-byte word with 0x34 as its high byte, so 0x1234 in 8
            // bytes gives 34 34 12 34 00 34 00 34.
            for (size_t j = 0; j < std::min<size_t>(4, size / 2); ++j) {
                bytes[2 * j] = static_cast<uint8_t>(value >> (8 * j));
                bytes[2 * j + 1] = 0x34;
            }
        }
        return bytes;
    }
    std::vector<uint8_t> bytes(size, '0');
    if (byteWide) {
        // Text is right-aligned over the '0' fill and loses its front when too long: in 4 bytes
        // "42" becomes "0042" and "12345" becomes "2345".
        const size_t n = std::min(id.size(), size);
        for (size_t k = 0; k < n; ++k) bytes[size - n + k] = static_cast<uint8_t>(id[id.size() - n + k]);
    } else {
        // Here the text is left-aligned, one character to a word, and words past its end carry 0:
        // "AB" in 8 bytes gives 41 34 42 34 00 34 00 34.
        for (size_t j = 0; j < size / 2; ++j) {
            bytes[2 * j] = j < id.size() ? static_cast<uint8_t>(id[j]) : 0;
            bytes[2 * j + 1] = 0x34;
        }
    }
    return bytes;
}

size_t HexDataBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    size_t bytes = 0;
    std::string line;
    while (std::getline(in, line)) {
        // A record is a colon, two digits of byte count, four of address and two of type, so 9
        // characters from the colon are needed; shorter lines are skipped. ":10010000..." has type
        // 00 and adds 16.
        const size_t colon = line.find(':');
        if (colon == std::string::npos || line.size() < colon + 9) continue;
        const long long count = ParseHexNumber(line.substr(colon + 1, 2)),
                        type = ParseHexNumber(line.substr(colon + 7, 2));
        // Unreadable digits end the count just as the end record does, and the bytes counted so
        // far are returned.
        if (count < 0 || type < 0 || type == 1) break;
        if (type == 0) bytes += static_cast<size_t>(count);
    }
    return bytes;
}

std::string DownloadResultLine(const DownloadResult& result) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", result.seconds);
    return (result.part.empty() ? std::string("the target") : result.part) + ": " + std::to_string(result.bytes) +
           (result.bytes == 1 ? " byte" : " bytes") + " downloaded and verified in " + seconds + " s";
}

bool TBurnLog::LogBurn(const std::string& id, const std::string& hexFile) {
    std::ofstream out(fileName_, std::ios::app);
    if (!out) return false;
    const std::time_t now = std::time(nullptr);
    char when[64];
    std::strftime(when, sizeof when, "%c", std::localtime(&now));
    out << when << '\t' << hexFile << '\t' << "ID value: " << id << '\n';
    // Flushed before the stream is tested, so that a failed write shows in the answer instead of
    // being lost when the stream closes.
    out.flush();
    return static_cast<bool>(out);
}

DownloadRoad::DownloadRoad(const DbgEntries& dbg, TTargetState& state, TMRUList& recent, Views views)
    : dbg_(dbg), state_(state), recent_(recent), views_(views) {}

void DownloadRoad::Error(const std::string& text) {
    // Also records the text, so the status line can repeat the reason. A later Error or Fail in
    // the same download replaces it.
    failure_ = text;
    views_.presenter.show(text, "ICD Error", MessageKind::Error, ButtonSet::Ok);
}

bool DownloadRoad::Fail(const std::string& reason) {
    // Records the reason without a message, for cases where the user has already seen a question
    // or the verification window.
    failure_ = reason;
    return false;
}

bool DownloadRoad::CheckTargetForFile(const std::string& file, bool checkTarget, std::string& detected) {
    std::string codeTarget;
    if (LowerAscii(file).find(".hex") != std::string::npos) {
        THexCommentInfo comments;
        if (!comments.LoadFromFile(file)) {
            // An unreadable file or an invalid burn-time line: nothing is downloaded.
            Error("The file " + file + " cannot be read or its burn-time ID line is invalid.");
            return false;
        }
        if (!comments.GetHeaderMessage().empty())
            views_.presenter.show(comments.GetHeaderMessage(), "ICD", MessageKind::Information, ButtonSet::Ok);
        codeTarget = comments.GetTargetName();
    } else if (CoffTarget) {
        try {
            codeTarget = CoffTarget(file);
        } catch (const std::exception&) {
            // An unreadable COFF target counts as unknown: the comparison below is skipped and the
            // download may go on.
            codeTarget.clear();
        }
    }
    if (!checkTarget) return true;
    uint8_t name[256] = {0}, error[256] = {0};
    if (dbg_.DBG_GET_TARGET_NAME(name, 255, 0, error, 255)) {
        detected = FromShortString(name);
        // The names must match exactly, case included; an empty name on either side leaves nothing
        // to compare and passes.
        if (!codeTarget.empty() && !detected.empty() && codeTarget != detected) {
            // No is the default: Return alone never writes one part's image into another part.
            if (views_.presenter.showWithDefault(
                    "The detected target name: " + detected + " does not match the code's target: " + codeTarget +
                        ". Do you want to continue anyway?",
                    "ICD", MessageKind::Confirmation, ButtonSet::YesNo, MessageAnswer::No) == MessageAnswer::Yes)
                return true;
            return Fail("the detected target " + detected + " does not match the code's target " + codeTarget);
        }
        return true;
    }
    // The driver's error comes first because Outcome shows only the first line of the text.
    std::string text = FromShortString(error) + "\n\nTarget detection problems may be due to the ICD firmware not "
                                                "supporting\nyour target chip's family type\n";
    uint8_t families = 0, raw = 0, familyError[256] = {0};
    if (dbg_.DBG_GET_SUPPORTED_TARGETS(&families, &raw, familyError, 255)) {
        text += "The current ICD firmware supports the following targets:\n";
        if (families & 2) text += "PIC16 ";
        if (families & 4) text += "PIC18 ";
        text += "\n";
    }
    text += "\nTo use firmware that does support your target's device family,\nuse the Update Firmware button and "
            "select the appropriate firmware from\nthe Latest Compatible Firmware list.";
    Error(text);
    return false;
}

bool DownloadRoad::PrepareBurnTimeId(const std::string& file, std::optional<PendingId>& pending) {
    // Answering true with pending empty means the file has no burn-time ID to handle; false stops
    // the download.
    pending.reset();
    if (LowerAscii(file).find(".hex") == std::string::npos) return true;
    PendingId p;
    if (!p.comments.LoadFromFile(file) || !p.comments.HasBurnTime) return true;
    THexCommentInfo& c = p.comments;
    uint8_t name[256] = {0}, error[256] = {0};
    if (!dbg_.DBG_GET_TARGET_NAME(name, 255, 0, error, 255)) {
        Error(FromShortString(error));
        return false;
    }
    const bool pic18 = UpperAscii(FromShortString(name)).find("PIC18") != std::string::npos;
    c.LoadCurrentId();
    p.id = c.CurrentId;
    const bool fits = c.IdFits(p.id);
    // The stored ID is used without asking only when it fits, is not empty and the file gives no
    // prompt. Otherwise the user is asked, with the stored ID as the initial text.
    if (!(fits && c.BurnPrompt.empty() && !p.id.empty())) {
        std::string prompt =
            !p.id.empty() ? c.BurnPrompt : "There is a missing or invalid ID code. Please provide one.";
        if (!fits && prompt.empty()) prompt = "There is a problem with the ID please enter a new one";
        const bool decimal = !(c.BurnSourceKind == kBurnListFile && !c.BurnBinary);
        std::optional<std::string> answer = views_.burnCode.AskBurnCode(prompt, p.id, decimal);
        while (answer && !c.IdFits(*answer)) {
            Error("The ID code is too big for the memory location");
            answer = views_.burnCode.AskBurnCode(prompt, p.id, decimal);
        }
        if (!answer) {
            Error(std::string(kNoBurnCodeAnswer) + " (" + prompt + ")");
            return false;
        }
        // commitValue is set only for an ID that was typed in; it stays empty when the stored one
        // was used unasked.
        p.commitValue = *answer;
        p.id = *answer;
    }
    // The range includes both ends: 0x100 to 0x103 gives 4 places, doubled to 8 bytes for program
    // memory of a part that is not a PIC18. EEPROM is never doubled.
    size_t size = size_t(c.BurnEnd) - c.BurnStart + 1;
    if (!pic18 && !c.BurnEeprom) size *= 2;
    const std::vector<uint8_t> image = BuildIdImage(p.id, c.BurnBinary, pic18 || c.BurnEeprom, size);
    uint8_t modifyError[256] = {0};
    if (c.BurnEeprom)
        p.written = dbg_.DBG_MODIFY_EEPROM(static_cast<uint16_t>(c.BurnStart), static_cast<uint16_t>(size),
                                           image.data(), modifyError, 255);
    else
        p.written = dbg_.DBG_MODIFY_ROM(static_cast<int32_t>(c.BurnStart), static_cast<int32_t>(size), image.data(),
                                        modifyError, 255);
    // A refused write is shown but does not stop the download; written stays false, and
    // CommitBurnTimeId then does nothing.
    if (!p.written) Error(FromShortString(modifyError));
    pending = std::move(p);
    return true;
}

void DownloadRoad::CommitBurnTimeId(PendingId& p, const std::string& file) {
    if (!p.written) return;  // the part did not get this ID: it stays unused
    p.comments.CommitId(p.commitValue);
    if (!p.comments.BurnLog.empty()) {
        std::string log = p.comments.BurnLog;
        for (char& ch : log)
            if (ch == '\\') ch = '/';
        // A relative log name is taken from the HEX file's folder, not the current one:
        // "logs\ids.txt" beside /work/a.hex becomes /work/logs/ids.txt.
        if (log[0] != '/') log = (std::filesystem::path(file).parent_path() / log).string();
        TBurnLog burnLog;
        burnLog.SetFileName(log);
        burnLog.LogBurn(p.id, file);
    }
}

bool DownloadRoad::CheckProgramVoltage() {
    // The voltage is read only when the warning is switched on and the program mode is not normal.
    if (!state_.LowVoltageWarning || state_.ProgramMode == kProgramNormal) return true;
    double volts = 0;
    uint8_t error[256] = {0};
    if (!dbg_.DBG_READ_VDD(&volts, error, 255)) {
        Error(FromShortString(error));
        return false;
    }
    // Exactly 4.0 V passes without a question; 3.3 V asks, and a refusal gives "fast program mode
    // at 3.30 V was not confirmed".
    if (volts >= 4.0) return true;
    const std::string text =
        "**WARNING**\nThe current program mode is set to fast.\nFast mode only works with 5V devices. The current "
        "voltage level is: " +
        Fixed2(volts) +
        "\nThere may be problems programming target devices if you don't change it to normal mode.\nUse the program "
        "modes option from the Advanced screen to change the mode to normal\n\nDo you want to continue anyway?";
    if (views_.presenter.show(text, "ICD Warning", MessageKind::Warning, ButtonSet::YesNo) == MessageAnswer::Yes)
        return true;
    return Fail("fast program mode at " + Fixed2(volts) + " V was not confirmed");
}

void DownloadRoad::ShowDownloadComplete() {
    if (state_.DownloadCompleteMessage)
        views_.presenter.show("Download completed. 100% success.", "ICD", MessageKind::Information, ButtonSet::Ok);
}

bool DownloadRoad::DownloadFile(const std::string& file) {
    failure_.clear();
    driverCalled_ = false;
    const bool ok = Download(file);
    OutcomeFailed = !ok;
    if (ok) {
        Outcome = DownloadResultLine(Last);
    } else {
        // Only the first line fits the status line. When the driver's error is empty, the reason
        // is too, and the text below stands in.
        std::string reason = failure_.substr(0, failure_.find('\n'));
        if (reason.empty()) reason = "the driver gave no reason";
        Outcome = (driverCalled_ ? "Download failed: " : "Not downloaded: ") + reason;
    }
    return ok;
}

bool DownloadRoad::Download(const std::string& file) {
    // Must come before ToShortString, which writes the name into a fixed 256-byte buffer.
    if (!FitsDriverText(file)) {
        Error(FileNameTooLongText(file));
        return false;
    }
    std::string detected;
    if (!CheckTargetForFile(file, true, detected)) return false;
    // The rule goes by PartName, which this class never updates, so the owner must have set it
    // before the call.
    if (FirmwareType == 1) ApplyModeRule(PartName, dbg_, views_.presenter, state_);
    // Added once the target is accepted, so a file stopped later by its ID or the voltage is still
    // on the recent list.
    recent_.Add(file);
    std::optional<PendingId> pending;
    if (!PrepareBurnTimeId(file, pending)) return false;
    if (!CheckProgramVoltage()) return false;

    uint8_t name[256], result = 0, error[256] = {0};
    ToShortString(file, name);
    const auto started = std::chrono::steady_clock::now();
    driverCalled_ = true;
    const bool ok = dbg_.DBG_DOWNLOAD_TO_TARGET(name, &result, &ProgressWindow::DriverProgressCallback, error, 255);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Called before the result is looked at, so the window closes after a failure as well.
    views_.progress.Finish();
    if (!ok) {
        Error(FromShortString(error));
        return false;
    }
    // The driver's success decides this, before the verification report is read, so the ID counts
    // as used even when differences are found.
    if (pending) CommitBurnTimeId(*pending, file);
    state_.SetRunState(0);
    uint32_t length = 0;
    // The first call passes no buffer and only learns the length; the second fills a string of
    // that size.
    if (!dbg_.DBG_GET_VERIFICATION_RESULTS(nullptr, 0, &length, error)) {
        Error(FromShortString(error));
        return false;
    }
    if (length == 0 && FirmwareType == 1) ApplyModeRule(PartName, dbg_, views_.presenter, state_);
    std::string report(length, '\0');
    if (!dbg_.DBG_GET_VERIFICATION_RESULTS(report.data(), length, &length, error)) {
        // what was verified is not known: not a success
        Error(FromShortString(error));
        return false;
    }
    // The second call may report another length; the smaller one is kept, so the report never
    // grows past what was allocated.
    report.resize(std::min<size_t>(length, report.size()));
    while (!report.empty() && report.back() == '\0') report.pop_back();
    ShowVerificationResults(views_.verification, report);
    if (!report.empty()) {  // the part does not hold the file: the window says where
        const size_t differ = DifferingBytes(report);
        return Fail((detected.empty() ? std::string("the target") : detected) + " does not hold the file: " +
                    std::to_string(differ) + (differ == 1 ? " byte differs" : " bytes differ"));
    }
    ShowDownloadComplete();
    const bool hex = LowerAscii(file).find(".hex") != std::string::npos;
    // A COFF file counts as 0 bytes when no CoffBytes function is set. Last is written only here,
    // so a failed download leaves the previous one's figures in it.
    Last = {detected, hex ? HexDataBytes(file) : CoffBytes ? CoffBytes(file) : 0, seconds};
    return true;
}

}  // namespace zul
