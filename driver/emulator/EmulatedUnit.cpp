/*
 * Plays a serial in-circuit debugger unit for a PC program, with faults that can be injected at
 * each stage. FromPc assembles incoming bytes into frames, frameComplete acknowledges them, and
 * run hands each to its handler, whose answer is queued in out_ until TakeDue collects it. Time
 * passes for the target when TakeDue calls Advance, which turns elapsed clock time into
 * instruction cycles of the gpsim processor in sim_. Target memory is in the socket if there is
 * one, and otherwise in plain maps; loadSimulation copies the socket into sim_. While mcFirmware
 * is set, input goes to a separate line-based command set instead.
 */
#include "EmulatedUnit.h"

#include "ZulCommandTable.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace zul::emu {

namespace {
using protocol::kAck;
using protocol::kNak;
using protocol::kStream;

// What a byte sent at one rate looks like to a UART at another.
uint8_t garble(uint8_t b) { return static_cast<uint8_t>(~b ^ 0x21); }

// A byte past the end of a payload reads as 0, so handlers can decode short payloads. The cast
// keeps bytes from 0x80 up from turning negative where char is signed.
uint8_t b(const Bytes& p, size_t i) { return i < p.size() ? static_cast<uint8_t>(p[i]) : 0; }
}  // namespace

EmulatedUnit::EmulatedUnit(drv::Clock& clock) : clock_(clock) {
    eeprom.fill(0xFF);
    eeprom[0] = hardwareType;
}

// An onlyCommand of 0 lets the faults hit any command. The start-up packet goes out with
// currentCmd_ at 0, so faults tied to one command pass it by.
bool EmulatedUnit::faultApplies() const { return faults.onlyCommand == 0 || faults.onlyCommand == currentCmd_; }

void EmulatedUnit::send(const Bytes& bytes) {
    if (faults.silent) return;
    const bool paced = mcFirmware && rtsWired;
    // Each byte carries the rate at the moment it was queued, so a later change of baud does not
    // alter bytes already waiting.
    for (char c : bytes) out_.push_back({clock_.nowMs(), baud, static_cast<uint8_t>(c), paced});
}

Bytes EmulatedUnit::TakeDue(int pcBaud) {
    // The target is run first, so that output and halts it produces up to now are part of this
    // same read.
    Advance();
    Bytes taken;
    const uint64_t now = clock_.nowMs();
    while (!out_.empty() && out_.front().due <= now) {
        const Out& o = out_.front();
        // A paced byte that may not go yet stays at the head and holds back those behind it, which
        // keeps the order. An RTS that was never set counts as high and blocks.
        if (o.paced) {
            // the MC handshake: RTS low, and high again since the last byte
            if (rts_.value_or(true) || !mcMaySend_) break;
            mcMaySend_ = false;
        }
        taken += static_cast<char>(o.baud == pcBaud ? o.byte : garble(o.byte));
        out_.pop_front();
    }
    return taken;
}

// The rate does not matter here because the result is thrown away. The target still advances, and
// paced bytes still wait for their handshake.
void EmulatedUnit::DiscardDue() { TakeDue(0); }

void EmulatedUnit::SetDtr(bool on) {
    // Only a change of level acts. Falling DTR drops the queued output and makes FromPc ignore
    // input; rising DTR starts the unit again.
    if (dtr_ && !on) {
        inReset_ = true;
        out_.clear();
    } else if (!dtr_ && on) {
        restart();
    }
    dtr_ = on;
}

// Brings the link and the run state back to power-on values. The target's memories, romAccess and
// needsReload are left as they are.
void EmulatedUnit::restart() {
    inReset_ = false;
    ++resets;
    baud = 19200;
    rx_ = Rx::Idle;
    frame_.clear();
    debugMode = bootMode = running = calibrating_ = false;
    streamMode_ = false;
    userInput_.clear();
    vppOn = false;
    lastReply_.clear();
    currentCmd_ = 0;
    mcLine_.clear();
    mcMode_ = McMode::None;
    mcMaySend_ = true;
    if (mcFirmware && mcImageWritten) {
        // The reloaded image is the ZUL boot loader: it starts asking for its firmware.
        mcFirmware = false;
        needsReload = true;
    }
    if (mcFirmware) return;  // the MC firmware sends no start-up packet
    send(faults.garbageAfterReset);
    // Sent last, so it goes out at 19200 baud with no command pending. Since needsReload outlives
    // a reset, a unit whose reload was broken off asks for its firmware here, again after each
    // reset, until onFinishFirmwareReload clears the flag.
    sendReply(needsReload ? protocol::kReplyReloadFirmware : protocol::CommandOf(protocol::kGetFirmwareVersion).reply,
              Bytes{static_cast<char>(major), static_cast<char>(minor), static_cast<char>(hardwareType)});
}

void EmulatedUnit::sendReply(uint8_t cmd, const Bytes& payloadIn) {
    Bytes payload = payloadIn;
    // These two faults change the content before it is framed and stored, so a resend repeats the
    // altered reply. The faults in transmitLastReply work on a copy, and a resend can come out
    // whole.
    if (faultApplies()) {
        if (faults.wrongCodeReplies > 0) {
            --faults.wrongCodeReplies;
            cmd = faults.wrongCode;
        }
        if (faults.shortPayloadReplies > 0 && !payload.empty()) {
            --faults.shortPayloadReplies;
            // The min keeps the subtraction from wrapping: a two-byte payload with shortBy 5
            // becomes empty.
            payload.resize(payload.size() - std::min(payload.size(), static_cast<size_t>(faults.shortBy)));
        }
    }
    const Bytes frame = protocol::ReplyFrame(cmd, payload);
    lastReply_ = frame;
    transmitLastReply();
}

