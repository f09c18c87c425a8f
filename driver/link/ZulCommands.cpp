/*
 * Turns the unit's commands into methods that build the payload and unpack the reply. Most go
 * through exchange, which takes the expected reply and the time-outs from the command table and
 * checks the reply's length; targetStatus does the same for replies made of a state byte and a
 * program counter. Exchange and prefixed add the command's prefix to error messages, while methods
 * that call exchange or targetStatus directly leave that out. Addresses travel low byte first, in
 * two or three bytes.
 */
#include "ZulCommands.h"

#include "IcdExceptions.h"
#include "ZulCommandTable.h"

#include <cstdio>

namespace zul::drv {

using namespace protocol;

// Keeps the order of RomAccessTable, so the index given to SetTargetRomAccess is a row of that
// table.
const std::array<uint8_t, 24> kRomAccessCodes = [] {
    std::array<uint8_t, 24> codes{};
    for (size_t i = 0; i < codes.size(); ++i) codes[i] = RomAccessTable()[i].code;
    return codes;
}();

namespace {

const char kTooLittle[] = "The ICD returned too little data";

Bytes addr2(int32_t a) { return Bytes{static_cast<char>(a & 0xFF), static_cast<char>((a >> 8) & 0xFF)}; }
// Address 0x012345 becomes 45 23 01; higher bits are dropped.
Bytes addr3(int32_t a) { return addr2(a) + static_cast<char>((a >> 16) & 0xFF); }
// The cast keeps bytes from 0x80 up from turning negative where char is signed. The index is not
// checked, so callers make sure of the length first.
uint8_t at(const Bytes& p, size_t i) { return static_cast<uint8_t>(p[i]); }
// Skips the state byte: 00 34 12 00 gives 0x1234. Needs four bytes, which targetStatus guarantees.
uint32_t pcOf(const Bytes& p) { return at(p, 1) | at(p, 2) << 8 | static_cast<uint32_t>(at(p, 3)) << 16; }
const char* prefixOf(uint8_t cmd) { return CommandOf(cmd).prefix; }

}  // namespace

// A given replyMs replaces the table's time-out, which otherwise grows with the size of the
// payload. The result has at least minLength bytes but may have more, so callers that need an
// exact size cut or compare it.
Bytes ZulCommands::exchange(uint8_t cmd, const Bytes& payload, size_t minLength, std::optional<uint32_t> replyMs) {
    const CommandRow& row = CommandOf(cmd);
    ZULPacket packet;
    BuildPacket(packet, cmd, payload);
    // The acknowledge, then the lone "done" or a frame: start, LEN, CMD, payload, XOR.
    link_.ExpectBytes(1 + (row.reply == kDone ? 1 : 4 + minLength));
    link_.SendPacketWait(packet, row.ackMs);
    ZULPacket answer;
    link_.ReceiveExpected(
        row.reply, replyMs.value_or(row.replyMs + row.replyMsPerByte * static_cast<uint32_t>(payload.size())), answer);
    uint8_t code;
    Bytes content;
    ParsePacket(answer, code, content);
    if (content.size() < minLength) throw EICDException(kTooLittle);
    return content;
}

Bytes ZulCommands::Exchange(uint8_t cmd, const Bytes& payload, size_t minLength) {
    return prefixed(prefixOf(cmd), [&] { return exchange(cmd, payload, minLength); });
}

// Both bytes are printed in hexadecimal, the second with two digits: 03 05 gives "3.05".
std::string ZulCommands::GetFirmwareVersion(uint32_t timeoutMs) {
    return prefixed(prefixOf(kGetFirmwareVersion), [&] {
        Bytes p = exchange(kGetFirmwareVersion, {}, 2, timeoutMs);
        char text[16];
        std::snprintf(text, sizeof text, "%x.%.2x", at(p, 0), at(p, 1));
        return std::string(text);
    });
}

void ZulCommands::ChangeBaudRate(int baud, uint32_t timeoutMs) {
    const int code = BaudToCode(baud);
    // An unsupported rate is refused before anything is sent, so both sides stay at the old one.
    if (code == 255) throw EICDInvalidBaudRate("Invalid baud rate " + std::to_string(baud));
    prefixed(prefixOf(kChangeBaudRate), [&] {
        exchange(kChangeBaudRate, Bytes(1, static_cast<char>(code)), 0, timeoutMs);
        link_.clock().sleepMs(100);
        // The unit's answer is still read at the old rate, so the port may switch only after
        // exchange has returned. If exchange throws, the port's rate stays as it was.
        if (ByteTransport* t = link_.Transport()) t->SetBaudRate(baud);
        link_.clock().sleepMs(100);
    });
}

void ZulCommands::TestRs232Link(uint32_t timeoutMs) {
    Bytes sent;
    // Steps of 5 modulo 256 give 64 different values (0, 5, up to 255, then 4, 9 and on to 59), so
    // a lost or swapped byte shows in the comparison.
    for (int i = 0; i < 64; ++i) sent += static_cast<char>(i * 5 % 256);
    Bytes p;
    try {
        // The minimum length is 0 so that a short reply reaches the length check below and gets
        // its message.
        p = exchange(kTestRs232Link, sent, 0, timeoutMs);
    } catch (const EICDException& e) {
        throw EICDZULRS232LinkFailed("RS232 link test failed: " + e.Message());
    }
    std::string reason;
    // The reply is a status byte and the 64 bytes sent. The length is tested first because the
    // other two tests need a first byte.
    if (p.size() != 65)
        reason = "The data recieved did not have the correct length";
    else if (p[0] != 0)
        reason = "The ICD reported that it recieved bad data";
    else if (p.substr(1) != sent)
        reason = "The data recived did not match the data sent";
    if (!reason.empty()) throw EICDZULRS232LinkFailed("RS232 link failed: " + reason);
}

Bytes ZulCommands::SetSignalStates(const Bytes& sixBytes) {
    // Sends at most six bytes and returns exactly five, even if the unit's reply is longer.
    return Exchange(kSetSignalStates, sixBytes.substr(0, 6), 5).substr(0, 5);
}

Bytes ZulCommands::ReportSignalStates() { return Exchange(kReportSignalStates, {}, 5).substr(0, 5); }

void ZulCommands::WriteIcdEeprom(const memdata& m) {
    exchange(kWriteIcdEeprom, Bytes(1, static_cast<char>(m.Address & 0xFF)) + m.Data);
}

void ZulCommands::ReadIcdEeprom(uint8_t address, uint8_t count, memdata& m) {
    Bytes p = exchange(kReadIcdEeprom, Bytes{static_cast<char>(address), static_cast<char>(count)}, 1 + size_t{count});
    // The address comes from the reply, not from the request.
    m.Address = at(p, 0);
    m.Data = p.substr(1, count);
}

uint8_t ZulCommands::GetSupportedFamily() {
    Bytes p = Exchange(kGetSupportedFamily, {});
    return p.empty() ? uint8_t{0} : at(p, 0);
}

// Any failure gives 0, the same result as an empty reply, so a caller has to take 0 as "not
// known".
uint8_t ZulCommands::GetMaxPacketSize() {
    try {
        Bytes p = exchange(kGetMaxPacketSize, {});
        return p.empty() ? uint8_t{0} : at(p, 0);
    } catch (const EICDException&) {
        return 0;
    }
}

void ZulCommands::StartFirmwareReload(uint32_t timeoutMs) {
    prefixed(prefixOf(kStartFirmwareReload), [&] {
        // With type 2 the reload starts at the current rate; for other types unit and port are
        // brought to 19200 first.
        if (firmwareType_ != 2) ChangeBaudRate(19200, 1000);
        exchange(kStartFirmwareReload, {}, 0, timeoutMs);
    });
}

void ZulCommands::WriteIcdRom(const memdata& m) {
    // Clears the lowest bit of the size so that only whole words are sent: 7 bytes become 6.
    Bytes data = m.Data.substr(0, m.Data.size() & ~size_t{1});
    Exchange(kWriteIcdRom, addr2(m.Address) + data);
}

// Does the two halves of exchange separately, because a missing acknowledge is still an error here
// while a missing reply is not.
void ZulCommands::FinishFirmwareReload() {
    const CommandRow& row = CommandOf(kFinishFirmwareReload);
    ZULPacket packet;
    BuildPacket(packet, kFinishFirmwareReload, {});
    prefixed(row.prefix, [&] { link_.SendPacketWait(packet, row.ackMs); });
    try {
        ZULPacket answer;
        link_.ReceiveExpected(row.reply, row.replyMs, answer);
    } catch (const EICDException&) {
        // the unit restarts after the reload: a missing done byte is expected
    }
}

void ZulCommands::ProgVoltageOn(int mode) { exchange(kProgVoltageOn, Bytes(1, mode == 1 ? 1 : 0)); }

void ZulCommands::SetTargetRomAccess(int index) {
    // The limits match the 24 entries of kRomAccessCodes and must be checked before it is indexed.
    if (index < 0 || index > 23) throw EICDException("Internal error with programming algorithm.");
    Exchange(kSetTargetRomAccess, Bytes(1, static_cast<char>(kRomAccessCodes[static_cast<size_t>(index)])));
}

void ZulCommands::WriteTargetRom(const memdata& m, uint32_t timeoutMs) {
    prefixed(prefixOf(kWriteTargetRom), [&] { exchange(kWriteTargetRom, addr3(m.Address) + m.Data, 0, timeoutMs); });
}

void ZulCommands::EraseTarget(int kind) {
    // A kind outside 0 to 2 sends the command without a payload instead of failing.
    Exchange(kEraseTarget, kind >= 0 && kind <= 2 ? Bytes(1, static_cast<char>(kind)) : Bytes());
}

void ZulCommands::readRomLike(uint8_t cmd, int32_t address, uint8_t count, memdata& m) {
    const Bytes a = addr3(address);
    Bytes p = exchange(cmd, a + static_cast<char>(count), 3 + size_t{count});
    // The reply repeats the three address bytes before the data, so data for another address is
    // not mistaken for what was asked. A reply longer than requested fails with the same message.
    if (p.size() != 3 + size_t{count} || p.substr(0, 3) != a)
        throw EICDException("The returned address was not the one requested");
    m.Address = address;
    m.Data = p.substr(3);
}

void ZulCommands::ReadTargetRom(int32_t address, uint8_t count, memdata& m) {
    prefixed(prefixOf(kReadTargetRom), [&] { readRomLike(kReadTargetRom, address, count, m); });
}

void ZulCommands::WriteTargetEeprom(const memdata& m) { Exchange(kWriteTargetEeprom, addr2(m.Address) + m.Data); }

void ZulCommands::ReadTargetEeprom(int32_t address, uint8_t count, memdata& m) {
    prefixed(prefixOf(kReadTargetEeprom), [&] {
        const Bytes a = addr2(address);
        Bytes p = exchange(kReadTargetEeprom, a + static_cast<char>(count), 2 + size_t{count});
        // Compares only the low 16 bits, as no more are sent. In contrast to readRomLike, a longer
        // reply is accepted and cut to count.
        if (p.substr(0, 2) != a) throw EICDException("The returned address was not the one requested");
        m.Address = address;
        m.Data = p.substr(2, count);
    });
}

void ZulCommands::ProgVoltageOff() { exchange(kProgVoltageOff, {}); }

// The optional wait falls between the acknowledge and the reply, and the reply's own time-out
// starts after it. The check for four bytes is what lets callers read the state byte and pass the
// result to pcOf.
Bytes ZulCommands::targetStatus(uint8_t cmd, uint32_t waitBeforeReply) {
    const CommandRow& row = CommandOf(cmd);
    ZULPacket packet;
    BuildPacket(packet, cmd, {});
    link_.SendPacketWait(packet, row.ackMs);
    if (waitBeforeReply) link_.WaitMs(waitBeforeReply);
    ZULPacket answer;
    link_.ReceiveExpected(row.reply, row.replyMs, answer);
    uint8_t code;
    Bytes p;
    ParsePacket(answer, code, p);
    if (p.size() < 4) throw EICDException(kTooLittle);
    return p;
}

void ZulCommands::HoldReset() {
    if (at(targetStatus(kHoldReset), 0) != 0) throw EICDException("The ICD did not hold the reset");
}

void ZulCommands::ReleaseReset() {
    if (at(targetStatus(kReleaseReset), 0) != 1) throw EICDException("The ICD did not release the reset");
}

void ZulCommands::ResetIntoDebugger() {
    Bytes p = targetStatus(kResetIntoDebugger, 500);
    if (at(p, 0) != 0) throw EICDDebugNotHalted("The target was not halted after reset");
    // A program counter of 0, 1 or 2 counts as freshly reset; 3 or more throws.
    if (pcOf(p) > 2) throw EICDDebugNotReset("The target was not reset");
}

uint32_t ZulCommands::HaltTarget() {
    Bytes p = targetStatus(kHaltTarget);
    if (at(p, 0) != 0) throw EICDDebugNotHalted("The target was not halted");
    return pcOf(p);
}

// Returns as soon as the command is acknowledged and reads no reply, so whatever the running
// target sends later is left for the caller to collect. A flag other than 1 is sent as 0.
void ZulCommands::ContinueTarget(int32_t address, int flag) {
    ZULPacket packet;
    BuildPacket(packet, kContinueTarget, addr3(address) + static_cast<char>(flag == 1 ? 1 : 0));
    link_.SendPacketWait(packet, CommandOf(kContinueTarget).ackMs);
}

// Only the program counter is used; the state byte is not examined.
uint32_t ZulCommands::StepTarget() { return pcOf(targetStatus(kStepTarget)); }

uint32_t ZulCommands::CheckDebugger() { return pcOf(targetStatus(kCheckDebugger)); }

void ZulCommands::DebuggerReadRam(int32_t address, uint8_t count, memdata& m) {
    Bytes p = exchange(kDebuggerReadRam, addr2(address) + static_cast<char>(count), 2 + size_t{count});
    m.Address = address;
    // The first two reply bytes are skipped, and m.Address is the address asked for.
    m.Data = p.substr(2, count);
}

void ZulCommands::DebuggerWriteRam(const memdata& m) { exchange(kDebuggerWriteRam, addr2(m.Address) + m.Data); }

void ZulCommands::DebuggerReadEeprom(int32_t address, uint8_t count, memdata& m) {
    Bytes p = exchange(kDebuggerReadEeprom, addr2(address) + static_cast<char>(count), 2 + size_t{count});
    m.Address = address;
    m.Data = p.substr(2, count);
}

void ZulCommands::DebuggerWriteEeprom(const memdata& m) { exchange(kDebuggerWriteEeprom, addr2(m.Address) + m.Data); }

void ZulCommands::DebuggerWriteRom(const memdata& m) { Exchange(kDebuggerWriteRom, addr3(m.Address) + m.Data); }

void ZulCommands::DebuggerReadRom(int32_t address, uint8_t count, memdata& m) {
    prefixed(prefixOf(kDebuggerReadRom), [&] { readRomLike(kDebuggerReadRom, address, count, m); });
}

uint16_t ZulCommands::GetTargetSpeed() {
    Bytes p = Exchange(kGetTargetSpeed, {}, 2);
    // Low byte first: 10 27 gives 0x2710, which is 10000.
    return static_cast<uint16_t>(at(p, 0) | at(p, 1) << 8);
}

}  // namespace zul::drv
