#include "EmulatedUnit.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace zul::emu {

namespace {
constexpr uint8_t kReplyStart = 0x03, kAck = 0x06, kNak = 0x05, kDone = 0x07, kStream = 0x08;

int rateOfCode(uint8_t code) {
    switch (code) {
    case 0:
        return 9600;
    case 1:
        return 19200;
    case 2:
        return 38400;
    case 3:
        return 57600;
    case 6:
        return 115200;
    case 7:
        return 250000;
    default:
        return 0;
    }
}

// What a byte sent at one rate looks like to a UART at another.
uint8_t garble(uint8_t b) { return static_cast<uint8_t>(~b ^ 0x21); }

uint8_t b(const Bytes& p, size_t i) { return i < p.size() ? static_cast<uint8_t>(p[i]) : 0; }

bool isDebuggerCommand(uint8_t cmd) { return (cmd >= 0x53 && cmd <= 0x56) || (cmd >= 0x60 && cmd <= 0x66); }
}  // namespace

EmulatedUnit::EmulatedUnit(drv::Clock& clock) : clock_(clock) {
    eeprom.fill(0xFF);
    eeprom[0] = hardwareType;
}

bool EmulatedUnit::faultApplies() const { return faults.onlyCommand == 0 || faults.onlyCommand == currentCmd_; }

void EmulatedUnit::send(const Bytes& bytes) {
    if (faults.silent) return;
    const bool paced = mcFirmware && rtsWired;
    for (char c : bytes) out_.push_back({clock_.nowMs(), baud, static_cast<uint8_t>(c), paced});
}

