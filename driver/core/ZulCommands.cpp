/*
 * Turns each operation on the unit into one framed request and checks what comes back. Commands
 * with a simple answer go through exchange, which returns the reply's payload; those that report
 * the target's run state go through targetStatus, which returns a state byte and the program
 * counter. Addresses and other multi-byte numbers travel low byte first. Failures are thrown as
 * exceptions, and where an operation is wrapped in prefixed its own text is put in front.
 */
#include "ZulCommands.h"

#include "IcdExceptions.h"

#include <cstdio>

namespace zul::drv {

// SetTargetRomAccess picks a code by its position, so the order must not change, and the length of
// 24 has to agree with the bound of 23 tested there.
const std::array<uint8_t, 24> kRomAccessCodes = {0x11, 0x10, 0x13, 0x12, 0x14, 0x16, 0x15, 0x28,
                                                 0x29, 0x2A, 0x17, 0x1B, 0x2B, 0x2C, 0x2D, 0x18,
                                                 0x1A, 0x19, 0x1C, 0x1F, 0x20, 0x2E, 0x21, 0x2F};

namespace {

const char kTooLittle[] = "The ICD returned too little data";

// Keeps the low 16 bits: 0x2007 becomes 07 20. addr3 adds bits 16 to 23 as a third byte.
Bytes addr2(int32_t a) { return Bytes{static_cast<char>(a & 0xFF), static_cast<char>((a >> 8) & 0xFF)}; }
Bytes addr3(int32_t a) { return addr2(a) + static_cast<char>((a >> 16) & 0xFF); }
// No bounds check, so callers first make sure of the length. The cast stops bytes above 0x7F from
// turning negative.
uint8_t at(const Bytes& p, size_t i) { return static_cast<uint8_t>(p[i]); }
// Needs the four bytes that targetStatus guarantees: 00 34 12 00 gives 0x1234.
uint32_t pcOf(const Bytes& p) { return at(p, 1) | at(p, 2) << 8 | static_cast<uint32_t>(at(p, 3)) << 16; }

}  // namespace

// minLength is a promise to the caller: a shorter payload throws, so bytes below that index can be
// read without another check. Longer payloads are returned whole.
Bytes ZulCommands::exchange(uint8_t cmd, const Bytes& payload, uint32_t ackMs, uint8_t reply, uint32_t replyMs,
                            size_t minLength) {
    ZULPacket packet;
    BuildPacket(packet, cmd, payload);
    // The acknowledge, then the lone "done" or a frame: start, LEN, CMD, payload, XOR.
    link_.ExpectBytes(1 + (reply == 0x07 ? 1 : 4 + minLength));
    link_.SendPacketWait(packet, ackMs);
    ZULPacket answer;
    link_.ReceiveExpected(reply, replyMs, answer);
    uint8_t code;
    Bytes content;
    ParsePacket(answer, code, content);
    if (content.size() < minLength) throw EICDException(kTooLittle);
    return content;
}

std::string ZulCommands::GetFirmwareVersion(uint32_t timeoutMs) {
    return prefixed("Cannot get firmware version: ", [&] {
        Bytes p = exchange(0x10, {}, 1000, 0x90, timeoutMs, 2);
        // Both bytes print as hexadecimal, the second with two digits: 02 0A gives "2.0a".
        char text[16];
        std::snprintf(text, sizeof text, "%x.%.2x", at(p, 0), at(p, 1));
        return std::string(text);
    });
}

void ZulCommands::ChangeBaudRate(int baud, uint32_t timeoutMs) {
    const int code = BaudToCode(baud);
    // Thrown outside prefixed and before anything is sent, so a bad rate leaves the link as it
    // was.
    if (code == 255) throw EICDInvalidBaudRate("Invalid baud rate " + std::to_string(baud));
    prefixed("Could not change baud rate: ", [&] {
        // The request and its reply still use the old rate. The PC side switches only after the
        // reply, with a pause on either side; if the exchange throws, its rate stays unchanged.
        exchange(0x11, Bytes(1, static_cast<char>(code)), 1000, 0x91, timeoutMs);
        link_.clock().sleepMs(100);
        if (ByteTransport* t = link_.Transport()) t->SetBaudRate(baud);
        link_.clock().sleepMs(100);
    });
}

void ZulCommands::TestRs232Link(uint32_t timeoutMs) {
    Bytes sent;
    // Steps of 5 modulo 256 give 64 different bytes: index 51 is 255, index 52 wraps to 4.
    for (int i = 0; i < 64; ++i) sent += static_cast<char>(i * 5 % 256);
    Bytes p;
    try {
        p = exchange(0x12, sent, 1000, 0x92, timeoutMs);
    } catch (const EICDException& e) {
        throw EICDZULRS232LinkFailed("RS232 link test failed: " + e.Message());
    }
    std::string reason;
    // One status byte, 0 when the unit received the data correctly, followed by the 64 echoed
    // bytes.
    if (p.size() != 65)
        reason = "The data recieved did not have the correct length";
    else if (p[0] != 0)
        reason = "The ICD reported that it recieved bad data";
    else if (p.substr(1) != sent)
        reason = "The data recived did not match the data sent";
    if (!reason.empty()) throw EICDZULRS232LinkFailed("RS232 link failed: " + reason);
}

Bytes ZulCommands::SetSignalStates(const Bytes& sixBytes) {
    return prefixed("Cannot set signal states ",
                    [&] { return exchange(0x14, sixBytes.substr(0, 6), 1000, 0x95, 1000, 5).substr(0, 5); });
}

Bytes ZulCommands::ReportSignalStates() {
    return prefixed("Cannot report signal states: ",
                    [&] { return exchange(0x15, {}, 1000, 0x95, 1000, 5).substr(0, 5); });
}

void ZulCommands::WriteIcdEeprom(const memdata& m) {
    exchange(0x17, Bytes(1, static_cast<char>(m.Address & 0xFF)) + m.Data, 300, 0x07, 300);
}

void ZulCommands::ReadIcdEeprom(uint8_t address, uint8_t count, memdata& m) {
    Bytes p =
        exchange(0x18, Bytes{static_cast<char>(address), static_cast<char>(count)}, 300, 0xE3, 300, 1 + size_t{count});
    m.Address = at(p, 0);
    m.Data = p.substr(1, count);
}

uint8_t ZulCommands::GetSupportedFamily() {
    return prefixed("Cannot get the supported target family: ", [&] {
        Bytes p = exchange(0x1A, {}, 1000, 0xE5, 1000);
        return p.empty() ? uint8_t{0} : at(p, 0);
    });
}

// A failed query is not an error here: 0 stands for a refusal or timeout as well as for an empty
// reply.
uint8_t ZulCommands::GetMaxPacketSize() {
    try {
        Bytes p = exchange(0x1B, {}, 1000, 0xE7, 1000);
        return p.empty() ? uint8_t{0} : at(p, 0);
    } catch (const EICDException&) {
        return 0;
    }
}

void ZulCommands::StartFirmwareReload(uint32_t timeoutMs) {
    prefixed("Cannot start firmware reload: ", [&] {
        // Firmware of another type than 2 is brought down to 19200 first, while it still answers
        // the normal commands.
        if (firmwareType_ != 2) ChangeBaudRate(19200, 1000);
        exchange(0x31, {}, 1000, 0xB1, timeoutMs);
    });
}

void ZulCommands::WriteIcdRom(const memdata& m) {
    prefixed("Cannot write to ICD ROM: ", [&] {
        // Clears the lowest bit of the length, so an odd last byte is dropped: 5 bytes become 4.
        Bytes data = m.Data.substr(0, m.Data.size() & ~size_t{1});
        exchange(0x32, addr2(m.Address) + data, 1000, 0x07, 1000);
    });
}

void ZulCommands::FinishFirmwareReload() {
    ZULPacket packet;
    BuildPacket(packet, 0x33, {});
    // The acknowledge is still required, and its absence throws; only the done byte after it may
    // be missing.
    prefixed("Cannot finsh firmware reload: ", [&] { link_.SendPacketWait(packet, 1000); });
    try {
        ZULPacket answer;
        link_.ReceiveExpected(0x07, 1000, answer);
    } catch (const EICDException&) {
        // the unit restarts after the reload: a missing done byte is expected
    }
}

void ZulCommands::ProgVoltageOn(int mode) { exchange(0x40, Bytes(1, mode == 1 ? 1 : 0), 1000, 0x07, 1000); }

void ZulCommands::SetTargetRomAccess(int index) {
    if (index < 0 || index > 23) throw EICDException("Internal error with programming algorithm.");
    prefixed("Could not set target ROM access: ", [&] {
        exchange(0x41, Bytes(1, static_cast<char>(kRomAccessCodes[static_cast<size_t>(index)])), 2000, 0x07, 2000);
    });
}

void ZulCommands::WriteTargetRom(const memdata& m, uint32_t timeoutMs) {
    prefixed("Could not write to target ROM: ",
             [&] { exchange(0x42, addr3(m.Address) + m.Data, 1000, 0x07, timeoutMs); });
}

void ZulCommands::EraseTarget(int kind) {
    prefixed("Could not erase the target: ", [&] {
        // Kinds 0 to 2 are sent as one byte; any other value sends the command with no payload.
        Bytes p = kind >= 0 && kind <= 2 ? Bytes(1, static_cast<char>(kind)) : Bytes();
        exchange(0x43, p, 1000, 0x07, 1000);
    });
}

void ZulCommands::readRomLike(uint8_t cmd, int32_t address, uint8_t count, memdata& m) {
    const Bytes a = addr3(address);
    Bytes p = exchange(cmd, a + static_cast<char>(count), 1000, 0xC4, 2000, 3 + size_t{count});
    // exchange has already refused a short reply, so the size test here catches one that is too
    // long. The echoed address guards against taking the answer to another request.
    if (p.size() != 3 + size_t{count} || p.substr(0, 3) != a)
        throw EICDException("The returned address was not the one requested");
    m.Address = address;
    m.Data = p.substr(3);
}

void ZulCommands::ReadTargetRom(int32_t address, uint8_t count, memdata& m) {
    prefixed("Could not read target ROM: ", [&] { readRomLike(0x44, address, count, m); });
}

void ZulCommands::WriteTargetEeprom(const memdata& m) {
    prefixed("Could not write to target data EEPROM: ",
             [&] { exchange(0x45, addr2(m.Address) + m.Data, 1000, 0x07, 2000); });
}

void ZulCommands::ReadTargetEeprom(int32_t address, uint8_t count, memdata& m) {
    prefixed("Could not read target data EEPROM: ", [&] {
        const Bytes a = addr2(address);
        Bytes p = exchange(0x46, a + static_cast<char>(count), 1000, 0xE2, 2000, 2 + size_t{count});
        if (p.substr(0, 2) != a) throw EICDException("The returned address was not the one requested");
        m.Address = address;
        m.Data = p.substr(2, count);
    });
}

void ZulCommands::ProgVoltageOff() { exchange(0x47, {}, 1000, 0x07, 1000); }

// Sends in two steps instead of through exchange, so that a pause can be put between the
// acknowledge and the wait for the reply.
Bytes ZulCommands::targetStatus(uint8_t cmd, uint32_t replyMs, uint32_t waitBeforeReply) {
    ZULPacket packet;
    BuildPacket(packet, cmd, {});
    link_.SendPacketWait(packet, 1000);
    if (waitBeforeReply) link_.WaitMs(waitBeforeReply);
    ZULPacket answer;
    link_.ReceiveExpected(0xD0, replyMs, answer);
    uint8_t code;
    Bytes p;
    ParsePacket(answer, code, p);
    if (p.size() < 4) throw EICDException(kTooLittle);
    return p;
}

// The state byte is 0 while the target is held; ReleaseReset expects 1.
void ZulCommands::HoldReset() {
    if (at(targetStatus(0x50), 0) != 0) throw EICDException("The ICD did not hold the reset");
}

void ZulCommands::ReleaseReset() {
    if (at(targetStatus(0x51), 0) != 1) throw EICDException("The ICD did not release the reset");
}

void ZulCommands::ResetIntoDebugger() {
    Bytes p = targetStatus(0x52, 2000, 500);
    if (at(p, 0) != 0) throw EICDDebugNotHalted("The target was not halted after reset");
    // A program counter of 0 to 2 still counts as freshly reset.
    if (pcOf(p) > 2) throw EICDDebugNotReset("The target was not reset");
}

uint32_t ZulCommands::HaltTarget() {
    Bytes p = targetStatus(0x53);
    if (at(p, 0) != 0) throw EICDDebugNotHalted("The target was not halted");
    return pcOf(p);
}

// Returns after the acknowledge and waits for no status, since the target is now running.
void ZulCommands::ContinueTarget(int32_t address, int flag) {
    ZULPacket packet;
    BuildPacket(packet, 0x54, addr3(address) + static_cast<char>(flag == 1 ? 1 : 0));
    link_.SendPacketWait(packet, 1000);
}

// Only the program counter is used; the state byte is not tested, unlike in HaltTarget.
uint32_t ZulCommands::StepTarget() { return pcOf(targetStatus(0x55)); }

uint32_t ZulCommands::CheckDebugger() { return pcOf(targetStatus(0x56)); }

void ZulCommands::DebuggerReadRam(int32_t address, uint8_t count, memdata& m) {
    Bytes p = exchange(0x60, addr2(address) + static_cast<char>(count), 1000, 0xE0, kDebuggerRamReadTimeoutMs,
                       2 + size_t{count});
    m.Address = address;
    m.Data = p.substr(2, count);
}

void ZulCommands::DebuggerWriteRam(const memdata& m) { exchange(0x61, addr2(m.Address) + m.Data, 1000, 0x07, 1000); }

void ZulCommands::DebuggerReadEeprom(int32_t address, uint8_t count, memdata& m) {
    Bytes p = exchange(0x62, addr2(address) + static_cast<char>(count), 1000, 0xE2, 3000, 2 + size_t{count});
    m.Address = address;
    m.Data = p.substr(2, count);
}

void ZulCommands::DebuggerWriteEeprom(const memdata& m) {
    const Bytes payload = addr2(m.Address) + m.Data;
    // The wait grows with the data: 64 bytes and the address make 66, so 5000 + 660 = 5660 ms.
    exchange(0x63, payload, 1000, 0x07, static_cast<uint32_t>(5000 + 10 * payload.size()));
}

void ZulCommands::DebuggerWriteRom(const memdata& m) {
    prefixed("Could not write to target ROM: ", [&] { exchange(0x64, addr3(m.Address) + m.Data, 1000, 0x07, 1000); });
}

void ZulCommands::DebuggerReadRom(int32_t address, uint8_t count, memdata& m) {
    prefixed("Could not read target ROM: ", [&] { readRomLike(0x65, address, count, m); });
}

uint16_t ZulCommands::GetTargetSpeed() {
    return prefixed("Cannot determine the target speed: ", [&] {
        Bytes p = exchange(0x66, {}, 1000, 0x97, 1000, 2);
        return static_cast<uint16_t>(at(p, 0) | at(p, 1) << 8);
    });
}

}  // namespace zul::drv