void EmulatedUnit::transmitLastReply() {
    Bytes frame = lastReply_;
    if (faultApplies()) {
        // One transmission uses up at most one of these two faults, the zero-length frame first.
        if (faults.lenZeroReplies > 0) {
            --faults.lenZeroReplies;
            frame = Bytes{static_cast<char>(protocol::kReplyStart), 0, 0};
        } else if (faults.badXorReplies > 0) {
            --faults.badXorReplies;
            frame.back() = static_cast<char>(frame.back() ^ 0x5A);
        }
        // Unlike the counted faults this one is not used up: each transmission it applies to loses
        // that many bytes, or the whole frame if it is shorter.
        if (faults.dropReplyTail > 0) {
            size_t n = std::min<size_t>(static_cast<size_t>(faults.dropReplyTail), frame.size());
            frame.resize(frame.size() - n);
        }
    }
    send(frame);
}

// A frame is the start byte, a length, that many body bytes and the XOR of length and body: 02 41
// 2B must be followed by 68. The length excludes the start byte and the check byte.
void EmulatedUnit::FromPc(const Bytes& bytes, int pcBaud) {
    for (char c : bytes) {
        // Tested for each byte, as is the rate below, because a frame completed earlier in this
        // same call may have changed the unit's state.
        if (inReset_) return;
        if (mcFirmware) {
            mcFromPc(static_cast<uint8_t>(c), pcBaud);
            continue;
        }
        uint8_t v = static_cast<uint8_t>(c);
        if (pcBaud != baud) v = garble(v);
        switch (rx_) {
        case Rx::Idle:
            if (v == protocol::kCommandStart) {
                frame_.clear();
                rx_ = Rx::Len;
            } else if (v == kNak) {
                // frameComplete and an acknowledge both empty lastReply_, so a NAK repeats the
                // current command's framed reply or nothing.
                if (!lastReply_.empty()) transmitLastReply();
            } else if (v == kAck) {
                lastReply_.clear();
            } else if (v == kStream) {
                rx_ = Rx::Stream;
            } else if (v == protocol::kInterrupt) {
                // Without a simulation the interrupt just clears running. With one it ends the
                // stream but not the run, and does nothing when there is no stream.
                if (!sim_) {
                    running = false;  // interrupt a running target
                } else if (streamMode_) {
                    streamMode_ = false;  // the run goes on, without its stream
                    pc = 0xFFFFFF;
                    targetStatus(1);
                }
            }
            break;
        case Rx::Stream:
            // Whatever its value, the byte after the prefix is target input, so a start byte or an
            // acknowledge code can be passed through.
            rx_ = Rx::Idle;  // one input byte for the target program
            userInput_.push_back(v);
            break;
        case Rx::Len:
            frame_ += static_cast<char>(v);
            need_ = v;
            rx_ = v == 0 ? Rx::Xor : Rx::Body;
            break;
        case Rx::Body:
            frame_ += static_cast<char>(v);
            if (--need_ == 0) rx_ = Rx::Xor;
            break;
        case Rx::Xor: {
            rx_ = Rx::Idle;
            uint8_t x = 0;
            for (char f : frame_) x ^= static_cast<uint8_t>(f);
            // frame_ holds the length byte and the body, so fewer than two bytes means there is no
            // command code. A zero-length frame gets its NAK here even when its check byte
            // matches.
            if (frame_.size() < 2 || x != v) {
                send(Bytes(1, static_cast<char>(kNak)));
                break;
            }
            frameComplete();
            break;
        }
        }
    }
}

void EmulatedUnit::frameComplete() {
    // From here on a NAK must not bring back the reply to the previous command.
    lastReply_.clear();
    currentCmd_ = static_cast<uint8_t>(frame_[1]);
    if (faultApplies()) {
        // Both faults stop before the acknowledge and the command is not run, so the PC can send
        // it again without doubling its effect.
        if (faults.ignoreFrames > 0) {
            --faults.ignoreFrames;
            return;
        }
        if (faults.nakFrames > 0) {
            --faults.nakFrames;
            send(Bytes(1, static_cast<char>(kNak)));
            return;
        }
    }
    // Queued before run so that it precedes the reply on the wire.
    send(Bytes(1, static_cast<char>(kAck)));
    if (faultApplies() && faults.dropAfterAck > 0) {
        --faults.dropAfterAck;
        return;
    }
    // The record starts with the command code, without the length. Refused commands are in it;
    // frames dropped by a fault are not.
    framesRun.push_back(frame_.substr(1));
    run(currentCmd_, frame_.substr(2));
}

Bytes EmulatedUnit::readTargetRom(uint32_t address, uint8_t count) {
    Bytes data;
    // This path serves the plain rom map, where each address is one byte. In 14-bit mode 0x2006
    // and 0x2007 are thus the low and high byte of the device ID, not two words as in the socket.
    // With no part, or one of the other family, the ID reads 3FFF or FFFF.
    const bool pic18Access = EmulatedTarget::IsPic18Code(romAccess);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t a = address + i;
        uint8_t v = 0xFF;
        auto it = rom.find(a);
        if (it != rom.end()) v = it->second;
        if (!pic18Access && (a == 0x2006 || a == 0x2007)) {
            uint16_t id = (!target.partName.empty() && !target.pic18) ? target.deviceId : 0x3FFF;
            v = static_cast<uint8_t>(a == 0x2006 ? id & 0xFF : id >> 8);
        } else if (pic18Access && (a == 0x3FFFFE || a == 0x3FFFFF)) {
            uint16_t id = (!target.partName.empty() && target.pic18) ? target.deviceId : 0xFFFF;
            v = static_cast<uint8_t>(a == 0x3FFFFE ? id & 0xFF : id >> 8);
        }
        data += static_cast<char>(v);
    }
    return data;
}

void EmulatedUnit::targetStatus(uint8_t status) {
    if (faults.forceStatus >= 0 && faultApplies()) status = static_cast<uint8_t>(faults.forceStatus);
    // Status 0 means halted and 1 running, followed by the program counter low byte first:
    // 0x001234 goes out as 34 12 00. A forced status changes the report but not the unit's own
    // state.
    sendReply(0xD0, Bytes{static_cast<char>(status), static_cast<char>(pc & 0xFF), static_cast<char>((pc >> 8) & 0xFF),
                          static_cast<char>((pc >> 16) & 0xFF)});
}

