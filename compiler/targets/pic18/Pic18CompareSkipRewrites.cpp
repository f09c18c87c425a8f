// PIC18 rewrites of compares whose result nothing reads (the compare skips) and of literals taken
// in place.
#include "Pic18Rewrites.h"

#include "Pic18RewriteFacts.h"

namespace zul::compiler {

using isa::Dest;
using isa::Op;
using isa::OpForm;
namespace flag = isa::InsnFlag;

namespace {
using rewrite::kAccessBelow;
using rewrite::kSpecialFrom;
}  // namespace

// Replaces a compare, its STATUS bit test and the jump after it with one compare skip and the same
// jump. MOVF f,W; SUBLW 9; BTFSS STATUS,C; GOTO x becomes MOVLW 10; CPFSLT f; GOTO x, one entry
// shorter. SUBWF f,W and XORWF f,W already have the other operand in W, so only their code
// changes. Returns the number of entries saved.
uint32_t Pic18Rewrites::CompareJumpsAsSkips() {
    if (!isa_.code(Op::CpFSLt) || !isa_.code(Op::CpFSGt) || !isa_.code(Op::CpFSEq) ||
        registers_.statusCarryBit == kNoRegister || KeptAsItIs())
        return 0;
    constexpr unsigned kWAndAllFlags = 63;  // STATUS bits 0 to 4 and W, as WAndFlagsSetFirst reads them
    const auto skipAt = [&](uint32_t k) {
        return k >= 1 && k <= list_.count() &&
               op_class::IsSkip(FormOf(list_.entry(k).code).value_or(OpForm{Op::EmptySlot}));
    };
    // Files whose address depends on W: W itself and the PLUSW registers.
    const auto readThroughW = [&](uint16_t file) { return file == registers_.wreg || registers_.AddsWToPointer(file); };
    uint32_t saved = 0;
    for (uint32_t i = 1; i + 2 <= list_.count(); ++i) {
        const std::optional<OpForm> f = FormOf(list_.entry(i).code);
        if (!f) continue;
        const bool literal = f->op == Op::SubLW || f->op == Op::XorLW;
        const bool onFile = (f->op == Op::SubWF || f->op == Op::XorWF) && f->dest == Dest::W;
        if (!literal && !onFile) continue;
        const Op test = OpAt(i + 1);
        const isa::InsnEntry& bitTest = list_.entry(i + 1);
        if ((test != Op::BTFSC && test != Op::BTFSS) || bitTest.fileAddress != registers_.status) continue;
        const bool carry = bitTest.operand == registers_.statusCarryBit;
        const bool zero = bitTest.operand == registers_.statusZeroBit;
        const uint32_t width = JumpWidthAt(i + 2);
        if (width == 0 || (list_.entry(i + 2).flags & flag::GotoCall) != 0) continue;
        // A jump landing on the bit test or on the jump would arrive without having run the new
        // compare.
        if (LabelsAt(i + 1) != 0 || LabelsAt(i + 2) != 0) continue;
        const uint32_t first = literal ? i - 1 : i;  // the load of f, or the compare itself
        // A skip just before could step over the first entry alone and enter the sequence with
        // another W or other flags.
        if (first < 1 || skipAt(first - 1)) continue;
        if (literal && (LabelsAt(i) != 0 || FormOf(list_.entry(first).code) != OpForm{Op::MovF, Dest::W} ||
                        list_.entry(i).referenceType != 0 || (list_.entry(i).flags & flag::LabelOperand) != 0))
            continue;
        const uint16_t file = list_.entry(first).fileAddress;
        // The literal form loads W before the file is read, so a file reached through W would no
        // longer give the value that MOVF read.
        if (readThroughW(file) || (list_.entry(first).flags & flag::LabelOperand) != 0) continue;
        const uint16_t k = list_.entry(i).operand & 0xFF;
        Op skip = Op::EmptySlot;
        uint16_t value = k;
        // Z means equal after a subtraction and an XOR alike, and BTFSS passes over the jump on
        // equal, just as CPFSEQ does. The opposite test, BTFSC on Z, gets no skip and stays.
        if (zero && test == Op::BTFSS) {
            skip = Op::CpFSEq;
        } else if (carry && (f->op == Op::SubWF || f->op == Op::SubLW)) {
            // SUBWF f,W: C when f >= W. SUBLW k: C when f <= k.
            if (f->op == Op::SubWF && test == Op::BTFSC) skip = Op::CpFSLt;
            // CPFSLT tests strictly below, so f <= k becomes f < k + 1. For k = 255 that would
            // need 256, which W cannot hold.
            if (f->op == Op::SubLW && test == Op::BTFSS && k < 255) {
                skip = Op::CpFSLt;
                value = static_cast<uint16_t>(k + 1);
            }
            if (f->op == Op::SubLW && test == Op::BTFSC) skip = Op::CpFSGt;
        }
        if (skip == Op::EmptySlot) continue;
        // The new skip sets no flags, and W keeps the comparand instead of the difference. Both
        // the jump's target and the entry after the jump must therefore set W and the flags before
        // reading them.
        const int64_t target = list_.FindLabelInsn(list_.entry(i + 2).operand);
        if (target < 1 || !WAndFlagsSetFirst(static_cast<uint32_t>(target), kWAndAllFlags) ||
            !WAndFlagsSetFirst(i + 2 + width, kWAndAllFlags))
            continue;
        if (literal) {
            isa::InsnEntry load = list_.entry(first);
            // Copied before the load changes, so the compare keeps the file operand of the MOVF.
            isa::InsnEntry compare = load;
            load.code = CodeOf(Op::MovLW);
            load.operand = value;
            load.fileAddress = value;
            load.referenceType = 0;
            // The load stands first now, so it alone carries the block start.
            load.flags = static_cast<uint16_t>(load.flags & flag::BlockStart);
            compare.code = CodeOf(skip);
            compare.flags = static_cast<uint16_t>(compare.flags & ~flag::BlockStart);
            list_.entry(first) = load;
            list_.entry(i) = compare;
        } else {
            list_.entry(i).code = CodeOf(skip);
        }
        list_.DeleteInsnRange(i + 1, i + 1);
        ++saved;
    }
    return saved;
}

// Turns MOVF f,W; ANDLW k; MOVWF f into MOVLW k; ANDWF f,F, and likewise for add, inclusive or and
// exclusive or. Returns the number of entries saved.
uint32_t Pic18Rewrites::LiteralOpsInPlace() {
    // The PIC18 only: there the special registers lie above kSpecialFrom.
    if (!isa_.code(Op::MovFF) || KeptAsItIs()) return 0;
    using rewrite::kW;
    uint32_t saved = 0;
    for (uint32_t i = 2; i + 1 <= list_.count(); ++i) {
        const std::optional<OpForm> f = FormOf(list_.entry(i).code);
        if (!f) continue;
        Op inPlace = Op::EmptySlot;
        switch (f->op) {
        case Op::AddLW:
            inPlace = Op::AddWF;
            break;
        case Op::AndLW:
            inPlace = Op::AndWF;
            break;
        case Op::IorLW:
            inPlace = Op::IorWF;
            break;
        case Op::XorLW:
            inPlace = Op::XorWF;
            break;
        // SUBLW has no counterpart here: it gives k - f, while SUBWF f,F gives f - k.
        default:
            break;
        }
        if (inPlace == Op::EmptySlot || !isa_.code(inPlace, Dest::F)) continue;
        const isa::InsnEntry& load = list_.entry(i - 1);
        const isa::InsnEntry& store = list_.entry(i + 1);
        if (FormOf(load.code) != OpForm{Op::MovF, Dest::W} || OpAt(i + 1) != Op::MovWF) continue;
        const uint16_t file = load.fileAddress;
        // Load and store must name the same byte in the same bank. W itself is refused because
        // MOVLW would overwrite the operand.
        if (store.fileAddress != file || store.bank != load.bank || file >= kSpecialFrom || file == registers_.wreg ||
            ((load.flags | store.flags) & flag::LabelOperand) != 0)
            continue;
        if (list_.entry(i).referenceType != 0 || (list_.entry(i).flags & flag::LabelOperand) != 0) continue;
        if (LabelsAt(i) != 0 || LabelsAt(i + 1) != 0) continue;
        if (i > 2 && op_class::IsSkip(FormOf(list_.entry(i - 2).code).value_or(OpForm{Op::EmptySlot}))) continue;
        // Only W has to be dead afterwards, as it now holds the literal instead of the result. The
        // file form leaves the same flags as the literal form, and MOVWF changes none.
        if (!WAndFlagsSetFirst(i + 2, kW)) continue;
        isa::InsnEntry literal = list_.entry(i);
        // Taken from the store, which already names the file and its bank.
        isa::InsnEntry operation = store;
        literal.code = CodeOf(Op::MovLW);
        // The literal moves up into the load's place, so it takes over the load's block start and
        // drops its own.
        literal.flags = static_cast<uint16_t>((literal.flags & ~flag::BlockStart) | (load.flags & flag::BlockStart));
        literal.bank = load.bank;
        operation.code = CodeOf(inPlace, Dest::F);
        operation.flags = static_cast<uint16_t>(operation.flags & ~flag::BlockStart);
        list_.entry(i - 1) = literal;
        list_.entry(i) = operation;
        list_.DeleteInsnRange(i + 1, i + 1);
        ++saved;
    }
    return saved;
}

}  // namespace zul::compiler
