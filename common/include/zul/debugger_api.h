/* Entry points of a debugger driver library (debuggers/ZULICD/: the USB build zultvku, the serial
 * build zulicd; other plug-ins implement the same set).
 *
 * 61 functions with C linkage, all named DBG_*. Texts crossing the boundary are length-prefixed
 * strings (TDbgShortString: one length byte, then up to 255 characters, no NUL); an argument passed
 * as `uint8_t* name` is written by the driver, `const uint8_t* name` only read. Booleans are one
 * byte, 0 or 1. No exception leaves a DBG_* function.
 *
 * Errors: nearly every entry ends with (uint8_t* errMsg, int32_t maxLen). On failure the driver
 * writes its message there, cut to min(maxLen, 255) characters (nothing for maxLen <= 0); it writes
 * only when it has something to say, so a caller that wants a clean text clears the buffer first.
 *
 * While one "guarded" entry runs (the driver calls the host's idle procedure zul_host_idle and the
 * progress callbacks during its waits), every other guarded entry fails at once with "Cannot perform
 * command, the ICD is still executing the last command: " and the running entry's name. Unguarded:
 * DBG_STOP, DBG_LOCK, DBG_READ_STACK, DBG_SEND_TARGET_INPUT, DBG_SET_TARGET_OUTPUT,
 * DBG_GET_VERIFICATION_RESULTS, DBG_SET_DIRECTORY, DBG_DLL_VERSION, DBG_NAME, DBG_IS_PORT_AVALIBLE,
 * DBG_Get_Device_info, DBG_GET_OPTIONS, DBG_STARTLOG, DBG_FINISHLOG, DBG_LAUNCH_CONFIGURATION.
 *
 * A host that wants its events processed during the driver's waits exports
 *     void zul_host_idle(void);
 * from its executable (link it with exported symbols); the driver finds it with dlsym.
 */
#ifndef ZUL_DEBUGGER_API_H
#define ZUL_DEBUGGER_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    ZUL_DBG_TEXT_BUFFER = 256,  /* one TDbgShortString */
    ZUL_DBG_OPTION_SLOTS = 256, /* slots of a TDbgOptionList */
    ZUL_DBG_HOST_MAXLEN = 255   /* the maxLen the hosts pass */
};

typedef uint8_t TDbgShortString[ZUL_DBG_TEXT_BUFFER];

/* DBG_GET_OPTIONS: consecutive option lines "name;type;choices;default;help" (types S, I, L, B; a type
 * with R is shown read-only); the count is a separate argument. */
/* "slots" is also a keyword macro of Qt's headers, which a program may have read before this one. */
#pragma push_macro("slots")
#undef slots
typedef struct {
    TDbgShortString slots[ZUL_DBG_OPTION_SLOTS];
} TDbgOptionList;
#pragma pop_macro("slots")

/* One attached unit (DBG_Get_Device_info): 516 bytes, elements contiguous. */
typedef struct {
    TDbgShortString Description;
    TDbgShortString Serial;
    int32_t Index;
} TDbgUsbDeviceInfo;

typedef struct {
    int32_t Port;
    int32_t Baud;
} TDbgLaunchResult;

/* Progress: percent 0..100, cancelEnabled 0/1, text; answers non-zero to go on, 0 to cancel. */
typedef uint8_t (*TDbgProgressProc)(int32_t percent, uint8_t cancelEnabled, const uint8_t* text);
/* Warning: message, caption ("ICD Warning"); answers 1 to stop the running operation. */
typedef uint8_t (*TDbgWarningProc)(const uint8_t* text, const uint8_t* caption);
/* One byte the target program sent through the user stream. */
typedef void (*TDbgTargetOutputProc)(uint8_t character);

/* The idle procedure a host may export (see above). */
typedef void (*ZUL_HOST_IDLE_FN)(void);

#if defined(ZUL_DEBUGGER_LIBRARY)
#define ZUL_DBG_EXPORT __attribute__((visibility("default")))
#else
#define ZUL_DBG_EXPORT
#endif

