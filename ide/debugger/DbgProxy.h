// The IDE's binding of one debugger library (the driver zulicd or another plug-in with the same
// DBG_* entries).
//
// In: the library's path (or, for tests, a look-up of entry names). Out: the 46 entries the IDE needs,
// bound in a fixed order; wrapped calls that count how many are in progress; the unload protocol
// (RequestUnload) after which every call, new or still running, ends in TRequestUnloadException on the
// IDE side once the driver call has returned; the lost link (a call the driver failed because the unit
// no longer answers), after which the calls that talk to the unit end in TLinkLostException until an
// establishment succeeds. The download progress goes through DownloadProgressGate, which tells the
// driver to stop once an unload was asked for.
#pragma once

// The option list has a field named like Qt's "slots" macro: read the header without the macro.
#pragma push_macro("slots")
#undef slots
#include "zul/debugger_api.h"
#pragma pop_macro("slots")

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zul {

// The entries in binding order (the order a missing one is reported in).
// clang-format off
#define ZUL_IDE_DBG_ENTRIES(X)                                                                            \
    X(DBG_NAME) X(DBG_DLL_VERSION) X(DBG_GET_OPTIONS) X(DBG_ESTABLISH_COMMUNICATION)                      \
    X(DBG_DOWNLOAD_TO_TARGET) X(DBG_RESET) X(DBG_UPDATE_FIRMWARE) X(DBG_TEST_TARGET) X(DBG_TEST_ICD)      \
    X(DBG_TEST_PRODUCTION) X(DBG_IS_PORT_AVALIBLE) X(DBG_TEST_COMM) X(DBG_READ_REVISION)                  \
    X(DBG_WRITE_REVISION) X(DBG_HALT) X(DBG_RUN) X(DBG_GET_TARGET_NAME) X(DBG_SET_TARGET_OUTPUT)          \
    X(DBG_SEND_TARGET_INPUT) X(DBG_GO) X(DBG_GO1) X(DBG_STOP) X(DBG_STEP) X(DBG_SET_BREAK)                \
    X(DBG_CLEAR_BREAK) X(DBG_READ_RAM) X(DBG_VALID_RAM) X(DBG_READ_ROM) X(DBG_READ_EEPROM)                \
    X(DBG_WRITE_RAM) X(DBG_WRITE_ROM) X(DBG_WRITE_EEPROM) X(DBG_READ_STACK) X(DBG_LAUNCH_CONFIGURATION)   \
    X(DBG_STARTLOG) X(DBG_FINISHLOG) X(DBG_SET_DIRECTORY) X(DBG_LOCK) X(DBG_GET_VERIFICATION_RESULTS)     \
    X(DBG_FORCE_CHIP) X(DBG_SET_WARNING_CALLBACK) X(DBG_SET_ERASE_MODE) X(DBG_READ_VDD)                   \
    X(DBG_GET_SUPPORTED_TARGETS) X(DBG_SET_BREAK_MODE) X(DBG_GET_CLOCK_SPEED)
// clang-format on

struct IdeDbgEntries {
#define ZUL_IDE_DBG_FIELD(name) decltype(&::name) name = nullptr;
    ZUL_IDE_DBG_ENTRIES(ZUL_IDE_DBG_FIELD)
#undef ZUL_IDE_DBG_FIELD
};

// The debugger is being unloaded: the operation that meets it ends quietly.
class TRequestUnloadException : public std::exception {
public:
    const char* what() const noexcept override { return ""; }
};

// The unit no longer answers: like an unload, the operation that meets it ends quietly (every caller
// already ends its operation on TRequestUnloadException), and the session waits for a new connection.
class TLinkLostException : public TRequestUnloadException {};

// Whether a driver's error text says the link to the unit failed (no answer, no acknowledge, a port or
// device that is gone, no transport, the link check before an operation failed), as opposed to an
// operation the unit refused or could not do while the link still works.
bool IsLinkFailure(const std::string& driverText);

// Loading or binding failed; the message is the one the user sees.
class DebuggerLibraryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Loads a shared library and binds its entries through `bind`, which throws DebuggerLibraryError for
// one it lacks (the library is closed again then); a file that does not load throws
// DebuggerLibraryError(notLoaded). Answers the library's handle.
void* LoadAndBind(const std::string& fileName, const std::string& notLoaded,
                  const std::function<void(const std::function<void*(const char* name)>&)>& bind);

// A host's download progress: percent, cancel flag, text; answers non-zero to go on.
using HostProgress = std::function<uint8_t(int32_t percent, uint8_t cancelEnabled, const std::string& text)>;

// A length-prefixed driver text and back (cut to 255 characters).
std::string ShortToString(const uint8_t* text);
void StringToShort(const std::string& text, uint8_t* target);

class TDbgProxy {
public:
    using Resolver = std::function<void*(const char* name)>;
    static constexpr int kEntryCount = 46;

    // Loads the library and binds the entries; throws DebuggerLibraryError.
    explicit TDbgProxy(const std::string& fileName);
    // Binds the entries through `resolve` (no library is loaded); throws DebuggerLibraryError.
    TDbgProxy(const std::string& fileName, const Resolver& resolve);
    ~TDbgProxy();
    TDbgProxy(const TDbgProxy&) = delete;
    TDbgProxy& operator=(const TDbgProxy&) = delete;

    const std::string& FileName() const { return fileName_; }
    bool UnloadRequested() const { return unloadRequested_; }
    bool GoRunning() const { return goRunning_; }
    int32_t CallsInProgress() const { return callsInProgress_; }

    // Wrapped calls: counted, and ending in TRequestUnloadException once an unload was requested.
    // Each takes the error-text buffer (length-prefixed, 256 bytes) the driver writes its text into.
    bool GetOptions(std::vector<std::string>& rows);
    bool EstablishCommunication(const std::string& settingsPath, uint8_t* err);
    bool SetTargetOutput(TDbgTargetOutputProc proc);
    bool Stop(uint8_t* err);
    bool LaunchConfiguration(const std::string& folder, uint8_t* err);
    bool StartLog(uint8_t* err);
    bool SetDirectory(const std::string& deviceFile);
    bool GetVerificationResults(void* buffer, uint32_t size, uint32_t& length, uint8_t* text);
    // Wrapped calls that talk to the unit: besides, one whose failure is a link failure (IsLinkFailure)
    // ends in TLinkLostException, and while the link is lost each ends so at once, without a call.
    bool DownloadToTarget(const std::string& file, HostProgress progress, uint8_t* err);
    bool Reset(uint8_t* err);
    bool ReadRevision(uint8_t& revision, uint8_t* err);
    bool GetTargetName(std::string& name, bool keepVoltage, uint8_t* err);
    bool SendTargetInput(uint8_t value, uint8_t* err);
    bool Go1(int32_t& pc, uint8_t& w, uint8_t& reason, bool userStream, uint8_t* err);
    bool Step(int32_t& pc, uint8_t& w, uint8_t option, uint8_t* err);
    bool SetBreak(int32_t address, uint8_t* err);
    bool ClearBreak(int32_t address, uint8_t* err);
    bool ReadRam(uint16_t address, uint16_t count, void* buffer, uint8_t* err);
    bool ValidRam(uint16_t address, uint16_t count, void* flags, uint8_t* err);
    bool ReadEeprom(uint8_t mode, uint16_t address, uint16_t count, void* buffer, uint8_t* err);
    bool WriteRam(uint16_t address, uint16_t count, const void* data, uint8_t* err);
    bool WriteEeprom(uint8_t mode, uint16_t address, uint16_t count, const void* data, uint8_t* err);
    bool ReadStack(int16_t& count, void* buffer, uint8_t* err);
    bool ForceChip(const std::string& part, uint8_t* err);
    bool GetClockSpeed(double& mhz, uint8_t* err);

    // Called straight, without counting.
    bool SetWarningCallback(TDbgWarningProc proc, uint8_t* err);
    bool SetEraseMode(uint8_t eraseMode, uint8_t programMode, uint8_t* err);
    bool ReadVdd(double& volts, uint8_t* err);
    bool GetSupportedTargets(uint8_t& families, uint8_t& raw, uint8_t* err);

    // From a link failure of a call that talks to the unit until an establishment succeeds.
    bool LinkLost() const { return linkLost_; }
    // Called once when the link is found lost, with the driver's text, before TLinkLostException is
    // raised; the proxy may be freed in it (the session ended meanwhile), so nothing of it is used after.
    std::function<void(const std::string& driverText)> OnLinkLost;

    // First call: stop a download at its next report, send DBG_STOP once when DBG_GO1 waits, and
    // refuse every further call. Answers whether no call is in progress any more.
    bool RequestUnload();

    void BeginCall();
    void EndCall();

private:
    void Bind(const Resolver& resolve);
    template <typename F>
    auto Counted(F&& call);
    // A call that talks to the unit: refused while the link is lost; a link failure makes it lost.
    template <typename F>
    bool UnitCall(uint8_t* err, F&& call);
    [[noreturn]] void LoseLink(const uint8_t* err);

    std::string fileName_;
    void* handle_ = nullptr;
    bool unloadRequested_ = false;
    bool goRunning_ = false;
    bool linkLost_ = false;
    int32_t callsInProgress_ = 0;
    IdeDbgEntries e_;
};

// The progress procedure every download hands the driver: 0 (stop) once an unload was requested,
// else the host's answer, else 1.
uint8_t DownloadProgressGate(int32_t percent, uint8_t cancelEnabled, const uint8_t* text);
// Whether the gate answers "go on" (set by each download, cleared by the first unload request).
bool DownloadProgressAllowed();

}  // namespace zul
