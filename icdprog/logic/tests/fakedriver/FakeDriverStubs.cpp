// Entries of the fake driver that the icd tests do not look into: each answers success.
// Made from the declarations of zul/debugger_api.h.
#include "zul/debugger_api.h"

extern "C" {
// Nothing is written through calWord, mhz or errMsg, so after the call the caller finds in them
// whatever it stored there before.
uint8_t DBG_CALIBRATE_TARGET(uint16_t* calWord, double* mhz, uint8_t* errMsg, int32_t maxLen, uint8_t mode) {
    return 1;
}
// A caller that starts with mhz at 0.0 still holds 0.0 next to the answer 1.
uint8_t DBG_GET_CLOCK_SPEED(uint8_t mode, double* mhz, uint8_t* errMsg, int32_t maxLen) { return 1; }
// The reply buffer gets no bytes, and this entry does not raise llCalls in FakeDriverControl.
uint8_t DBG_SEND_LL_COMMAND(int32_t opcode, const uint8_t* arguments, uint8_t* reply, int32_t replyMax, uint8_t* errMsg,
                            int32_t maxLen) {
    return 1;
}
uint8_t DBG_SET_BREAK_MODE(uint8_t mode, uint8_t* errMsg, int32_t maxLen) { return 1; }
// Both text buffers stay as given, so the caller must have put a terminator in them before it
// reads them as strings.
uint8_t DBG_READ_CONFIGURATION(uint8_t* configText, int32_t configMax, uint8_t* fuseText, int32_t fuseMax,
                               uint8_t* errMsg, int32_t maxLen) {
    return 1;
}
// The progress callback is not called, so a test cannot watch or cancel a blank check here.
uint8_t DBG_VERIFY_BLANK(int32_t area, uint8_t option, TDbgProgressProc progress, uint8_t* errMsg, int32_t maxLen) {
    return 1;
}
uint8_t DBG_ERASE_CHIP(uint8_t mode, uint8_t* errMsg, int32_t maxLen) { return 1; }
uint8_t DBG_LOCK(void) { return 1; }
uint8_t DBG_LAUNCH_CONFIGURATION(const uint8_t* directory, TDbgLaunchResult* settings, uint8_t* errMsg,
                                 int32_t maxLen) {
    return 1;
}
uint8_t DBG_VALID_RAM(uint16_t address, uint16_t count, void* flags, uint8_t* errMsg, int32_t maxLen) { return 1; }
uint8_t DBG_STOP(uint8_t* errMsg, int32_t maxLen) { return 1; }
uint8_t DBG_ICD_RESET(uint8_t* errMsg, int32_t maxLen) { return 1; }
uint8_t DBG_READ_STACK(int16_t* count, void* buffer, uint8_t* errMsg, int32_t maxLen) { return 1; }
// The data is dropped; a later DBG_READ_EEPROM does not give it back.
uint8_t DBG_WRITE_EEPROM(uint8_t mode, uint16_t address, uint16_t count, const void* data, uint8_t* errMsg,
                         int32_t maxLen) {
    return 1;
}
uint8_t DBG_WRITE_RAM(uint16_t address, uint16_t count, const void* data, uint8_t* errMsg, int32_t maxLen) { return 1; }
uint8_t DBG_READ_EEPROM(uint8_t mode, uint16_t address, uint16_t count, void* buffer, uint8_t* errMsg, int32_t maxLen) {
    return 1;
}
uint8_t DBG_READ_RAM(uint16_t address, uint16_t count, void* buffer, uint8_t* errMsg, int32_t maxLen) { return 1; }
uint8_t DBG_CLEAR_BREAK(int32_t address, uint8_t* errMsg, int32_t maxLen) { return 1; }
uint8_t DBG_SET_BREAK(int32_t address, uint8_t* errMsg, int32_t maxLen) { return 1; }
// With pc and w untouched, a step seems to end where it began.
uint8_t DBG_STEP(int32_t* pc, uint8_t* w, uint8_t option, uint8_t* errMsg, int32_t maxLen) { return 1; }
// Returns at once and leaves reason as the caller set it.
uint8_t DBG_GO1(int32_t* pc, uint8_t* w, uint8_t* reason, uint8_t* errMsg, int32_t maxLen, uint8_t userStream) {
    return 1;
}
uint8_t DBG_GO(int32_t* pc, uint8_t* w, uint8_t* reason, uint8_t* errMsg, int32_t maxLen) { return 1; }
uint8_t DBG_SEND_TARGET_INPUT(uint8_t value, uint8_t* errMsg, int32_t maxLen) { return 1; }
// The callback is not kept, so no target output comes through it.
uint8_t DBG_SET_TARGET_OUTPUT(TDbgTargetOutputProc callback) { return 1; }
uint8_t DBG_RESET(uint8_t* errMsg, int32_t maxLen) { return 1; }
uint8_t DBG_TEST_ICD(uint8_t* errMsg, int32_t maxLen) { return 1; }
// The one entry without an answer: the version buffer is left as it was.
void DBG_DLL_VERSION(uint8_t* version) {}
}