// --- the commands: one handler each, looked up by the command's code ---

namespace {
uint32_t addr2(const Bytes& p) { return b(p, 0) | b(p, 1) << 8; }
uint32_t addr3(const Bytes& p) { return addr2(p) | static_cast<uint32_t>(b(p, 2)) << 16; }
}  // namespace

// clang-format off
const std::map<uint8_t, EmulatedUnit::Handler>& EmulatedUnit::handlers() {
    using namespace protocol;
    // Built on the first call and then shared. RunsCommand and run both consult it, and a code
    // without an entry is refused.
    static const std::map<uint8_t, Handler> table = {
        {kGetFirmwareVersion, &EmulatedUnit::onVersion},       {kChangeBaudRate, &EmulatedUnit::onChangeBaudRate},
        {kTestRs232Link, &EmulatedUnit::onLinkTest},           {kSetSignalStates, &EmulatedUnit::onSetSignalStates},
        {kReportSignalStates, &EmulatedUnit::onReportSignalStates},
        {kWriteIcdEeprom, &EmulatedUnit::onWriteIcdEeprom},    {kReadIcdEeprom, &EmulatedUnit::onReadIcdEeprom},
        {kGetHardwareRevision, &EmulatedUnit::onHardwareRevision},
        {kGetSupportedFamily, &EmulatedUnit::onSupportedFamily}, {kGetMaxPacketSize, &EmulatedUnit::onMaxPacketSize},
        {kStartFirmwareReload, &EmulatedUnit::onStartFirmwareReload}, {kWriteIcdRom, &EmulatedUnit::onWriteIcdRom},
        {kFinishFirmwareReload, &EmulatedUnit::onFinishFirmwareReload},
        {kProgVoltageOn, &EmulatedUnit::onProgVoltageOn},      {kProgVoltageOff, &EmulatedUnit::onProgVoltageOff},
        {kSetTargetRomAccess, &EmulatedUnit::onSetTargetRomAccess},
        {kWriteTargetRom, &EmulatedUnit::onWriteTargetRom},    {kDebuggerWriteRom, &EmulatedUnit::onDebuggerWriteRom},
        {kEraseTarget, &EmulatedUnit::onEraseTarget},
        {kReadTargetRom, &EmulatedUnit::onReadTargetRom},      {kDebuggerReadRom, &EmulatedUnit::onDebuggerReadRom},
        {kWriteTargetEeprom, &EmulatedUnit::onWriteTargetEeprom}, {kDebuggerWriteEeprom, &EmulatedUnit::onDebuggerWriteEeprom},
        {kReadTargetEeprom, &EmulatedUnit::onReadTargetEeprom}, {kDebuggerReadEeprom, &EmulatedUnit::onDebuggerReadEeprom},
        {kHoldReset, &EmulatedUnit::onHoldReset},              {kReleaseReset, &EmulatedUnit::onReleaseReset},
        {kResetIntoDebugger, &EmulatedUnit::onResetIntoDebugger}, {kHaltTarget, &EmulatedUnit::onHaltTarget},
        {kContinueTarget, &EmulatedUnit::onContinueTarget},    {kStepTarget, &EmulatedUnit::onStepTarget},
        {kCheckDebugger, &EmulatedUnit::onCheckDebugger},
        {kDebuggerReadRam, &EmulatedUnit::onDebuggerReadRam},  {kDebuggerWriteRam, &EmulatedUnit::onDebuggerWriteRam},
        {kGetTargetSpeed, &EmulatedUnit::onGetTargetSpeed},
    };
    return table;
}
// clang-format on

bool EmulatedUnit::RunsCommand(uint8_t cmd) { return handlers().count(cmd) != 0; }

void EmulatedUnit::run(uint8_t cmd, const Bytes& p) {
    const protocol::CommandRow* row = protocol::FindCommand(cmd);
    // The boot loader runs only its own commands; the debugger commands need debugger mode, except the
    // ones a running calibration program answers.
    if (bootMode && !(row && row->bootLoader)) return refuse();
    const bool calibration =
        cmd == protocol::kDebuggerReadRam || cmd == protocol::kDebuggerWriteRam || cmd == protocol::kGetTargetSpeed;
    // Three commands are let through outside debugger mode while a calibration program runs: RAM
    // read, RAM write and target speed.
    if (row && row->needsDebugger && !debugMode && !(calibrating_ && calibration)) return refuse();
    auto it = handlers().find(cmd);
    if (it == handlers().end()) return refuse();
    (this->*(it->second))(p);
}

void EmulatedUnit::reply(uint8_t cmd, const Bytes& payload) { sendReply(protocol::CommandOf(cmd).reply, payload); }

// A bare byte, not a frame, and not stored in lastReply_: a NAK in answer to it brings no repeat.
void EmulatedUnit::done() { send(Bytes(1, static_cast<char>(protocol::kDone))); }

// The frame was already acknowledged by now, so a refusal reaches the PC as a reply of its own.
void EmulatedUnit::refuse() { sendReply(protocol::kReplyWrongMode, {}); }

uint32_t EmulatedUnit::addressMaybeWrong(uint32_t a) {
    if (faultApplies() && faults.wrongAddressReplies > 0) {
        // Just the address reported in the reply is shifted; the data still comes from the address
        // asked for.
        --faults.wrongAddressReplies;
        return a + 1;
    }
    return a;
}

// --- the unit itself ---

void EmulatedUnit::onVersion(const Bytes&) {
    reply(protocol::kGetFirmwareVersion,
          Bytes{static_cast<char>(major), static_cast<char>(minor), static_cast<char>(hardwareType)});
}

void EmulatedUnit::onChangeBaudRate(const Bytes& p) {
    const int rate = protocol::BaudFromCode(b(p, 0));
    // A code that yields rate 0 names no known rate, and the unit stays at the present one.
    if (p.size() != 1 || rate == 0) return refuse();
    if (faults.refuseRate != 0 && faults.refuseRate == rate) return refuse();
    reply(protocol::kChangeBaudRate, p);
    baud = rate;  // the reply went out at the old rate
}

