// What the compile status window shows, kept apart from any window.
//
// In: the start of a compile, the compiler library's progress reports (show flag or percentage, text,
// code) and the end of the compile. Out: the status rows (caption, project line, line count or
// summary, current activity, error/warning counts, ROM and RAM bars, error panel, output-file list)
// and, after the compile, whether the window stays up. Views (printed lines in zulc, a window in the
// IDE) observe the model and are told which row changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zul {

enum class StatusRow {
    Caption,     // window caption
    Line1,       // "Project:  " and the source
    Line2,       // summary (code 20) or "Compilation complete."
    LineCount,   // line2 showing "Lines: " and the running count
    Line3,       // current activity; after the compile the output-file list
    Line7,       // error and warning counts (code 21)
    Rom,         // ROM bar percentage
    Ram,         // RAM bar percentage
    Layout,      // which rows are shown (bars, line7, error panel, animation)
    ErrorPanel,  // error1/error2 after a compile with an error
};

struct CompileStatusState {
    std::string caption = "C Compiler";
    std::string line1, line2, line3, line7;
    int romPercent = 0;
    int ramPercent = 0;
    std::string romText, ramText;  // the library's texts of the two bars, shown whatever the percentage
    bool line7Shown = false;
    bool barsShown = false;
    bool errorPanelShown = false;
    bool animationShown = false;
    std::string error1, error2;
    int lineCount = 0;
    std::string outputFiles = "Output files: ERR";
};

// Whether the window stays up after a compile.
struct HoldDecision {
    bool untilDismissed = false;  // held until a key, the tack button or the close box
    int timedSeconds = 0;         // shown for this many seconds (0: no timed display)
    bool operator==(const HoldDecision&) const = default;
};

// Hold flags: 0x80 stay up after a clean compile, 0x40 after a compile with an error, 0x20 timed,
// seconds in the high byte. A held window cancels the timed display; with the low byte exactly 0xA0 a
// compile with an error shows no timed display.
HoldDecision DecideHold(uint16_t holdFlags, bool hadError);

class CompileStatusObserver {
public:
    virtual ~CompileStatusObserver() = default;
    virtual void rowChanged(const CompileStatusState& state, StatusRow row) = 0;
    // Lets the user interface stay live during the compile.
    virtual void processMessages() {}
    // The compile has ended; the view holds its window as decided.
    virtual void finished(const CompileStatusState& state, const HoldDecision& hold) {}
};

class CompileStatus {
public:
    void addObserver(CompileStatusObserver* observer);
    void removeObserver(CompileStatusObserver* observer);

    // Resets the rows for a new compile of `sourcePath`; the extensions name the output files.
    void beginCompile(const std::string& sourcePath, const std::string& outputExtension,
                      const std::string& listingExtension);
    void setCaption(const std::string& caption);
    // One progress report of the compiler library; only the low byte of `code` is looked at.
    void report(uint8_t show, const char* text, uint32_t code);
    // After the call: the summary line, the output-file list and, on an error, the error panel.
    void endCompile(bool hadError, const std::string& errorFile, uint16_t line, const std::string& errorText);
    void announceHold(const HoldDecision& hold);
    void processMessages();

    const CompileStatusState& state() const { return state_; }

private:
    void changed(StatusRow row);
    void appendOutputFile(const std::string& name);

    CompileStatusState state_;
    std::string outputExtension_, listingExtension_;
    std::vector<CompileStatusObserver*> observers_;
};

}  // namespace zul
