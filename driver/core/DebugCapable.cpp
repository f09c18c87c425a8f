// The debugging operations of the chip model: the debug executive's download, run control, single
// steps, breakpoints in hardware or as break words in program memory, data memory through the
// debugger record's read-algorithm table, data EEPROM through the running executive, the mirrored
// call stack, the user stream, the target clock and the oscillator calibration of 14-bit parts.
#include "Chip.h"
#include "IcdExceptions.h"
#include "Session.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace zul::drv {

namespace {
// Reads past the end give 0, so a short reply from the unit decodes as zeros instead of reading
// out of bounds. Callers that must tell a short reply from real zeros check the size themselves.
uint8_t at(const Bytes& b, size_t i) { return i < b.size() ? static_cast<uint8_t>(b[i]) : 0; }

// Low byte first, the order in which program words are stored: 0x2F00 becomes the bytes 00 2F.
Bytes word(uint16_t w) { return Bytes{static_cast<char>(w & 0xFF), static_cast<char>(w >> 8)}; }

// Maps done/total onto the range low..high, in 64 bits so that the product cannot overflow for
// large images. With low 0, high 50, done 32 and total 128 it gives 12, the fraction being cut. An
// empty job counts as finished.
int percentOf(int low, int high, size_t done, size_t total) {
    if (total == 0) return high;
    return low + static_cast<int>((static_cast<int64_t>(high - low) * static_cast<int64_t>(done)) /
                                  static_cast<int64_t>(total));
}

// The address sits low byte first in bytes 1 to 3, after one leading byte: xx 34 12 00 gives
// 0x001234. The value 0xFFFFFF is what Go takes as "not halted".
uint32_t pcOf(const Bytes& p) { return at(p, 1) | at(p, 2) << 8 | static_cast<uint32_t>(at(p, 3)) << 16; }
}  // namespace

// The frequency is inversely proportional to the count, and the top three bits of the hardware
// type choose the base. Type 0x47 masks to 0x40, base 20, so a count of 64 gives 32 / 64 * 20 =
// 10. A zero count would divide by zero and is reported as an error.
double ClockFromCount(uint8_t hardwareType, uint16_t count) {
    if (count == 0) throw EICDException("Invalid clock value from the debugger. Debugging may not have been enabled.");
    const uint8_t type = hardwareType & 0xE0;
    const double base = (type == 0x20 || type == 0x40) ? 20 : (type == 0x60 || type == 0xA0) ? 40 : 3.68;
    return 32.0 / count * base;
}

// The alias table is derived from the record, so both have to change together; otherwise ReadRam
// and ValidRamMap would translate addresses with the previous record's table.
void TDebugCapable::SetIcdRecord(const DEBUGGER_RECORD& record) {
    TFPIC::SetIcdRecord(record);
    Aliases.Build(record);
}

// Go hands this address to the unit when it has no hardware breakpoint to set, and compares
// against it to recognise that case.
uint32_t TDebugCapable::executiveStart() const {
    const uint32_t start = IcdRecord.get(debugger_field::debug_start) & 0xFFFFFF;
    return Pic18() ? start & 0xFFFF : start;
}

// --- the debug executive ---

