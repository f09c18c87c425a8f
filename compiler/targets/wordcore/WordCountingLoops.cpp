// Loops that count a byte on the 14-bit and 12-bit cores: counted down to 0 by DECFSZ, tested at
// their end, and the tests that repeat what an increment or decrement left in Z.
#include "WordCountingLoops.h"

#include "CodeLabels.h"
#include "OpClasses.h"

namespace zul::wordcore {

using compiler::CounterFacts;
using compiler::CounterQuestion;
using compiler::InsnList;
using isa::Dest;
using isa::Op;
using isa::OpForm;
namespace flag = isa::InsnFlag;
namespace op_class = compiler::op_class;
// The body of a loop is entered from the loop alone; the way out of it may leave the procedure. An
// operation other than those a counting loop is built of ends either answer.
constexpr compiler::WordFlow::FlagWays kInLoop{.mayLeave = false, .listedOnly = true};
constexpr compiler::WordFlow::FlagWays kAfterLoop{.mayLeave = true, .listedOnly = true};

bool WordCountingLoops::WordReadOnSomeWay(uint32_t from, uint16_t file) const {
    std::vector<bool> seen(list_.count() + 2, false);
    std::vector<uint32_t> ways{from};
    while (!ways.empty()) {
        const uint32_t k = ways.back();
        ways.pop_back();
        if (k > list_.count()) continue;  // the end of the procedure
        if (k < 1) return true;
        if (seen[k]) continue;
        seen[k] = true;
        const isa::InsnEntry& e = list_.entry(k);
        const OpForm form = FormAt(k);
        const Op op = form.op;
        if ((e.flags & (flag::ModeWord | flag::DataWord)) != 0) return true;
        const bool labelled = LabelledAt(k);
        if (!labelled && !op_class::HasNoFileOperand(op) && (e.fileAddress == file || e.operand == file)) {
            if ((op == Op::MovWF || op == Op::ClrF) && e.fileAddress == file) continue;  // written
            return true;
        }
        switch (op) {
        case Op::Return:
        case Op::RetLW:
        case Op::RetFIE:
            continue;
        case Op::Call:
        case Op::CallLabel:
            ways.push_back(k + 1);
            continue;
        case Op::Goto:
        case Op::GotoLabel:
        case Op::PagedGotoLabel: {
            // A procedure entered by a jump comes back to the entry after it; a jump back to the
            // call site of this one leaves it as a return does.
            if ((e.flags & flag::GotoCall) != 0) {
                ways.push_back(k + 1);
                continue;
            }
            const int64_t target = labelled ? list_.FindLabelInsn(e.operand) : -1;
            if (target < 1) {
                if (labelled && (e.flags & flag::TargetReturns) != 0) continue;
                return true;
            }
            ways.push_back(static_cast<uint32_t>(target));
            continue;
        }
        default:
            break;
        }
        if (op_class::IsSkip(form)) {
            ways.push_back(k + 1);
            ways.push_back(k + 2);
            continue;
        }
        ways.push_back(k + 1);
    }
    return false;
}

bool WordCountingLoops::BankSelectionAt(uint32_t k) const {
    const Op op = OpAt(k);
    return (op == Op::BCF || op == Op::BSF) && list_.entry(k).fileAddress == registers_.status;
}

// A loop as the translator leaves it for `for (i = c; i < n; i++)`, `for (i = c; i != n; i++)`,
// `for (i = c; i != 0; i--)` and the like `while` loops:
//   init: CLRF i | MOVLW c; MOVWF i
//   test: MOVF i,W; SUBLW k; BTFSS STATUS,C; GOTO exit        (up to k: runs while i <= k)
//       | MOVLW n; SUBWF i,W; BTFSC STATUS,C; GOTO exit       (up to n - 1: runs while i < n)
//       | MOVF i,W; SUBLW k | XORLW k; BTFSC STATUS,Z; GOTO exit   (runs while i != k)
//       | MOVF i,F; BTFSC STATUS,Z; GOTO exit                 (down to 0)
//   body: ...
//   step: INCF i,F (DECF i,F down to 0)
//   back: GOTO test
//   exit: ...
// Nothing stands between the init, the test's entries, the step and the jump back: no bank selection
// among them, so the counter is named in one bank all through, the bank the loop's top is entered
// with on both ways (the jump back arrives with the bank its label recorded).
bool WordCountingLoops::CountingLoopAt(uint32_t t, CountingLoop& loop) const {
    const auto form = [&](uint32_t k) { return FormAt(k); };
    const auto plainLiteral = [&](uint32_t k) {
        const isa::InsnEntry& e = list_.entry(k);
        return e.referenceType == 0 && (e.flags & (flag::LabelOperand | flag::IdentifierOperand)) == 0;
    };
    if (t < 2 || t + 3 > list_.count() || LabelsAt(t) == 0) return false;
    // The entry that names the counter first: the test's first, or its second after MOVLW n.
    const bool literalFirst = OpAt(t) == Op::MovLW;
    const isa::InsnEntry& read = list_.entry(literalFirst ? t + 1 : t);
    if ((read.flags & flag::IdentifierOperand) == 0 || (read.flags & flag::LabelOperand) != 0) return false;
    const uint16_t f = read.fileAddress;
    const uint16_t fileOperand = read.operand;
    const uint16_t id = read.referenceType;
    const auto namesCounter = [&](uint32_t k) {
        const isa::InsnEntry& e = list_.entry(k);
        return (e.flags & flag::IdentifierOperand) != 0 && (e.flags & flag::LabelOperand) == 0 && e.fileAddress == f &&
               e.operand == fileOperand && e.referenceType == id;
    };
    // The special registers of every bank are no counters.
    if (f == registers_.status || f == registers_.indirect || f == registers_.pointerLow || f == registers_.pcl ||
        f == registers_.pclath)
        return false;
    loop = CountingLoop{};
    loop.test = t;
    loop.file = f;
    loop.id = id;
    const uint16_t carry = registers_.statusCarryBit;
    const uint16_t zero = registers_.statusZeroBit;
    const auto bitTest = [&](uint32_t k, Op op, uint16_t bit) {
        return OpAt(k) == op && list_.entry(k).operand == bit && (list_.entry(k).flags & flag::LabelOperand) == 0;
    };
    if (literalFirst) {
        if (!plainLiteral(t) || form(t + 1) != OpForm{Op::SubWF, Dest::W} || !namesCounter(t + 1) ||
            !bitTest(t + 2, Op::BTFSC, carry))
            return false;
        const uint16_t n = list_.entry(t).operand & 0xFF;
        if (n == 0) return false;
        loop.kind = CountingLoop::Kind::UpToLimit;
        loop.limit = static_cast<uint8_t>(n - 1);
        loop.skip = t + 2;
    } else if (form(t) == OpForm{Op::MovF, Dest::W} && namesCounter(t) &&
               (OpAt(t + 1) == Op::SubLW || OpAt(t + 1) == Op::XorLW) && plainLiteral(t + 1)) {
        loop.limit = static_cast<uint8_t>(list_.entry(t + 1).operand & 0xFF);
        if (OpAt(t + 1) == Op::SubLW && bitTest(t + 2, Op::BTFSS, carry))
            loop.kind = CountingLoop::Kind::UpToLimit;
        else if (bitTest(t + 2, Op::BTFSC, zero))
            loop.kind = CountingLoop::Kind::UpToValue;
        else
            return false;
        loop.skip = t + 2;
    } else if (form(t) == OpForm{Op::MovF, Dest::F} && namesCounter(t) && bitTest(t + 1, Op::BTFSC, zero)) {
        loop.kind = CountingLoop::Kind::DownToZero;
        loop.skip = t + 1;
    } else {
        return false;
    }
    const uint32_t jump = loop.skip + 1;
    const uint32_t jumpWidth = JumpWidthAt(jump);
    if (jumpWidth == 0 || (list_.entry(jump).flags & (flag::GotoCall | flag::TargetReturns)) != 0 || !LabelledAt(jump))
        return false;
    loop.testEnd = jump + jumpWidth - 1;
    for (uint32_t k = t + 1; k <= loop.testEnd; ++k)
        if (LabelsAt(k) != 0) return false;

    // The value the counter starts with, stored right before the test.
    const uint32_t before = t - 1;
    if (OpAt(before) == Op::ClrF && namesCounter(before)) {
        loop.init = before;
        loop.first = 0;
    } else if (before >= 2 && OpAt(before) == Op::MovWF && namesCounter(before) && OpAt(before - 1) == Op::MovLW &&
               plainLiteral(before - 1) && LabelsAt(before) == 0) {
        loop.init = before - 1;
        loop.first = static_cast<uint8_t>(list_.entry(before - 1).operand & 0xFF);
    } else {
        return false;
    }
    if (!PlainEntries(loop.init, t - 1) || !loop.FirstTestPasses()) return false;

    // The jump back: the only entry that names a label at the top.
    const uint32_t back = OnlyJumpTo(t);
    if (back <= loop.testEnd + 1 || JumpWidthAt(back) == 0 ||
        (list_.entry(back).flags & (flag::GotoCall | flag::TargetReturns)) != 0)
        return false;
    loop.back = back;
    loop.exit = back + JumpWidthAt(back);
    const uint16_t exitLabel = list_.entry(jump).operand;
    if (list_.FindLabelInsn(exitLabel) != static_cast<int64_t>(loop.exit)) return false;

    // The step right before the jump back, on the straight way, no skip in front of it.
    loop.step = back - 1;
    const Op counts = loop.kind == CountingLoop::Kind::DownToZero ? Op::DecF : Op::IncF;
    if (form(loop.step) != OpForm{counts, Dest::F} || !namesCounter(loop.step) || loop.step <= loop.testEnd ||
        op_class::IsSkip(form(loop.step - 1)) || NamedLabelAt(back) ||
        (list_.entry(loop.step).flags & (flag::ModeWord | flag::DataWord)) != 0 ||
        (list_.entry(back).flags & (flag::ModeWord | flag::DataWord)) != 0)
        return false;
    for (uint32_t k = loop.init; k <= loop.testEnd; ++k)
        if (BankSelectionAt(k) || (list_.entry(k).flags & (flag::ModeWord | flag::DataWord)) != 0) return false;

    // A label at the body's first entry for the jump back to take.
    const uint32_t body = loop.testEnd + 1;
    for (const InsnList::LabelPlace& place : list_.labels())
        if (place.index == body) {
            loop.bodyLabel = place.label;
            break;
        }
    return true;
}

bool WordCountingLoops::ReadAfterJumpOut(const CountingLoop& loop) const {
    for (uint32_t k = loop.testEnd + 1; k < loop.back; ++k) {
        if (!LabelledAt(k)) continue;
        const Op op = OpAt(k);
        if (op != Op::GotoLabel && op != Op::Goto && op != Op::PagedGotoLabel) continue;
        // A procedure entered by a jump comes back to the entry after it, and names no local of this one.
        if ((list_.entry(k).flags & flag::GotoCall) != 0) continue;
        const int64_t target = list_.FindLabelInsn(list_.entry(k).operand);
        if (target < 1) return true;
        const auto at = static_cast<uint32_t>(target);
        if (at > loop.test && at <= loop.exit) continue;
        if (WordReadOnSomeWay(at, loop.file)) return true;
    }
    return false;
}

namespace {
// The label the jump back takes to the body: the one there, or a new one entered with the bank of
// the loop's top.
uint16_t BodyLabel(compiler::InstructionSink& sink, uint16_t existing, uint32_t body, uint16_t topLabel) {
    if (existing != 0) return existing;
    InsnList& list = sink.list();
    const uint16_t label = sink.labels().NewLabel();
    list.DefineInsnLabel(label, body);
    const uint8_t bank = list.GetLabelBank(topLabel);
    if (bank != compiler::kNoLabelBank) list.SetLabelBank(label, bank);
    return label;
}
}  // namespace

uint32_t WordCountingLoops::LoopTestsAtBottom(const CounterQuestion& counter) {
    if (KeptAsItIs()) return 0;
    uint32_t saved = 0;
    for (uint32_t t = 2; t <= list_.count(); ++t) {
        CountingLoop loop;
        if (!CountingLoopAt(t, loop) || loop.kind == CountingLoop::Kind::DownToZero) continue;
        if (!counter(loop.id, loop.file).privateToProcedure) continue;
        // The body reads neither W nor the flags the test leaves before it sets them.
        const uint32_t body = loop.testEnd + 1;
        if (!WordWAndFlagsSetFirst(body, kW | kFlags, kInLoop)) continue;
        const uint16_t topLabel = list_.entry(loop.back).operand;
        const uint16_t bodyLabel = BodyLabel(sink_, loop.bodyLabel, body, topLabel);
        saved += MoveTestToBottom(loop, bodyLabel);
        t = 1;
    }
    return saved;
}

uint32_t WordCountingLoops::CountLoopsDown(const CounterQuestion& counter) {
    if (!isa_.code(Op::DecFSZ, Dest::F) || KeptAsItIs()) return 0;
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
        // MOVF i,F of the test down to 0 leaves only Z (W and the other flags come through it, and
        // DECFSZ changes none of them).
        const unsigned opened = down ? kZero : kW | kFlags;
        if (!WordWAndFlagsSetFirst(body, opened, kInLoop) || !WordWAndFlagsSetFirst(loop.exit, opened, kAfterLoop))
            continue;
        // Only the jumps of the loop enter it, and none comes to the jump back.
        if (!LoopEnclosed(loop)) continue;
        if (!down) {
            bool named = false;
            for (uint32_t k = body; k < loop.step && !named; ++k) {
                const isa::InsnEntry& e = list_.entry(k);
                if (!LabelledAt(k) && !op_class::HasNoFileOperand(OpAt(k)))
                    named = e.fileAddress == loop.file || e.operand == loop.file;
            }
            if (named || WordReadOnSomeWay(loop.exit, loop.file) || ReadAfterJumpOut(loop)) continue;
        }
        // The jump back goes to the body, the step counts down and skips it at 0, the test goes.
        const uint16_t topLabel = list_.entry(loop.back).operand;
        saved += CountDown(loop, BodyLabel(sink_, loop.bodyLabel, body, topLabel));
        t = 1;
    }
    return saved;
}

