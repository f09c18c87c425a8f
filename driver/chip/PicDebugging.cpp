// A PIC part's debugging: the debug executive's download, run control, single steps, breakpoints in
// hardware or as break words in program memory, data memory through the debugger record's
// read-algorithm table, data EEPROM through the running executive, the mirrored call stack, the user
// stream, the target clock and the oscillator calibration. What differs by family is its row of facts.
#include "Pic.h"
#include "IcdExceptions.h"
#include "ChipContext.h"
#include "CommandUtil.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace zul::drv {

namespace {
// An index past the end gives 0 instead of failing, so callers can pick fields out of a short
// reply without testing its length first.
uint8_t byteAt(const Bytes& b, size_t i) { return i < b.size() ? static_cast<uint8_t>(b[i]) : 0; }

Bytes word(uint16_t w) { return Bytes{static_cast<char>(w & 0xFF), static_cast<char>(w >> 8)}; }

// The percent of a step (the executive download): low + (high - low) x done / total, high when empty.
int stepPercent(int low, int high, size_t done, size_t total) {
    if (total == 0) return high;
    // The product is taken in 64 bits so that a large byte count cannot overflow, and the division
    // drops the fraction: low 10, high 50 and 1 of 3 bytes done give 10 + 13 = 23.
    return low + static_cast<int>((static_cast<int64_t>(high - low) * static_cast<int64_t>(done)) /
                                  static_cast<int64_t>(total));
}

// The address starts at the payload's second byte, low byte first: xx 34 12 00 gives 0x001234. Go
// compares the result with 0xFFFFFF, its mark for a target that has not halted.
uint32_t pcOf(const Bytes& p) { return byteAt(p, 1) | byteAt(p, 2) << 8 | static_cast<uint32_t>(byteAt(p, 3)) << 16; }
}  // namespace

void TFPIC::SetIcdRecord(const DEBUGGER_RECORD& record) {
    TVirtualChip::SetIcdRecord(record);
    // The alias table is derived from the record and must follow it; otherwise ReadRam and
    // ValidRamMap would map addresses by the previous layout.
    Aliases.Build(record);
}

uint32_t TFPIC::executiveStart() const {
    return IcdRecord.get(debugger_field::debug_start) & 0xFFFFFF & family_->executiveStartMask;
}

bool TFPIC::TakesDebugExecutive() const { return record_.get(device_field::family) == family_->familyByte; }

void TFPIC::CopyProgramImage() {
    // writeFlashBreak patches this copy and rewrites whole blocks from it, which keeps break words
    // out of ProgramImage.
    if (family_->breaksInProgramCopy) ProgramCopy = ProgramImage;
}

// --- the debug executive ---

void TFPIC::DownloadDebugExecutive(const Progress& progress, bool cancelAllowed, int verifyHigh, int verifyLow,
                                   int writeHigh, int writeLow, bool verifyCancelAllowed) {
    // The percent bounds arrive high before low and verify before write, so a swapped pair would
    // make the progress run backwards. All blocks are written first, then a second pass over the
    // same list verifies them.
    const uint32_t start = IcdRecord.get(debugger_field::debug_start) & 0xFFFFFF;
    // The size field is capped at the record's executive size, so a larger value cannot make the
    // loop read beyond it.
    const size_t size = std::min<size_t>(IcdRecord.get(debugger_field::debug_size), DEBUGGER_RECORD::kExecutiveSize);
    Bytes image;
    for (size_t i = 0; i < size; ++i) image += static_cast<char>(IcdRecord.executiveByte(i));
    TImage blocks;
    if (!image.empty()) blocks.push_back({static_cast<int32_t>(start << family_->addressShift), image});
    blocks.push_back({family_->debugVectorHex, family_->executiveJump(start)});
    DebugExecImage = blocks;
    // Regrouped for the unit's packets and translated to device addresses, as the program image is.
    const int blockSize = WriteBlockSize();
    // WriteBlockSize throws rather than return zero or less, so the offset advances and the loop
    // ends. With a size of 60, an executive of 130 bytes becomes pieces of 60, 60 and 10.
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
        // The report comes before the write, so a cancel leaves this block unwritten. A false
        // answer counts only when cancelling is allowed, and programming is ended before the
        // exception leaves.
        if (!progress.Report(stepPercent(writeLow, writeHigh, done, total), cancelAllowed, "Downloading Debugger") &&
            cancelAllowed) {
            EndProgramming();
            throw EICDMemoryWriteFailed(kCanceledByUser);
        }
        WriteProgramBlock(b);
        done += b.Data.size();
    }
    done = 0;
    const std::string text = "Verify Data: " + label;
    for (const StoredMem& b : device) {
        StoredMem read;
        if (!VerifyProgramBlock(b, read)) {
            // VerifyProgramBlock is false both for a wrong length and for differing bytes. A wrong
            // length aborts, while differing bytes are recorded and the pass goes on, so a return
            // without an exception does not prove a match.
            if (read.Data.size() != b.Data.size())
                throw EICDMemoryVerifyFailed("The ICD did not return the request amount of data");
            RecordMismatches(b, read, 1);
        }
        done += b.Data.size();
        if (!progress.Report(stepPercent(verifyLow, verifyHigh, done, total), verifyCancelAllowed, text) &&
            verifyCancelAllowed)
            throw EICDMemoryVerifyFailed(kCanceledByUser);
    }
}

