// A debugger library for the binding tests: every entry the IDE binds, answering success. DBG_NAME
// answers "Stub Debugger", or the value of STUB_DEBUGGER_NAME when that is set (empty included).
// Built with STUB_WITHOUT_CLOCK_SPEED it lacks DBG_GET_CLOCK_SPEED and nothing else.
#include "zul/debugger_api.h"

#include <cstdlib>
#include <cstring>

// Exports one C-linkage function per debugger entry, visible by its plain name so that a loader
// can look it up with dlsym. Nothing is kept between calls, so the entries can be called in any
// order and as often as a test likes. Each uint8_t entry returns 1 whatever its arguments. Results
// go out through pointers, and only through the parameters that have a name; a buffer behind an
// unnamed parameter keeps what the caller put there.
#define STUB extern "C" __attribute__((visibility("default")))

// Writes a length byte followed by the characters, with no terminating NUL: the default text gives
// 13 and then its 13 letters. The length has one byte, so the text may be at most 255 bytes long,
// and the caller's buffer needs one byte more than the text. The environment is read on each call,
// so a test can change the name between calls.
STUB void DBG_NAME(uint8_t* name) {
    const char* env = std::getenv("STUB_DEBUGGER_NAME");
    const char* text = env ? env : "Stub Debugger";
    name[0] = static_cast<uint8_t>(std::strlen(text));
    std::memcpy(name + 1, text, name[0]);
}
// Only the first byte is written; zero there makes the text empty whether it is read by length or
// up to a NUL.
STUB void DBG_DLL_VERSION(uint8_t* version) { version[0] = 0; }
STUB uint8_t DBG_GET_OPTIONS(TDbgOptionList*, int32_t* count) {
    *count = 0;
    return 1;
}
STUB uint8_t DBG_ESTABLISH_COMMUNICATION(const uint8_t*, uint8_t*, int32_t) { return 1; }
STUB uint8_t DBG_DOWNLOAD_TO_TARGET(const uint8_t*, uint8_t*, TDbgProgressProc, uint8_t*, int32_t) { return 1; }
STUB uint8_t DBG_RESET(uint8_t*, int32_t) { return 1; }
STUB uint8_t DBG_UPDATE_FIRMWARE(const uint8_t*, TDbgProgressProc, uint8_t*, int32_t) { return 1; }
STUB uint8_t DBG_TEST_TARGET(uint8_t*, int32_t, uint8_t*, int32_t) { return 1; }
STUB uint8_t DBG_TEST_ICD(uint8_t*, int32_t) { return 1; }
STUB uint8_t DBG_TEST_PRODUCTION(uint8_t, uint8_t, uint8_t*, int32_t, uint8_t*, uint8_t*, uint8_t*, uint8_t*, int32_t) {
    return 1;
}
STUB uint8_t DBG_IS_PORT_AVALIBLE(int32_t) { return 1; }
STUB uint8_t DBG_TEST_COMM(int32_t, uint8_t*, int32_t) { return 1; }
STUB uint8_t DBG_READ_REVISION(uint8_t* r, uint8_t*, int32_t) {
    *r = 0;
    return 1;
}
STUB uint8_t DBG_WRITE_REVISION(uint8_t, uint8_t*, int32_t) { return 1; }
STUB uint8_t DBG_HALT(uint8_t*, int32_t) { return 1; }
STUB uint8_t DBG_RUN(uint8_t*, int32_t) { return 1; }
STUB uint8_t DBG_GET_TARGET_NAME(uint8_t* n, int32_t, uint8_t, uint8_t*, int32_t) {
    n[0] = 0;
    return 1;
}
STUB uint8_t DBG_SET_TARGET_OUTPUT(TDbgTargetOutputProc) { return 1; }
STUB uint8_t DBG_SEND_TARGET_INPUT(uint8_t, uint8_t*, int32_t) { return 1; }
STUB uint8_t DBG_GO(int32_t*, uint8_t*, uint8_t*, uint8_t*, int32_t) { return 1; }
STUB uint8_t DBG_GO1(int32_t*, uint8_t*, uint8_t*, uint8_t*, int32_t, uint8_t) { return 1; }
STUB uint8_t DBG_STOP(uint8_t*, int32_t) { return 1; }
STUB uint8_t DBG_STEP(int32_t*, uint8_t*, uint8_t, uint8_t*, int32_t) { return 1; }
STUB uint8_t DBG_SET_BREAK(int32_t, uint8_t*, int32_t) { return 1; }
STUB uint8_t DBG_CLEAR_BREAK(int32_t, uint8_t*, int32_t) { return 1; }
// Returns 1 without touching the buffer, so a caller sees the bytes it had there before.
STUB uint8_t DBG_READ_RAM(uint16_t, uint16_t, void*, uint8_t*, int32_t) { return 1; }
STUB uint8_t DBG_VALID_RAM(uint16_t, uint16_t, void*, uint8_t*, int32_t) { return 1; }
STUB uint8_t DBG_READ_ROM(uint8_t, int32_t, int32_t, void*, uint8_t*, int32_t) { return 1; }
STUB uint8_t DBG_READ_EEPROM(uint8_t, uint16_t, uint16_t, void*, uint8_t*, int32_t) { return 1; }
STUB uint8_t DBG_WRITE_RAM(uint16_t, uint16_t, const void*, uint8_t*, int32_t) { return 1; }
STUB uint8_t DBG_WRITE_ROM(uint8_t, int32_t, int32_t, const void*, uint8_t*, int32_t) { return 1; }
STUB uint8_t DBG_WRITE_EEPROM(uint8_t, uint16_t, uint16_t, const void*, uint8_t*, int32_t) { return 1; }
STUB uint8_t DBG_READ_STACK(int16_t* c, void*, uint8_t*, int32_t) {
    *c = 0;
    return 1;
}
STUB uint8_t DBG_LAUNCH_CONFIGURATION(const uint8_t*, TDbgLaunchResult*, uint8_t*, int32_t) { return 1; }
STUB uint8_t DBG_STARTLOG(uint8_t*, int32_t) { return 1; }
STUB uint8_t DBG_FINISHLOG(uint8_t*, int32_t) { return 1; }
STUB uint8_t DBG_SET_DIRECTORY(const uint8_t*) { return 1; }
STUB uint8_t DBG_LOCK(void) { return 1; }
STUB uint8_t DBG_GET_VERIFICATION_RESULTS(void*, uint32_t, uint32_t* l, uint8_t*) {
    *l = 0;
    return 1;
}
STUB uint8_t DBG_FORCE_CHIP(const uint8_t*, uint8_t*, int32_t) { return 1; }
STUB uint8_t DBG_SET_WARNING_CALLBACK(TDbgWarningProc, uint8_t*, int32_t) { return 1; }
STUB uint8_t DBG_SET_ERASE_MODE(uint8_t, uint8_t, uint8_t*, int32_t) { return 1; }
STUB uint8_t DBG_READ_VDD(double* v, uint8_t*, int32_t) {
    *v = 5;
    return 1;
}
STUB uint8_t DBG_GET_SUPPORTED_TARGETS(uint8_t* f, uint8_t* r, uint8_t*, int32_t) {
    *f = 6;
    *r = 0;
    return 1;
}
STUB uint8_t DBG_SET_BREAK_MODE(uint8_t, uint8_t*, int32_t) { return 1; }
#ifndef STUB_WITHOUT_CLOCK_SPEED
// The macro takes the symbol itself out of the library, so a lookup of this name fails, which
// differs from an entry that is found and answers 0.
STUB uint8_t DBG_GET_CLOCK_SPEED(uint8_t, double* mhz, uint8_t*, int32_t) {
    *mhz = 20;
    return 1;
}
#endif
