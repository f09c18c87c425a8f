// The debugger snapshot: its options (the Snapshot dialog's model, kept in ".sna" snapshot profiles
// and in the ".dbg" debug profiles), the comment appended to a snapshot file, and the writer.
//
// In: the options, the controller's state (SnapshotSource) and the debug windows' section lines
// (DebugWindowLogic::SnapshotLines). Out: a plain-text snapshot written to, or appended to, a text
// file with CR LF line ends, the "Unique file" names (debuglog.txt, debuglog1.txt, ...), the two
// "New lines only" counters moved on, and the session's error list emptied when written.
#pragma once

#include "DebugController.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zul {

class IniFile;

// The options of the Snapshot dialog; the defaults are the dialog's initial state.
struct SnapshotOptions {
    enum Where { Printer, AppendToFile, UniqueFile, OverwriteFile };
    int where = AppendToFile;
    std::string fileName = "debuglog.txt";
    bool whenbreak = false, whenstep = false;
    bool status = true, watches = true, breaks = false, ram = false, eeprom = false;
    bool rompc = true, rompcpm6 = false, romrange = false, perifs = false, stack = false, eval = false;
    bool monitorall = false, monitornew = false, logall = false, lognew = false, errors = false, config = false;
    bool lastc = false, nextc = false;
    uint16_t romstart = 0, romend = 8191, ramstart = 0, ramend = 255;

    // Section "snapshot" of a profile; every key is read (absent keys take the profile defaults,
    // which for the check boxes are all false) and every key is written.
    void LoadSnapshotProfile(const IniFile& ini);
    void SaveSnapshotProfile(IniFile& ini) const;
    // The same through a file; false with `error` set when the file cannot be read or written.
    bool LoadSnapshotProfile(const std::string& file, std::string* error = nullptr);
    bool SaveSnapshotProfile(const std::string& file, std::string* error = nullptr) const;
};

// The Snapshot dialog's logic: options, the two "New lines only" counters and what the controls show.
class SnapshotDialogLogic {
public:
    SnapshotOptions options;
    int lastMonitorLine = -1;  // the last Monitor line already written (-1: none)
    int lastLogLine = -1;      // the last Break Log line already written (-1: none)

    // The file name edit, "..." and "Append comment" show only when the snapshot goes to a file.
    bool FileControlsVisible() const { return options.where != SnapshotOptions::Printer; }
    // "Last C line executed" is offered only with "After each single step".
    bool LastCEnabled() const { return options.whenstep; }
    // A new session: the Monitor's text starts at line 1, the Break Log is empty.
    void SessionConnected() {
        lastMonitorLine = 1;
        lastLogLine = -1;
    }
};

// The names (without ".sna") of the snapshot profiles in a folder, sorted.
std::vector<std::string> ListSnapshotProfiles(const std::string& folder);

// "Append comment": an empty line, "Comments:" and every memo line after five blanks, appended to
// the file. False with `error` set when the file cannot be opened or written (nothing written then).
bool AppendSnapshotComment(const std::string& file, const std::vector<std::string>& memoLines, std::string& error);

// The next "Unique file" name: debuglog.txt -> debuglog1.txt -> debuglog2.txt; debuglog9.txt ->
// debuglog19.txt; log99.txt -> log199.txt.
std::string NextUniqueName(const std::string& name);

// Rows of 16 bytes as the RAM and Data EEPROM sections write them: each row begins with `label`, the
// index (start + offset) in `digits` hex digits and ": ", then each byte as 2 hex digits and a blank.
// The last row is always ended, so a complete last row (or no byte at all) is followed by an empty line.
std::vector<std::string> SnapshotByteRows(const std::string& label, int digits, uint32_t start,
                                          const std::vector<uint8_t>& bytes);

// The Monitor and Break Log sections: `prefix` + each line numbered from `firstNumber` (Monitor 1,
// Break Log 0) whose number lies from request.start on; request.last := the number of the last line.
// A window's section as its logic writes it (an empty line and the heading first; with `closingLine`
// an empty line last) without the lines the writer adds itself.
std::vector<std::string> SnapshotSectionBody(std::vector<std::string> lines, bool closingLine);

std::vector<std::string> SnapshotNumberedLines(const std::string& prefix, const std::vector<std::string>& lines,
                                               int firstNumber, SnapshotRequest& request);

// What the writer reads besides the debug windows (the controller, the Configure window, the clock).
class SnapshotSource {
public:
    virtual ~SnapshotSource() = default;
    virtual std::string Clock() = 0;  // "hh:mm:ss", now
    virtual std::string MainFileBase() = 0;
    virtual std::string StatusText() = 0;  // the Debug window's status pane
    virtual int32_t PC() = 0;
    virtual uint8_t W() = 0;
    virtual int32_t LastPC() = 0;
    virtual int Family() = 0;  // 3: PIC18
    // The watch library's lookup of an address's C line: true when it found one; file and line are
    // what it set (0 when none).
    virtual bool FindCLine(int32_t address, int& file, int& line) = 0;
    virtual std::string SourceLineText(int file, int line) = 0;
    virtual std::vector<std::string> TakeErrors() = 0;  // the session's error list, emptied
    virtual std::string DebuggerName() = 0;
    virtual std::string Processor() = 0;              // the configuration row "Processor"
    virtual DebugWindowLogic* Window(int index) = 0;  // DebugController::WindowIndex; may be null
    virtual void Inform(const std::string& text) = 0;
};

// The source over the controller and its Configure rows.
class ControllerSnapshotSource : public SnapshotSource {
public:
    ControllerSnapshotSource(DebugController& controller, ConfigureLogic& configure, DebugHost& host,
                             std::function<std::string()> statusText);
    std::string Clock() override;
    std::string MainFileBase() override;
    std::string StatusText() override { return statusText_ ? statusText_() : std::string(); }
    int32_t PC() override { return controller_.PC(); }
    uint8_t W() override { return controller_.W(); }
    int32_t LastPC() override { return controller_.LastPC(); }
    int Family() override { return controller_.Family(); }
    bool FindCLine(int32_t address, int& file, int& line) override {
        return controller_.FindCLine(address, file, line);
    }
    std::string SourceLineText(int file, int line) override { return controller_.SourceLineText(file, line); }
    std::vector<std::string> TakeErrors() override { return controller_.TakeErrorList(); }
    std::string DebuggerName() override { return configure_.DebuggerName(); }
    std::string Processor() override { return configure_.GetRowValue("Processor"); }
    DebugWindowLogic* Window(int index) override { return controller_.Window(index); }
    void Inform(const std::string& text) override { host_.Inform(text); }

private:
    DebugController& controller_;
    ConfigureLogic& configure_;
    DebugHost& host_;
    std::function<std::string()> statusText_;
};

// Prints a text file (the IDE's Print File dialog for that file); false with `error` set when the
// file could not be printed. A print the user cancels is no error.
using SnapshotPrinter = std::function<bool(const std::string& file, std::string& error)>;

// WriteSnapshot: the file named by the options (the edit is changed for "Printer" and "Unique file"),
// the checked sections in their order, the counters moved on. A failure while writing is written into
// the file when it is open, else reported through the source's Inform. For "Printer" the composed
// file is handed to `print` once it is closed and deleted afterwards; a print that fails (or no
// `print` at all) is reported through Inform ("Error while doing the snapshot. " + the reason).
// Returns true when every section was written (and, for "Printer", printed).
bool WriteSnapshot(SnapshotDialogLogic& dialog, SnapshotSource& source, const SnapshotPrinter& print = {});

}  // namespace zul
