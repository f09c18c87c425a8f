// Whole-procedure rewrites of the PIC18 instruction sink for loops that count a byte: the test the
// loop starts with moves to its end where the first test is known to pass, and a counter that only
// counts the trips counts them down to 0 with DECFSZ.
#include "Pic18Rewrites.h"

#include "OpClasses.h"
#include "Pic18RewriteFacts.h"

namespace zul::compiler {

using isa::Dest;
using isa::Op;
using isa::OpForm;
namespace flag = isa::InsnFlag;

namespace {
// The counters these passes take lie in the access bank, so no bank selection stands between the
// entries they move.
using rewrite::kAccessBelow;
using rewrite::kAllFlags;
using rewrite::kW;
// Calls, returns and the instructions that change the return stack, reset or trap.
bool LeavesLoopWay(Op op) {
    return (op_class::EndsStraightCode(op) && !op_class::IsBranchOrJump(op)) || op == Op::Reset || op == Op::Pop ||
           op == Op::Push || op == Op::Trap || op == Op::TRet || op == Op::PagedGotoLabel;
}
}  // namespace

// A loop as the translator leaves it for `for (i = c; i < n; i++)`, `for (i = c; i != n; i++)`,
// `for (i = c; i != 0; i--)` and the like `while` loops:
//   init: CLRF i | MOVLW c; MOVWF i
//   test: MOVF i,W; SUBLW k; BTFSS STATUS,C; GOTO exit    (up to k: the loop runs while i <= k)
//       | MOVF i,W; SUBLW k; BTFSC STATUS,Z; GOTO exit    (up to k: the loop runs while i != k)
//       | MOVF i,F; BTFSC STATUS,Z; GOTO exit             (down to 0)
//   body: ...
//   step: INCF i,F (DECF i,F down to 0)
//   back: GOTO test
//   exit: ...
// where i is a byte of the access bank, the labels at the test name the loop's top only for the jump
// back, and the test's jump leads to the entry after the jump back.
bool Pic18Rewrites::CountingLoopAt(uint32_t t, CountingLoop& loop) const {
    const auto form = [&](uint32_t k) { return FormOf(list_.entry(k).code).value_or(OpForm{Op::EmptySlot}); };
    const auto plainLiteral = [&](uint32_t k) {
        const isa::InsnEntry& e = list_.entry(k);
        return e.referenceType == 0 && (e.flags & flag::LabelOperand) == 0;
    };
    const auto namesCounter = [&](uint32_t k, uint16_t file) {
        const isa::InsnEntry& e = list_.entry(k);
        return (e.flags & flag::IdentifierOperand) != 0 && e.fileAddress == file && e.operand == file &&
               (e.flags & flag::LabelOperand) == 0;
    };
    if (t < 2 || t + 3 > list_.count() || LabelsAt(t) == 0) return false;
    const isa::InsnEntry& read = list_.entry(t);
    const uint16_t f = read.fileAddress;
    if (f >= kAccessBelow || !namesCounter(t, f)) return false;
    loop = CountingLoop{};
    loop.test = t;
    loop.file = f;
    loop.id = read.referenceType;
    const uint16_t carry = registers_.statusCarryBit;
    const uint16_t zero = registers_.statusZeroBit;
    uint32_t jump = 0;
    if (form(t) == OpForm{Op::MovF, Dest::W} && OpAt(t + 1) == Op::SubLW && plainLiteral(t + 1)) {
        loop.limit = static_cast<uint8_t>(list_.entry(t + 1).operand & 0xFF);
        if (OpAt(t + 2) == Op::BTFSS && list_.entry(t + 2).operand == carry)
            loop.kind = CountingLoop::Kind::UpToLimit;
        else if (OpAt(t + 2) == Op::BTFSC && list_.entry(t + 2).operand == zero)
            loop.kind = CountingLoop::Kind::UpToValue;
        else
            return false;
        loop.skip = t + 2;
        jump = t + 3;
    } else if (form(t) == OpForm{Op::MovF, Dest::F} && OpAt(t + 1) == Op::BTFSC && list_.entry(t + 1).operand == zero) {
        loop.kind = CountingLoop::Kind::DownToZero;
        loop.skip = t + 1;
        jump = t + 2;
    } else {
        return false;
    }
    const uint32_t jumpWidth = JumpWidthAt(jump);
    if (jumpWidth == 0 || (list_.entry(jump).flags & flag::GotoCall) != 0) return false;
    loop.testEnd = jump + jumpWidth - 1;
    for (uint32_t k = t + 1; k <= loop.testEnd; ++k)
        if (LabelsAt(k) != 0) return false;

    // The value the counter starts with, stored right before the test (or before the pointer load
    // WalkElementsByPointer put there).
    uint32_t before = t - 1;
    if (t >= 4 && OpAt(t - 2) == Op::LFSR && OpAt(t - 1) == Op::SecondWord && LabelsAt(t - 2) == 0) before = t - 3;
    if (OpAt(before) == Op::ClrF && namesCounter(before, f)) {
        loop.init = before;
        loop.first = 0;
    } else if (before >= 2 && OpAt(before) == Op::MovWF && namesCounter(before, f) && OpAt(before - 1) == Op::MovLW &&
               plainLiteral(before - 1) && LabelsAt(before) == 0) {
        loop.init = before - 1;
        loop.first = static_cast<uint8_t>(list_.entry(before - 1).operand & 0xFF);
    } else {
        return false;
    }
    if (!PlainEntries(loop.init, t - 1) || !loop.FirstTestPasses()) return false;

    // The jump back: the only entry that names a label at the top.
    const uint32_t back = OnlyJumpTo(t);
    if (back <= loop.testEnd + 1 || JumpWidthAt(back) == 0 || (list_.entry(back).flags & flag::GotoCall) != 0)
        return false;
    loop.back = back;
    loop.exit = back + JumpWidthAt(back);
    const uint16_t exitLabel = list_.entry(jump).operand;
    if (list_.FindLabelInsn(exitLabel) != static_cast<int64_t>(loop.exit)) return false;

    // The step right before the jump back, on the straight way.
    loop.step = back - 1;
    const OpForm step = form(loop.step);
    const Op counts = loop.kind == CountingLoop::Kind::DownToZero ? Op::DecF : Op::IncF;
    if (step != OpForm{counts, Dest::F} || !namesCounter(loop.step, f) || loop.step <= loop.testEnd ||
        op_class::IsSkip(form(loop.step - 1)) ||
        (list_.entry(loop.step).flags & (flag::ModeWord | flag::DataWord)) != 0)
        return false;

    // A label at the body's first entry for the jump back to take.
    const uint32_t body = loop.testEnd + 1;
    for (const InsnList::LabelPlace& place : list_.labels())
        if (place.index == body) {
            loop.bodyLabel = place.label;
            break;
        }
    return loop.bodyLabel != 0;
}

bool Pic18Rewrites::PointerSetBeforeUse(uint32_t from) const {
    const uint16_t low = registers_.pointerLow, high = registers_.pointerHigh, last = registers_.indirect;
    const auto formAt = [&](uint32_t i) { return FormOf(list_.entry(i).code).value_or(OpForm{Op::EmptySlot}); };
    const auto pointer = [&](uint16_t f) { return f >= low && f <= last; };
    // Each way with what it has set of FSR0: 1 the low byte, 2 the high byte.
    std::vector<std::pair<uint32_t, unsigned>> ways{{from, 0}};
    std::vector<uint8_t> seen(list_.count() + 2, 0);
    unsigned steps = 0;
    while (!ways.empty()) {
        auto [k, set] = ways.back();
        ways.pop_back();
        if (k < 1 || k > list_.count() || ++steps > 4096) return false;
        if ((seen[k] >> set & 1u) != 0) continue;
        seen[k] = static_cast<uint8_t>(seen[k] | 1u << set);
        const isa::InsnEntry& e = list_.entry(k);
        const OpForm form = formAt(k);
        const Op op = form.op;
        if (op == Op::EmptySlot || op == Op::SecondWord || (e.flags & (flag::ModeWord | flag::DataWord)) != 0)
            return false;
        // What an element access leaves in FSR0 is no input of a procedure called or returned to
        // (a routine that takes an address in FSR0 has it set right before the call); an
        // interrupt's return and the rest may find it in use.
        if (op == Op::Return || op == Op::ReturnFast || op == Op::RetLW || op == Op::Call || op == Op::CallLabel ||
            op == Op::RCall || op == Op::CallFast || (e.flags & flag::GotoCall) != 0)
            continue;
        if (op == Op::LFSR) {
            if (e.operand >> 12 == 0) continue;
            ways.push_back({k + WidthAt(k), set});
            continue;
        }
        const bool labelled = LabelledAt(k);
        if (LeavesLoopWay(op) || op == Op::Goto || op == Op::BRA) return false;
        if (op == Op::MovFF && WidthAt(k) == 2) {
            const uint16_t to = list_.entry(k + 1).fileAddress;
            if (pointer(e.fileAddress)) return false;
            if (to == low || to == high) {
                set |= to == low ? 1u : 2u;
                if (set == 3) continue;
            } else if (pointer(to)) {
                return false;
            }
            ways.push_back({k + 2, set});
            continue;
        }
        if (!labelled && !op_class::HasNoFileOperand(op) && pointer(e.fileAddress)) {
            const bool store = op == Op::MovWF || op == Op::ClrF || op == Op::SetF;
            if (!store || (e.fileAddress != low && e.fileAddress != high)) return false;
            set |= e.fileAddress == low ? 1u : 2u;
            if (set == 3) continue;
        }
        if (!PushWaysOn(k, labelled, set, ways)) return false;
    }
    return true;
}

uint32_t Pic18Rewrites::WalkElementsByPointer(const CounterQuestion& counter) {
    if (!isa_.code(Op::MovFF) || !isa_.code(Op::LFSR) || registers_.pointerHigh == kNoRegister ||
        registers_.postIncrement == kNoRegister || KeptAsItIs())
        return 0;
    const uint16_t indirect = registers_.indirect;
    const auto pointer = [&](uint16_t f) { return f >= registers_.pointerLow && f <= indirect; };
    // Whether entry k names FSR0 or its files, loads FSR0, or may leave the procedure's own code
    // (a call finds FSR0 in any state and leaves it so).
    const auto usesPointer = [&](uint32_t k) {
        const isa::InsnEntry& e = list_.entry(k);
        const Op op = OpAt(k);
        if (op == Op::LFSR) return e.operand >> 12 == 0;
        if (LeavesLoopWay(op)) return true;
        if ((e.flags & flag::GotoCall) != 0 || op == Op::Goto || op == Op::EmptySlot) return true;
        if (op == Op::SecondWord) return OpAt(k - 1) == Op::MovFF && pointer(e.fileAddress);
        return (e.flags & flag::LabelOperand) == 0 && !op_class::HasNoFileOperand(op) && pointer(e.fileAddress);
    };
    uint32_t saved = 0;
    for (uint32_t t = 2; t <= list_.count(); ++t) {
        CountingLoop loop;
        if (!CountingLoopAt(t, loop) || loop.kind == CountingLoop::Kind::DownToZero) continue;
        // The counter runs from `first` up to `last` without wrapping round.
        if (loop.kind == CountingLoop::Kind::UpToValue && loop.first >= loop.limit) continue;
        const int last = loop.kind == CountingLoop::Kind::UpToLimit ? loop.limit : loop.limit - 1;
        if (!counter(loop.id, loop.file).privateToProcedure || !LoopEnclosed(loop) || NamedLabelAt(loop.back)) continue;
        // The build on the straight way from the body's start, which nothing enters but the test.
        const uint32_t body = loop.testEnd + 1;
        if (NamedLabelAt(body)) continue;
        uint32_t build = 0, entries = 0;
        uint16_t file = 0, base = 0;
        for (uint32_t k = body; k < loop.step; ++k) {
            if (k > body && NamedLabelAt(k)) break;
            const OpForm f = FormOf(list_.entry(k).code).value_or(OpForm{Op::EmptySlot});
            if (op_class::IsSkip(f) || op_class::EndsStraightCode(f.op) || usesPointer(k)) break;
            entries = ElementAddressBuildAt(k, file, base);
            if (entries != 0) {
                if (file == loop.file) build = k;
                break;
            }
        }
        if (build == 0) continue;
        // The index read: i, i + 1 or i - 1, of one-byte elements.
        const Op read = OpAt(build);
        int delta = 0;
        if (read == Op::IncF)
            delta = 1;
        else if (read == Op::DecF)
            delta = -1;
        else if (read != Op::MovLW && read != Op::MovF)
            continue;
        const bool carried = FormOf(list_.entry(build + entries - 1).code) == OpForm{Op::RLCF, Dest::F};
        const bool paged = OpAt(build + entries - 1) == Op::MovWF;
        const int low = base & 0xFF, page = paged ? base >> 8 : 0;
        const int firstIndex = loop.first + delta, lastIndex = last + delta;
        if (firstIndex < 0 || lastIndex > 0xFF || (!carried && low + lastIndex > 0xFF)) continue;
        // The access right after it, through INDF0 once.
        const uint32_t access = build + entries;
        if (access >= loop.step || NamedLabelAt(access)) continue;
        const OpForm accessForm = FormOf(list_.entry(access).code).value_or(OpForm{Op::EmptySlot});
        bool single = false;
        if (accessForm.op == Op::MovFF && OpAt(access + 1) == Op::SecondWord)
            single =
                (list_.entry(access).fileAddress == indirect) != (list_.entry(access + 1).fileAddress == indirect) &&
                !pointer(list_.entry(access).fileAddress == indirect ? list_.entry(access + 1).fileAddress
                                                                     : list_.entry(access).fileAddress);
        else
            single = !op_class::IsSkip(accessForm) && !isa_.isTwoWord(list_.entry(access).code) &&
                     !op_class::HasNoFileOperand(accessForm.op) &&
                     (list_.entry(access).flags & flag::LabelOperand) == 0 &&
                     list_.entry(access).fileAddress == indirect && list_.entry(access).operand == indirect;
        if (!single) continue;
        const uint32_t accessEnd = accessForm.op == Op::MovFF ? access + 1 : access;
        // Nothing else in the loop names FSR0 or writes the counter; nothing after it reads FSR0
        // before it is set again; the access reads neither W nor the flags the build left.
        bool alone = true;
        for (uint32_t k = loop.test; k < loop.exit && alone; ++k) {
            if (k >= build && k <= accessEnd) continue;
            if (usesPointer(k)) alone = false;
            if (k == loop.step || k < body || k > loop.step) continue;
            const isa::InsnEntry& e = list_.entry(k);
            const OpForm f = FormOf(e.code).value_or(OpForm{Op::EmptySlot});
            if (f.op == Op::SecondWord
                    ? e.fileAddress == loop.file
                    : (e.flags & flag::LabelOperand) == 0 && op_class::WritesFile(f) && e.fileAddress == loop.file)
                alone = false;
        }
        if (!alone || !PointerSetBeforeUse(loop.exit) || !WAndFlagsSetFirst(access, kW | kAllFlags)) continue;
        // FSR0 starts at the first element and steps on with each access.
        for (uint32_t k = access; k <= accessEnd; ++k) {
            isa::InsnEntry& e = list_.entry(k);
            if (e.fileAddress != indirect) continue;
            e.fileAddress = registers_.postIncrement;
            if (e.operand == indirect) e.operand = registers_.postIncrement;
        }
        isa::InsnEntry load = list_.entry(loop.init);
        load.code = CodeOf(Op::LFSR);
        load.operand = load.fileAddress = static_cast<uint16_t>((page << 8) + low + firstIndex);
        load.flags = 0;
        load.referenceType = 0;
        isa::InsnEntry second = load;
        second.code = CodeOf(Op::SecondWord);
        second.operand = second.fileAddress = 0;
        DropEntries(build, build + entries - 1);
        list_.InsertInsn(loop.test, load);
        list_.InsertInsn(loop.test + 1, second);
        saved += entries - 2;
        t = 1;
    }
    return saved;
}

uint32_t Pic18Rewrites::LoopTestsAtBottom(const CounterQuestion& counter) {
    if (!isa_.code(Op::MovFF) || KeptAsItIs()) return 0;
    uint32_t saved = 0;
    for (uint32_t t = 2; t <= list_.count(); ++t) {
        CountingLoop loop;
        if (!CountingLoopAt(t, loop) || loop.kind == CountingLoop::Kind::DownToZero) continue;
        if (!counter(loop.id, loop.file).privateToProcedure) continue;
        // The body reads neither W nor the flags the test leaves before it sets them.
        const uint32_t body = loop.testEnd + 1;
        if (!WAndFlagsSetFirst(body, kW | kAllFlags)) continue;
        saved += MoveTestToBottom(loop, loop.bodyLabel);
        t = 1;
    }
    return saved;
}

uint32_t Pic18Rewrites::CountLoopsDown(const CounterQuestion& counter) {
    if (!isa_.code(Op::MovFF) || !isa_.code(Op::DecFSZ, Dest::F) || KeptAsItIs()) return 0;
    uint32_t saved = 0;
    for (uint32_t t = 2; t <= list_.count(); ++t) {
        CountingLoop loop;
        if (!CountingLoopAt(t, loop)) continue;
        const CounterFacts facts = counter(loop.id, loop.file);
        const bool down = loop.kind == CountingLoop::Kind::DownToZero;
        // Counting down to 0 the loop keeps the counter's values; else nothing but the loop's own
        // step and test may read or write it, nor may anything read what it leaves.
        if (!facts.plain || (!down && !facts.privateToProcedure)) continue;
        const uint32_t body = loop.testEnd + 1;
        const unsigned opened = down ? kAllFlags : kW | kAllFlags;
        if (!WAndFlagsSetFirst(body, opened) || !WAndFlagsSetFirst(loop.exit, opened, true)) continue;
        // Only the jumps of the loop enter it, and none comes to the jump back.
        if (!LoopEnclosed(loop)) continue;
        if (!down) {
            bool named = false;
            for (uint32_t k = body; k < loop.step && !named; ++k) {
                const isa::InsnEntry& e = list_.entry(k);
                const Op op = OpAt(k);
                if (op == Op::SecondWord)
                    named = e.fileAddress == loop.file;
                else if ((e.flags & flag::LabelOperand) == 0 && !op_class::HasNoFileOperand(op))
                    named = e.fileAddress == loop.file;
            }
            // Nor where a jump of the body leaves the loop (a goto out of it).
            for (uint32_t k = body; k < loop.back && !named; ++k) {
                if (!LabelledAt(k) || !op_class::IsBranchOrJump(OpAt(k)) ||
                    (list_.entry(k).flags & flag::GotoCall) != 0)
                    continue;
                const int64_t target = list_.FindLabelInsn(list_.entry(k).operand);
                if (target > static_cast<int64_t>(loop.test) && target <= static_cast<int64_t>(loop.exit)) continue;
                named = target < 1 || ReadOnSomeWay(static_cast<uint32_t>(target), loop.file);
            }
            if (named || ReadOnSomeWay(loop.exit, loop.file)) continue;
        }
        // The jump back goes to the body, the step counts down and skips it at 0, the test goes.
        saved += CountDown(loop, loop.bodyLabel);
        t = 1;
    }
    return saved;
}

}  // namespace zul::compiler