// --- the target's state ---

void TFPIC::ResetTarget() {
    zul().ResetIntoDebugger();
    LastStopAddress = 1;
}

uint32_t TFPIC::Step() {
    LastStopAddress = zul().StepTarget();
    return LastStopAddress;
}

void TFPIC::ReadWRegister(Bytes& out) {
    memdata m;
    zul().DebuggerReadRam(IcdRecord.get(debugger_field::waddress), 1, m);
    out = m.Data;
}

std::vector<uint32_t> TFPIC::ReadStack() const {
    std::vector<uint32_t> out;
    // Three mirrored bytes form one entry, low byte first: 34 12 00 gives 0x001234. The i + 2
    // bound leaves out a last entry whose three bytes are not all there yet.
    for (size_t i = 0; i + 2 < ByteStack.Count(); i += 3)
        out.push_back(ByteStack.Item(i) | ByteStack.Item(i + 1) << 8 |
                      static_cast<uint32_t>(ByteStack.Item(i + 2)) << 16);
    return out;
}

// --- data memory ---

void TFPIC::ReadRam(int32_t address, int count, Bytes& out) {
    // Works in two passes: the requested addresses are mapped to targets and read in groups, then
    // the output is filled address by address. A negative count gives an empty result.
    out.assign(static_cast<size_t>(std::max(count, 0)), '\0');
    std::vector<int32_t> targets;
    // An entry covers a run of addresses, so the offset within it carries over: an entry at 0x80
    // with target 0x20 sends 0x83 to 0x23. An address without an entry is not requested.
    for (int i = 0; i < count; ++i)
        if (const TAliasEntry* e = Aliases.AliasOf(address + i))
            targets.push_back(e->Target + (address + i - e->Address));
    // Keyed by target, because two requested addresses can share one and the groups need not
    // follow the order of the request.
    std::map<int32_t, uint8_t> values;
    for (const TMemoryGroup& g : OptimizeAliases(targets)) {
        memdata m;
        zul().DebuggerReadRam(g.Start, static_cast<uint8_t>(g.Length), m);
        for (size_t k = 0; k < m.Data.size(); ++k) values[g.Start + static_cast<int32_t>(k)] = byteAt(m.Data, k);
    }
    for (int i = 0; i < count; ++i) {
        const int32_t a = address + i;
        uint8_t v = 0;
        // The order of the tests decides: blackout beats PCL, and PCL beats an alias. The PCL
        // comes from the last stop address, not from the part. An address without a source reads
        // as 0, so ValidRamMap is needed to tell a real 0 from a hole.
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

void TFPIC::WriteRam(const StoredMem& block) {
    // Up to 15 bytes go out in one write, an empty block included; longer data is cut at 16, so 40
    // bytes become 16, 16 and 8.
    if (block.Data.size() <= 15) {
        zul().DebuggerWriteRam(memdata{block.Address, block.Data, 0});
        return;
    }
    for (size_t off = 0; off < block.Data.size(); off += 16)
        zul().DebuggerWriteRam(memdata{block.Address + static_cast<int32_t>(off), block.Data.substr(off, 16), 0});
}

void TFPIC::ValidRamMap(int32_t start, int count, uint8_t* flags) const {
    for (int i = 0; i < count; ++i) {
        const int32_t a = start + i;
        // These are the cases in which ReadRam has a source for the byte, so the two methods must
        // change together. flags needs room for count bytes.
        const bool valid = !Aliases.IsBlackout(a) && (Aliases.IsPcl(a) || Aliases.AliasOf(a) != nullptr);
        flags[i] = valid ? 1 : 0;
    }
}

void TFPIC::ReadDebugEeprom(int32_t address, int count, StoredMem& out) {
    out.Address = address;
    out.Data.clear();
    // out grows by what the replies hold, so a short reply leaves it shorter than count, unlike
    // ReadRam with its fixed length.
    for (int done = 0; done < count; done += 16) {
        memdata m;
        zul().DebuggerReadEeprom(address + done, static_cast<uint8_t>(std::min(16, count - done)), m);
        out.Data += m.Data;
    }
}

void TFPIC::WriteDebugEeprom(const StoredMem& block) {
    if (block.Data.size() <= 15) {
        zul().DebuggerWriteEeprom(memdata{block.Address, block.Data, 0});
        return;
    }
    for (size_t off = 0; off < block.Data.size(); off += 16)
        zul().DebuggerWriteEeprom(memdata{block.Address + static_cast<int32_t>(off), block.Data.substr(off, 16), 0});
}

double TFPIC::MeasureClock() {
    memdata m;
    zul().ReadIcdEeprom(0, 1, m);
    // byteAt would turn an empty reply into a count of 0 and so into a false clock, hence the
    // explicit error.
    if (m.Data.empty()) throw EICDException("Internal Error");
    return ClockFromCount(byteAt(m.Data, 0), zul().GetTargetSpeed());
}

void TFPIC::PrepareCalibrationProgram() {
    BeginProgramming();
    EraseBeforeWrite();
    SetCalibrationConfig();
}

void TFPIC::SetCalibrationConfig() {
    // This is a HEX address, so the flag is reset to make WriteConfig translate it. The bytes are
    // the word 0x3184, low byte first.
    ConfigImage = {0x400E, Bytes{static_cast<char>(0x84), 0x31}};
    ConfigAddressTranslated = false;
}

void TFPIC::Calibrate(uint16_t& calibrationWord, double& mhz) {
    // reg becomes 0 without a part record, for a family that does not calibrate and for a part
    // without a calibration location, so one test covers all three refusals.
    const int32_t reg = HasPartRecord() && family_->calibrates ? record_.get(device_field::osccal_location) : 0;
    if (reg == 0) throw EICDException("Cannot calibrate target, the device does not support this functionality.");
    double f = MeasureClock();
    Bytes v;
    ReadRam(reg, 1, v);
    // The first measurement picks the side to search, on the premise that the clock rises with the
    // register value. At 3.9 MHz with a register value of 128 the range is 128 to 252 and the
    // first try is 190.
    int low = f >= 4.0 ? 0 : byteAt(v, 0), high = f >= 4.0 ? byteAt(v, 0) : 252;
    // Keeps the register's own value for the case of an empty range, such as a slow clock with
    // 254, where low already exceeds 252.
    int mid = byteAt(v, 0);
    while (low <= high) {
        mid = (low + high) / 2;
        WriteRam(StoredMem{reg, Bytes(1, static_cast<char>(mid))});
        f = MeasureClock();
        // An exact hit ends the search; otherwise the range shrinks until it is empty. Either way
        // mid and f belong to the last value tried.
        if (f == 4.0) break;
        if (f > 4.0)
            high = mid - 1;
        else
            low = mid + 1;
    }
    // The two low bits are cleared first: 190 (0xBE) becomes 0xBC and the word 0x34BC. Kept in
    // CalibrationWord, it is also what RestoreCalibrationWord would write.
    calibrationWord = static_cast<uint16_t>(0x3400 | (mid & 0xFC));
    CalibrationWord = calibrationWord;
    mhz = f;
}

// --- the user stream ---

void TFPIC::handleStreamFrame(const ZULPacket& frame) {
    const uint8_t code = byteAt(frame.Data, 0);
    ChipContext& s = context();
    if (code == protocol::kStreamInputRequest) {
        // The target asks for input: wait for a byte from the host or for the end of the run.
        for (;;) {
            // Nothing in this loop changes its condition, so Running or UserStream must change
            // during Idle or the sleep for it to end.
            while (Running && UserStream.Count() == 0) {
                s.link.app.Idle();
                s.link.clock.sleepMs(1);
            }
            // Tested before Running, so a byte already waiting is sent even when the run has just
            // ended.
            if (UserStream.Count() > 0) {
                s.link.layer.SendUserStreamByte(UserStream.Pop());
                return;
            }
            s.link.layer.WaitMs(200);  // stopped with nothing to send
            if (!Running) {
                gotPacket_ = true;
                return;
            }
        }
    }
    if (code == protocol::kStreamPush) {
        ByteStack.Push(byteAt(frame.Data, 2));
    } else if (code == protocol::kStreamPop) {
        if (ByteStack.Count() > 0) ByteStack.Pop();  // a pop the mirror never saw the push of is dropped
    } else {
        UserStream.Push(code);
    }
}

bool TFPIC::PollPacket(ZULPacket& packet) {
    ChipContext& s = context();
    // A stream frame is consumed here and counts as no packet unless handleStreamFrame sets this
    // flag. Left over from an earlier poll, it would pass a stream frame off as a reply.
    gotPacket_ = false;
    switch (s.link.layer.PollFrame(packet, kReplyTimeoutMs)) {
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

bool TFPIC::Go(uint32_t& stopAddress, bool userStream) {
    ChipContext& s = context();
    try {
        const bool flash = BreakStyle == 1;
        // In hardware style the first list entry is the break address of the run. With break words
        // in memory, or with no breakpoints, the executive's start is passed instead.
        const uint32_t breakAddress = (!Breakpoints.Items.empty() && !flash)
                                          ? static_cast<uint32_t>(Breakpoints.Items.front().Address)
                                          : executiveStart();
        Running = true;
        // The last halt left the target at a break word, so one step takes it past that place
        // before it runs on; otherwise the same break could stop it at once.
        if (ResumeOverBreak && flash) Step();
        s.link.zul.ContinueTarget(static_cast<int32_t>(breakAddress), userStream ? 1 : 0);
        if (!userStream && breakAddress == executiveStart()) {
            ZULPacket discard;
            s.link.layer.ReceivePacket(discard, 1000);
        }
        // Shared by both ways of learning of a halt: it hands out the address, keeps it for
        // ReadRam's PCL and arms the step over the break word for the next Go in flash style.
        auto halted = [&](uint32_t pc) {
            stopAddress = LastStopAddress = pc;
            ResumeOverBreak = flash;
            Running = false;
            return true;
        };
        bool statusSeen = false;
        while (Running) {
            // Until a status packet arrives the loop listens for it. If that status carries
            // 0xFFFFFF, the target is still running and the loop changes over to asking with
            // CheckDebugger.
            if (!statusSeen) {
                s.link.app.Idle();
                ZULPacket packet;
                if (PollPacket(packet) && byteAt(packet.Data, 1) == protocol::kReplyTargetStatus) {
                    Bytes payload;
                    uint8_t cmd;
                    ParsePacket(packet, cmd, payload);
                    const uint32_t pc = pcOf(payload);
                    if (pc != 0xFFFFFF) return halted(pc);
                    statusSeen = true;
                    continue;
                }
                s.link.layer.AwaitInput(ZulLink::kIdleSliceMs);
                continue;
            }
            // The unit reported a run without a halt report: ask it.
            ZULPacket packet;
            PollPacket(packet);
            const uint32_t pc = s.link.zul.CheckDebugger();
            if (pc != 0xFFFFFF) return halted(pc);
            s.link.layer.WaitMs(100);
        }
        // Stopped by the host: interrupt the run, let a stream run end, halt.
        s.link.layer.Transport()->PurgeInput();
        s.link.layer.SendRawByte(protocol::kInterrupt);
        s.link.layer.WaitMs(100);
        if (userStream) {
            ZULPacket discard;
            s.link.layer.ReceivePacket(discard, 1000);
        }
        stopAddress = LastStopAddress = s.link.zul.HaltTarget();
        // False means the host stopped the run; true, from halted, means a halt was reported or
        // found by asking.
        return false;
    } catch (const EICDException&) {
        // Without this a failed run would leave Running set although nobody is polling the target
        // any more.
        Running = false;
        throw;
    }
}

// --- breakpoints ---

void TFPIC::writeFlashBreak(TBreakPoint& bp) {
    ChipContext& s = context();
    bp.Style = 1;
    if (family_->breaksInProgramCopy) {
        // The word is patched into the copied block and the whole block is written. As the copy
        // keeps the break word, a second break in the same block does not wipe out the first.
        for (StoredMem& block : ProgramCopy) {
            const int32_t off = bp.Address - block.Address;
            // Both bytes of the word must lie in the block: offset 0x1E needs at least 0x20 bytes.
            // A word cut by the block's end is left to the single-word write below.
            if (off < 0 || off + 1 >= static_cast<int32_t>(block.Data.size())) continue;
            bp.SavedWord = block.Data.substr(static_cast<size_t>(off), 2);
            block.Data.replace(static_cast<size_t>(off), 2, word(family_->breakWord));
            s.link.zul.DebuggerWriteRom(memdata{block.Address, block.Data, 0});
            memdata back;
            s.link.zul.DebuggerReadRom(block.Address, static_cast<uint8_t>(block.Data.size()), back);
            return;
        }
        // Outside the copied image: the word itself.
        memdata m;
        s.link.zul.DebuggerReadRom(bp.Address, 2, m);
        bp.SavedWord = m.Data;
        s.link.zul.DebuggerWriteRom(memdata{bp.Address, word(family_->breakWord), 0});
        return;
    }
    const AlgorithmFacts* a = HasPartRecord() ? algorithm() : nullptr;
    const int32_t group = a ? a->breakGroup : 1;
    // Addresses count words here and a whole group is rewritten. With a group of 4, address 0x106
    // gives first 0x104, a read of 8 bytes and offset 4.
    const int32_t first = bp.Address - bp.Address % group;
    memdata m;
    s.link.zul.DebuggerReadRom(first, static_cast<uint8_t>(2 * group), m);
    const size_t off = static_cast<size_t>(2 * (bp.Address - first));
    // Checked before anything is saved or written, so a short reply leaves program memory as it
    // was.
    if (m.Data.size() < off + 2) throw EICDException("The ICD returned too little data");
    bp.SavedWord = m.Data.substr(off, 2);
    m.Data.replace(off, 2, word(family_->breakWord));
    s.link.zul.DebuggerWriteRom(memdata{first, m.Data, 0});
}

void TFPIC::restoreFlashBreak(const TBreakPoint& bp) {
    // A break whose original word was not fully read has nothing to put back.
    if (bp.SavedWord.size() != 2) return;
    ChipContext& s = context();
    if (family_->breaksInProgramCopy) {
        for (StoredMem& block : ProgramCopy) {
            const int32_t off = bp.Address - block.Address;
            if (off < 0 || off + 1 >= static_cast<int32_t>(block.Data.size())) continue;
            // The copy must get the word back too, or the next write of this block would plant the
            // removed break again.
            block.Data.replace(static_cast<size_t>(off), 2, bp.SavedWord);
            s.link.zul.DebuggerWriteRom(memdata{block.Address, block.Data, 0});
            return;
        }
    }
    s.link.zul.DebuggerWriteRom(memdata{bp.Address, bp.SavedWord, 0});
}

bool TFPIC::AddBreakpoint(uint32_t address) {
    if (!Breakpoints.Add(static_cast<int32_t>(address))) return false;
    if (BreakStyle == 1) {
        try {
            writeFlashBreak(*Breakpoints.Find(static_cast<int32_t>(address)));
        } catch (...) {
            // The entry is taken out again when planting fails, so the list does not claim a break
            // that could not be set.
            Breakpoints.Remove(static_cast<int32_t>(address));
            throw;
        }
    }
    return true;
}

bool TFPIC::RemoveBreakpoint(uint32_t address) {
    TBreakPoint* bp = Breakpoints.Find(static_cast<int32_t>(address));
    if (!bp) return false;
    // The entry's own Style decides, not the current BreakStyle. The restore comes before the
    // removal because SavedWord lives in the entry, which also stays listed if the restore throws.
    if (bp->Style == 1) restoreFlashBreak(*bp);
    Breakpoints.Remove(static_cast<int32_t>(address));
    return true;
}

void TFPIC::SetBreakStyle(uint8_t style) {
    if (style == BreakStyle) return;
    BreakStyle = Breakpoints.Style = style;
    // Existing breaks move to the new style: 0 puts the saved words back, 1 plants those not yet
    // in memory. writeFlashBreak sets Style itself, while the other direction sets it here.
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