Bytes EmulatedUnit::TakeDue(int pcBaud) {
    Advance();
    Bytes taken;
    const uint64_t now = clock_.nowMs();
    while (!out_.empty() && out_.front().due <= now) {
        const Out& o = out_.front();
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

void EmulatedUnit::DiscardDue() { TakeDue(0); }

void EmulatedUnit::SetDtr(bool on) {
    if (dtr_ && !on) {
        inReset_ = true;
        out_.clear();
    } else if (!dtr_ && on) {
        restart();
    }
    dtr_ = on;
}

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
    sendReply(needsReload ? 0xB1 : 0x90,
              Bytes{static_cast<char>(major), static_cast<char>(minor), static_cast<char>(hardwareType)});
}

void EmulatedUnit::sendReply(uint8_t cmd, const Bytes& payloadIn) {
    Bytes payload = payloadIn;
    if (faultApplies()) {
        if (faults.wrongCodeReplies > 0) {
            --faults.wrongCodeReplies;
            cmd = faults.wrongCode;
        }
        if (faults.shortPayloadReplies > 0 && !payload.empty()) {
            --faults.shortPayloadReplies;
            payload.resize(payload.size() - std::min(payload.size(), static_cast<size_t>(faults.shortBy)));
        }
    }
    Bytes frame(1, static_cast<char>(kReplyStart));
    frame += static_cast<char>(payload.size() + 1);
    frame += static_cast<char>(cmd);
    frame += payload;
    uint8_t x = 0;
    for (size_t i = 1; i < frame.size(); ++i) x ^= static_cast<uint8_t>(frame[i]);
    frame += static_cast<char>(x);
    lastReply_ = frame;
    transmitLastReply();
}

void EmulatedUnit::transmitLastReply() {
    Bytes frame = lastReply_;
    if (faultApplies()) {
        if (faults.lenZeroReplies > 0) {
            --faults.lenZeroReplies;
            frame = Bytes{static_cast<char>(kReplyStart), 0, 0};
        } else if (faults.badXorReplies > 0) {
            --faults.badXorReplies;
            frame.back() = static_cast<char>(frame.back() ^ 0x5A);
        }
        if (faults.dropReplyTail > 0) {
            size_t n = std::min<size_t>(static_cast<size_t>(faults.dropReplyTail), frame.size());
            frame.resize(frame.size() - n);
        }
    }
    send(frame);
}

void EmulatedUnit::FromPc(const Bytes& bytes, int pcBaud) {
    for (char c : bytes) {
        if (inReset_) return;
        if (mcFirmware) {
            mcFromPc(static_cast<uint8_t>(c), pcBaud);
            continue;
        }
        uint8_t v = static_cast<uint8_t>(c);
        if (pcBaud != baud) v = garble(v);
        switch (rx_) {
        case Rx::Idle:
            if (v == 0x04) {
                frame_.clear();
                rx_ = Rx::Len;
            } else if (v == kNak) {
                if (!lastReply_.empty()) transmitLastReply();
            } else if (v == kAck) {
                lastReply_.clear();
            } else if (v == kStream) {
                rx_ = Rx::Stream;
            } else if (v == 0x02) {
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
    lastReply_.clear();
    currentCmd_ = static_cast<uint8_t>(frame_[1]);
    if (faultApplies()) {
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
    send(Bytes(1, static_cast<char>(kAck)));
    if (faultApplies() && faults.dropAfterAck > 0) {
        --faults.dropAfterAck;
        return;
    }
    framesRun.push_back(frame_.substr(1));
    run(currentCmd_, frame_.substr(2));
}

Bytes EmulatedUnit::readTargetRom(uint32_t address, uint8_t count) {
    Bytes data;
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
    sendReply(0xD0, Bytes{static_cast<char>(status), static_cast<char>(pc & 0xFF), static_cast<char>((pc >> 8) & 0xFF),
                          static_cast<char>((pc >> 16) & 0xFF)});
}

void EmulatedUnit::run(uint8_t cmd, const Bytes& p) {
    auto done = [this] { send(Bytes(1, static_cast<char>(kDone))); };
    auto refuse = [this] { sendReply(0xFF, {}); };
    auto addrMaybeWrong = [this](uint32_t a) {
        if (faultApplies() && faults.wrongAddressReplies > 0) {
            --faults.wrongAddressReplies;
            return a + 1;
        }
        return a;
    };
    if (bootMode && cmd != 0x32 && cmd != 0x33) return refuse();
    if (isDebuggerCommand(cmd) && !debugMode && !(calibrating_ && (cmd == 0x60 || cmd == 0x61 || cmd == 0x66)))
        return refuse();
    const uint32_t a2 = b(p, 0) | b(p, 1) << 8;
    const uint32_t a3 = a2 | static_cast<uint32_t>(b(p, 2)) << 16;
    switch (cmd) {
    case 0x10:
        return sendReply(0x90,
                         Bytes{static_cast<char>(major), static_cast<char>(minor), static_cast<char>(hardwareType)});
    case 0x11: {
        if (p.size() != 1 || rateOfCode(b(p, 0)) == 0) return refuse();
        if (faults.refuseRate != 0 && faults.refuseRate == rateOfCode(b(p, 0))) return refuse();
        sendReply(0x91, p);
        baud = rateOfCode(b(p, 0));  // the reply went out at the old rate
        return;
    }
    case 0x12:
        return sendReply(0x92, Bytes(1, 0) + p);
    case 0x14:
    case 0x15: {
        auto& block = signalBlock_;
        if (cmd == 0x14) {
            if (p.size() != 6) return refuse();
            for (size_t i = 0; i < 6; ++i) block[i] = b(p, i);
        }
        Bytes r;
        for (size_t i = 0; i < 3; ++i) r += static_cast<char>(portLevel(i));
        r += static_cast<char>(analog[0]);
        r += static_cast<char>(analog[1]);
        return sendReply(0x95, r);
    }
    case 0x17:
        if (p.empty()) return refuse();
        for (size_t i = 1; i < p.size(); ++i) eeprom[(b(p, 0) + i - 1) & 0xFF] = b(p, i);
        return done();
    case 0x18: {
        if (p.size() != 2) return refuse();
        Bytes r(1, p[0]);
        for (unsigned i = 0; i < b(p, 1); ++i) r += static_cast<char>(eeprom[(b(p, 0) + i) & 0xFF]);
        return sendReply(0xE3, r);
    }
    case 0x19:
        return sendReply(0xE4, Bytes(1, static_cast<char>(hardwareType)));
    case 0x1A:
        return sendReply(0xE5, Bytes(1, static_cast<char>(families)));
    case 0x1B:
        return sendReply(0xE7, Bytes(1, static_cast<char>(maxPacketSize)));
    case 0x31:
        // The boot loader takes over: the old firmware is gone until a reload completes.
        bootMode = true;
        needsReload = true;
        firmwareBlocks.clear();
        return sendReply(0xB1, {});
    case 0x32:
        if (!bootMode || p.size() < 2) return refuse();
        firmwareBlocks.push_back({a2, p.substr(2)});
        return done();
    case 0x33:
        if (!bootMode) return refuse();
        done();
        bootMode = false;
        needsReload = false;
        return restart();
    case 0x40:
        calibrating_ = false;
        vppOn = true;
        vppMode = b(p, 0);
        return done();
    case 0x47:
        vppOn = false;
        return done();
    case 0x41:
        if (p.size() != 1) return refuse();
        romAccess = b(p, 0);
        if (socket) socket->SetAccess(romAccess);
        return done();
    case 0x64:
        if (socket && sim_) {
            writeDebugRom(a3, p.size() > 3 ? p.substr(3) : Bytes());
            return done();
        }
        [[fallthrough]];
    case 0x42:
        if (socket && cmd == 0x42) {
            replaced_.clear();
            socket->WriteProgram(a3, p.size() > 3 ? p.substr(3) : Bytes());
            return done();
        }
        for (size_t i = 3; i < p.size(); ++i) rom[a3 + static_cast<uint32_t>(i - 3)] = b(p, i);
        return done();
    case 0x43:
        if (socket) {
            if (!p.empty()) socket->Erase(b(p, 0));
            if (!p.empty() && b(p, 0) != 1) replaced_.clear();
            return done();
        }
        if (p.empty() || b(p, 0) == 0 || b(p, 0) == 2) rom.clear();
        if (p.empty() || b(p, 0) >= 1) dataEeprom.clear();
        return done();
    case 0x44:
    case 0x65: {
        if (p.size() != 4 || b(p, 3) > 250) return refuse();
        uint32_t at = addrMaybeWrong(a3);
        Bytes r{static_cast<char>(at & 0xFF), static_cast<char>((at >> 8) & 0xFF), static_cast<char>(at >> 16)};
        if (socket && cmd == 0x65 && sim_) return sendReply(0xC4, r + socket->ReadProgramOfPart(a3, b(p, 3)));
        return sendReply(0xC4,
                         r + (socket && cmd == 0x44 ? socket->ReadProgram(a3, b(p, 3)) : readTargetRom(a3, b(p, 3))));
    }
    case 0x63:
        if (sim_) {
            for (size_t i = 2; i < p.size(); ++i) sim_->SetEepromByte(a2 + static_cast<uint32_t>(i - 2), b(p, i));
            if (socket) socket->WriteEeprom(a2, p.size() > 2 ? p.substr(2) : Bytes());
            return done();
        }
        [[fallthrough]];
    case 0x45:
        if (socket && cmd == 0x45) {
            socket->WriteEeprom(a2, p.size() > 2 ? p.substr(2) : Bytes());
            return done();
        }
        for (size_t i = 2; i < p.size(); ++i) dataEeprom[a2 + static_cast<uint32_t>(i - 2)] = b(p, i);
        return done();
    case 0x46:
    case 0x62: {
        if (p.size() != 3 || b(p, 2) > 250) return refuse();
        uint32_t at = addrMaybeWrong(a2);
        Bytes r{static_cast<char>(at & 0xFF), static_cast<char>((at >> 8) & 0xFF)};
        if (sim_ && cmd == 0x62) {
            for (unsigned i = 0; i < b(p, 2); ++i) r += static_cast<char>(sim_->EepromByte(a2 + i));
            return sendReply(0xE2, r);
        }
        if (socket && cmd == 0x46) return sendReply(0xE2, r + socket->ReadEeprom(a2, b(p, 2)));
        for (unsigned i = 0; i < b(p, 2); ++i) {
            auto it = dataEeprom.find(a2 + i);
            r += static_cast<char>(it == dataEeprom.end() ? 0xFF : it->second);
        }
        return sendReply(0xE2, r);
    }
    case 0x50:
        running = false;
        streamMode_ = false;
        return targetStatus(0);
    case 0x51:
        if (!debugMode && calibrationProgramWritten()) {
            // A calibration program starts: the unit counts its clock and sets its OSCCAL.
            loadSimulation();
            calibrating_ = sim_ != nullptr;
        }
        running = true;
        streamMode_ = false;
        hardwareBreak_ = 0xFFFFFFFF;  // released: the program runs on its own
        firstStep_ = true;
        lastAdvanceMs_ = clock_.nowMs();
        return targetStatus(1);
    case 0x52:
        calibrating_ = false;
        running = false;
        streamMode_ = false;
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
        return targetStatus(0);
    case 0x53:
        if (sim_) haltSimulation();
        running = false;
        streamMode_ = false;
        return targetStatus(0);
    case 0x54:
        if (!sim_) {
            pc = a3;
            running = true;
            return;  // no reply
        }
        hardwareBreak_ = a3;
        streamMode_ = b(p, 3) == 1;
        running = true;
        firstStep_ = true;
        lastAdvanceMs_ = clock_.nowMs();
        if (!streamMode_) {
            pc = 0xFFFFFF;
            targetStatus(1);  // running; the PC asks with 0x56 from now on
        }
        return;  // no reply
    case 0x55:
        if (sim_) {
            running = false;
            streamMode_ = false;
            sim_->Step();
            pc = sim_->Pc();
            return targetStatus(0);
        }
        pc += 1;
        return targetStatus(0);
    case 0x56:
        if (sim_) {
            if (running) pc = 0xFFFFFF;
            return targetStatus(running ? 1 : 0);
        }
        return targetStatus(running ? 1 : 0);
    case 0x60: {
        if (p.size() != 3 || b(p, 2) > 250) return refuse();
        Bytes r{p[0], p[1]};
        for (unsigned i = 0; i < b(p, 2); ++i) {
            if (sim_) {
                const bool w = socket && a2 + i == socket->part.wSaveAddress && !running;
                r += static_cast<char>(w ? sim_->W() : sim_->ReadRam(a2 + i));
                continue;
            }
            auto it = ram.find(a2 + i);
            r += static_cast<char>(it == ram.end() ? 0 : it->second);
        }
        return sendReply(0xE0, r);
    }
    case 0x61:
        for (size_t i = 2; i < p.size(); ++i) {
            if (sim_)
                sim_->WriteRam(a2 + static_cast<uint32_t>(i - 2), b(p, i));
            else
                ram[a2 + static_cast<uint32_t>(i - 2)] = b(p, i);
        }
        return done();
    case 0x66: {
        if (!sim_) return sendReply(0x97, Bytes{0x10, 0x00});
        // The count that 32 / count x base gives the target's clock for this unit's hardware type.
        const uint8_t type = hardwareType & 0xE0;
        const double base = (type == 0x20 || type == 0x40) ? 20 : (type == 0x60 || type == 0xA0) ? 40 : 3.68;
        // A part running on its internal oscillator: the clock gpsim gives its calibration register.
        double mhz = targetMhz;
        if (socket && socket->part.osccalAddress != 0) {
            const double internal = sim_->InternalClockMhz(socket->part.osccalAddress);
            if (internal > 0) mhz = internal;
        }
        const long count = std::lround(32.0 * base / mhz);
        const uint16_t c = static_cast<uint16_t>(std::clamp<long>(count, 1, 0xFFFF));
        return sendReply(0x97, Bytes{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)});
    }
    default:
        return refuse();
    }
}

// The calibration programs run the internal oscillator with its clock on the CLKOUT pin (oscillator
// bits 101 of the configuration word) on a part with a calibration register.
bool EmulatedUnit::calibrationProgramWritten() const {
    return socket && !socket->part.pic18 && socket->part.osccalAddress != 0 && (socket->Word(0x2007) & 0x7) == 0x5;
}

// --- MC firmware ---

void EmulatedUnit::mcFromPc(uint8_t v, int pcBaud) {
    if (v == 'U' && (pcBaud == 19200 || pcBaud == 57600)) {
        baud = pcBaud;  // the MC firmware takes the rate of the "U" it hears
        send(Bytes(1, 'u'));
        return;
    }
    if (pcBaud != baud) v = garble(v);
    if (v == '$') {
        mcLine_ = "$";
    } else if (v == '\r') {
        if (mcLine_.size() == 5) mcCommand(static_cast<uint16_t>(std::stoul(mcLine_.substr(1), nullptr, 16)));
        mcLine_.clear();
    } else if (!mcLine_.empty() && std::isxdigit(v)) {
        mcLine_ += static_cast<char>(v);
    } else {
        mcLine_.clear();
    }
}

// clang-format off
void EmulatedUnit::mcCommand(uint16_t w) {
    mcCommands.push_back(w);
    auto answer = [this](uint16_t r) { send(Bytes{static_cast<char>(r >> 8), static_cast<char>(r & 0xFF)}); };
    if (mcMode_ == McMode::Unit && w < 0x4000) {
        mcUnitMemory[mcAddress_++] = w;
        return answer(w);
    }
    switch (w) {
    case 0x6300: case 0x6356: case 0x6365: return answer(w);
    case 0x6308:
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
        mcMode_ = mcSelect_ == 0x7006 ? McMode::Data : McMode::Program;
        return answer(w);
    }
    if ((w & 0xE000) == 0x4000) {
        mcAddress_ = w & 0x1FFF;
        mcMode_ = McMode::Unit;
        return answer(w);
    }
    if ((w & 0x8000) && mcMode_ == McMode::Program) {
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
    sim_ = GpsimTarget::Create(socket->part.name);
    if (!sim_) return;
    const TargetPart& part = socket->part;
    if (part.pic18) {
        for (uint32_t w = 0; w < part.programWords && w < sim_->ProgramWords(); ++w) {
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
    uart_ = {};
    // A fresh processor is in its power-on state, as gpsim run on its own starts the part.
}

// 0x64 while debugging: the socket's flash takes the bytes; a break word there is remembered with the
// word it replaced, which the simulated program keeps executing.
void EmulatedUnit::writeDebugRom(uint32_t address, const Bytes& data) {
    const bool pic18 = socket->part.pic18;
    const uint32_t first = pic18 ? address & ~1u : address;
    const uint32_t end =
        pic18 ? address + static_cast<uint32_t>(data.size()) : address + static_cast<uint32_t>(data.size() / 2);
    std::map<uint32_t, uint16_t> before;
    for (uint32_t a = first; a < end; a += pic18 ? 2 : 1)
        before[a] = pic18 ? static_cast<uint16_t>(socket->Byte(a) | socket->Byte(a + 1) << 8) : socket->Word(a);
    socket->PatchProgram(address, data);
    for (auto [a, old] : before) {
        const uint16_t now =
            pic18 ? static_cast<uint16_t>(socket->Byte(a) | socket->Byte(a + 1) << 8) : socket->Word(a);
        const uint32_t index = pic18 ? a / 2 : a;
        if (now == breakWord()) {
            if (old != breakWord()) replaced_[a] = old;
        } else {
            replaced_.erase(a);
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
    if (!streamMode_) return;
    streamMode_ = false;
    for (size_t i = 0; i < stackBytesReported_; ++i) sendStream(Bytes{static_cast<char>(kStream), 0x03});
    stackBytesReported_ = 0;
    for (uint32_t r : sim_->ReturnStack()) {
        for (int k = 0; k < 3; ++k)
            sendStream(Bytes{static_cast<char>(kStream), 0x02, static_cast<char>(kStream),
                             static_cast<char>((r >> (8 * k)) & 0xFF)});
        stackBytesReported_ += 3;
    }
    targetStatus(0);
}

void EmulatedUnit::Advance() {
    const uint64_t now = clock_.nowMs();
    if (!sim_ || !running) {
        lastAdvanceMs_ = now;
        return;
    }
    const uint64_t elapsed = std::min<uint64_t>(now - lastAdvanceMs_, 50);
    lastAdvanceMs_ = now;
    const uint64_t budget = static_cast<uint64_t>(elapsed * targetMhz * 1000.0 / 4.0);
    const uint64_t start = sim_->Cycles();
    while (running && sim_->Cycles() - start < budget) {
        const uint32_t at = sim_->Pc();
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
    const double bitCycles = targetMhz * 1e6 / 4.0 / 2400.0;
    const uint64_t now = sim_->Cycles();
    Uart& u = uart_;
    const bool output = ((sim_->ReadRam(tris) >> 3) & 1) == 0;
    if (output) {
        const bool level = sim_->PortBit(port, 3);
        if (!u.receiving && u.lastLevel && !level) {
            u.receiving = true;
            u.start = now;
            u.bit = 0;
            u.value = 0;
        } else if (u.receiving && now >= u.start + static_cast<uint64_t>((1.5 + u.bit) * bitCycles)) {
            if (u.bit < 8) {
                if (level) u.value = static_cast<uint8_t>(u.value | 1 << u.bit);
                ++u.bit;
            } else {
                u.receiving = false;  // the stop bit
                if (streamMode_) {
                    if (u.value == 0x01) {
                        sendStream(Bytes{static_cast<char>(kStream), 0x01});
                        sim_->DrivePortBit(port, 3, true);  // the unit takes the line, idle high
                    } else
                        sendStream(Bytes{static_cast<char>(kStream), static_cast<char>(u.value)});
                }
            }
        }
        u.lastLevel = level;
    } else {
        u.receiving = false;
        u.lastLevel = true;
    }
    if (!u.driving && !userInput_.empty()) {
        u.driving = true;
        u.driveStart = now;
        u.driveValue = userInput_.front();
        userInput_.pop_front();
    }
    if (u.driving) {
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