void TDebugCapable::DownloadDebugExecutive(const Progress& progress, bool cancelAllowed, bool pic18, int verifyHigh,
                                           int verifyLow, int writeHigh, int writeLow, bool verifyCancelAllowed) {
    // The size is capped at the record's own executive array, so a larger debug_size cannot make
    // the loop read beyond it.
    const uint32_t start = IcdRecord.get(debugger_field::debug_start) & 0xFFFFFF;
    const size_t size = std::min<size_t>(IcdRecord.get(debugger_field::debug_size), DEBUGGER_RECORD::kExecutiveSize);
    Bytes image;
    for (size_t i = 0; i < size; ++i) image += static_cast<char>(IcdRecord.executiveByte(i));
    TImage blocks;
    // Image addresses count bytes. A PIC18 start is already a byte address, while other parts give
    // a word address that must be doubled: 0x1F00 becomes 0x3E00.
    if (!image.empty()) blocks.push_back({static_cast<int32_t>(pic18 ? start : 2 * start), image});
    if (pic18) {
        // A two-word PIC18 GOTO to the executive, which encodes the word address: low 8 bits in
        // the first word, the rest in the second. Start 0x7E00 gives w = 0x3F00 and the words
        // 0xEF00 and 0xF03F.
        const uint32_t w = start / 2;
        blocks.push_back({0x200028, word(static_cast<uint16_t>(0xEF00 | (w & 0xFF))) +
                                        word(static_cast<uint16_t>(0xF000 | ((w >> 8) & 0xFFF)))});
    } else {
        // The one-word GOTO of 14-bit parts: start 0x1F00 gives 0x2F00. The byte address 0x4008 is
        // word 0x2004.
        blocks.push_back({0x4008, word(static_cast<uint16_t>(0x2800 | (start & 0xFFF)))});
    }
    DebugExecImage = blocks;
    // Regrouped for the unit's packets and translated to device addresses, as the program image is.
    const int blockSize = WriteBlockSize();
    // The offset is added before the translation, so each piece gets its own device address, and
    // the last piece of a block may be shorter than the others.
    TImage device;
    for (const StoredMem& b : DebugExecImage)
        for (size_t off = 0; off < b.Data.size(); off += static_cast<size_t>(blockSize))
            device.push_back({HexToDeviceAddress(b.Address + static_cast<int32_t>(off)),
                              b.Data.substr(off, static_cast<size_t>(blockSize))});
    const std::string label = "Debugger";
    size_t total = 0, done = 0;
    for (const StoredMem& b : device) total += b.Data.size();
    if (!device.empty()) BeginProgramWrite(device.front().Address);
    for (const StoredMem& b : device) {
        // The result of Report counts only when cancelling is allowed; otherwise the download goes
        // on whatever the callback answers. On a cancel, programming mode is ended before the
        // exception leaves.
        if (!progress.Report(percentOf(writeLow, writeHigh, done, total), cancelAllowed, "Downloading Debugger") &&
            cancelAllowed) {
            EndProgramming();
            throw EICDMemoryWriteFailed("Canceled by the user");
        }
        WriteProgramBlock(b);
        done += b.Data.size();
    }
    // Verification starts after the last write and reuses the same device blocks, so the byte
    // total still fits and only the counter is reset.
    done = 0;
    const std::string text = "Verify Data: " + label;
    for (const StoredMem& b : device) {
        StoredMem read;
        if (!VerifyProgramBlock(b, read)) {
            // A reply of the wrong length cannot be compared byte by byte, so it is an error of
            // its own. A reply of full length goes to RecordMismatches.
            if (read.Data.size() != b.Data.size())
                throw EICDMemoryVerifyFailed("The ICD did not return the request amount of data");
            RecordMismatches(b, read, 1);
        }
        done += b.Data.size();
        if (!progress.Report(percentOf(verifyLow, verifyHigh, done, total), verifyCancelAllowed, text) &&
            verifyCancelAllowed)
            throw EICDMemoryVerifyFailed("Canceled by the user");
    }
}

// --- the target's state ---

void TDebugCapable::ResetTarget() {
    session().zul.ResetIntoDebugger();
    // The stop address is set without asking the unit, so ReadRam shows 01 in PCL until the next
    // step or halt.
    LastStopAddress = 1;
}

uint32_t TDebugCapable::Step() {
    // Remembered because ReadRam answers PCL from this value and not from the target.
    LastStopAddress = session().zul.StepTarget();
    return LastStopAddress;
}

// W is read from the data address that the debugger record names for it. If the unit returns
// nothing, out is empty and the DBG entries report 0.
void TDebugCapable::ReadWRegister(Bytes& out) {
    memdata m;
    session().zul.DebuggerReadRam(IcdRecord.get(debugger_field::waddress), 1, m);
    out = m.Data;
}

