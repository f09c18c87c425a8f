// Binding of the two driver libraries: the serial build "zulicd" (index 0) and the USB build
// "zultvku" (index 1), both loaded at start-up, one of them active at a time.
//
// In: the install folder (where the libraries are looked for), a message presenter and the warning
// dialog. Out: the 57 bound DBG_* entries of the active library (`Dbg()`), the per-call look-ups of
// the four entries that are never bound, the driver's option rows and the warning callback that the
// driver calls during an operation.
#pragma once

#include "zul/debugger_api.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace zul {

class MessagePresenter;

// The entries bound from the active library, in binding order.
// clang-format off
#define ZUL_ICD_BOUND_ENTRIES(X)                                                                          \
    X(DBG_NAME) X(DBG_DLL_VERSION) X(DBG_GET_OPTIONS) X(DBG_ESTABLISH_COMMUNICATION)                      \
    X(DBG_DOWNLOAD_TO_TARGET) X(DBG_RESET) X(DBG_UPDATE_FIRMWARE) X(DBG_TEST_TARGET) X(DBG_TEST_ICD)      \
    X(DBG_TEST_PRODUCTION) X(DBG_IS_PORT_AVALIBLE) X(DBG_TEST_COMM) X(DBG_READ_REVISION)                  \
    X(DBG_WRITE_REVISION) X(DBG_HALT) X(DBG_RUN) X(DBG_GET_TARGET_NAME) X(DBG_SET_TARGET_OUTPUT)          \
    X(DBG_SEND_TARGET_INPUT) X(DBG_GO) X(DBG_STOP) X(DBG_STEP) X(DBG_SET_BREAK) X(DBG_CLEAR_BREAK)        \
    X(DBG_READ_RAM) X(DBG_VALID_RAM) X(DBG_READ_ROM) X(DBG_READ_EEPROM) X(DBG_WRITE_RAM) X(DBG_WRITE_ROM) \
    X(DBG_WRITE_EEPROM) X(DBG_READ_STACK) X(DBG_LAUNCH_CONFIGURATION) X(DBG_STARTLOG) X(DBG_FINISHLOG)   \
    X(DBG_SET_DIRECTORY) X(DBG_FORCE_CHIP) X(DBG_ERASE_CHIP) X(DBG_UPLOAD_FROM_TARGET)                    \
    X(DBG_VERIFY_HEX_FILE) X(DBG_GET_VERIFICATION_RESULTS) X(DBG_SET_PROGRAMMING_VOLTAGE)                 \
    X(DBG_VERIFY_BLANK) X(DBG_READ_CONFIGURATION) X(DBG_GET_DEVICE_ID) X(DBG_READ_VDD)                    \
    X(DBG_CALC_CHECKSUM) X(DBG_SET_BREAK_MODE) X(DBG_SET_ERASE_MODE) X(DBG_DISCONNECT)                    \
    X(DBG_SEND_LL_COMMAND) X(DBG_SET_WARNING_CALLBACK) X(DBG_GET_CLOCK_SPEED)                             \
    X(DBG_GET_SUPPORTED_TARGETS) X(DBG_CALIBRATE_TARGET) X(DBG_MODIFY_ROM) X(DBG_MODIFY_EEPROM)
// clang-format on

struct DbgEntries {
#define ZUL_ICD_ENTRY_FIELD(name) decltype(&::name) name = nullptr;
    ZUL_ICD_BOUND_ENTRIES(ZUL_ICD_ENTRY_FIELD)
#undef ZUL_ICD_ENTRY_FIELD
};

class EICDDLLError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The warning dialog: shows the driver's warning with its "Show Warnings" box ticked; answers true
// for Continue and sets `showWarnings` to the box's state.
class IWarningDialog {
public:
    virtual ~IWarningDialog() = default;
    virtual bool Ask(const std::string& text, const std::string& caption, bool& showWarnings) = 0;
};

// A length-prefixed driver text and back.
std::string FromShortString(const uint8_t* text);
void ToShortString(const std::string& text, uint8_t* target);

// A file name reaches the driver as a length-prefixed text of at most 255 characters: a longer one
// would arrive cut short and name another file, so it is refused before the driver is called. The
// refusal's text names the file.
bool FitsDriverText(const std::string& fileName);
std::string FileNameTooLongText(const std::string& fileName);

// "<install>debuggers/<name>/<name>.so" when the folder debuggers/<name> exists (folders found without
// regard to case), else "<install>dll/<name>.so".
std::string GetDebuggerDllPath(const std::string& name, const std::string& installDir);

class DriverBinding {
public:
    static constexpr const char* kLibraryNames[2] = {"zulicd", "zultvku"};
    static constexpr int kEntryCount = 57;

    DriverBinding(std::string installDir, MessagePresenter& presenter, IWarningDialog* warnings);
    ~DriverBinding();
    DriverBinding(const DriverBinding&) = delete;
    DriverBinding& operator=(const DriverBinding&) = delete;

    bool LoadDriverDll(int index);
    bool LoadDriverDlls();
    bool IsLoaded(int index) const { return handles_[index] != nullptr; }
    // Why the library `index` is not loaded: "The USB driver library <path> could not be loaded:
    // <the loader's reason>"; empty when it is loaded or was never tried.
    std::string LoadFailure(int index) const;
    std::string LibraryPath(int index) const { return paths_[index]; }
    bool SelectDriver(int index);
    int GetActiveDriverIndex() const { return active_; }
    bool BindDriverEntryPoints();
    void* GetDriverProc(const char* name);  // throws EICDDLLError
    void UnloadDriverDlls();
    // Appends one row per option ("name;type;choices;value;help"); the driver's result.
    bool GetDriverOptions(std::vector<std::string>& rows);
    bool GetUsbDeviceInfo(int32_t& count, TDbgUsbDeviceInfo* table);
    bool DriverIsPortAvailable(int port);
    bool StartDriverLogs(std::string& errorText);
    bool FinishDriverLogs(std::string& errorText);
    const DbgEntries& Dbg() const { return entries_; }
    // The handle of a loaded library (tests reach their fake driver through it).
    void* Handle(int index) const { return handles_[index]; }

    // The warning callback handed to the driver; answers 1 to stop the operation.
    static uint8_t DriverWarningCallback(const uint8_t* text, const uint8_t* caption);

private:
    void* Lookup(int index, const char* name) const;
    bool CallLogs(const char* entry, std::string& errorText);

    std::string installDir_;
    MessagePresenter& presenter_;
    IWarningDialog* warnings_;
    std::array<void*, 2> handles_{};
    std::array<std::string, 2> paths_, loadErrors_;
    int active_ = 0;
    DbgEntries entries_;
};

// The value (field 4) of the first option row whose name (field 1) equals `name` without regard to
// case; empty when there is none.
std::string GetOptionValue(const std::vector<std::string>& rows, const std::string& name);

}  // namespace zul