// The echo follows a leading zero byte: 55 AA comes back as 00 55 AA.
void EmulatedUnit::onLinkTest(const Bytes& p) { reply(protocol::kTestRs232Link, Bytes(1, 0) + p); }

void EmulatedUnit::onSetSignalStates(const Bytes& p) {
    if (p.size() != 6) return refuse();
    for (size_t i = 0; i < 6; ++i) signalBlock_[i] = b(p, i);
    // The answer is the signal report itself, under that command's reply code: three port levels
    // and two analog values.
    onReportSignalStates(p);
}

void EmulatedUnit::onReportSignalStates(const Bytes&) {
    Bytes r;
    for (size_t i = 0; i < 3; ++i) r += static_cast<char>(portLevel(i));
    r += static_cast<char>(analog[0]);
    r += static_cast<char>(analog[1]);
    reply(protocol::kReportSignalStates, r);
}

void EmulatedUnit::onWriteIcdEeprom(const Bytes& p) {
    if (p.empty()) return refuse();
    // The first payload byte is the start address and the rest is data. Addresses wrap within 256
    // bytes, so two bytes written at 0xFF land at 0xFF and 0x00.
    for (size_t i = 1; i < p.size(); ++i) eeprom[(b(p, 0) + i - 1) & 0xFF] = b(p, i);
    done();
}

void EmulatedUnit::onReadIcdEeprom(const Bytes& p) {
    if (p.size() != 2) return refuse();
    Bytes r(1, p[0]);
    for (unsigned i = 0; i < b(p, 1); ++i) r += static_cast<char>(eeprom[(b(p, 0) + i) & 0xFF]);
    reply(protocol::kReadIcdEeprom, r);
}

void EmulatedUnit::onHardwareRevision(const Bytes&) {
    reply(protocol::kGetHardwareRevision, Bytes(1, static_cast<char>(hardwareType)));
}

void EmulatedUnit::onSupportedFamily(const Bytes&) {
    reply(protocol::kGetSupportedFamily, Bytes(1, static_cast<char>(families)));
}

void EmulatedUnit::onMaxPacketSize(const Bytes&) {
    reply(protocol::kGetMaxPacketSize, Bytes(1, static_cast<char>(maxPacketSize)));
}

// --- the unit's firmware reload ---

void EmulatedUnit::onStartFirmwareReload(const Bytes&) {
    // The boot loader takes over: the old firmware is gone until a reload completes.
    bootMode = true;
    // Set before the first block arrives, so a reset in the middle of a reload still finds the
    // unit without firmware.
    needsReload = true;
    firmwareBlocks.clear();
    reply(protocol::kStartFirmwareReload, {});
}

void EmulatedUnit::onWriteIcdRom(const Bytes& p) {
    if (!bootMode || p.size() < 2) return refuse();
    // Blocks are kept in order of arrival with the address split off; nothing is run from them.
    firmwareBlocks.push_back({addr2(p), p.substr(2)});
    done();
}

void EmulatedUnit::onFinishFirmwareReload(const Bytes&) {
    if (!bootMode) return refuse();
    // Must come before restart, which sets the rate back to 19200: the PC is still listening at
    // the old one. The flags below are cleared first so that the start-up packet reports a version
    // and not a reload request.
    done();
    bootMode = false;
    needsReload = false;
    restart();
}

// --- programming the target ---

void EmulatedUnit::onProgVoltageOn(const Bytes& p) {
    calibrating_ = false;
    vppOn = true;
    vppMode = b(p, 0);
    done();
}

void EmulatedUnit::onProgVoltageOff(const Bytes&) {
    vppOn = false;
    done();
}

void EmulatedUnit::onSetTargetRomAccess(const Bytes& p) {
    if (p.size() != 1) return refuse();
    // The unit keeps its own copy for reads that do not go through the socket.
    romAccess = b(p, 0);
    if (socket) socket->SetAccess(romAccess);
    done();
}

void EmulatedUnit::onWriteTargetRom(const Bytes& p) {
    const uint32_t a3 = addr3(p);
    if (socket) {
        // New program data makes the remembered break words stale; loadSimulation would otherwise
        // lay the old words over the new program.
        replaced_.clear();
        // substr throws when its start lies past the end, hence the size test for payloads shorter
        // than the address.
        socket->WriteProgram(a3, p.size() > 3 ? p.substr(3) : Bytes());
        return done();
    }
    for (size_t i = 3; i < p.size(); ++i) rom[a3 + static_cast<uint32_t>(i - 3)] = b(p, i);
    done();
}

void EmulatedUnit::onEraseTarget(const Bytes& p) {
    if (socket) {
        if (!p.empty()) socket->Erase(b(p, 0));
        // Kind 1 touches data EEPROM alone, so the flash and the breaks in it remain valid.
        if (!p.empty() && b(p, 0) != 1) replaced_.clear();
        return done();
    }
    // For the plain maps, 0 clears the program, 1 the data, and 2 or an empty payload both.
    if (p.empty() || b(p, 0) == 0 || b(p, 0) == 2) rom.clear();
    if (p.empty() || b(p, 0) >= 1) dataEeprom.clear();
    done();
}

// The 0xC4 reply of a ROM read: the address (three bytes; the next one under a wrong-address fault).
bool EmulatedUnit::romReadHead(const Bytes& p, Bytes& head) {
    // With 250 data bytes at most, the reply's payload stays within 253 bytes including the
    // address. On false the refusal has been sent already, and the handler must send nothing more.
    if (p.size() != 4 || b(p, 3) > 250) {
        refuse();
        return false;
    }
    const uint32_t at = addressMaybeWrong(addr3(p));
    head = Bytes{static_cast<char>(at & 0xFF), static_cast<char>((at >> 8) & 0xFF), static_cast<char>(at >> 16)};
    return true;
}

