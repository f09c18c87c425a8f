// The debugger controller: the session of the Debug window, without widgets.
//
// In: the shell's commands (enable/disable the debugger, run control, breakpoint toggles, a compile
// done), the chosen debugger library, the watch library, the program's debug files, the editors' state
// and the user's answers. Out: the session state and its display (status text, colours, PC and W,
// which commands are enabled), driver calls through TDbgProxy, the editors' current-line and breakpoint
// markers, error messages and the ended session (library freed only when no driver call is running).
//
// The windows (DebugHost), the editors (DebugEditors) and the other debug windows (DebugWindowLogic) are
// interfaces, so that the whole session runs under test with fakes of them.
#pragma once

#include "ConfigureLogic.h"
#include "DbgProxy.h"
#include "WatchProxy.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zul {

class RamLogic;

// The row of the state table the view shows.
struct DebugStateView {
    int state = 0;
    bool statusChanged = false;  // false: the status text and colours stay as they are (state 0)
    std::string statusText;
    const char* fill = "";  // colour names: "red", "aqua", "buttonface", "yellow"
    const char* textColour = "";
    bool showPcW = false;
    std::string pcText, wText;  // "PC=0012", "W=3F"; empty when cleared
    bool runVisible = true;     // Run shown (else Halt)
    bool run = false, halt = false, step = false, stepOver = false, runTo = false, reset = false, snapshot = false;
    bool reloadButtons = false;   // "Reload target firmware" and "ICD Program"
    bool profileButtons = false;  // the Configure profile buttons and the Watches/Breaks toolbars
    bool windowActions = true;    // false only in state 0
};

// Which button of a question Return presses.
enum class AskDefault { Yes, No };

// What the controller asks of the IDE's windows.
class DebugHost {
public:
    virtual ~DebugHost() = default;
    virtual void ShowState(const DebugStateView& view) = 0;
    virtual void ShowStatusText(const std::string& text) = 0;
    virtual void ShowErrorBox(const std::string& text) = 0;  // caption "Error", error icon
    virtual void Inform(const std::string& text) = 0;        // information box
    // Yes/No; true for Yes.
    virtual bool Ask(const std::string& caption, const std::string& text,
                     AskDefault defaultButton = AskDefault::Yes) = 0;
    virtual void SetBusyCursor(bool busy) = 0;
    virtual void StartStopTimer() = 0;  // 200 ms, repeating until stopped
    virtual void StopStopTimer() = 0;
    virtual bool IsControllerVisible() = 0;
    virtual void ShowController() = 0;  // through the docking library
    virtual void CloseController() = 0;
    virtual void LoadVisibility() = 0;
    // False when the Debug window shows none of its session windows (its layout was loaded with them
    // hidden); the Configure window, which is used without a session, does not count.
    virtual bool AnySessionWindowVisible() { return true; }
    virtual void HideSessionWindows() = 0;  // save visibility, window actions off, close the debug windows
    virtual void SetWindowActionsEnabled(bool on) = 0;
    virtual void SetDebugActions(bool enableOn, bool disableOn) = 0;  // "Enable Debugger" / "Disable Debugger"
    virtual void OptionRowsRebuilt() {}                               // the Configure window shows the new rows
};

// What the controller asks of the editors and the main window.
class DebugEditors {
public:
    virtual ~DebugEditors() = default;
    virtual std::string MainFileBase() = 0;  // path without extension
    virtual int DebugFileChoice() = 0;       // 3 Expanded COD, 4 COFF, other values neither
    virtual bool ActivePosition(std::string& file, int& line) = 0;
    virtual std::string ActiveFile() = 0;  // empty when no editor tab is active
    virtual bool IsOpen(const std::string& file) = 0;
    virtual bool Open(const std::string& file) = 0;
    virtual void Activate(const std::string& file) = 0;
    virtual std::vector<std::string> OpenEditors() = 0;
    virtual void SetDebug(const std::string& file, bool on) = 0;
    virtual void SetCurrentLine(const std::string& file, int line) = 0;  // 0 removes the marker
    virtual void GotoLine(const std::string& file, int line, bool focus) = 0;
    virtual void SetBreakMarker(const std::string& file, int line, bool on) = 0;
    virtual void ClearBreakMarkers() = 0;
};

