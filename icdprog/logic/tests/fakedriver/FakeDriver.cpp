// A driver library for the icd tests: the entries the program's logic calls, steered and recorded
// through FakeDriverControl. Built with FAKE_WITHOUT_MODIFY_EEPROM it lacks one bound entry.
#include "FakeDriverControl.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// The one state block behind all entries, set up when the library is loaded. It begins with every
// scripted call succeeding, so a test only has to clear the flag of the call that should fail.
FakeDriverControl control = [] {
    FakeDriverControl c{};
    std::strcpy(c.name, "TVK Serial");
    c.establishOk = c.disconnectOk = c.warningCallbackOk = c.logOk = c.targetOk = c.modifyOk = 1;
    c.downloadOk = c.verificationOk = c.familiesOk = c.revisionOk = c.firmwareOk = c.testCommOk = c.runOk = 1;
    std::strcpy(c.targetName, "PIC16F877");
    c.vdd = 5.0;
    c.families = 6;
    c.rawFamilies = 3;
    c.revision = 0x45;
    std::strcpy(c.error, "fake driver error");
    c.haltOk = c.writeRomOk = c.deviceIdOk = c.checksumOk = c.forceOk = c.voltageOk = c.writeRevisionOk = 1;
    // Fills the whole program memory, so a read before any write gives 0x3FFF for each word.
    for (uint16_t& w : c.rom) w = 0x3FFF;
    std::strcpy(c.deviceId, "PIC16=0x0D00\nPIC18=0x0000");
    c.checksum = 0x1234;
    return c;
}();

// Writes a length-prefixed string: the length in byte 0, the characters from byte 1, and no
// terminator. maxLen counts characters without the prefix, so the target needs maxLen + 1 bytes.
// "ZUL 1.25" becomes the byte 8 and eight characters, nine bytes in all. Longer text is cut
// silently.
void PutText(uint8_t* target, int32_t maxLen, const char* text) {
    if (!target || maxLen <= 0) return;
    size_t n = std::strlen(text);
    if (n > static_cast<size_t>(maxLen)) n = static_cast<size_t>(maxLen);
    // The length has to fit in the single prefix byte.
    if (n > 255) n = 255;
    target[0] = static_cast<uint8_t>(n);
    std::memcpy(target + 1, text, n);
}

// Reads the same layout back, taking the length from byte 0. A null pointer gives an empty string.
std::string GetText(const uint8_t* text) {
    return text ? std::string(reinterpret_cast<const char*>(text + 1), text[0]) : "";
}

// Reports the scripted error text and returns 0, so an entry can fail with a single return
// statement.
uint8_t Fail(uint8_t* errMsg, int32_t maxLen) {
    PutText(errMsg, maxLen, control.error);
    return 0;
}

}  // namespace