void EmulatedUnit::onReadTargetRom(const Bytes& p) {
    Bytes r;
    if (!romReadHead(p, r)) return;
    reply(protocol::kReadTargetRom,
          r + (socket ? socket->ReadProgram(addr3(p), b(p, 3)) : readTargetRom(addr3(p), b(p, 3))));
}

void EmulatedUnit::onWriteTargetEeprom(const Bytes& p) {
    const uint32_t a2 = addr2(p);
    if (socket) {
        socket->WriteEeprom(a2, p.size() > 2 ? p.substr(2) : Bytes());
        return done();
    }
    for (size_t i = 2; i < p.size(); ++i) dataEeprom[a2 + static_cast<uint32_t>(i - 2)] = b(p, i);
    done();
}

// The 0xE2 reply of a data-EEPROM read: the address (two bytes; the next one under a wrong-address
// fault).
bool EmulatedUnit::eepromReadHead(const Bytes& p, Bytes& head) {
    // Works like romReadHead: false means the refusal is already on its way.
    if (p.size() != 3 || b(p, 2) > 250) {
        refuse();
        return false;
    }
    const uint32_t at = addressMaybeWrong(addr2(p));
    head = Bytes{static_cast<char>(at & 0xFF), static_cast<char>((at >> 8) & 0xFF)};
    return true;
}

void EmulatedUnit::onReadTargetEeprom(const Bytes& p) {
    Bytes r;
    if (!eepromReadHead(p, r)) return;
    if (socket) return reply(protocol::kReadTargetEeprom, r + socket->ReadEeprom(addr2(p), b(p, 2)));
    reply(protocol::kReadTargetEeprom, r + plainEeprom(addr2(p), b(p, 2)));
}

Bytes EmulatedUnit::plainEeprom(uint32_t address, uint8_t count) const {
    Bytes r;
    for (unsigned i = 0; i < count; ++i) {
        auto it = dataEeprom.find(address + i);
        // A byte that was never written reads as erased.
        r += static_cast<char>(it == dataEeprom.end() ? 0xFF : it->second);
    }
    return r;
}

// --- the target's run control ---

void EmulatedUnit::onHoldReset(const Bytes&) {
    running = false;
    streamMode_ = false;
    targetStatus(0);
}

void EmulatedUnit::onReleaseReset(const Bytes&) {
    if (!debugMode && calibrationProgramWritten()) {
        // A calibration program starts: the unit counts its clock and sets its OSCCAL.
        loadSimulation();
        calibrating_ = sim_ != nullptr;
    }
    running = true;
    streamMode_ = false;
    // No program counter reaches this value, so the break comparison in runCycles cannot match.
    hardwareBreak_ = 0xFFFFFFFF;  // released: the program runs on its own
    firstStep_ = true;
    // Starts the clock at the release; otherwise the next Advance would charge the target for time
    // before it.
    lastAdvanceMs_ = clock_.nowMs();
    // Before the PC can send anything more, the acknowledge and its next command cross the wire: the
    // released target runs that long first (a program's opening instructions, such as a calibration
    // program setting its OSCCAL, come before any read or write of its registers), whatever the
    // host's clock says.
    targetStatus(1);
    // Ten bits per byte on the wire and four clocks per instruction cycle: at 19200 baud and 4
    // MHz, each byte is worth about 520 cycles.
    if (sim_) runCycles(static_cast<uint64_t>(kReleaseWireBytes * 10.0 / baud * targetMhz * 1e6 / 4.0));
}

void EmulatedUnit::onResetIntoDebugger(const Bytes&) {
    calibrating_ = false;
    running = false;
    streamMode_ = false;
    // Each reset into the debugger builds a new processor from the socket's contents. With no
    // socket, debugger mode is entered anyway, and the handlers then work on pc, running and the
    // plain maps.
    if (socket) {
        // A debug executive must have been written; gpsim must model the part.
        if (socket->DebugVectorWritten())
            loadSimulation();
        else
            sim_.reset();
        if (!sim_) {
            debugMode = false;  // gpsim does not model the part: the target never halts
            pc = 0;
            return targetStatus(1);
        }
    }
    debugMode = true;
    pc = 0;
    targetStatus(0);
}

void EmulatedUnit::onHaltTarget(const Bytes&) {
    if (sim_) haltSimulation();
    running = false;
    streamMode_ = false;
    targetStatus(0);
}

void EmulatedUnit::onContinueTarget(const Bytes& p) {
    // The same three bytes mean two things: with a simulation they are the hardware break address,
    // without one the new program counter. A missing fourth byte reads as 0 and selects a run
    // without stream.
    const uint32_t a3 = addr3(p);
    if (!sim_) {
        pc = a3;
        running = true;
        return;  // no reply
    }
    hardwareBreak_ = a3;
    streamMode_ = b(p, 3) == 1;
    running = true;
    // Lets the first instruction run even if a break word stands at the current address, so that
    // continuing from a break makes progress.
    firstStep_ = true;
    lastAdvanceMs_ = clock_.nowMs();
    if (!streamMode_) {
        pc = 0xFFFFFF;
        targetStatus(1);  // running; the PC asks with 0x56 from now on
    }
    // no reply
}

void EmulatedUnit::onStepTarget(const Bytes&) {
    if (sim_) {
        running = false;
        streamMode_ = false;
        // A single step bypasses runCycles, so it neither looks at breaks nor serves the user
        // stream.
        sim_->Step();
        pc = sim_->Pc();
        return targetStatus(0);
    }
    pc += 1;
    targetStatus(0);
}

void EmulatedUnit::onCheckDebugger(const Bytes&) {
    // After a halt, pc already holds the address haltSimulation stored; while running, a fixed
    // 0xFFFFFF is reported. running is as fresh as the last Advance, so a break met since then
    // shows up after the next one.
    if (sim_ && running) pc = 0xFFFFFF;
    targetStatus(running ? 1 : 0);
}

// --- the debug executive's memory access ---