// One section of a snapshot asked of a debug window (see SnapshotLogic.h).
struct SnapshotRequest {
    enum Section { Watches, Breaks, Ram, DataEeprom, Rom, Eval, Monitor, Log };
    Section section = Watches;
    int32_t start = 0, end = 0;  // Ram, Rom: the address range; Monitor, Log: the first line to write
    int32_t pc = 0;              // Rom: the row that gets the "    <<<<<<" marker
    int family = 0;              // Rom: 3 (PIC18) takes the range in words
    int last = 0;                // Monitor, Log: set to the Monitor's line count / the Break Log's count - 1
};

// A debug window as the session sees it.
class DebugWindowLogic {
public:
    virtual ~DebugWindowLogic() = default;
    virtual bool SessionStarted() { return true; }
    virtual bool SessionEnded() { return true; }
    // The link to the unit is lost: what the window shows of the target is no longer current (until
    // SessionStarted after a new connection). A window that shows target values marks them so.
    virtual void TargetLost() {}
    virtual bool LoadSettings(class IniFile&) { return true; }
    virtual bool SaveSettings(class IniFile&) { return true; }
    virtual void Refresh() {}
    virtual bool IsShowing() { return false; }
    // The lines of the window's snapshot section between the heading and the closing empty line the
    // writer adds, formatted as the section is written:
    //   Watches  (watches re-evaluated first)  "      " + expression + "  =>  " + value
    //   Breaks   "   Break set at " + entry
    //   Ram      (target RAM read first; end cut at the RAM top) SnapshotByteRows("   RAM  ", 3, ...)
    //   DataEeprom  (current values; none when the part has none) SnapshotByteRows("   Data EEPROM  ", 2, ...)
    //   Rom      "   " + RowText(row) [+ "    <<<<<<" at the PC], rows start..end (PIC18: words start/2..end/2)
    //   Eval     (re-evaluated) "   " + expression + "  =>  " + value, or "   Expression field is empty."
    //   Monitor  "   Monitor:  " + line, lines start..count (from 1); last := count
    //   Log      "   Log:  " + entry, entries start..count-1; last := count - 1
    // The default: no lines and `last` left as it is.
    virtual std::vector<std::string> SnapshotLines(SnapshotRequest&) { return {}; }
};

// What the controller takes from the neighbouring windows and files; every one may be left empty.
struct DebugSeams {
    // The part a program was built for: from "<base>.cof" (throws with the reader's message) ...
    std::function<std::string(const std::string& cofFile)> coffTarget;
    // ... or from the comment lines of "<base>.hex" (false: unreadable).
    std::function<bool(const std::string& hexFile, std::string& target)> hexTarget;
    // A part's family (1 14-bit, 3 PIC18) and RAM map (512 bytes) from devices.dat.
    std::function<bool(const std::string& part, int& family, std::vector<uint8_t>& ramMap)> partRecord;
    std::function<void(int ramTop)> setRamTop;
    // Whether an installed firmware is newer than the unit's.
    std::function<bool(uint8_t revision, const std::string& version)> newerFirmware;
    std::function<void()> deleteFirmwareTempFiles;
    std::function<void()> invalidateRam;
    std::function<void(const std::string& hexFile)> loadHexImage;
    std::function<void(const std::string& report)> showVerification;
    std::function<bool(int32_t pc)> isLogStop;
    std::function<void()> appendLogLine;
    std::function<std::string(int code)> systemErrorText;
    std::function<void()> snapshotSessionConnected;    // the snapshot's "New lines only" counters restart
    std::function<void(bool step)> snapshotAfterHalt;  // automatic snapshot after a break (false) or a step
    std::string iniPath;                               // qev.ini
    std::string devicesFile;                           // <utils>devices.dat
    std::string watchLibrary;                          // <watch>zulwatch.so
    bool traceLog = false;                             // "+DEBUGLOG"
    // How the libraries are made (tests bind in-process fakes).
    std::function<std::unique_ptr<TDbgProxy>(const std::string& file)> makeDriver;
    std::function<std::unique_ptr<TWatchProxy>(const std::string& file)> makeWatch;
};

