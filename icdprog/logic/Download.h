// The download road: one HEX or COFF file into the target through the active driver library.
//
// In: the file, the bound driver entries, the target state (modes, warnings), the recent-file list,
// the main window's part name, and the dialogs as interfaces (messages, burn-code prompt, progress
// window, verification window). Out: the target programmed (or not) and the answer True/False; the
// burn-time ID written into the image before the download and committed (and logged) only after the
// download succeeded, so a refused ID write or a failed download leaves the ID unused. A download
// whose verification found differences is a failed one: the verification window (or its printed
// report) shows them and the answer is False.
#pragma once

#include "DriverBinding.h"
#include "HexCommentInfo.h"
#include "Verification.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zul {

class MessagePresenter;
class TMRUList;
class TTargetState;

// The burn-code prompt ("Download to Taget Prompt"); answers the edit field's text. With a decimal
// number required the dialog only closes on one. nullopt: nobody can answer (a run with no screen),
// and the download stops.
class IBurnCodeDialog {
public:
    virtual ~IBurnCodeDialog() = default;
    virtual std::optional<std::string> AskBurnCode(const std::string& prompt, const std::string& initial,
                                                   bool decimalRequired) = 0;
};

// The text shown when the burn-code prompt could not be answered.
extern const char* const kNoBurnCodeAnswer;

// The progress window's view.
class IProgressView {
public:
    virtual ~IProgressView() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void SetCaption(const std::string& text) = 0;
    virtual void SetPercent(int percent) = 0;  // label and bar; -1 clears the label
    virtual void SetCancelEnabled(bool enabled) = 0;
    virtual void ProcessEvents() {}
};

// Tprogressview's state and the progress callback given to the driver's long operations.
class ProgressWindow {
public:
    explicit ProgressWindow(IProgressView& view);
    ~ProgressWindow();
    uint8_t Progress(int32_t percent, bool cancelAllowed, const std::string& text);
    void RequestCancel() { cancelRequested_ = true; }  // the Cancel button
    void Finish();                                     // after the driver returned: inactive and hidden
    bool Active() const { return active_; }
    static uint8_t DriverProgressCallback(int32_t percent, uint8_t cancelEnabled, const uint8_t* text);

private:
    IProgressView& view_;
    bool active_ = false;
    bool cancelRequested_ = false;
    int cancelEnabled_ = -1;
};

// The bytes of a burn-time ID for its range (size = end - start + 1, doubled for 14-bit program
// memory, where each word becomes a RETLW of one byte).
std::vector<uint8_t> BuildIdImage(const std::string& id, bool binary, bool byteWide, size_t size);

// The data bytes of a HEX file's data records (up to its end-of-file record); 0 when it cannot be read.
size_t HexDataBytes(const std::string& file);

// What the last successful download did.
struct DownloadResult {
    std::string part;  // the part detected
    size_t bytes = 0;  // the file's data bytes
    double seconds = 0;
};
// "PIC16F877A: 120 bytes downloaded and verified in 1.3 s"
std::string DownloadResultLine(const DownloadResult& result);

// TBurnLog: one line per burned ID, appended.
class TBurnLog {
public:
    void SetFileName(const std::string& name) { fileName_ = name; }
    bool LogBurn(const std::string& id, const std::string& hexFile);

private:
    std::string fileName_;
};

class DownloadRoad {
public:
    struct Views {
        MessagePresenter& presenter;
        IBurnCodeDialog& burnCode;
        ProgressWindow& progress;
        IVerificationView& verification;
    };
    DownloadRoad(const DbgEntries& dbg, TTargetState& state, TMRUList& recent, Views views);

    // The part of a COFF file (empty when unknown); the program reads it through the device database.
    std::function<std::string(const std::string&)> CoffTarget;
    // The code bytes of a COFF file; HEX files are counted by HexDataBytes.
    std::function<size_t(const std::string&)> CoffBytes;
    std::string PartName;  // the main window's current part
    // The unit's firmware kind (Tconnectioninfo::firmwareType): the erase and program modes, and with
    // them the mode rule, are the ZUL firmware's (1) only.
    uint8_t FirmwareType = 1;
    DownloadResult Last;  // filled by each successful download
    // What the last download did, in one line: DownloadResultLine on success; else "Not downloaded: "
    // and the reason when the target was left untouched (a refused question among them), or "Download
    // failed: " and the reason when the driver was asked to program it.
    std::string Outcome;
    bool OutcomeFailed = false;

    bool DownloadFile(const std::string& file);
    bool CheckTargetForFile(const std::string& file, bool checkTarget, std::string& detected);
    bool CheckProgramVoltage();
    void ShowDownloadComplete();

private:
    struct PendingId {
        THexCommentInfo comments;
        std::string id;
        std::string commitValue;
        bool written = false;
    };
    // Settles the ID and writes it into the image; nullopt stops the road.
    bool PrepareBurnTimeId(const std::string& file, std::optional<PendingId>& pending);
    void CommitBurnTimeId(PendingId& pending, const std::string& file);
    void Error(const std::string& text);
    bool Download(const std::string& file);
    // The reason of a failure, shown in Outcome (its first line); always false.
    bool Fail(const std::string& reason);

    const DbgEntries& dbg_;
    TTargetState& state_;
    TMRUList& recent_;
    Views views_;
    std::string failure_;
    bool driverCalled_ = false;
};

}  // namespace zul