void EmulatedUnit::onDebuggerWriteRom(const Bytes& p) {
    if (socket && sim_) {
        writeDebugRom(addr3(p), p.size() > 3 ? p.substr(3) : Bytes());
        return done();
    }
    const uint32_t a3 = addr3(p);
    for (size_t i = 3; i < p.size(); ++i) rom[a3 + static_cast<uint32_t>(i - 3)] = b(p, i);
    done();
}

void EmulatedUnit::onDebuggerReadRom(const Bytes& p) {
    Bytes r;
    if (!romReadHead(p, r)) return;
    // The socket's flash answers here, where a break word really stands, while the simulation
    // holds the word it replaced.
    if (socket && sim_) return reply(protocol::kDebuggerReadRom, r + socket->ReadProgramOfPart(addr3(p), b(p, 3)));
    reply(protocol::kDebuggerReadRom, r + readTargetRom(addr3(p), b(p, 3)));
}

void EmulatedUnit::onDebuggerWriteEeprom(const Bytes& p) {
    const uint32_t a2 = addr2(p);
    if (sim_) {
        for (size_t i = 2; i < p.size(); ++i) sim_->SetEepromByte(a2 + static_cast<uint32_t>(i - 2), b(p, i));
        // Both copies are written: the running program sees the one in sim_, and the next
        // loadSimulation starts from the socket.
        if (socket) socket->WriteEeprom(a2, p.size() > 2 ? p.substr(2) : Bytes());
        return done();
    }
    for (size_t i = 2; i < p.size(); ++i) dataEeprom[a2 + static_cast<uint32_t>(i - 2)] = b(p, i);
    done();
}

void EmulatedUnit::onDebuggerReadEeprom(const Bytes& p) {
    Bytes r;
    if (!eepromReadHead(p, r)) return;
    // Read from the simulation, since the program may have changed its EEPROM since it was loaded.
    if (sim_) {
        for (unsigned i = 0; i < b(p, 2); ++i) r += static_cast<char>(sim_->EepromByte(addr2(p) + i));
        return reply(protocol::kDebuggerReadEeprom, r);
    }
    reply(protocol::kDebuggerReadEeprom, r + plainEeprom(addr2(p), b(p, 2)));
}

void EmulatedUnit::onDebuggerReadRam(const Bytes& p) {
    if (p.size() != 3 || b(p, 2) > 250) return refuse();
    const uint32_t a2 = addr2(p);
    Bytes r{p[0], p[1]};
    for (unsigned i = 0; i < b(p, 2); ++i) {
        if (sim_) {
            // W stands in for the executive's save location while the target is halted; during a
            // run the same address reads as ordinary RAM.
            const bool w = socket && a2 + i == socket->part.wSaveAddress && !running;
            r += static_cast<char>(w ? sim_->W() : sim_->ReadRam(a2 + i));
            continue;
        }
        auto it = ram.find(a2 + i);
        r += static_cast<char>(it == ram.end() ? 0 : it->second);
    }
    reply(protocol::kDebuggerReadRam, r);
}

void EmulatedUnit::onDebuggerWriteRam(const Bytes& p) {
    const uint32_t a2 = addr2(p);
    for (size_t i = 2; i < p.size(); ++i) {
        if (sim_)
            sim_->WriteRam(a2 + static_cast<uint32_t>(i - 2), b(p, i));
        else
            ram[a2 + static_cast<uint32_t>(i - 2)] = b(p, i);
    }
    done();
}

void EmulatedUnit::onGetTargetSpeed(const Bytes&) {
    if (!sim_) return reply(protocol::kGetTargetSpeed, Bytes{0x10, 0x00});
    // The count that 32 / count x base gives the target's clock for this unit's hardware type.
    const uint8_t type = hardwareType & 0xE0;
    const double base = (type == 0x20 || type == 0x40) ? 20 : (type == 0x60 || type == 0xA0) ? 40 : 3.68;
    // A part running on its internal oscillator: the clock gpsim gives its calibration register.
    double mhz = targetMhz;
    if (socket && socket->part.osccalAddress != 0) {
        const double internal = sim_->InternalClockMhz(socket->part.osccalAddress);
        // Zero or less from gpsim leaves the nominal targetMhz in use.
        if (internal > 0) mhz = internal;
    }
    // With base 20 and a 4 MHz target the count is 32 x 20 / 4 = 160, sent as A0 00. The clamp
    // keeps a fast clock from giving 0 and a slow one within 16 bits.
    const long count = std::lround(32.0 * base / mhz);
    const uint16_t c = static_cast<uint16_t>(std::clamp<long>(count, 1, 0xFFFF));
    reply(protocol::kGetTargetSpeed, Bytes{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)});
}

// The calibration programs run the internal oscillator with its clock on the CLKOUT pin (oscillator
// bits 101 of the configuration word) on a part with a calibration register.
bool EmulatedUnit::calibrationProgramWritten() const {
    // The socket test comes first and guards the rest; loadSimulation, called on a true result,
    // relies on it as well. A configuration word of 0x3FC5 has low bits 101 and qualifies.
    return socket && !socket->part.pic18 && socket->part.osccalAddress != 0 && (socket->Word(0x2007) & 0x7) == 0x5;
}

// --- MC firmware ---

void EmulatedUnit::mcFromPc(uint8_t v, int pcBaud) {
    // Looked at before garbling, so the unit can pick up a new rate from a byte sent at that rate.
    if (v == 'U' && (pcBaud == 19200 || pcBaud == 57600)) {
        baud = pcBaud;  // the MC firmware takes the rate of the "U" it hears
        send(Bytes(1, 'u'));
        return;
    }
    if (pcBaud != baud) v = garble(v);
    if (v == '$') {
        mcLine_ = "$";
    } else if (v == '\r') {
        // A command is "$" and exactly four hex digits: "$7F00" gives 0x7F00. stoul cannot fail
        // here because no other characters were let into the line.
        if (mcLine_.size() == 5) mcCommand(static_cast<uint16_t>(std::stoul(mcLine_.substr(1), nullptr, 16)));
        mcLine_.clear();
    } else if (!mcLine_.empty() && std::isxdigit(v)) {
        mcLine_ += static_cast<char>(v);
    } else {
        // Any other character abandons the line, and digits are then ignored until the next "$".
        mcLine_.clear();
    }
}