// Three mirrored bytes make one return address, low byte first: 34 12 00 gives 0x001234. An
// incomplete group at the end is left out, so 7 bytes give 2 entries, which matters when this is
// called in the middle of a run.
std::vector<uint32_t> TDebugCapable::ReadStack() const {
    std::vector<uint32_t> out;
    for (size_t i = 0; i + 2 < ByteStack.Count(); i += 3)
        out.push_back(ByteStack.Item(i) | ByteStack.Item(i + 1) << 8 |
                      static_cast<uint32_t>(ByteStack.Item(i + 2)) << 16);
    return out;
}

// --- data memory ---

void TDebugCapable::ReadRam(int32_t address, int count, Bytes& out) {
    // The result has exactly count bytes whatever the unit returns, and DBG_READ_RAM copies
    // data.size() bytes on that basis.
    out.assign(static_cast<size_t>(std::max(count, 0)), '\0');
    // First pass: translate each address that has an alias to where the unit can read it. An entry
    // at 0x20 with target 0xA0 turns 0x25 into 0xA5. OptimizeAliases then forms the groups that
    // are read with one request each.
    std::vector<int32_t> targets;
    for (int i = 0; i < count; ++i)
        if (const TAliasEntry* e = Aliases.AliasOf(address + i))
            targets.push_back(e->Target + (address + i - e->Address));
    // Keyed by target address, so several requested addresses that share one target find the same
    // value.
    std::map<int32_t, uint8_t> values;
    for (const TMemoryGroup& g : OptimizeAliases(targets)) {
        memdata m;
        session().zul.DebuggerReadRam(g.Start, static_cast<uint8_t>(g.Length), m);
        for (size_t k = 0; k < m.Data.size(); ++k) values[g.Start + static_cast<int32_t>(k)] = at(m.Data, k);
    }
    for (int i = 0; i < count; ++i) {
        const int32_t a = address + i;
        uint8_t v = 0;
        // The order of the tests matters: a blackout address reads 0 even if it has an alias, and
        // PCL comes from the last stop address before any alias is tried. An address without an
        // alias, or one the unit did not return, stays 0.
        if (Aliases.IsBlackout(a))
            v = 0;
        else if (Aliases.IsPcl(a))
            v = static_cast<uint8_t>(LastStopAddress & 0xFF);
        else if (const TAliasEntry* e = Aliases.AliasOf(a)) {
            auto it = values.find(e->Target + (a - e->Address));
            if (it != values.end()) v = it->second;
        }
        out[static_cast<size_t>(i)] = static_cast<char>(v);
    }
}

// Addresses go to the unit as given, without the alias translation of ReadRam. Longer data is cut
// into pieces of 16, so 40 bytes go out as 16, 16 and 8. An empty block would still send one empty
// request.
void TDebugCapable::WriteRam(const StoredMem& block) {
    if (block.Data.size() <= 15) {
        session().zul.DebuggerWriteRam(memdata{block.Address, block.Data, 0});
        return;
    }
    for (size_t off = 0; off < block.Data.size(); off += 16)
        session().zul.DebuggerWriteRam(
            memdata{block.Address + static_cast<int32_t>(off), block.Data.substr(off, 16), 0});
}

// Uses the same tests as ReadRam, so a flag of 1 marks an address that ReadRam has a source for.
// It works from the alias table alone and needs no link; flags must have room for count bytes.
void TDebugCapable::ValidRamMap(int32_t start, int count, uint8_t* flags) const {
    for (int i = 0; i < count; ++i) {
        const int32_t a = start + i;
        const bool valid = !Aliases.IsBlackout(a) && (Aliases.IsPcl(a) || Aliases.AliasOf(a) != nullptr);
        flags[i] = valid ? 1 : 0;
    }
}

void TDebugCapable::ReadDebugEeprom(int32_t address, int count, StoredMem& out) {
    out.Address = address;
    out.Data.clear();
    // Requests hold at most 16 bytes: a count of 20 reads 16, then 4 at address + 16. Replies are
    // appended as they come, so a short one leaves out shorter than count.
    for (int done = 0; done < count; done += 16) {
        memdata m;
        session().zul.DebuggerReadEeprom(address + done, static_cast<uint8_t>(std::min(16, count - done)), m);
        out.Data += m.Data;
    }
}