extern "C" {

// Hands out the address of the live block, not a copy: changes made through it affect the next
// driver call. The pointer is good only while the library stays loaded. The explicit visibility
// exports it even in a build that hides symbols by default.
__attribute__((visibility("default"))) FakeDriverControl* FAKE_DRIVER_CONTROL() { return &control; }

void DBG_NAME(uint8_t* name) { PutText(name, 255, control.name); }

uint8_t DBG_GET_OPTIONS(TDbgOptionList* options, int32_t* count) {
    *count = control.optionCount;
    // optionCount must not exceed the slots in the list or the strings in the control block.
    for (int i = 0; i < control.optionCount; ++i) PutText(options->slots[i], 255, control.options[i]);
    return 1;
}

uint8_t DBG_ESTABLISH_COMMUNICATION(const uint8_t* settings, uint8_t* errMsg, int32_t maxLen) {
    ++control.establishCalls;
    // Recorded before the result is decided, so a test can inspect the settings of a refused
    // connection too.
    std::snprintf(control.establishSettings, sizeof control.establishSettings, "%s", GetText(settings).c_str());
    return control.establishOk ? 1 : Fail(errMsg, maxLen);
}

uint8_t DBG_DISCONNECT(uint8_t* errMsg, int32_t maxLen) {
    ++control.disconnectCalls;
    return control.disconnectOk ? 1 : Fail(errMsg, maxLen);
}

uint8_t DBG_SET_WARNING_CALLBACK(TDbgWarningProc callback, uint8_t* errMsg, int32_t maxLen) {
    // Kept so that a test can raise a driver warning itself by calling it; it is stored even when
    // the entry then reports failure.
    control.warning = callback;
    return control.warningCallbackOk ? 1 : Fail(errMsg, maxLen);
}

uint8_t DBG_Get_Device_info(int32_t* count, TDbgUsbDeviceInfo* devices) {
    *count = control.deviceCount;
    // Fills at most 128 entries. All devices share one description, so Index is what tells them
    // apart.
    for (int i = 0; i < control.deviceCount && i < 128; ++i) {
        PutText(devices[i].Description, 255, control.deviceDescription);
        devices[i].Index = i;
    }
    return 1;
}

uint8_t DBG_IS_PORT_AVALIBLE(int32_t port) {
    // portsAvailable is a bit mask with port 1 in bit 0; a mask of 5 makes ports 1 and 3
    // available. The range check comes first and keeps the shift between 0 and 31.
    return port >= 1 && port <= 32 && (control.portsAvailable >> (port - 1)) & 1;
}

uint8_t DBG_STARTLOG(uint8_t* errMsg, int32_t maxLen) {
    ++control.startLogCalls;
    // logOk steers both starting and finishing the log.
    return control.logOk ? 1 : Fail(errMsg, maxLen);
}

uint8_t DBG_FINISHLOG(uint8_t* errMsg, int32_t maxLen) {
    ++control.finishLogCalls;
    return control.logOk ? 1 : Fail(errMsg, maxLen);
}

uint8_t DBG_GET_TARGET_NAME(uint8_t* name, int32_t nameMax, uint8_t, uint8_t* errMsg, int32_t maxLen) {
    // The same flag decides DBG_TEST_TARGET, so clearing it makes both entries report that no
    // target answers.
    if (!control.targetOk) return Fail(errMsg, maxLen);
    PutText(name, nameMax, control.targetName);
    return 1;
}

// Shared by the ROM and EEPROM entries, with modifyEeprom telling which one was used last. Refused
// calls are counted but leave the recorded address, count and data as they were.
static uint8_t Modify(int eeprom, int32_t address, int32_t count, const void* data, uint8_t* errMsg, int32_t maxLen) {
    ++control.modifyCalls;
    if (!control.modifyOk) return Fail(errMsg, maxLen);
    control.modifyEeprom = eeprom;
    control.modifyAddress = address;
    control.modifyCount = count;
    // The count is in bytes here. A block over 512 bytes is still accepted and its count recorded,
    // but its contents are not kept.
    if (count > 0 && count <= 512) std::memcpy(control.modifyData, data, static_cast<size_t>(count));
    return 1;
}

uint8_t DBG_MODIFY_ROM(int32_t address, int32_t count, const void* data, uint8_t* errMsg, int32_t maxLen) {
    return Modify(0, address, count, data, errMsg, maxLen);
}

#ifndef FAKE_WITHOUT_MODIFY_EEPROM
uint8_t DBG_MODIFY_EEPROM(uint16_t address, uint16_t count, const void* data, uint8_t* errMsg, int32_t maxLen) {
    return Modify(1, address, count, data, errMsg, maxLen);
}
#endif

uint8_t DBG_DOWNLOAD_TO_TARGET(const uint8_t* fileName, uint8_t* debugMode, TDbgProgressProc progress, uint8_t* errMsg,
                               int32_t maxLen) {
    ++control.downloadCalls;
    std::snprintf(control.downloadFile, sizeof control.downloadFile, "%s", GetText(fileName).c_str());
    // The first byte is the length, 11 for "Downloading". The literal is split because a hex
    // escape takes in every hex digit that follows, and the D would otherwise become part of it.
    static const uint8_t text[] = "\x0b"
                                  "Downloading";
    for (int percent : {0, 50, 100}) {
        // Counted before the callback and even without one, so cancelling at 50 percent leaves two
        // steps counted.
        ++control.downloadProgressCalls;
        // A zero from the callback cancels the download. This takes precedence over downloadOk and
        // gives its own error text instead of the scripted one.
        if (progress && !progress(percent, 1, text)) {
            control.downloadCancelled = 1;
            PutText(errMsg, maxLen, "Operation cancelled");
            return 0;
        }
    }
    return control.downloadOk ? 1 : Fail(errMsg, maxLen);
}

uint8_t DBG_GET_VERIFICATION_RESULTS(void* buffer, uint32_t bufSize, uint32_t* length, uint8_t* errMsg) {
    ++control.verificationCalls;
    // The entry has no length parameter for the error, so errMsg must hold 256 bytes.
    if (!control.verificationOk) return Fail(errMsg, 255);
    const uint32_t n = static_cast<uint32_t>(std::strlen(control.verification));
    *length = n;
    // The length is reported in any case, but the text is copied only when it fits whole. A caller
    // can therefore ask with a null buffer, allocate, and call again, which counts as two calls.
    // No terminator is added.
    if (buffer && bufSize >= n) std::memcpy(buffer, control.verification, n);
    return 1;
}

uint8_t DBG_SET_ERASE_MODE(uint8_t eraseMode, uint8_t programMode, uint8_t* errMsg, int32_t maxLen) {
    ++control.eraseModeCalls;
    // refusedModes has one bit for each pair of modes, with programMode 0 or 1. Erase mode 1 with
    // program mode 1 is bit 3, so a mask of 8 refuses just that pair. A refused pair does not
    // replace the last accepted one.
    if ((control.refusedModes >> (eraseMode * 2 + programMode)) & 1) return Fail(errMsg, maxLen);
    control.lastErase = eraseMode;
    control.lastProgram = programMode;
    return 1;
}

uint8_t DBG_READ_VDD(double* volts, uint8_t*, int32_t) {
    *volts = control.vdd;
    return 1;
}

uint8_t DBG_GET_SUPPORTED_TARGETS(uint8_t* families, uint8_t* raw, uint8_t* errMsg, int32_t maxLen) {
    if (!control.familiesOk) return Fail(errMsg, maxLen);
    *families = control.families;
    *raw = control.rawFamilies;
    return 1;
}

uint8_t DBG_READ_REVISION(uint8_t* revision, uint8_t* errMsg, int32_t maxLen) {
    if (!control.revisionOk) return Fail(errMsg, maxLen);
    *revision = control.revision;
    return 1;
}

uint8_t DBG_SET_DIRECTORY(const uint8_t* deviceFile) {
    std::snprintf(control.directory, sizeof control.directory, "%s", GetText(deviceFile).c_str());
    return 1;
}

uint8_t DBG_UPDATE_FIRMWARE(const uint8_t* fileName, TDbgProgressProc progress, uint8_t* errMsg, int32_t maxLen) {
    ++control.firmwareCalls;
    // The contents are captured during the call, so a test can still check them if the file is
    // deleted afterwards.
    std::ifstream in(GetText(fileName), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    // Stored as a C string, so the copy ends at the first zero byte or when the field is full.
    std::snprintf(control.firmwareImage, sizeof control.firmwareImage, "%s", s.str().c_str());
    // A file that cannot be opened fails the update even when firmwareOk is set.
    return control.firmwareOk && in ? 1 : Fail(errMsg, maxLen);
}

// Records the requested name and reports success without creating the file or calling the progress
// callback.
uint8_t DBG_UPLOAD_FROM_TARGET(const uint8_t* fileName, TDbgProgressProc, uint8_t*, int32_t) {
    ++control.uploadCalls;
    std::snprintf(control.uploadFile, sizeof control.uploadFile, "%s", GetText(fileName).c_str());
    return 1;
}

uint8_t DBG_VERIFY_HEX_FILE(const uint8_t* fileName, TDbgProgressProc, uint8_t*, int32_t) {
    ++control.verifyFileCalls;
    std::snprintf(control.verifyFile, sizeof control.verifyFile, "%s", GetText(fileName).c_str());
    return 1;
}

uint8_t DBG_TEST_COMM(int32_t port, uint8_t* report, int32_t maxLen) {
    // The report is written only on failure; on success the caller's buffer is left untouched.
    control.testCommPort = port;
    return control.testCommOk ? 1 : Fail(report, maxLen);
}

uint8_t DBG_RUN(uint8_t* errMsg, int32_t maxLen) {
    ++control.runCalls;
    return control.runOk ? 1 : Fail(errMsg, maxLen);
}

uint8_t DBG_HALT(uint8_t* errMsg, int32_t maxLen) {
    ++control.haltCalls;
    return control.haltOk ? 1 : Fail(errMsg, maxLen);
}

uint8_t DBG_TEST_TARGET(uint8_t* partName, int32_t nameMax, uint8_t* errMsg, int32_t maxLen) {
    ++control.testTargetCalls;
    if (!control.targetOk) return Fail(errMsg, maxLen);
    PutText(partName, nameMax, control.targetName);
    return 1;
}

uint8_t DBG_READ_ROM(uint8_t, int32_t address, int32_t count, void* buffer, uint8_t* errMsg, int32_t maxLen) {
    // Addresses and counts are in 16-bit words, hence the doubling for the copy. The last word is
    // at 0x3FFF: reading one word there works, reading two fails.
    if (address < 0 || address + count > 0x4000) return Fail(errMsg, maxLen);
    std::memcpy(buffer, control.rom + address, static_cast<size_t>(count) * 2);
    return 1;
}

uint8_t DBG_WRITE_ROM(uint8_t, int32_t address, int32_t count, const void* data, uint8_t* errMsg, int32_t maxLen) {
    ++control.writeRomCalls;
    if (!control.writeRomOk || address < 0 || address + count > 0x4000) return Fail(errMsg, maxLen);
    // With romStuck set the write claims success but changes nothing, so reading back reveals the
    // old words.
    if (!control.romStuck) std::memcpy(control.rom + address, data, static_cast<size_t>(count) * 2);
    return 1;
}

uint8_t DBG_GET_DEVICE_ID(uint8_t, uint8_t* idText, int32_t idMax, uint8_t* errMsg, int32_t maxLen) {
    ++control.deviceIdCalls;
    if (!control.deviceIdOk) return Fail(errMsg, maxLen);
    PutText(idText, idMax, control.deviceId);
    return 1;
}

uint8_t DBG_CALC_CHECKSUM(uint16_t* checksum, TDbgProgressProc, uint8_t* errMsg, int32_t maxLen) {
    if (!control.checksumOk) return Fail(errMsg, maxLen);
    *checksum = control.checksum;
    return 1;
}

uint8_t DBG_FORCE_CHIP(const uint8_t* partName, uint8_t* errMsg, int32_t maxLen) {
    ++control.forceCalls;
    if (!control.forceOk) return Fail(errMsg, maxLen);
    // Reached only when the part is accepted, so a refused name leaves the earlier one in place.
    std::snprintf(control.forced, sizeof control.forced, "%s", GetText(partName).c_str());
    return 1;
}

uint8_t DBG_SET_PROGRAMMING_VOLTAGE(uint8_t, uint8_t* errMsg, int32_t maxLen) {
    ++control.voltageCalls;
    return control.voltageOk ? 1 : Fail(errMsg, maxLen);
}

uint8_t DBG_TEST_PRODUCTION(uint8_t testNumber, uint8_t hardwareType, uint8_t* versionText, int32_t versionMax,
                            uint8_t* current, uint8_t* analogIn0, uint8_t* analogIn1, uint8_t* errMsg, int32_t maxLen) {
    ++control.productionCalls;
    // Stored before the failure check, so the hardware type is known for a failed test as well.
    control.productionKind = hardwareType;
    // Fails the one test whose number matches; the others return the fixed readings below.
    if (control.productionFailAt == testNumber) return Fail(errMsg, maxLen);
    PutText(versionText, versionMax, "ZUL 1.25");
    *current = 42;
    *analogIn0 = 50;
    *analogIn1 = 130;
    return 1;
}

uint8_t DBG_WRITE_REVISION(uint8_t revision, uint8_t* errMsg, int32_t maxLen) {
    if (!control.writeRevisionOk) return Fail(errMsg, maxLen);
    control.writtenRevision = revision;
    // Also changes what DBG_READ_REVISION returns, so a write can be confirmed by reading back.
    control.revision = revision;
    return 1;
}

}  // extern "C"