// clang-format off
void EmulatedUnit::mcCommand(uint16_t w) {
    mcCommands.push_back(w);
    // Answers go out high byte first, unlike the low-first addresses of the framed protocol.
    auto answer = [this](uint16_t r) { send(Bytes{static_cast<char>(r >> 8), static_cast<char>(r & 0xFF)}); };
    // Tested ahead of the switch because in this mode a word below 0x4000 is data, even one that
    // would otherwise set an address. 0x6308 or 0x7001 ends the mode.
    if (mcMode_ == McMode::Unit && w < 0x4000) {
        mcUnitMemory[mcAddress_++] = w;
        return answer(w);
    }
    switch (w) {
    case 0x6300: case 0x6356: case 0x6365: return answer(w);
    case 0x6308:
        // Just a mark for now: the written image takes over at the next restart.
        if (mcMode_ == McMode::Unit) mcImageWritten = true;
        [[fallthrough]];
    case 0x7001: mcMode_ = McMode::None; return answer(w);
    case 0x7005: case 0x7006: mcSelect_ = w; return answer(w);
    case 0x7000: case 0x7020: return answer(w);
    case 0x7F00: return answer(mcVersion);
    default: break;
    }
    if ((w & 0xE000) == 0x2000) {
        mcAddress_ = w & 0x1FFF;
        // The last 0x7005 or 0x7006 decides where the following words go: 0x7006 then 0x2010
        // writes data from address 0x10, and each word moves the address on by one.
        mcMode_ = mcSelect_ == 0x7006 ? McMode::Data : McMode::Program;
        return answer(w);
    }
    if ((w & 0xE000) == 0x4000) {
        mcAddress_ = w & 0x1FFF;
        mcMode_ = McMode::Unit;
        return answer(w);
    }
    if ((w & 0x8000) && mcMode_ == McMode::Program) {
        // Bit 15 marks the word as data and is stripped: 0xB480 stores and echoes 0x3480.
        mcTargetProgram[mcAddress_++] = w & 0x3FFF;
        return answer(w & 0x3FFF);
    }
    if ((w & 0x8000) && mcMode_ == McMode::Data) {
        mcTargetData[mcAddress_++] = static_cast<uint8_t>(w & 0xFF);
        return answer(static_cast<uint16_t>(0x3F00 + (w & 0xFF)));
    }
    answer(0xFFFF);  // a word the firmware does not take
}
// clang-format on

uint16_t EmulatedUnit::breakWord() const { return socket && socket->part.pic18 ? 0x00E0 : 0x0061; }

void EmulatedUnit::loadSimulation() {
    // Needs a socket, which both calling handlers have checked. An empty result leaves sim_ null,
    // and they test for that.
    sim_ = GpsimTarget::Create(socket->part.name);
    if (!sim_) return;
    const TargetPart& part = socket->part;
    if (part.pic18) {
        for (uint32_t w = 0; w < part.programWords && w < sim_->ProgramWords(); ++w) {
            // replaced_ is keyed by flash address, which on PIC18 counts bytes while the
            // simulation counts words, hence 2 * w. Where a break word stands, the simulation gets
            // the word it replaced.
            auto it = replaced_.find(2 * w);
            const uint16_t word = it != replaced_.end()
                                      ? it->second
                                      : static_cast<uint16_t>(socket->Byte(2 * w) | socket->Byte(2 * w + 1) << 8);
            if (word != 0xFFFF) sim_->SetProgramWord(w, word);
        }
        for (unsigned k = 0; 2 * k < part.configBytes; ++k)
            sim_->SetConfigWord(0x300000 + 2 * k, static_cast<uint16_t>(socket->Byte(0x300000 + 2 * k) |
                                                                        socket->Byte(0x300000 + 2 * k + 1) << 8));
    } else {
        for (uint32_t w = 0; w < part.programWords && w < sim_->ProgramWords(); ++w) {
            auto it = replaced_.find(w);
            const uint16_t word = it != replaced_.end() ? it->second : socket->Word(w);
            if (word != 0x3FFF) sim_->SetProgramWord(w, word);
        }
        sim_->SetConfigWord(0x2007, socket->Word(0x2007));
    }
    for (uint32_t k = 0; k < part.eepromBytes; ++k) sim_->SetEepromByte(k, socket->EepromByte(k));
    // A byte half received or half driven on the old processor must not carry over to the new one.
    uart_ = {};
    // A fresh processor is in its power-on state, as gpsim run on its own starts the part.
}

// 0x64 while debugging: the socket's flash takes the bytes; a break word there is remembered with the
// word it replaced, which the simulated program keeps executing.
void EmulatedUnit::writeDebugRom(uint32_t address, const Bytes& data) {
    const bool pic18 = socket->part.pic18;
    // Rounded down to a whole word on PIC18: three bytes from 0x101 touch the words at 0x100 and
    // 0x102.
    const uint32_t first = pic18 ? address & ~1u : address;
    const uint32_t end =
        pic18 ? address + static_cast<uint32_t>(data.size()) : address + static_cast<uint32_t>(data.size() / 2);
    // Taken before PatchProgram, which overwrites the words a break has to remember.
    std::map<uint32_t, uint16_t> before;
    for (uint32_t a = first; a < end; a += pic18 ? 2 : 1)
        before[a] = pic18 ? static_cast<uint16_t>(socket->Byte(a) | socket->Byte(a + 1) << 8) : socket->Word(a);
    socket->PatchProgram(address, data);
    for (auto [a, old] : before) {
        const uint16_t now =
            pic18 ? static_cast<uint16_t>(socket->Byte(a) | socket->Byte(a + 1) << 8) : socket->Word(a);
        const uint32_t index = pic18 ? a / 2 : a;
        if (now == breakWord()) {
            // Writing a break over a break keeps the word remembered first; otherwise the break
            // word itself would be recorded as the program's instruction.
            if (old != breakWord()) replaced_[a] = old;
        } else {
            replaced_.erase(a);
            // A word that is no break is real code, so the simulation must run it. Putting the
            // original word back this way also removes the break.
            sim_->SetProgramWord(index, now);
        }
    }
}