class DebugController {
    // clang-format off
public:
    enum WindowIndex { Configure, Ram, Rom, DataEe, Breaks, Stack, Watches, Peripherals, Eval, Monitor, Log, WindowCount };

    DebugController(DebugHost& host, DebugEditors& editors, ConfigureLogic& configure, DebugSeams seams);
    ~DebugController();

    // One of the eleven windows (may stay unset).
    void SetWindow(int index, DebugWindowLogic* window) { windows_[index] = window; }
    // The RAM window's read service: every watch-library call that reads target RAM goes through it
    // (bracketed by its BeginWatchReads/EndWatchReads). Unset: the driver is read directly.
    void SetRamService(RamLogic* ram) { ram_ = ram; }
    RamLogic* RamService() const { return ram_; }
    DebugWindowLogic* Window(int index) const { return index >= 0 && index < WindowCount ? windows_[index] : nullptr; }
    // For the snapshot writer: the PC before the latest run or step, the C line of an address (true
    // when the watch library found one), and the error list handed over and emptied.
    int32_t LastPC() const { return lastPc_; }
    std::string MainFileBase() const { return editors_.MainFileBase(); }
    bool FindCLine(int32_t address, int& file, int& line);
    std::vector<std::string> TakeErrorList() { return std::exchange(errors_, {}); }

    // --- Session -------------------------------------------------------------------------------
    void StartSession();
    void StopSession(bool closeWindows, std::function<void()> continuation);
    void StopTimerTick();
    void ReloadAfterCompile();
    void ReloadTarget();
    void ConnectAndLoad();
    static constexpr const char* kReconnectHint =
        "Check the unit's power and its cable, then press Reset to connect again.";
    bool IsDebugging() const { return driver_ != nullptr; }
    // The unit stopped answering during the session (a link failure of the driver): the run controls
    // stay off and the windows' target values are not current until Reset connects again.
    static constexpr int kConnectionLost = 10;
    bool IsHalted() const { return state_ == 3 || state_ == 7; }
    int State() const { return state_; }
    // Once the connection is lost, the state stays so until a new connection starts (5) or the session
    // ends (0), whatever the operation that met the loss sets on its way out.
    void SetState(int state);
    void ShowError(const std::string& text);
    const std::vector<std::string>& ErrorList() const { return errors_; }
    TDbgProxy* GetDriverProxy() { return driver_.get(); }
    TWatchProxy* GetWatchProxy() { return watch_.get(); }
    void RefreshVisibleWindows();
    // The eleven windows' settings in an INI file (the project's ".pjt" or a ".dbg" debug profile).
    void SaveSettingsTo(const std::string& file);
    void LoadSettingsFrom(const std::string& file);
    void LaunchConfiguration(const std::string& icdDir);  // "ICD Program"
    // Without a session: the chosen debugger library's option rows as it gives them before any
    // connection (loaded for the call and freed again); none when it cannot be loaded.
    void OptionsWithoutSession(std::vector<std::string>& rows);

    // --- Run control ---------------------------------------------------------------------------
    void Reset();
    void Run();
    void Halt();
    void Step();
    void StepOver();
    void RunToCursor();
    void UpdateCurrentLine(bool bringToFront);
    void ShowCurrentLine(int file, int line, bool bringToFront, int listLine);

    // --- Source positions ----------------------------------------------------------------------
    int SourceFileCount() const { return static_cast<int>(sourceFiles_.size()); }
    int FileNumberOf(const std::string& name) const;
    std::string SourceFileName(int file) const;
    std::string SourceLineText(int file, int line) const;
    void ShowSourcePosition(int file, int line, int listLine);

