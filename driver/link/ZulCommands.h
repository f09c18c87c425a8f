// The ZUL command set: one operation per command of the unit's firmware.
//
// In: the link layer and the session's firmware type. Out: the content of each reply, checked; or an
// EICDException whose message carries the operation's prefix ("Could not read target ROM: " ...).
//
// Common shape: build the packet, SendPacketWait with the acknowledge time-out, ReceiveExpected with
// the reply code and time-out, then check that the reply payload holds everything the operation reads
// ("The ICD returned too little data" otherwise) and return it. Addresses go least significant byte
// first. Each operation's code, reply code, time-outs and failure prefix are its row of the command
// table (ZulCommandTable.h); driver/emulator/README.md is the reference of payloads and replies.
#pragma once

#include "LinkLayer.h"

#include <array>
#include <optional>
#include <cstdint>
#include <string>

namespace zul::drv {

struct memdata {
    int32_t Address = 0;
    Bytes Data;
    int32_t Kind = 0;
};

// The reply time-out of ordinary commands, and of the target-ROM writes (the command table's rows).
constexpr uint32_t kReplyTimeoutMs = 1000;
constexpr uint32_t kTargetRomWriteTimeoutMs = 5000;

// The code command 0x41 sends for each ROM-access index 0..23 (the protocol's table of them).
extern const std::array<uint8_t, 24> kRomAccessCodes;

class ZulCommands {
public:
    ZulCommands(ZulLink& link, const uint8_t& firmwareType) : link_(link), firmwareType_(firmwareType) {}

    std::string GetFirmwareVersion(uint32_t timeoutMs);                                    // 0x10, "1.25"
    void ChangeBaudRate(int baud, uint32_t timeoutMs);                                     // 0x11
    void TestRs232Link(uint32_t timeoutMs);                                                // 0x12
    Bytes SetSignalStates(const Bytes& sixBytes);                                          // 0x14 -> 5 bytes
    Bytes ReportSignalStates();                                                            // 0x15 -> 5 bytes
    void WriteIcdEeprom(const memdata& m);                                                 // 0x17
    void ReadIcdEeprom(uint8_t address, uint8_t count, memdata& m);                        // 0x18
    uint8_t GetSupportedFamily();                                                          // 0x1A
    uint8_t GetMaxPacketSize();                                                            // 0x1B, never raises
    void StartFirmwareReload(uint32_t timeoutMs);                                          // 0x31
    void WriteIcdRom(const memdata& m);                                                    // 0x32
    void FinishFirmwareReload();                                                           // 0x33
    void ProgVoltageOn(int mode);                                                          // 0x40
    void SetTargetRomAccess(int index);                                                    // 0x41
    void WriteTargetRom(const memdata& m, uint32_t timeoutMs = kTargetRomWriteTimeoutMs);  // 0x42
    void EraseTarget(int kind);                                                            // 0x43
    void ReadTargetRom(int32_t address, uint8_t count, memdata& m);                        // 0x44
    void WriteTargetEeprom(const memdata& m);                                              // 0x45
    void ReadTargetEeprom(int32_t address, uint8_t count, memdata& m);                     // 0x46
    void ProgVoltageOff();                                                                 // 0x47
    void HoldReset();                                                                      // 0x50
    void ReleaseReset();                                                                   // 0x51
    void ResetIntoDebugger();                                                              // 0x52
    uint32_t HaltTarget();                                                                 // 0x53 -> PC
    void ContinueTarget(int32_t address, int flag);                                        // 0x54
    uint32_t StepTarget();                                                                 // 0x55 -> PC
    uint32_t CheckDebugger();                                                              // 0x56 -> PC
    void DebuggerReadRam(int32_t address, uint8_t count, memdata& m);                      // 0x60
    void DebuggerWriteRam(const memdata& m);                                               // 0x61
    void DebuggerReadEeprom(int32_t address, uint8_t count, memdata& m);                   // 0x62
    void DebuggerWriteEeprom(const memdata& m);                                            // 0x63
    void DebuggerWriteRom(const memdata& m);                                               // 0x64
    void DebuggerReadRom(int32_t address, uint8_t count, memdata& m);                      // 0x65
    uint16_t GetTargetSpeed();                                                             // 0x66

    // Any command of the table by its row: the frame sent and acknowledged, the reply awaited with
    // the row's time-out; its payload, at least minLength bytes long. A failure's text gets the row's
    // prefix.
    Bytes Exchange(uint8_t cmd, const Bytes& payload, size_t minLength = 0);

private:
    // Sends cmd with payload, waits the row's acknowledge time and replyMs (none: the row's) for the
    // row's reply code; the reply's payload, at least minLength bytes long. No prefix.
    Bytes exchange(uint8_t cmd, const Bytes& payload, size_t minLength = 0,
                   std::optional<uint32_t> replyMs = std::nullopt);
    Bytes targetStatus(uint8_t cmd, uint32_t waitBeforeReply = 0);
    void readRomLike(uint8_t cmd, int32_t address, uint8_t count, memdata& m);

    ZulLink& link_;
    const uint8_t& firmwareType_;
};

}  // namespace zul::drv