uint32_t WordCountingLoops::DropTestsAfterCounters(const CounterQuestion& counter) {
    if (KeptAsItIs()) return 0;
    uint32_t saved = 0;
    for (uint32_t i = 2; i <= list_.count(); ++i) {
        const isa::InsnEntry& change = list_.entry(i - 1);
        const isa::InsnEntry& test = list_.entry(i);
        const OpForm f = FormAt(i - 1);
        if ((f != OpForm{Op::IncF, Dest::F} && f != OpForm{Op::DecF, Dest::F}) ||
            FormAt(i) != OpForm{Op::MovF, Dest::F} || test.fileAddress != change.fileAddress ||
            test.operand != change.operand || ((change.flags | test.flags) & flag::LabelOperand) != 0 ||
            (test.flags & flag::IdentifierOperand) == 0 || test.referenceType != change.referenceType)
            continue;
        // A byte of RAM nothing changes behind the code's back: read again it is what the step left.
        if (!counter(test.referenceType, test.fileAddress).plain) continue;
        // The test may carry labels nothing jumps to.
        if (NamedLabelAt(i) || (i > 2 && op_class::IsSkip(FormAt(i - 2)))) continue;
        if (((change.flags | test.flags) & (flag::ModeWord | flag::DataWord)) != 0) continue;
        DropEntries(i, i);
        ++saved;
        --i;
    }
    return saved;
}

}  // namespace zul::wordcore