    // --- Breakpoints ---------------------------------------------------------------------------
    // The session's breakpoints, in the order they were set; the Breaks window shows and edits this list.
    struct Breakpoint {
        std::string file;    // the file it was set in: a source file or the project's list file
        int line;            // the line in that file: the list-file line for the list file, else the C line
        int32_t address;     // in the unit of the part's program counter
        int fileNumber = 0;  // the watch library's number of the source file
        int cLine = 0;
        int listLine = 0;
    };
    void ToggleBreakAt(const std::string& file, int line);  // FindBreak, then DeleteBreak or AddBreakAt
    void RefreshBreakMarkers();
    const std::vector<Breakpoint>& Breakpoints() const { return breaks_; }
    // A C line (mode 1) or a line of the project's list file (mode 2, extension "LST") to an address,
    // then AddBreakAtAddress; the index of the new breakpoint or -1 (a message box says why).
    int AddBreakAt(const std::string& file, int line);
    // Arms `address` in the driver and lists it; with `resolve` the source position comes from the address.
    int AddBreakAtAddress(const std::string& file, int fileNumber, bool resolve, int32_t address, int listLine, int cLine);
    void DeleteBreak(int index);   // a breakpoint the driver refuses to clear stays listed
    void DeleteAllBreaks();
    void ForgetBreaks();           // the session ends: the list empties without driver calls
    int FindBreak(const std::string& file, int line);
    bool IsProjectListFile(const std::string& file);
    // Called after every change of the list (the Breaks, ROM and Break Log windows follow it).
    void AddBreaksListener(std::function<void()> listener) { breaksListeners_.push_back(std::move(listener)); }

    int32_t PC() const { return pc_; }
    uint8_t W() const { return w_; }
    int CurrentFile() const { return currentFile_; }
    int CurrentLine() const { return currentLine_; }
    double ClockMHz() const { return clockMHz_; }
    const std::string& CodeTarget() const { return codeTarget_; }
    const std::string& DetectedTarget() const { return detectedTarget_; }
    int Family() const { return family_; }

    // The hint's evaluation at the current position (halted only).
    bool EvaluateForHint(const std::string& expression, std::string& value);

