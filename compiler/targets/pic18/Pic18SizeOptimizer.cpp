// Branch shortening, and the PIC18 hooks of factoring and reuse.
#include "Pic18SizeOptimizer.h"

#include "CodeLabels.h"
#include "InstructionSink.h"
#include "InsnList.h"
#include "OpClasses.h"
#include "Pic18Layout.h"
#include "ProgramLayout.h"
#include "SelectedPart.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace zul::compiler {

using isa::Op;
namespace flag = isa::InsnFlag;

namespace {
constexpr uint16_t kStatus = 0xFD8;
// PCL, PCLATH, PCLATU and the return stack (STKPTR, TOSL, TOSH, TOSU).
constexpr uint16_t kProgramCounterFirst = 0xFF9;
constexpr uint16_t kProgramCounterLast = 0xFFF;
constexpr int64_t kConditionalReach = 128;
constexpr int64_t kLongReach = 1024;

struct StatusBranch {
    Op test;
    unsigned bit;
    Op branch;
};
// The conditional branch that jumps where BTFSx STATUS,bit; GOTO jumps.
constexpr StatusBranch kStatusBranches[] = {
    {Op::BTFSC, 0, Op::BC},  {Op::BTFSS, 0, Op::BNC},  {Op::BTFSC, 2, Op::BZ}, {Op::BTFSS, 2, Op::BNZ},
    {Op::BTFSC, 3, Op::BOV}, {Op::BTFSS, 3, Op::BNOV}, {Op::BTFSC, 4, Op::BN}, {Op::BTFSS, 4, Op::BNN},
};

std::optional<Op> StatusBranchOpcode(Op test, unsigned bit) {
    for (const StatusBranch& s : kStatusBranches)
        if (s.test == test && s.bit == bit) return s.branch;
    return std::nullopt;
}

const StatusBranch* TestOfBranch(Op branch) {
    for (const StatusBranch& s : kStatusBranches)
        if (s.branch == branch) return &s;
    return nullptr;
}

}  // namespace

// Code that writes PCL (a computed jump) stays as the translator put it.
bool Pic18SizeOptimizer::ProcedureFixed(uint32_t index) const {
    const isa::InsnEntry& e = list().entry(index);
    const Op o = op(index);
    const bool namesFile = !op_class::HasNoFileOperand(o) && !op_class::EndsStraightCode(o) && o != Op::SecondWord;
    if (namesFile && e.fileAddress == 0xFF9) return true;
    return o == Op::SecondWord && op(index - 1) == Op::MovFF && e.fileAddress == 0xFF9;
}

bool Pic18SizeOptimizer::Refused(uint32_t index) const {
    const isa::InsnEntry& e = list().entry(index);
    const Op o = op(index);
    const bool namesFile = (!op_class::HasNoFileOperand(o) && !op_class::EndsStraightCode(o) && o != Op::SecondWord) ||
                           (o == Op::SecondWord && op(index - 1) == Op::MovFF);
    return namesFile && e.fileAddress >= kProgramCounterFirst && e.fileAddress <= kProgramCounterLast;
}

void Pic18SizeOptimizer::OptimizeProcedureCode(uint32_t start, bool labelsNamedElsewhere) {
    CodeGenSettings& settings = sink_.settings();
    if (settings.optimization < 10 || list().count() == 0 || !Optimizable()) return;
    Begin(start, labelsNamedElsewhere);
    LowerLevelAtClrwdt();

    // A procedure generated before this one and never placed leaves nothing to call.
    RestoreSharedSequences();
    const bool factoring = settings.optimization >= 15;
    if (factoring) SpellIncrementsAsAdds();
    ShortenBranches();
    const InsnList unfactored = list();
    FactorProcedure(settings.optimization);
    if (factoring) JoinIncrements();
    DropClearCarryRotations();
    if (!factoring) return;
    // The rotations a shared sequence keeps (and the flags a call leaves unknown) may cost more
    // than the sequences save: then the procedure goes without them.
    InsnList factored = list();
    list() = unfactored;
    JoinIncrements();
    DropClearCarryRotations();
    if (factored.count() <= list().count()) {
        list() = std::move(factored);
        return;
    }
    RestoreSharedSequences();
    stackRoom_.take(0);
}

