// PIC18 initial-value blocks: the global variables' initial values as a compressed table in
// program memory and a small loop that writes them into RAM.
//
// In: the block the start-up routine made (an opening item, one MOVE of a constant byte into a RAM
// address per initialised byte, a closing item whose A value is 254), above optimization level 10.
// Out: GOTO past the table; the table; the loop, which reads it with TBLRD*+ and writes through
// FSR0. A block of 25 items or fewer, or one holding anything but such moves, is left to the
// translator item by item.
//
// Table records (bytes, two per data word, the first in the low half): count n (1 to 255; 0 ends
// the table); flags (bit 7: no address follows, go on where the last record ended; bit 6: one value
// byte written n times; bits 3..0: data address bits 11..8); the address's low byte (only when bit 7
// is clear); then the value byte, or the n data bytes.
#include "Pic18Layout.h"

#include "CodeLabels.h"
#include "InstructionSink.h"
#include "Translator.h"

#include <algorithm>
#include <map>
#include <vector>

namespace zul::pic18 {

using compiler::FileRef;
using isa::Dest;
using isa::Op;

namespace {

constexpr uint32_t kSmallestCompressedBlock = 26;  // closing index - opening index
constexpr int32_t kClosingMark = 254;
constexpr size_t kMostPerRecord = 255;
constexpr size_t kShortestRepeat = 4;
constexpr uint8_t kNoAddressFlag = 0x80;
constexpr uint8_t kRepeatFlag = 0x40;

struct Record {
    uint16_t address = 0;
    bool repeat = false;
    std::vector<uint8_t> bytes;  // the value (a repeat record), or the data bytes
    size_t count = 0;
};

// How many bytes from `at` on hold the same value (within the stretch of consecutive addresses).
size_t EqualRun(const std::vector<uint8_t>& values, size_t at) {
    size_t n = 1;
    while (at + n < values.size() && values[at + n] == values[at]) ++n;
    return n;
}

// Cuts one stretch of consecutive addresses into records.
void CutStretch(uint16_t first, const std::vector<uint8_t>& values, bool ramCleared, std::vector<Record>& records) {
    size_t at = 0;
    while (at < values.size()) {
        const size_t equal = EqualRun(values, at);
        if (equal >= kShortestRepeat) {
            if (!(ramCleared && values[at] == 0)) {
                for (size_t done = 0; done < equal; done += kMostPerRecord) {
                    Record r;
                    r.address = static_cast<uint16_t>(first + at + done);
                    r.repeat = true;
                    r.count = std::min(kMostPerRecord, equal - done);
                    r.bytes = {values[at]};
                    records.push_back(r);
                }
            }
            at += equal;
            continue;
        }
        Record r;
        r.address = static_cast<uint16_t>(first + at);
        while (at < values.size() && r.bytes.size() < kMostPerRecord && EqualRun(values, at) < kShortestRepeat)
            r.bytes.push_back(values[at++]);
        r.count = r.bytes.size();
        records.push_back(r);
    }
}

std::vector<uint8_t> TableBytes(const std::vector<Record>& records) {
    std::vector<uint8_t> table;
    int32_t next = -1;  // the address after the last record written
    for (const Record& r : records) {
        table.push_back(static_cast<uint8_t>(r.count));
        const bool continues = r.address == next;
        uint8_t flags = continues ? kNoAddressFlag : static_cast<uint8_t>((r.address >> 8) & 0x0F);
        if (r.repeat) flags |= kRepeatFlag;
        table.push_back(flags);
        if (!continues) table.push_back(static_cast<uint8_t>(r.address & 0xFF));
        table.insert(table.end(), r.bytes.begin(), r.bytes.end());
        next = r.address + static_cast<int32_t>(r.count);
    }
    table.push_back(0);
    if (table.size() % 2 != 0) table.push_back(0);
    return table;
}

}  // namespace

void Pic18Layout::GenOptimizedBlock(compiler::Translator& translator, uint32_t& index) const {
    namespace pk = compiler::pr_kind;
    namespace ok = compiler::operand_kind;
    const compiler::PR_TYPE& items = translator.items();
    const compiler::PR_ITEM opening = items.at(index);
    if (opening.a.value == kClosingMark) return;

    // Collect the bytes; a later move to the same address wins, as it would run. The moves name
    // their variables: resolved, each is one byte at a data address (a one-bit variable is not).
    std::map<uint16_t, uint8_t> bytes;
    uint32_t closing = index + 1;
    for (; closing <= translator.lastIndex() && items.at(closing).kind != pk::InitBlock; ++closing) {
        const compiler::PR_ITEM& move = items.at(closing);
        if (move.kind == pk::Nop && move.label == 0) continue;
        if (move.kind != pk::Move || move.label != 0) return;
        const compiler::ResolvedItem resolved = translator.ResolveItemOperands(translator.currentProcedure(), closing);
        if (resolved.a.kind != ok::Addr || resolved.b.kind != ok::Const || translator.SizeOf(resolved.a) != 1 ||
            (resolved.a.type >= compiler::type_code::Bit && resolved.a.type < compiler::type_code::Byte))
            return;
        bytes[static_cast<uint16_t>(resolved.a.value)] = static_cast<uint8_t>(resolved.b.value & 0xFF);
    }
    if (closing > translator.lastIndex() || closing - index < kSmallestCompressedBlock) return;

    std::vector<Record> records;
    for (auto at = bytes.begin(); at != bytes.end();) {
        const uint16_t first = at->first;
        std::vector<uint8_t> values;
        uint16_t expected = first;
        for (; at != bytes.end() && at->first == expected; ++at, ++expected) values.push_back(at->second);
        CutStretch(first, values, opening.a.value != 0, records);
    }
    const std::vector<uint8_t> table = TableBytes(records);

    compiler::InstructionSink& sink = translator.sink();
    compiler::CodeLabels& labels = translator.tables().labels;
    const uint16_t t = labels.NewLabel(), start = labels.NewLabel(), loop = labels.NewLabel(),
                   noAddress = labels.NewLabel(), write = labels.NewLabel(), end = labels.NewLabel();
    const FileRef count = translator.ScratchByte(0);
    const FileRef flags = translator.ScratchByte(1);
    sink.SetCurrentLine(static_cast<uint16_t>(opening.line));
    sink.SetCodeGenState(1, 0);

    sink.EmitJump(start);
    sink.StartInsnBlock(t);
    for (size_t k = 0; k < table.size(); k += 2)
        sink.EmitInsn(sink.CodeOf(Op::DataWord), static_cast<uint16_t>(table[k] | table[k + 1] << 8),
                      isa::InsnFlag::RawWord);

    sink.StartInsnBlock(start);
    sink.EmitInsn(sink.CodeOf(Op::MovPUW), t, isa::InsnFlag::LabelOperand);
    sink.EmitFile(Op::MovWF, FileRef{sfr::Tblptru, 0});
    sink.EmitInsn(sink.CodeOf(Op::MovPHW), t, isa::InsnFlag::LabelOperand);
    sink.EmitFile(Op::MovWF, FileRef{sfr::Tblptrh, 0});
    sink.EmitInsn(sink.CodeOf(Op::MovPLW), t, isa::InsnFlag::LabelOperand);
    sink.EmitFile(Op::MovWF, FileRef{sfr::Tblptrl, 0});

    sink.StartInsnBlock(loop);
    sink.Emit(Op::TblRdPostInc);
    sink.EmitFile(Op::MovF, Dest::W, FileRef{sfr::Tablat, 0});
    sink.EmitFile(Op::MovWF, count);
    sink.Emit(Op::XorLW, 0);
    sink.Emit(Op::BTFSC, sfr::StatusZeroBit);
    sink.EmitJump(end);
    sink.Emit(Op::TblRdPostInc);
    sink.EmitFile(Op::MovF, Dest::W, FileRef{sfr::Tablat, 0});
    sink.EmitFile(Op::MovWF, flags);
    sink.EmitBit(Op::BTFSC, FileRef{sfr::Wreg, 0}, 7);
    sink.EmitJump(noAddress);
    sink.Emit(Op::AndLW, 0x0F);
    sink.EmitFile(Op::MovWF, FileRef{sfr::Fsr0h, 0});
    sink.Emit(Op::TblRdPostInc);
    sink.EmitFile(Op::MovF, Dest::W, FileRef{sfr::Tablat, 0});
    sink.EmitFile(Op::MovWF, FileRef{sfr::Fsr0l, 0});

    sink.StartInsnBlock(noAddress);
    sink.EmitBit(Op::BTFSC, flags, 6);
    sink.Emit(Op::TblRdPostInc);

    sink.StartInsnBlock(write);
    sink.EmitBit(Op::BTFSS, flags, 6);
    sink.Emit(Op::TblRdPostInc);
    sink.EmitFile(Op::MovF, Dest::W, FileRef{sfr::Tablat, 0});
    sink.EmitFile(Op::MovWF, FileRef{sfr::Postinc0, 0});
    sink.EmitFile(Op::DcFSNZ, Dest::F, count);
    sink.EmitJump(loop);
    sink.EmitJump(write);

    sink.StartInsnBlock(end);
    sink.EmitFile(Op::ClrF, FileRef{sfr::Tblptru, 0});
    // One-byte pointers load only FSR0L and count on a high byte of 0.
    sink.EmitFile(Op::ClrF, FileRef{sfr::Fsr0h, 0});
    index = closing;
}

}  // namespace zul::pic18