void TDebugCapable::WriteDebugEeprom(const StoredMem& block) {
    if (block.Data.size() <= 15) {
        session().zul.DebuggerWriteEeprom(memdata{block.Address, block.Data, 0});
        return;
    }
    for (size_t off = 0; off < block.Data.size(); off += 16)
        session().zul.DebuggerWriteEeprom(
            memdata{block.Address + static_cast<int32_t>(off), block.Data.substr(off, 16), 0});
}

double TDebugCapable::MeasureClock() {
    memdata m;
    // Byte 0 of the unit's own EEPROM is the hardware type that selects the base in
    // ClockFromCount.
    session().zul.ReadIcdEeprom(0, 1, m);
    if (m.Data.empty()) throw EICDException("Internal Error");
    return ClockFromCount(at(m.Data, 0), session().zul.GetTargetSpeed());
}

void TDebugCapable::PrepareCalibrationProgram() {
    BeginProgramming();
    EraseBeforeWrite();
    SetCalibrationConfig();
}

void TDebugCapable::SetCalibrationConfig() {
    // The bytes are low first, so the word is 0x3184. The address is in doubled form, word 0x2007,
    // and the flag marks it as still untranslated.
    ConfigImage = {0x400E, Bytes{static_cast<char>(0x84), 0x31}};
    ConfigAddressTranslated = false;
}

void TDebugCapable::Calibrate(uint16_t& calibrationWord, double& mhz) {
    // Without a part record, on a PIC18, or when the record names no calibration register, the
    // location is 0 and calibration is refused before the target is touched.
    const int32_t reg = HasPartRecord() && !Pic18() ? record_.get(device_field::osccal_location) : 0;
    if (reg == 0) throw EICDException("Cannot calibrate target, the device does not support this functionality.");
    double f = MeasureClock();
    Bytes v;
    ReadRam(reg, 1, v);
    // A binary search for 4.0 that relies on the clock rising with the register value. The first
    // reading picks the half: with 128 in the register and 3.9 measured, the range is 128..252 and
    // the first try is 190; if that is too fast, the next range is 128..189.
    int low = f >= 4.0 ? 0 : at(v, 0), high = f >= 4.0 ? at(v, 0) : 252;
    int mid = at(v, 0);
    while (low <= high) {
        mid = (low + high) / 2;
        WriteRam(StoredMem{reg, Bytes(1, static_cast<char>(mid))});
        f = MeasureClock();
        // Only an exact 4.0 ends the search early. Otherwise the range runs empty, and the last
        // value tried, with its reading, is the result.
        if (f == 4.0) break;
        if (f > 4.0)
            high = mid - 1;
        else
            low = mid + 1;
    }
    // Builds a RETLW instruction that returns the value, with the two low bits cleared: 158 is
    // 0x9E, masked to 0x9C, giving 0x349C.
    calibrationWord = static_cast<uint16_t>(0x3400 | (mid & 0xFC));
    CalibrationWord = calibrationWord;
    mhz = f;
}

// --- the user stream ---

void TDebugCapable::handleStreamFrame(const ZULPacket& frame) {
    // The first byte selects the meaning: 1 asks for input, 2 pushes a byte on the call stack
    // mirror, 3 pops one, and another value is itself the stream byte.
    const uint8_t code = at(frame.Data, 0);
    Session& s = session();
    if (code == 0x01) {
        // The target asks for input: wait for a byte from the host or for the end of the run.
        for (;;) {
            // The target waits for its answer here, so the host must keep being served through
            // Idle: its input or its stop request is what ends this loop.
            while (Running && UserStream.Count() == 0) {
                s.app.Idle();
                s.clock().sleepMs(1);
            }
            if (UserStream.Count() > 0) {
                s.link.SendUserStreamByte(UserStream.Pop());
                return;
            }
            s.link.WaitMs(200);  // stopped with nothing to send
            if (!Running) {
                // Makes PollPacket return, so that Go sees Running cleared and halts the target.
                gotPacket_ = true;
                return;
            }
        }
    }
    if (code == 0x02) {
        ByteStack.Push(at(frame.Data, 2));
    } else if (code == 0x03) {
        if (ByteStack.Count() > 0) ByteStack.Pop();  // a pop the mirror never saw the push of is dropped
    } else {
        UserStream.Push(code);
    }
}