// The translator marks the CLRF of an element address's high byte when the array lies within one
// page: the RLCF after it rotates in a clear carry, leaving the byte 0 as the CLRF did. What the
// RLCF would leave in the flags differs only in N (and in C where the sum did not set it): below
// level 15 the translator makes the same sum without the RLCF, leaving the flags as the CLRF does,
// and nothing it puts after the sum reads them. So the rotation goes wherever it stays in place,
// also where the way on leaves the procedure or calls before it sets the flags.
void Pic18SizeOptimizer::DropClearCarryRotations() {
    InsnList& l = list();
    for (uint32_t i = 1; i + 1 <= l.count(); ++i) {
        const isa::InsnEntry& clear = l.entry(i);
        const isa::InsnEntry& rotate = l.entry(i + 1);
        if ((clear.flags & flag::CarryClear) == 0 || op(i) != Op::ClrF || op(i + 1) != Op::RLCF || afterSkip(i) ||
            sink_.FormOf(rotate.code)->dest != isa::Dest::F || rotate.fileAddress != clear.fileAddress ||
            rotate.bank != clear.bank || l.HasLabelAt(i + 1) || (rotate.flags & flag::BlockStart) != 0)
            continue;
        l.DeleteInsnRange(i + 1, i + 1);
    }
}

namespace {

// The files an increment and an addition of 1 read differently: W itself (the addition reads the 1
// loaded into it) and the FSR registers' indirect-access files (INDFn, POSTINCn, POSTDECn, PREINCn,
// PLUSWn).
bool ReadsDifferently(const CoreRegisters& registers, uint16_t file) {
    return file == registers.wreg || registers.ThroughPointer(file);
}

}  // namespace

void Pic18SizeOptimizer::SpellIncrementsAsAdds() {
    InsnList& l = list();
    for (uint32_t i = 1; i <= l.count(); ++i) {
        if (op(i) != Op::IncF || sink_.FormOf(l.entry(i).code)->dest != isa::Dest::W ||
            ReadsDifferently(sink_.registers(), l.entry(i).fileAddress) || afterSkip(i) || l.HasLabelAt(i))
            continue;
        // The load goes in front of the bank selections before the increment, none of them a
        // label's place or after a skip.
        uint32_t at = i;
        while (at > 1 && op(at - 1) == Op::MovLB && !afterSkip(at - 1) && !l.HasLabelAt(at - 1)) --at;
        isa::InsnEntry& increment = l.entry(i);
        const isa::InsnEntry first = l.entry(at);
        increment.code = sink_.CodeOf(Op::AddWF, isa::Dest::W);
        isa::InsnEntry load;
        load.code = sink_.CodeOf(Op::MovLW);
        load.operand = load.fileAddress = 1;
        load.bank = first.bank;
        load.sourceLine = first.sourceLine;
        load.flags = static_cast<uint16_t>(first.flags & flag::BlockStart);
        l.entry(at).flags = static_cast<uint16_t>(first.flags & ~flag::BlockStart);
        l.InsertInsn(at, load);
        ++i;
    }
}

void Pic18SizeOptimizer::JoinIncrements() {
    InsnList& l = list();
    for (uint32_t i = 1; i <= l.count(); ++i) {
        if (op(i) != Op::MovLW || l.entry(i).operand != 1 || afterSkip(i)) continue;
        uint32_t add = i + 1;
        while (add <= l.count() && op(add) == Op::MovLB && !l.HasLabelAt(add)) ++add;
        if (add > l.count() || l.HasLabelAt(add) || op(add) != Op::AddWF ||
            sink_.FormOf(l.entry(add).code)->dest != isa::Dest::W ||
            ReadsDifferently(sink_.registers(), l.entry(add).fileAddress))
            continue;
        isa::InsnEntry& increment = l.entry(add);
        increment.code = sink_.CodeOf(Op::IncF, isa::Dest::W);
        const uint16_t start = static_cast<uint16_t>(l.entry(i).flags & flag::BlockStart);
        l.entry(i + 1).flags |= start;
        l.DeleteInsnRange(i, i);
        --i;
    }
}

bool Pic18SizeOptimizer::AfterFactoring() {
    ShortenCalls();
    RestoreReach();
    // A branch that cannot be given back its long form (it follows a skip): the procedure stays
    // as it was before factoring.
    for (uint32_t i = 1; i <= list().count(); ++i) {
        const isa::InsnEntry& e = list().entry(i);
        const Op o = op(i);
        const bool shortForm = o == Op::JumpLabel || o == Op::RCall || o == Op::BRA || op_class::IsConditionalBranch(o);
        if (shortForm && (e.flags & flag::LabelOperand) &&
            !InReach(e.operand, i, op_class::IsConditionalBranch(o) ? kConditionalReach : kLongReach) &&
            address_(e.operand) >= 0)
            return false;
    }
    return true;
}

