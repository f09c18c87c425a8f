// A 0 or 1 chosen by a bit test, stored or added in its short form on the word cores.
#include "WordFlagValues.h"

#include "WordCoreOps.h"

namespace zul::wordcore {

using isa::Dest;
using isa::Op;
using isa::OpForm;
namespace flag = isa::InsnFlag;

uint32_t WordFlagValues::FlagValuesInPlace(const compiler::CounterQuestion& counter) {
    if (KeptAsItIs() || registers_.statusCarryBit == compiler::kNoRegister) return 0;
    // A volatile variable takes its value in one store: the forms that clear it first are not for it
    // (an interrupt could read the 0 in between).
    const auto volatileVariable = [&](const isa::InsnEntry& e) {
        return (e.flags & flag::IdentifierOperand) != 0 && counter(e.referenceType, e.fileAddress).isVolatile;
    };
    const uint16_t zero = registers_.statusZeroBit;
    const uint16_t carry = registers_.statusCarryBit;
    // General-purpose RAM in every bank: from 0x20 of each 128-byte bank on the 14-bit core, from
    // 0x10 of each 32-byte bank on the 12-bit core (below lie the special registers of some part).
    const bool midRange = isa_.code(Op::AddLW).has_value();
    const auto generalRam = [&](uint16_t file) { return midRange ? (file & 0x7F) >= 0x20 : (file & 0x1F) >= 0x10; };
    // INDF in any bank.
    const auto throughPointer = [&](uint16_t file) { return (file & (midRange ? 0x7F : 0x1F)) == registers_.indirect; };
    // A byte of RAM the code names as a variable or a scratch slot, not through a pointer.
    const auto ordinary = [&](const isa::InsnEntry& e) {
        return (e.flags & flag::LabelOperand) == 0 &&
               (e.flags & (flag::IdentifierOperand | flag::ScratchOperand)) != 0 && e.operand == e.fileAddress &&
               e.fileAddress != registers_.indirect && generalRam(e.fileAddress);
    };
    uint32_t saved = 0;
    for (uint32_t i = 1; i + 3 <= list_.count(); ++i) {
        // After an instruction that set Z from the value it left in W: MOVLW 0; BTFSS STATUS,Z;
        // MOVLW k loads 0 only where W is 0 already.
        if (i > 1 && LiteralAt(i, 0) && OpAt(i + 1) == Op::BTFSS && list_.entry(i + 1).operand == zero &&
            OpAt(i + 2) == Op::MovLW && PlainEntries(i - 1, i + 2) &&
            compiler::word_core::SetsZeroFromW(FormOf(list_.entry(i - 1).code).value_or(OpForm{Op::EmptySlot}))) {
            DropEntries(i, i);
            ++saved;
            continue;
        }
        if (!LiteralAt(i, 0) && !LiteralAt(i, 1)) continue;
        const Op test = OpAt(i + 1);
        const isa::InsnEntry skip = list_.entry(i + 1);
        const uint16_t bit = skip.operand;
        if ((test != Op::BTFSC && test != Op::BTFSS) || (skip.flags & flag::LabelOperand) != 0 ||
            !LiteralAt(i + 2, 1 - (list_.entry(i).operand & 0xFF)) || !PlainEntries(i, i + 3))
            continue;
        // The test that skips the increment where the value is 0.
        const bool zeroFirst = (list_.entry(i).operand & 0xFF) == 0;
        const Op setTest = zeroFirst ? test : test == Op::BTFSC ? Op::BTFSS : Op::BTFSC;
        const isa::InsnEntry use = list_.entry(i + 3);
        const OpForm useForm = FormOf(use.code).value_or(OpForm{Op::EmptySlot});
        const uint16_t file = use.fileAddress;
        if (!ordinary(use) || file == bit / 8 || (skip.fileAddress != bit / 8)) continue;
        if (useForm.op == Op::MovWF) {
            if (volatileVariable(use)) continue;
            if (!WordWAndFlagsSetFirst(i + 4, kW | kFlags, compiler::kNoWayOut)) {
                // W read after: the carry itself as CLRF f; RLF f,W; MOVWF f.
                if (bit != carry || setTest != Op::BTFSC || !WordWAndFlagsSetFirst(i + 4, kFlags, compiler::kNoWayOut))
                    continue;
                const isa::InsnEntry store = use;
                RewriteLike(i, use, Op::ClrF, Dest::W, use.operand);
                RewriteLike(i + 1, use, Op::RLF, Dest::W, use.operand);
                RewriteLike(i + 2, store, Op::MovWF, Dest::W, use.operand);
                list_.DeleteInsnRange(i + 3, i + 3);
                ++saved;
                continue;
            }
            if (bit == carry && setTest == Op::BTFSC) {
                // The carry itself: CLRF f; RLF f,F.
                RewriteLike(i, use, Op::ClrF, Dest::W, use.operand);
                RewriteLike(i + 1, use, Op::RLF, Dest::F, use.operand);
                list_.DeleteInsnRange(i + 2, i + 3);
                saved += 2;
                continue;
            }
            // CLRF writes Z before the test, and f may be the byte a test of INDF reads.
            if (bit == zero || throughPointer(bit / 8)) continue;
            // CLRF f; BTFSx b; INCF f,F.
            RewriteLike(i, use, Op::ClrF, Dest::W, use.operand);
            RewriteLike(i + 1, skip, setTest, Dest::W, bit);
            RewriteLike(i + 2, use, Op::IncF, Dest::F, use.operand);
            list_.DeleteInsnRange(i + 3, i + 3);
            ++saved;
            continue;
        }
        if (useForm == OpForm{Op::AddWF, Dest::W}) {
            // MOVF t,W; BTFSx b; INCF t,W: Z is the sum's on both ways, C and DC are not set.
            if (!WordWAndFlagsSetFirst(i + 4, kCarry | kDigitCarry, compiler::kNoWayOut)) continue;
            if (bit == zero) {
                // MOVF writes Z before the test: a scratch slot t that nothing reads after takes
                // the sum in place, BTFSx b; INCF t,F; MOVF t,W.
                if ((use.flags & flag::ScratchOperand) == 0 || ReadOnSomeWay(i + 4, file)) continue;
                RewriteLike(i, skip, setTest, Dest::W, bit);
                RewriteLike(i + 1, use, Op::IncF, Dest::F, use.operand);
                RewriteLike(i + 2, use, Op::MovF, Dest::W, use.operand);
                list_.DeleteInsnRange(i + 3, i + 3);
                ++saved;
                continue;
            }
            RewriteLike(i, use, Op::MovF, Dest::W, use.operand);
            RewriteLike(i + 1, skip, setTest, Dest::W, bit);
            RewriteLike(i + 2, use, Op::IncF, Dest::W, use.operand);
            list_.DeleteInsnRange(i + 3, i + 3);
            ++saved;
            continue;
        }
        if (useForm == OpForm{Op::AddWF, Dest::F}) {
            // BTFSx b; INCF f,F: W and the flags are not the sum's.
            if (!WordWAndFlagsSetFirst(i + 4, kW | kFlags, compiler::kNoWayOut)) continue;
            RewriteLike(i, skip, setTest, Dest::W, bit);
            RewriteLike(i + 1, use, Op::IncF, Dest::F, use.operand);
            list_.DeleteInsnRange(i + 2, i + 3);
            saved += 2;
            continue;
        }
    }
    return saved;
}

}  // namespace zul::wordcore