// Stream frames are used up here and normally give false, so the caller sees true for a real
// packet, or when a stop ended a wait for input.
bool TDebugCapable::PollPacket(ZULPacket& packet) {
    Session& s = session();
    gotPacket_ = false;
    switch (s.link.PollFrame(packet, kReplyTimeoutMs)) {
    case ZulLink::Poll::Packet:
        return true;
    case ZulLink::Poll::Stream:
        handleStreamFrame(packet);
        return gotPacket_;
    default:
        return false;
    }
}

// --- run control ---

bool TDebugCapable::Go(uint32_t& stopAddress, bool userStream) {
    Session& s = session();
    try {
        // With break words in program memory the breakpoints are already in place, so the unit
        // gets the executive's start. In hardware style it gets the first breakpoint of the list,
        // or again the executive's start when the list is empty.
        const bool flash = BreakStyle == 1;
        const uint32_t breakAddress = (!Breakpoints.Items.empty() && !flash)
                                          ? static_cast<uint32_t>(Breakpoints.Items.front().Address)
                                          : executiveStart();
        Running = true;
        // After a halt in this style the target stands on a break word; without the single step
        // the run would stop there again at once.
        if (ResumeOverBreak && flash) Step();
        s.zul.ContinueTarget(static_cast<int32_t>(breakAddress), userStream ? 1 : 0);
        if (!userStream && breakAddress == executiveStart()) {
            ZULPacket discard;
            s.link.ReceivePacket(discard, 1000);
        }
        auto halted = [&](uint32_t pc) {
            stopAddress = LastStopAddress = pc;
            ResumeOverBreak = flash;
            Running = false;
            return true;
        };
        // Two phases: wait for the unit's 0xD0 report, and if that carries no address (0xFFFFFF),
        // ask with CheckDebugger about every 100 ms. PollPacket is still called in the second
        // phase so that stream frames are served.
        bool statusSeen = false;
        while (Running) {
            if (!statusSeen) {
                s.app.Idle();
                ZULPacket packet;
                if (PollPacket(packet) && at(packet.Data, 1) == 0xD0) {
                    Bytes payload;
                    uint8_t cmd;
                    ParsePacket(packet, cmd, payload);
                    const uint32_t pc = pcOf(payload);
                    if (pc != 0xFFFFFF) return halted(pc);
                    statusSeen = true;
                    continue;
                }
                s.link.AwaitInput(ZulLink::kIdleSliceMs);
                continue;
            }
            // The unit reported a run without a halt report: ask it.
            ZULPacket packet;
            PollPacket(packet);
            const uint32_t pc = s.zul.CheckDebugger();
            if (pc != 0xFFFFFF) return halted(pc);
            s.link.WaitMs(100);
        }
        // Stopped by the host: interrupt the run, let a stream run end, halt.
        s.link.Transport()->PurgeInput();
        s.link.SendRawByte(0x02);
        s.link.WaitMs(100);
        if (userStream) {
            ZULPacket discard;
            s.link.ReceivePacket(discard, 1000);
        }
        stopAddress = LastStopAddress = s.zul.HaltTarget();
        return false;
    } catch (const EICDException&) {
        // Running must not stay set after a failure, since other entries use it to decide whether
        // the link belongs to a run.
        Running = false;
        throw;
    }
}

// --- breakpoints ---