// BTFSx STATUS,bit; GOTO L -> Bcc L; GOTO L -> BRA L; CALL L -> RCALL L, where in reach.
void Pic18SizeOptimizer::ShortenBranches() {
    InsnList& l = list();
    for (uint32_t i = 1; i <= l.count(); ++i) {
        const Op o = op(i);
        isa::InsnEntry& e = l.entry(i);
        if ((o == Op::BTFSC || o == Op::BTFSS) && e.fileAddress == kStatus && !afterSkip(i) &&
            op(i + 1) == Op::GotoLabel && op(i + 2) == Op::SecondWord && !l.HasLabelAt(i + 1)) {
            const isa::InsnEntry jump = l.entry(i + 1);
            const std::optional<Op> branch = StatusBranchOpcode(o, e.operand % 8);
            if (branch && InReach(jump.operand, i, kConditionalReach)) {
                e.code = sink_.CodeOf(*branch);
                e.operand = e.fileAddress = jump.operand;
                e.referenceType = jump.referenceType;
                e.flags = static_cast<uint16_t>((e.flags & flag::BlockStart) | (jump.flags & ~flag::BlockStart) |
                                                flag::LabelOperand);
                l.DeleteInsnRange(i + 1, i + 2);
                continue;
            }
        }
        if (o == Op::GotoLabel && op(i + 1) == Op::SecondWord && InReach(e.operand, i, kLongReach)) {
            e.code = sink_.CodeOf(Op::JumpLabel);
            l.DeleteInsnRange(i + 1, i + 1);
        }
    }
    ShortenCalls();
}

void Pic18SizeOptimizer::ShortenCalls() {
    InsnList& l = list();
    for (uint32_t i = 1; i <= l.count(); ++i) {
        isa::InsnEntry& e = l.entry(i);
        if (op(i) == Op::CallLabel && op(i + 1) == Op::SecondWord && InReach(e.operand, i, kLongReach)) {
            e.code = sink_.CodeOf(Op::RCall);
            e.flags |= flag::LabelOperand;
            l.DeleteInsnRange(i + 1, i + 1);
        }
    }
}

// Short forms whose target went out of reach (code moved to the end of the list) take their long
// form again, until every one reaches.
void Pic18SizeOptimizer::RestoreReach() {
    InsnList& l = list();
    auto secondWord = [&](const isa::InsnEntry& like) {
        isa::InsnEntry second;
        second.code = sink_.CodeOf(Op::SecondWord);
        second.bank = like.bank;
        second.sourceLine = like.sourceLine;
        return second;
    };
    for (bool changed = true; changed;) {
        changed = false;
        for (uint32_t i = 1; i <= l.count(); ++i) {
            isa::InsnEntry& e = l.entry(i);
            const Op o = op(i);
            if ((e.flags & flag::LabelOperand) == 0 || e.operand == 0 || address_(e.operand) < 0) continue;
            if (op_class::IsConditionalBranch(o) && !afterSkip(i) && !InReach(e.operand, i, kConditionalReach)) {
                const StatusBranch* test = TestOfBranch(o);
                isa::InsnEntry jump = e;
                jump.code = sink_.CodeOf(Op::GotoLabel);
                jump.flags = static_cast<uint16_t>(e.flags & ~flag::BlockStart);
                e.code = sink_.CodeOf(test->test);
                e.operand = static_cast<uint16_t>(kStatus * 8 + test->bit);
                e.fileAddress = kStatus;
                e.referenceType = 0;
                e.flags = static_cast<uint16_t>(e.flags & flag::BlockStart);
                const isa::InsnEntry second = secondWord(jump);
                l.InsertInsn(i + 1, jump);
                l.InsertInsn(i + 2, second);
                changed = true;
            } else if ((o == Op::JumpLabel || o == Op::BRA || o == Op::RCall) && !InReach(e.operand, i, kLongReach)) {
                e.code = sink_.CodeOf(o == Op::RCall ? Op::CallLabel : Op::GotoLabel);
                const isa::InsnEntry second = secondWord(e);
                l.InsertInsn(i + 1, second);
                changed = true;
            }
        }
    }
}

}  // namespace zul::compiler

namespace zul::pic18 {

std::unique_ptr<compiler::SizeOptimizer> Pic18Layout::MakeSizeOptimizer(compiler::ProgramLayout& layout) const {
    return std::make_unique<compiler::Pic18SizeOptimizer>(
        layout.sink(), layout.tables().labels, [&layout](uint16_t label) { return layout.GetLabelAddress(label); },
        compiler::ProcedureStackRoom(layout));
}

}  // namespace zul::pic18