    // The return addresses of the halted program, oldest first, for the Stack window; `returns`
    // comes in as the driver's DBG_READ_STACK gave it. On a PIC18 part they are read from the
    // part's hardware stack (STKPTR and TOS). On a 14-bit part the driver's copy is current only
    // after a run with the user stream on; the calls and returns stepped since are applied to it, and
    // from a reset the steps alone give it. After a run with the user stream off only the calls
    // stepped since are known, and `note` says why callers further out may be missing.
    void CallReturns(std::vector<uint32_t>& returns, std::string& note);
    // Said when the session cannot read the program's debug file.
    static constexpr const char* kDebugFileHint =
        "The debugger reads the .cof or expanded .cod file of the last compile: set Options > File Formats > "
        "Debug File to \"COFF\" or \"Expanded .COD\" (zulc: +DF or +DC), compile again and press Reset.";
    static constexpr const char* kCallersUnknown =
        "(Callers further out may be missing: with the user stream off the debugger does not follow the "
        "calls of a run. Set \"Userstream enabled\" to True in the Debug Configure window to see them.)";

private:
    bool LoadWatchDll();
    void CreateDriverProxy();
    // The debug file the session reads: 3 expanded .cod or 4 .cof, the one the last compile wrote
    // (the newer of the two) whatever Options > File Formats says; the preference when neither exists.
    int ResolveDebugFile() const;
    // What a first connection that failed tried (the debugger type and its port) and where to change them.
    std::string ConnectionHint() const;
    void Connect(bool reraise);
    void LoseConnection(const std::string& driverText);  // TDbgProxy::OnLinkLost
    bool LoadProgramInfo();
    void DownloadProgram(bool reraise);
    bool ConfirmFastModeVoltage();
    void ResetTarget(bool reraise);
    void LoadSymbols();
    void RestoreSessionWindows();
    void SaveSessionWindows();
    void EndSessionWindows();
    void ApplyEraseProgramModes();
    void EndSession();
    void AfterHalt(int snapshot = 0);  // 1: a snapshot after a break when asked for; 2: after a step
    bool RunToAddress(int32_t address, bool reraise);
    void StepCLine(bool stayInFile);
    bool StepIntoCheck(bool atAddress, const std::string& previous, bool compilerRoutinesOnly);
    bool FindFunction(int32_t address, uint32_t& runOver, std::string& name);
    // The address of the instruction after the one at `address` (a PIC18 GOTO, CALL, MOVFF or LFSR
    // takes two words), from the program's HEX image; one word when the image does not hold it.
    int32_t NextInstruction(int32_t address) const;
    // DBG_STEP; the call or return stepped is noted for CallReturns.
    bool StepOnce(int32_t& pc, uint8_t& w);
    // DBG_GO1 with the Configure window's user-stream choice; noted for CallReturns.
    bool Go1(uint8_t& reason);
    bool ReadHardwareStack(std::vector<uint32_t>& returns);
    int FindLine(uint32_t mode, uint16_t& file, uint16_t& line, uint16_t& listLine, uint32_t& address);
    // The source position of an address; false when it has none (the watch library gives a word of a
    // routine the compiler made C line 0).
    bool CLineAt(uint32_t address, uint16_t& file, uint16_t& line, uint16_t& listLine);
    // The line of the call that entered the routine the PC is in: the first frame of the call stack,
    // as the Stack window shows it, that is on a line; false when the stack names none.
    bool CallerLine(uint16_t& file, uint16_t& line);
    bool IsListFileActive();
    void ClearCurrentLines();
    std::string DriverText() const;
    void ReArmBreakpoints();
    void BreaksChanged();
    static uint8_t ReadRamThunk(void* context, uint16_t start, uint16_t count, uint8_t** bytes);

    DebugHost& host_;
    DebugEditors& editors_;
    ConfigureLogic& configure_;
    DebugSeams seams_;
    DebugWindowLogic* windows_[WindowCount] = {};

    std::unique_ptr<TWatchProxy> watch_;
    std::unique_ptr<TDbgProxy> driver_;
    std::vector<std::string> errors_;
    std::vector<std::string> sourceFiles_;
    std::vector<Breakpoint> breaks_;
    std::vector<std::function<void()>> breaksListeners_;
    int state_ = 255;
    bool settingsLoaded_ = false;
    int eraseMode_ = 0, programMode_ = 1;
    bool stopStarted_ = false;
    bool stopTimerActive_ = false;
    bool stopCloseWindows_ = false;
    std::function<void()> stopContinuation_;
    int family_ = 0;
    int debugChoice_ = 4;  // the debug file of this connection (ResolveDebugFile)
    std::string codeTarget_, detectedTarget_;
    int32_t pc_ = 0, lastPc_ = 0;
    uint8_t w_ = 0;
    double clockMHz_ = 0;
    int currentFile_ = 0, currentLine_ = 0;
    bool haltRequested_ = false;
    uint8_t err_[256] = {};
    std::vector<uint8_t> ramBuffer_;
    // The program's words as its HEX file holds them (loaded with the symbols; empty when unreadable).
    std::vector<uint16_t> programWords_;
    std::vector<bool> programLoaded_;
    // Where the 14-bit return addresses stand: empty after a reset, the driver's copy after a run
    // with the user stream on, unknown after one without; then the calls (an address) and returns
    // (-1) stepped since (a return with none left is one of the unknown ones).
    enum class ReturnsBase { Reset, Driver, Unknown } returnsBase_ = ReturnsBase::Unknown;
    std::vector<int64_t> steppedCalls_;
    RamLogic* ram_ = nullptr;
};
// clang-format on

}  // namespace zul
