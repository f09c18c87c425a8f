// Whole-procedure rewrites of the PIC18 instruction sink for values made of one flag or one bit: a
// 0 or 1 chosen by a test and stored or added, a bit of one byte added or merged into another, a
// literal loaded ahead of the skip that guarded it, and a store of W through a scratch slot.
#include "Pic18Rewrites.h"

#include "OpClasses.h"
#include "Pic18RewriteFacts.h"

namespace zul::compiler {

using isa::Dest;
using isa::Op;
using isa::OpForm;
namespace flag = isa::InsnFlag;

namespace {
using rewrite::kAccessBelow;
using rewrite::kAllFlags;
using rewrite::kSpecialFrom;
using rewrite::kW;
// Number of the N bit within STATUS, used to build a bit address as file * 8 + bit; it is not a
// mask like the ones WAndFlagsSetFirst takes.
constexpr unsigned kStatusN = 4;

// Instructions that leave their result in W and set Z from it.
bool SetsZeroFromW(OpForm f) {
    // The file forms count only with W as destination: with F the result goes to the file, and Z
    // then says nothing about what W holds. The literal forms further down have no such choice and
    // leave their result in W.
    switch (f.op) {
    case Op::AddWF:
    case Op::AddWFC:
    case Op::AndWF:
    case Op::ComF:
    case Op::DecF:
    case Op::IncF:
    case Op::IorWF:
    case Op::MovF:
    case Op::RLCF:
    case Op::RLNCF:
    case Op::RRCF:
    case Op::RRNCF:
    case Op::SubFWB:
    case Op::SubWF:
    case Op::SubWFB:
    case Op::XorWF:
        return f.dest == Dest::W;
    case Op::AddLW:
    case Op::AndLW:
    case Op::IorLW:
    case Op::SubLW:
    case Op::XorLW:
        return true;
    default:
        return false;
    }
}
}  // namespace

// MOVWF t; MOVFF t,u becomes MOVWF u. Neither form changes W or the flags, so only the slot t has
// to be checked for later readers. The result counts the entries removed, two here because MOVFF
// fills an entry of its own and one for its second word; the other rewrites below count the same
// way.
uint32_t Pic18Rewrites::StoresPastScratchSlots() {
    if (!isa_.code(Op::MovFF) || KeptAsItIs()) return 0;
    uint32_t saved = 0;
    for (uint32_t i = 1; i + 2 <= list_.count(); ++i) {
        const isa::InsnEntry& store = list_.entry(i);
        if (OpAt(i) != Op::MovWF || OpAt(i + 1) != Op::MovFF || OpAt(i + 2) != Op::SecondWord) continue;
        const uint16_t t = store.fileAddress;
        const isa::InsnEntry& to = list_.entry(i + 2);
        const uint16_t u = to.fileAddress;
        // MOVFF carries a full address, but MOVWF has only eight address bits and a bank choice,
        // so u has to lie below kAccessBelow. The store must also be to a scratch slot, and the
        // MOVFF must read that same slot.
        if ((store.flags & flag::ScratchOperand) == 0 || store.operand != t || t >= kSpecialFrom ||
            list_.entry(i + 1).fileAddress != t || u >= kAccessBelow || u == t || u == registers_.wreg)
            continue;
        // After the rewrite t no longer receives the value, so nothing that can run afterwards may
        // read it.
        if (!PlainEntries(i, i + 2) || ReadOnSomeWay(i + 3, t)) continue;
        isa::InsnEntry moved = store;
        moved.fileAddress = moved.operand = u;
        moved.referenceType = to.referenceType;
        constexpr uint16_t operandFlags = flag::ScratchOperand | flag::IdentifierOperand | flag::ScratchArea;
        // The flags that describe the operand follow u, from the second word of the MOVFF; the
        // others, such as BlockStart, stay with the store because it keeps its place.
        moved.flags = static_cast<uint16_t>((store.flags & ~operandFlags) | (to.flags & operandFlags));
        list_.entry(i) = moved;
        list_.DeleteInsnRange(i + 1, i + 2);
        saved += 2;
    }
    return saved;
}

// Tries several patterns at each position, all starting with a literal 0 or 1, and removes one
// entry per match. It handles a chosen value that is stored or added into W;
// FlagValuesAddedToFiles handles the one added to or subtracted from a file.
uint32_t Pic18Rewrites::FlagValuesInPlace(const CounterQuestion& counter) {
    if (!isa_.code(Op::MovFF) || KeptAsItIs()) return 0;
    // A volatile variable takes its value in one store: the forms that clear it first are not for it
    // (an interrupt could read the 0 in between).
    const auto volatileVariable = [&](const isa::InsnEntry& e) {
        return (e.flags & flag::IdentifierOperand) != 0 && counter(e.referenceType, e.fileAddress).isVolatile;
    };
    const uint16_t zero = registers_.statusZeroBit;
    const uint16_t negative = static_cast<uint16_t>(registers_.status * 8 + kStatusN);
    const auto ordinary = [&](uint32_t k) {
        const isa::InsnEntry& e = list_.entry(k);
        return e.fileAddress < kSpecialFrom && (e.flags & flag::LabelOperand) == 0;
    };
    uint32_t saved = 0;
    for (uint32_t i = 1; i + 2 <= list_.count(); ++i) {
        // After an instruction that set Z from the value it left in W: MOVLW 0; BTFSS STATUS,Z;
        // MOVLW k loads 0 only where W is 0 already.
        if (i > 1 && LiteralAt(i, 0) && OpAt(i + 1) == Op::BTFSS && list_.entry(i + 1).operand == zero &&
            OpAt(i + 2) == Op::MovLW && PlainEntries(i - 1, i + 2) &&
            SetsZeroFromW(FormOf(list_.entry(i - 1).code).value_or(OpForm{Op::EmptySlot}))) {
            // MOVLW leaves the flags alone, so the test sees the same Z without it. With Z set the
            // skip is taken and W is 0 from the instruction before; with Z clear MOVLW k
            // overwrites W. The checked range starts at i - 1 because this rests on that
            // instruction as well.
            list_.DeleteInsnRange(i, i);
            ++saved;
            continue;
        }
        // MOVLW 0; RLCF WREG,W; MOVWF f becomes CLRF f; RLCF f,F (the same flags) where W is
        // written before it is read.
        if (LiteralAt(i, 0) && FormOf(list_.entry(i + 1).code) == OpForm{Op::RLCF, Dest::W} &&
            list_.entry(i + 1).fileAddress == registers_.wreg && OpAt(i + 2) == Op::MovWF && ordinary(i + 2) &&
            !volatileVariable(list_.entry(i + 2)) && PlainEntries(i, i + 2) && WAndFlagsSetFirst(i + 3, kW)) {
            const isa::InsnEntry store = list_.entry(i + 2);
            // CLRF changes Z but not C, so the carry survives to be rotated in: with C set, f goes
            // from 0 to 1 and C ends up clear, as in the W form. W no longer receives the value,
            // hence the check on W above.
            RewriteLike(i, store, Op::ClrF, Dest::W, store.operand);
            RewriteLike(i + 1, store, Op::RLCF, Dest::F, store.operand);
            list_.DeleteInsnRange(i + 2, i + 2);
            ++saved;
            continue;
        }
        // MOVLW 0; BTFSx b; MOVLW 1; then MOVWF f or ADDWF t,W (or 1 and 0, the test inverted).
        if (i + 3 > list_.count() || (!LiteralAt(i, 0) && !LiteralAt(i, 1))) continue;
        const Op test = OpAt(i + 1);
        const uint16_t bit = list_.entry(i + 1).operand;
        // The second literal has to be the other one of 0 and 1. A test of a bit in W is refused
        // because it reads the literal just loaded, which the new forms no longer put there.
        if ((test != Op::BTFSC && test != Op::BTFSS) || !LiteralAt(i + 2, 1 - (list_.entry(i).operand & 0xFF)) ||
            TestReadsW(bit) || !PlainEntries(i, i + 3))
            continue;
        // The test in front of an instruction that should run only where 1 was chosen. MOVLW 0;
        // BTFSC b; MOVLW 1 gives 1 with b set, and BTFSC b before INCF runs it in the same case.
        // MOVLW 1; BTFSC b; MOVLW 0 gives 1 with b clear, so BTFSS is needed.
        const Op setTest = (list_.entry(i).operand & 0xFF) == 0 ? test : test == Op::BTFSC ? Op::BTFSS : Op::BTFSC;
        const isa::InsnEntry skip = list_.entry(i + 1);
        const isa::InsnEntry use = list_.entry(i + 3);
        const OpForm useForm = FormOf(use.code).value_or(OpForm{Op::EmptySlot});
        const uint16_t file = use.fileAddress;
        // bit / 8 is the file that holds the tested bit. If it were f, CLRF f would wipe the bit
        // before the test could read it.
        if (!ordinary(i + 3) || file == bit / 8) continue;
        // CLRF sets Z, so a test of Z after it would no longer see the earlier result; N is
        // untouched by CLRF and may be tested. W and the flags end up different from the old
        // sequence, so both must be set again before they are read.
        if (useForm.op == Op::MovWF && bit != zero && !volatileVariable(use) &&
            WAndFlagsSetFirst(i + 4, kW | kAllFlags)) {
            // CLRF f; BTFSx b; INCF f,F.
            RewriteLike(i, use, Op::ClrF, Dest::W, use.operand);
            RewriteLike(i + 1, skip, setTest, Dest::W, bit);
            RewriteLike(i + 2, use, Op::IncF, Dest::F, use.operand);
            list_.DeleteInsnRange(i + 3, i + 3);
            ++saved;
            continue;
        }
        // W ends with the same sum in both forms below, so only the flags need to be set again
        // before use: where the increment is skipped, they come from some other instruction than
        // the addition.
        if (useForm != OpForm{Op::AddWF, Dest::W} || !WAndFlagsSetFirst(i + 4, kAllFlags)) continue;
        // MOVF now runs ahead of the test and rewrites Z and N, so those two bits cannot be tested
        // in this form; C, DC and OV pass through it unchanged. With t = 7 and 1 chosen, W is
        // loaded with 7 and ADDLW makes it 8.
        if (bit != zero && bit != negative) {
            // MOVF t,W; BTFSx b; ADDLW 1.
            isa::InsnEntry one = list_.entry(i + 2);
            RewriteLike(i, use, Op::MovF, Dest::W, use.operand);
            RewriteLike(i + 1, skip, setTest, Dest::W, bit);
            RewriteLike(i + 2, one, Op::AddLW, Dest::W, 1);
            // The entry reused here held 0 in the inverted pattern, so its file address is set to
            // 1 along with the operand.
            list_.entry(i + 2).fileAddress = 1;
            list_.DeleteInsnRange(i + 3, i + 3);
            ++saved;
            continue;
        }
        // A scratch slot t that nothing reads after: BTFSx b; INCF t,F; MOVF t,W.
        if ((use.flags & flag::ScratchOperand) == 0 || use.operand != file || ReadOnSomeWay(i + 4, file)) continue;
        RewriteLike(i, skip, setTest, Dest::W, bit);
        RewriteLike(i + 1, use, Op::IncF, Dest::F, use.operand);
        RewriteLike(i + 2, use, Op::MovF, Dest::W, use.operand);
        list_.DeleteInsnRange(i + 3, i + 3);
        ++saved;
    }
    return saved;
}

// MOVF a,W; ANDLW m; then ADDWF, XORWF or IORWF b,F becomes BTFSC a,bit followed by one change to
// b. With the bit clear the old merge combined b with 0 and left its value as it was, which is
// what skipping the change does.
uint32_t Pic18Rewrites::BitsMergedBySkips() {
    if (!isa_.code(Op::MovFF) || !isa_.code(Op::BTG) || KeptAsItIs()) return 0;
    uint32_t saved = 0;
    for (uint32_t i = 1; i + 2 <= list_.count(); ++i) {
        const isa::InsnEntry& load = list_.entry(i);
        const isa::InsnEntry& mask = list_.entry(i + 1);
        const isa::InsnEntry& merge = list_.entry(i + 2);
        if (FormOf(load.code) != OpForm{Op::MovF, Dest::W} || OpAt(i + 1) != Op::AndLW) continue;
        const uint16_t m = mask.operand & 0xFF;
        // m & (m - 1) clears the lowest set bit, so it is 0 only for a single-bit mask: 8 & 7 is
        // 0, but 6 & 5 is 4. Ruling out 0 also guarantees that the search for the bit number below
        // ends.
        if (m == 0 || (m & (m - 1)) != 0 || mask.referenceType != 0 || (mask.flags & flag::LabelOperand) != 0) continue;
        unsigned bit = 0;
        while ((1u << bit) != m) ++bit;
        const OpForm f = FormOf(merge.code).value_or(OpForm{Op::EmptySlot});
        if (f.dest != Dest::F) continue;
        Op set = Op::EmptySlot;
        // INCF adds exactly 1, so an addition qualifies only for mask 1. XOR and OR with a single
        // bit toggle or set that bit whatever its position, so they take any single-bit mask.
        if (f.op == Op::AddWF && m == 1) set = Op::IncF;
        if (f.op == Op::XorWF) set = Op::BTG;
        if (f.op == Op::IorWF) set = Op::BSF;
        if (set == Op::EmptySlot) continue;
        if (load.fileAddress >= kSpecialFrom || merge.fileAddress >= kSpecialFrom ||
            ((load.flags | merge.flags) & flag::LabelOperand) != 0 || load.operand != load.fileAddress ||
            merge.operand != merge.fileAddress)
            continue;
        // W no longer holds the masked bit, and BTG and BSF set no flags where the old merge did,
        // so W and all flags must be set before they are read.
        if (!PlainEntries(i, i + 2) || !WAndFlagsSetFirst(i + 3, kW | kAllFlags)) continue;
        isa::InsnEntry skip = load;
        skip.code = CodeOf(Op::BTFSC);
        // Bit instructions carry file * 8 + bit as operand: file 16 with mask 8, which is bit 3,
        // gives 131.
        skip.operand = static_cast<uint16_t>(load.fileAddress * 8 + bit);
        isa::InsnEntry change = merge;
        change.code = CodeOf(set, set == Op::IncF ? Dest::F : Dest::W);
        if (set != Op::IncF) change.operand = static_cast<uint16_t>(merge.fileAddress * 8 + bit);
        change.flags = static_cast<uint16_t>(change.flags & ~flag::BlockStart);
        // Both new entries are complete before the first is written, because load, mask and merge
        // refer to the list's own entries and change with them.
        list_.entry(i) = skip;
        list_.entry(i + 1) = change;
        list_.DeleteInsnRange(i + 2, i + 2);
        ++saved;
    }
    return saved;
}

// BTFSC b; jump L; MOVLW k; op x; L: becomes MOVLW k; BTFSS b; op x; L:. The old test skipped the
// jump to reach op, while the new one skips op itself, so its sense is turned over. MOVLW changes
// no flags, so moving it ahead of the test does not disturb a tested flag.
uint32_t Pic18Rewrites::LiteralsAheadOfSkips() {
    if (!isa_.code(Op::MovFF) || KeptAsItIs()) return 0;
    uint32_t saved = 0;
    for (uint32_t i = 1; i + 3 <= list_.count(); ++i) {
        const Op test = OpAt(i);
        if (test != Op::BTFSC && test != Op::BTFSS) continue;
        const uint32_t width = JumpWidthAt(i + 1);
        if (width == 0 || (list_.entry(i + 1).flags & flag::GotoCall) != 0) continue;
        // The jump takes one or two entries. With the test at 10 and a width of 2, the literal is
        // at 13 and op at 14.
        const uint32_t load = i + 1 + width, op = load + 1;
        if (op > list_.count() || OpAt(load) != Op::MovLW || TestReadsW(list_.entry(i).operand)) continue;
        // One plain one-word instruction: no skip, jump, call or second word, no label operand.
        const isa::InsnEntry& x = list_.entry(op);
        const std::optional<OpForm> xf = FormOf(x.code);
        if (!xf || op_class::IsSkip(*xf) || isa_.isTwoWord(x.code) || (x.flags & flag::LabelOperand) != 0 ||
            op_class::HasNoFileOperand(xf->op) || op_class::EndsStraightCode(xf->op) || x.fileAddress >= kSpecialFrom)
            continue;
        const uint16_t label = list_.entry(i + 1).operand;
        // The jump must land directly behind op, so that it passes over the literal and op and
        // nothing else.
        if (list_.FindLabelInsn(label) != static_cast<int64_t>(op + 1)) continue;
        // The literal is now loaded on both ways, also where the jump used to leave W alone, so W
        // must be written before it is read after op. The flags need no such check, since op runs
        // under the same condition as before.
        if (!PlainEntries(i, op) || !WAndFlagsSetFirst(op + 1, kW)) continue;
        isa::InsnEntry literal = list_.entry(load);
        isa::InsnEntry skip = list_.entry(i);
        // The literal becomes the first entry of the sequence, so it takes over the BlockStart
        // mark and the bank of the test, which moves one place down.
        literal.flags = static_cast<uint16_t>((literal.flags & ~flag::BlockStart) | (skip.flags & flag::BlockStart));
        literal.bank = skip.bank;
        skip.flags = static_cast<uint16_t>(skip.flags & ~flag::BlockStart);
        skip.code = CodeOf(test == Op::BTFSC ? Op::BTFSS : Op::BTFSC);
        list_.entry(i) = literal;
        list_.entry(i + 1) = skip;
        // Removes what is left of the jump and the old literal, which is width entries: with the
        // test at 10 and a width of 2, entries 12 and 13.
        list_.DeleteInsnRange(i + 2, load);
        saved += width;
    }
    return saved;
}

// INCF f,F or DECF f,F followed by MOVF f,F: the test goes. The change already set Z and N from
// the value it left in f, and MOVF would set them to the same and leave the other flags alone, so
// no later reader of the flags needs to be looked for.
uint32_t Pic18Rewrites::DropTestsAfterCounters() {
    if (!isa_.code(Op::MovFF) || KeptAsItIs()) return 0;
    uint32_t saved = 0;
    for (uint32_t i = 2; i <= list_.count(); ++i) {
        const isa::InsnEntry& change = list_.entry(i - 1);
        const isa::InsnEntry& test = list_.entry(i);
        const OpForm f = FormOf(change.code).value_or(OpForm{Op::EmptySlot});
        if ((f != OpForm{Op::IncF, Dest::F} && f != OpForm{Op::DecF, Dest::F}) ||
            FormOf(test.code) != OpForm{Op::MovF, Dest::F} || test.fileAddress != change.fileAddress ||
            test.bank != change.bank || test.fileAddress >= kSpecialFrom ||
            ((change.flags | test.flags) & flag::LabelOperand) != 0)
            continue;
        // The test may carry labels nothing jumps to.
        if (NamedLabelAt(i) ||
            (i > 2 && op_class::IsSkip(FormOf(list_.entry(i - 2).code).value_or(OpForm{Op::EmptySlot}))))
            continue;
        if ((change.flags & (flag::ModeWord | flag::DataWord)) != 0 ||
            (test.flags & (flag::ModeWord | flag::DataWord)) != 0)
            continue;
        DropEntries(i, i);
        ++saved;
        // The next entry has moved into place i, so it is compared with the same change again;
        // several such tests in a row all go.
        --i;
    }
    return saved;
}

// BCF C; RLCF f; add 1 becomes BSF C; RLCF f. The rotation brings C into bit 0, so setting it
// first does the addition: 21 gives 42 and then 43 the old way, and 43 at once the new way.
uint32_t Pic18Rewrites::OddDoublesByCarry() {
    if (!isa_.code(Op::MovFF) || KeptAsItIs()) return 0;
    // C, DC and OV as WAndFlagsSetFirst reads them: the ones the addition and the rotation leave
    // differently (both leave Z clear, the result being odd, and N from bit 7 of the result).
    constexpr unsigned kCarryDigitOverflow = 1 | 2 | 8;
    const uint16_t carry = registers_.statusCarryBit;
    uint32_t saved = 0;
    for (uint32_t i = 1; i + 2 <= list_.count(); ++i) {
        const isa::InsnEntry& clear = list_.entry(i);
        const isa::InsnEntry& rotate = list_.entry(i + 1);
        const isa::InsnEntry& add = list_.entry(i + 2);
        const std::optional<OpForm> r = FormOf(rotate.code);
        if (OpAt(i) != Op::BCF || clear.operand != carry || !r || r->op != Op::RLCF ||
            rotate.fileAddress >= kSpecialFrom || (rotate.flags & flag::LabelOperand) != 0)
            continue;
        // The 1 has to be added where the rotation left its result: ADDLW 1 for W, or INCF on the
        // same file in the same bank.
        const bool intoW = r->dest == Dest::W;
        const bool addsOne = intoW ? OpAt(i + 2) == Op::AddLW && (add.operand & 0xFF) == 1 && add.referenceType == 0 &&
                                         (add.flags & flag::LabelOperand) == 0
                                   : FormOf(add.code) == OpForm{Op::IncF, Dest::F} &&
                                         add.fileAddress == rotate.fileAddress && add.bank == rotate.bank;
        // The doubled value is even, so adding 1 cannot carry and the old form left C clear; the
        // new one leaves the former bit 7 there. W is not in the mask because both forms leave it
        // alike.
        if (!addsOne || !PlainEntries(i, i + 2) || !WAndFlagsSetFirst(i + 3, kCarryDigitOverflow)) continue;
        list_.entry(i).code = CodeOf(Op::BSF);
        list_.DeleteInsnRange(i + 2, i + 2);
        ++saved;
    }
    return saved;
}

// The chosen 0 or 1 is added to or subtracted from f in place, so f changes by one or not at all.
// The new form tests before it writes anything, so unlike in FlagValuesInPlace Z, N and even a bit
// of f itself may be tested.
uint32_t Pic18Rewrites::FlagValuesAddedToFiles() {
    if (!isa_.code(Op::MovFF) || KeptAsItIs()) return 0;
    uint32_t saved = 0;
    for (uint32_t i = 1; i + 3 <= list_.count(); ++i) {
        // MOVLW 0; BTFSx b; MOVLW 1; ADDWF/SUBWF f,F (or 1 and 0, the test inverted).
        if (!LiteralAt(i, 0) && !LiteralAt(i, 1)) continue;
        const Op test = OpAt(i + 1);
        const uint16_t bit = list_.entry(i + 1).operand;
        const uint16_t first = list_.entry(i).operand & 0xFF;
        if ((test != Op::BTFSC && test != Op::BTFSS) || !LiteralAt(i + 2, static_cast<uint16_t>(1 - first))) continue;
        const isa::InsnEntry use = list_.entry(i + 3);
        const OpForm useForm = FormOf(use.code).value_or(OpForm{Op::EmptySlot});
        if ((useForm != OpForm{Op::AddWF, Dest::F} && useForm != OpForm{Op::SubWF, Dest::F}) ||
            use.fileAddress >= kSpecialFrom || (use.flags & flag::LabelOperand) != 0 || use.operand != use.fileAddress)
            continue;
        // W no longer holds the 0 or 1, and where the change is skipped no flags are set at all,
        // so later code must set both before reading them.
        if (TestReadsW(bit) || !PlainEntries(i, i + 3) || !WAndFlagsSetFirst(i + 4, kW | kAllFlags)) continue;
        // BTFSy b; INCF/DECF f,F: f changes where the 1 was chosen, the test turned over so that
        // it skips the change where the 0 was.
        isa::InsnEntry skip = list_.entry(i + 1);
        // True where a clear bit chose the 1: with 0 first, BTFSS falls through to MOVLW 1 on a
        // clear bit; with 1 first, BTFSC skips MOVLW 0 on a clear bit. BTFSS then lets the change
        // run for a clear bit, and BTFSC for a set one.
        const bool oneWhereClear = (first == 0) == (test == Op::BTFSS);
        skip.code = CodeOf(oneWhereClear ? Op::BTFSS : Op::BTFSC);
        skip.flags =
            static_cast<uint16_t>((skip.flags & ~flag::BlockStart) | (list_.entry(i).flags & flag::BlockStart));
        isa::InsnEntry change = use;
        // SUBWF takes W from f, so a chosen 1 means f - 1, which is DECF.
        change.code = CodeOf(useForm.op == Op::AddWF ? Op::IncF : Op::DecF, Dest::F);
        change.flags = static_cast<uint16_t>(change.flags & ~flag::BlockStart);
        list_.entry(i) = skip;
        list_.entry(i + 1) = change;
        list_.DeleteInsnRange(i + 2, i + 3);
        saved += 2;
    }
    return saved;
}

}  // namespace zul::compiler