void TDebugCapable::writeFlashBreak(TBreakPoint& bp) {
    Session& s = session();
    bp.Style = 1;
    if (Pic18()) {
        // The copy holds the break words of other breakpoints too, so writing the whole block back
        // keeps them. Addresses are bytes here: 0x46 in a block at 0x40 changes bytes 6 and 7.
        for (StoredMem& block : ProgramCopy) {
            const int32_t off = bp.Address - block.Address;
            if (off < 0 || off + 1 >= static_cast<int32_t>(block.Data.size())) continue;
            bp.SavedWord = block.Data.substr(static_cast<size_t>(off), 2);
            block.Data.replace(static_cast<size_t>(off), 2, word(breakWord()));
            s.zul.DebuggerWriteRom(memdata{block.Address, block.Data, 0});
            memdata back;
            s.zul.DebuggerReadRom(block.Address, static_cast<uint8_t>(block.Data.size()), back);
            return;
        }
        // Outside the copied image: the word itself.
        memdata m;
        s.zul.DebuggerReadRom(bp.Address, 2, m);
        bp.SavedWord = m.Data;
        s.zul.DebuggerWriteRom(memdata{bp.Address, word(breakWord()), 0});
        return;
    }
    const uint8_t algorithm = HasPartRecord() ? record_.get(device_field::programming_algorithm) : 0;
    // These algorithms write four words at a time, so the whole aligned group is read, changed and
    // written. Addresses are words here: 0x106 gives first = 0x104, an offset of 4 and a read of 8
    // bytes.
    const int32_t group = (algorithm == 2 || algorithm == 11 || algorithm == 12) ? 4 : 1;
    const int32_t first = bp.Address - bp.Address % group;
    memdata m;
    s.zul.DebuggerReadRom(first, static_cast<uint8_t>(2 * group), m);
    const size_t off = static_cast<size_t>(2 * (bp.Address - first));
    if (m.Data.size() < off + 2) throw EICDException("The ICD returned too little data");
    bp.SavedWord = m.Data.substr(off, 2);
    m.Data.replace(off, 2, word(breakWord()));
    s.zul.DebuggerWriteRom(memdata{first, m.Data, 0});
}

void TDebugCapable::restoreFlashBreak(const TBreakPoint& bp) {
    // No original word was saved, so there is nothing to put back.
    if (bp.SavedWord.size() != 2) return;
    Session& s = session();
    if (Pic18()) {
        for (StoredMem& block : ProgramCopy) {
            const int32_t off = bp.Address - block.Address;
            if (off < 0 || off + 1 >= static_cast<int32_t>(block.Data.size())) continue;
            // The copy is corrected along with the target; otherwise the next write of this block
            // would bring the break word back.
            block.Data.replace(static_cast<size_t>(off), 2, bp.SavedWord);
            s.zul.DebuggerWriteRom(memdata{block.Address, block.Data, 0});
            return;
        }
    }
    s.zul.DebuggerWriteRom(memdata{bp.Address, bp.SavedWord, 0});
}

bool TDebugCapable::AddBreakpoint(uint32_t address) {
    if (!Breakpoints.Add(static_cast<int32_t>(address))) return false;
    if (BreakStyle == 1) {
        try {
            writeFlashBreak(*Breakpoints.Find(static_cast<int32_t>(address)));
        } catch (...) {
            // A breakpoint whose break word could not be written leaves the list again, so that
            // the same address can be tried later.
            Breakpoints.Remove(static_cast<int32_t>(address));
            throw;
        }
    }
    return true;
}

bool TDebugCapable::RemoveBreakpoint(uint32_t address) {
    TBreakPoint* bp = Breakpoints.Find(static_cast<int32_t>(address));
    if (!bp) return false;
    // The original word is stored in the entry, so it has to be written back before the entry is
    // removed.
    if (bp->Style == 1) restoreFlashBreak(*bp);
    Breakpoints.Remove(static_cast<int32_t>(address));
    return true;
}

void TDebugCapable::SetBreakStyle(uint8_t style) {
    if (style == BreakStyle) return;
    BreakStyle = Breakpoints.Style = style;
    // Moves each breakpoint to the new style by its own Style field, so entries already in that
    // style are left alone. The target is reset afterwards, but not when the style was unchanged.
    for (TBreakPoint& bp : Breakpoints.Items) {
        if (style == 0 && bp.Style == 1) {
            restoreFlashBreak(bp);
            bp.Style = 0;
        } else if (style == 1 && bp.Style != 1) {
            writeFlashBreak(bp);
        }
    }
    ResetTarget();
}

}  // namespace zul::drv