/* In ordinal order; DBG_Get_Device_info holds ordinals 23 and 60. */
ZUL_DBG_EXPORT uint8_t DBG_MODIFY_EEPROM(uint16_t address, uint16_t count, const void* data, uint8_t* errMsg,
                                         int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_MODIFY_ROM(int32_t address, int32_t count, const void* data, uint8_t* errMsg,
                                      int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_CALIBRATE_TARGET(uint16_t* calWord, double* mhz, uint8_t* errMsg, int32_t maxLen,
                                            uint8_t mode);
ZUL_DBG_EXPORT uint8_t DBG_GET_SUPPORTED_TARGETS(uint8_t* families, uint8_t* raw, uint8_t* errMsg, int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_GET_CLOCK_SPEED(uint8_t mode, double* mhz, uint8_t* errMsg, int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_SET_WARNING_CALLBACK(TDbgWarningProc callback, uint8_t* errMsg, int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_SEND_LL_COMMAND(int32_t opcode, const uint8_t* arguments, uint8_t* reply, int32_t replyMax,
                                           uint8_t* errMsg, int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_SET_ERASE_MODE(uint8_t eraseMode, uint8_t programMode, uint8_t* errMsg, int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_SET_BREAK_MODE(uint8_t mode, uint8_t* errMsg, int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_CALC_CHECKSUM(uint16_t* checksum, TDbgProgressProc progress, uint8_t* errMsg,
                                         int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_READ_VDD(double* volts, uint8_t* errMsg, int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_GET_DEVICE_ID(uint8_t families, uint8_t* idText, int32_t idMax, uint8_t* errMsg,
                                         int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_UPLOAD_FROM_TARGET(const uint8_t* fileName, TDbgProgressProc progress, uint8_t* errMsg,
                                              int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_READ_CONFIGURATION(uint8_t* configText, int32_t configMax, uint8_t* fuseText,
                                              int32_t fuseMax, uint8_t* errMsg, int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_VERIFY_BLANK(int32_t area, uint8_t option, TDbgProgressProc progress, uint8_t* errMsg,
                                        int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_SET_PROGRAMMING_VOLTAGE(uint8_t mode, uint8_t* errMsg, int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_GET_VERIFICATION_RESULTS(void* buffer, uint32_t bufSize, uint32_t* length, uint8_t* errMsg);
ZUL_DBG_EXPORT uint8_t DBG_VERIFY_HEX_FILE(const uint8_t* fileName, TDbgProgressProc progress, uint8_t* errMsg,
                                           int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_ERASE_CHIP(uint8_t mode, uint8_t* errMsg, int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_FORCE_CHIP(const uint8_t* partName, uint8_t* errMsg, int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_LOCK(void);
ZUL_DBG_EXPORT uint8_t DBG_SET_DIRECTORY(const uint8_t* deviceFile);
ZUL_DBG_EXPORT uint8_t DBG_Get_Device_info(int32_t* count, TDbgUsbDeviceInfo* devices);
ZUL_DBG_EXPORT uint8_t DBG_FINISHLOG(uint8_t* errMsg, int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_STARTLOG(uint8_t* errMsg, int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_LAUNCH_CONFIGURATION(const uint8_t* directory, TDbgLaunchResult* settings, uint8_t* errMsg,
                                                int32_t maxLen);
/* DBG_VALID_RAM: flags takes count bytes, the first for address: 1 where the part has a register the
 * debugger can read, else 0. */
ZUL_DBG_EXPORT uint8_t DBG_VALID_RAM(uint16_t address, uint16_t count, void* flags, uint8_t* errMsg, int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_STOP(uint8_t* errMsg, int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_ICD_RESET(uint8_t* errMsg, int32_t maxLen);
/* DBG_READ_STACK: count := the return addresses of the mirrored call stack; buffer (or NULL) takes
 * them oldest first as 32-bit numbers and has room for 32 of them (the deepest stack holds 31). */
ZUL_DBG_EXPORT uint8_t DBG_READ_STACK(int16_t* count, void* buffer, uint8_t* errMsg, int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_WRITE_EEPROM(uint8_t mode, uint16_t address, uint16_t count, const void* data,
                                        uint8_t* errMsg, int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_WRITE_ROM(uint8_t mode, int32_t address, int32_t count, const void* data, uint8_t* errMsg,
                                     int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_WRITE_RAM(uint16_t address, uint16_t count, const void* data, uint8_t* errMsg,
                                     int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_READ_EEPROM(uint8_t mode, uint16_t address, uint16_t count, void* buffer, uint8_t* errMsg,
                                       int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_READ_ROM(uint8_t mode, int32_t address, int32_t count, void* buffer, uint8_t* errMsg,
                                    int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_READ_RAM(uint16_t address, uint16_t count, void* buffer, uint8_t* errMsg, int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_CLEAR_BREAK(int32_t address, uint8_t* errMsg, int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_SET_BREAK(int32_t address, uint8_t* errMsg, int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_STEP(int32_t* pc, uint8_t* w, uint8_t option, uint8_t* errMsg, int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_GO1(int32_t* pc, uint8_t* w, uint8_t* reason, uint8_t* errMsg, int32_t maxLen,
                               uint8_t userStream);
ZUL_DBG_EXPORT uint8_t DBG_GO(int32_t* pc, uint8_t* w, uint8_t* reason, uint8_t* errMsg, int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_SEND_TARGET_INPUT(uint8_t value, uint8_t* errMsg, int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_SET_TARGET_OUTPUT(TDbgTargetOutputProc callback);
ZUL_DBG_EXPORT uint8_t DBG_RESET(uint8_t* errMsg, int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_GET_TARGET_NAME(uint8_t* name, int32_t nameMax, uint8_t keepVoltage, uint8_t* errMsg,
                                           int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_RUN(uint8_t* errMsg, int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_HALT(uint8_t* errMsg, int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_WRITE_REVISION(uint8_t revision, uint8_t* errMsg, int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_READ_REVISION(uint8_t* revision, uint8_t* errMsg, int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_TEST_PRODUCTION(uint8_t testNumber, uint8_t hardwareType, uint8_t* versionText,
                                           int32_t versionMax, uint8_t* current, uint8_t* analogIn0, uint8_t* analogIn1,
                                           uint8_t* errMsg, int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_TEST_COMM(int32_t port, uint8_t* report, int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_IS_PORT_AVALIBLE(int32_t port);
ZUL_DBG_EXPORT uint8_t DBG_DOWNLOAD_TO_TARGET(const uint8_t* fileName, uint8_t* debugMode, TDbgProgressProc progress,
                                              uint8_t* errMsg, int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_TEST_ICD(uint8_t* errMsg, int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_TEST_TARGET(uint8_t* partName, int32_t nameMax, uint8_t* errMsg, int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_UPDATE_FIRMWARE(const uint8_t* fileName, TDbgProgressProc progress, uint8_t* errMsg,
                                           int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_DISCONNECT(uint8_t* errMsg, int32_t maxLen);
ZUL_DBG_EXPORT uint8_t DBG_ESTABLISH_COMMUNICATION(const uint8_t* settings, uint8_t* errMsg, int32_t maxLen);
ZUL_DBG_EXPORT void DBG_DLL_VERSION(uint8_t* version);
ZUL_DBG_EXPORT uint8_t DBG_GET_OPTIONS(TDbgOptionList* options, int32_t* count);
ZUL_DBG_EXPORT void DBG_NAME(uint8_t* name);

#ifdef __cplusplus
}
#endif

#endif