void EmulatedUnit::sendStream(const Bytes& bytes) { send(bytes); }

// A halt of a run: in stream mode the PC's stack mirror is brought up to date (what was reported last
// popped, every return address pushed as three bytes, low first) and the halt report sent.
void EmulatedUnit::haltSimulation() {
    running = false;
    pc = sim_->Pc();
    // Without a stream nothing is sent; the PC learns of the halt through onCheckDebugger.
    if (!streamMode_) return;
    streamMode_ = false;
    // Two return addresses reported at the last halt count as six bytes, so six pops are sent
    // before the new stack.
    for (size_t i = 0; i < stackBytesReported_; ++i)
        sendStream(Bytes{static_cast<char>(kStream), static_cast<char>(protocol::kStreamPop)});
    stackBytesReported_ = 0;
    for (uint32_t r : sim_->ReturnStack()) {
        for (int k = 0; k < 3; ++k)
            sendStream(Bytes{static_cast<char>(kStream), static_cast<char>(protocol::kStreamPush),
                             static_cast<char>(kStream), static_cast<char>((r >> (8 * k)) & 0xFF)});
        stackBytesReported_ += 3;
    }
    targetStatus(0);
}

void EmulatedUnit::Advance() {
    const uint64_t now = clock_.nowMs();
    if (!sim_ || !running) {
        // Moves on while the target stands still, so that idle time is not made up for once it
        // runs.
        lastAdvanceMs_ = now;
        return;
    }
    // At most 50 ms are simulated per call, which bounds the work after a long pause; the rest of
    // the pause is dropped. Ten ms at 4 MHz make 10000 cycles.
    const uint64_t elapsed = std::min<uint64_t>(now - lastAdvanceMs_, 50);
    lastAdvanceMs_ = now;
    runCycles(static_cast<uint64_t>(elapsed * targetMhz * 1000.0 / 4.0));
}

void EmulatedUnit::runCycles(uint64_t budget) {
    const uint64_t start = sim_->Cycles();
    while (running && sim_->Cycles() - start < budget) {
        // Saved before the step, because afterwards Pc is already the next address and the
        // hardware break could not be compared.
        const uint32_t at = sim_->Pc();
        // A flash break stops before its instruction is executed, whereas the hardware break below
        // stops after it.
        if (!firstStep_ && replaced_.count(at) != 0) return haltSimulation();  // a flash break word
        firstStep_ = false;
        sim_->Step();
        serviceUserStream();
        if (at == hardwareBreak_) return haltSimulation();  // halted after the instruction
    }
}

// The DEBUGGER stream: RB3 sampled against the cycle count while it is an output (a falling edge
// starts a byte; 8 data bits, low first, sampled in the middle of each bit), and driven with the
// PC's input bytes (start bit, 8 data bits, stop bit; high between bytes). A byte 1 from the program
// asks for input; from then on the unit holds the line.
void EmulatedUnit::serviceUserStream() {
    const bool pic18 = socket->part.pic18;
    const uint32_t port = pic18 ? 0xF81 : 0x06, tris = pic18 ? 0xF93 : 0x86;
    // The line runs at 2400 baud: a 4 MHz target has about 417 instruction cycles per bit.
    const double bitCycles = targetMhz * 1e6 / 4.0 / 2400.0;
    const uint64_t now = sim_->Cycles();
    Uart& u = uart_;
    // A cleared direction bit makes the pin an output.
    const bool output = ((sim_->ReadRam(tris) >> 3) & 1) == 0;
    if (output) {
        const bool level = sim_->PortBit(port, 3);
        if (!u.receiving && u.lastLevel && !level) {
            u.receiving = true;
            u.start = now;
            u.bit = 0;
            u.value = 0;
        } else if (u.receiving && now >= u.start + static_cast<uint64_t>((1.5 + u.bit) * bitCycles)) {
            // Samples fall 1.5 bit times after the start edge and one bit time apart, at about
            // 625, 1042 and so on at 4 MHz. Bits 0 to 7 are data, and the ninth sample ends the
            // byte.
            if (u.bit < 8) {
                if (level) u.value = static_cast<uint8_t>(u.value | 1 << u.bit);
                ++u.bit;
            } else {
                u.receiving = false;  // the stop bit
                // Without stream mode the byte is still decoded, which keeps the receiver in step,
                // but it is dropped.
                if (streamMode_) {
                    if (u.value == 0x01) {
                        sendStream(Bytes{static_cast<char>(kStream), static_cast<char>(protocol::kStreamInputRequest)});
                        sim_->DrivePortBit(port, 3, true);  // the unit takes the line, idle high
                    } else
                        sendStream(Bytes{static_cast<char>(kStream), static_cast<char>(u.value)});
                }
            }
        }
        u.lastLevel = level;
    } else {
        // Turning the pin to input abandons a partial byte. The level is taken as high, so a low
        // pin on its return to output counts as a start edge.
        u.receiving = false;
        u.lastLevel = true;
    }
    // One byte is driven at a time; the others wait in userInput_.
    if (!u.driving && !userInput_.empty()) {
        u.driving = true;
        u.driveStart = now;
        u.driveValue = userInput_.front();
        userInput_.pop_front();
    }
    if (u.driving) {
        // Slot 0 is the start bit, 1 to 8 the data and 9 the stop bit. From slot 10 the byte is
        // finished, the line stays high, and the next call may start another.
        const int bit = static_cast<int>((now - u.driveStart) / bitCycles);
        bool level = true;
        if (bit == 0)
            level = false;
        else if (bit <= 8)
            level = (u.driveValue >> (bit - 1)) & 1;
        else if (bit >= 10)
            u.driving = false;
        sim_->DrivePortBit(port, 3, level);
    }
}

}  // namespace zul::emu
