// Branch shortening, factoring of repeated sequences and their reuse across procedures.
#include "Pic18SizeOptimizer.h"

#include "CallTree.h"
#include "CodeLabels.h"
#include "CompileSession.h"
#include "InstructionSink.h"
#include "OpClasses.h"
#include "Pic18Layout.h"
#include "ProgramLayout.h"
#include "SelectedPart.h"

#include <algorithm>
#include <map>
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
constexpr uint16_t kUntouchableFlags = flag::ModeWord | flag::DataWord | flag::RawWord;
constexpr int64_t kConditionalReach = 128;
constexpr int64_t kLongReach = 1024;
constexpr size_t kMostCopies = 256;

struct StatusBranch {
    Op test;
    unsigned bit;
    Op branch;
};
// The conditional branch that jumps where BTFSx STATUS,bit; GOTO jumps.
constexpr StatusBranch kStatusBranches[] = {
    {Op::BTFSC, 0, Op::BC}, {Op::BTFSS, 0, Op::BNC}, {Op::BTFSC, 2, Op::BZ},  {Op::BTFSS, 2, Op::BNZ},
    {Op::BTFSC, 3, Op::BOV}, {Op::BTFSS, 3, Op::BNOV}, {Op::BTFSC, 4, Op::BN}, {Op::BTFSS, 4, Op::BNN},
};

std::optional<Op> StatusBranchOpcode(Op test, unsigned bit)
{
    for (const StatusBranch& s : kStatusBranches)
        if (s.test == test && s.bit == bit) return s.branch;
    return std::nullopt;
}

const StatusBranch* TestOfBranch(Op branch)
{
    for (const StatusBranch& s : kStatusBranches)
        if (s.branch == branch) return &s;
    return nullptr;
}

// Instructions a subroutine cannot hold: they return, touch the return stack or stop the part.
bool endsOrTouchesStack(Op op)
{
    switch (op) {
    case Op::Return: case Op::ReturnFast: case Op::RetFIE: case Op::RetFIEFast: case Op::RetLW: case Op::Push:
    case Op::Pop: case Op::Reset: case Op::CallFast: case Op::Sleep: case Op::Trap: case Op::TRet:
        return true;
    default:
        return false;
    }
}
}  // namespace

Pic18SizeOptimizer::Pic18SizeOptimizer(InstructionSink& sink, CodeLabels& labels, LabelAddress address,
                                       StackRoom stackRoom)
    : sink_(sink), labels_(labels), address_(std::move(address)), stackRoom_(std::move(stackRoom))
{
}

void Pic18SizeOptimizer::ResetSharedSequences()
{
    sequences_.clear();
    sharedEntries_.clear();
    keptSequences_ = keptEntries_ = 0;
}

void Pic18SizeOptimizer::KeepSharedSequences()
{
    keptSequences_ = sequences_.size();
    keptEntries_ = sharedEntries_.size();
}

void Pic18SizeOptimizer::RestoreSharedSequences()
{
    sequences_.resize(std::min(sequences_.size(), keptSequences_));
    sharedEntries_.resize(std::min(sharedEntries_.size(), keptEntries_));
}

// --- predicates ---------------------------------------------------------------------------------

InsnList& Pic18SizeOptimizer::list() const { return sink_.list(); }

Op Pic18SizeOptimizer::op(uint32_t index) const
{
    if (index < 1 || index > list().count()) return Op::EmptySlot;
    const std::optional<isa::OpForm> f = sink_.FormOf(list().entry(index).code);
    return f ? f->op : Op::EmptySlot;
}

bool Pic18SizeOptimizer::isSkip(uint32_t index) const
{
    if (index < 1 || index > list().count()) return false;
    const std::optional<isa::OpForm> f = sink_.FormOf(list().entry(index).code);
    return f && op_class::IsSkip(*f);
}

bool Pic18SizeOptimizer::isBranch(uint32_t index) const
{
    const Op o = op(index);
    if (o == Op::JumpLabel || o == Op::GotoLabel || o == Op::RelJumpLabel) return true;
    return (o == Op::BRA || op_class::IsConditionalBranch(o)) && (list().entry(index).flags & flag::LabelOperand);
}

bool Pic18SizeOptimizer::isCallForm(uint32_t index) const
{
    const Op o = op(index);
    return o == Op::CallLabel || (o == Op::RCall && (list().entry(index).flags & flag::LabelOperand));
}

uint16_t Pic18SizeOptimizer::SubroutineDepth(uint16_t label) const
{
    if (subroutineLabels_.count(label) == 0) {
        for (const SharedSequence& s : sequences_)
            if (s.label == label) return s.depth;
        return 0;
    }
    uint16_t inner = 0;
    for (uint32_t i = list().LabelInsnIndex(label); i >= 1 && i <= list().count() && op(i) != Op::Return; ++i)
        if (isCallForm(i) && list().entry(i).operand != label) inner = std::max(inner, SubroutineDepth(list().entry(i).operand));
    return static_cast<uint16_t>(inner + 1);
}

uint16_t Pic18SizeOptimizer::DeepestSubroutineCall() const
{
    uint16_t deepest = 0;
    for (uint32_t i = 1; i <= list().count(); ++i)
        if (isCallForm(i)) deepest = std::max(deepest, SubroutineDepth(list().entry(i).operand));
    return deepest;
}

// Code whose words must stay where the translator put them: computed jumps, data, raw words, code
// stored under the mode word, and branches given as numbers.
bool Pic18SizeOptimizer::Optimizable() const
{
    for (uint32_t i = 1; i <= list().count(); ++i) {
        const isa::InsnEntry& e = list().entry(i);
        const Op o = op(i);
        if (e.flags & kUntouchableFlags) return false;
        if ((o == Op::BRA || o == Op::RCall || o == Op::Goto || o == Op::Call || op_class::IsConditionalBranch(o)) &&
            (e.flags & flag::LabelOperand) == 0)
            return false;
        const bool namesFile = !op_class::HasNoFileOperand(o) && !op_class::EndsStraightCode(o) && o != Op::SecondWord;
        if (namesFile && e.fileAddress == 0xFF9) return false;
        if (o == Op::SecondWord && op(i - 1) == Op::MovFF && e.fileAddress == 0xFF9) return false;
    }
    return true;
}

bool Pic18SizeOptimizer::InReach(uint16_t label, uint32_t index, int64_t words) const
{
    // Label 0 is a jump whose target is filled in later (the return jump of a procedure entered
    // by a jump): it keeps its long form.
    if (label == 0 || label == kNoLabelMark) return false;
    const int64_t target = address_(label);
    if (target < 0) return false;
    const int64_t position = int64_t{start_} + index;
    return target < position ? position - target <= words : target - position < words;
}

// --- the procedure --------------------------------------------------------------------------------

void Pic18SizeOptimizer::OptimizeProcedureCode(uint32_t start, bool labelsNamedElsewhere)
{
    CodeGenSettings& settings = sink_.settings();
    if (settings.optimization < 10 || list().count() == 0 || !Optimizable()) return;
    start_ = start;
    labelsNamedElsewhere_ = labelsNamedElsewhere;
    subroutineLabels_.clear();
    for (uint32_t i = 1; i <= list().count(); ++i)
        if (op(i) == Op::ClrWdt && settings.optimization > 15) settings.optimization = 15;

    // A procedure generated before this one and never placed leaves nothing to call.
    RestoreSharedSequences();
    ShortenBranches();
    const uint16_t level = settings.optimization;
    if (level < 15 || !stackRoom_.fits(1)) return;

    const InsnList before = list();
    if (level > 15) {
        ReuseSharedSequences();
        ShortenCalls();
    }
    FactorRepeatedSequences(level > 15);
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
            address_(e.operand) >= 0) {
            list() = before;
            RestoreSharedSequences();
            return;
        }
    }
    // A subroutine may call one recorded earlier: each such call is one level more.
    const uint16_t levels = DeepestSubroutineCall();
    if (levels > 1 && !stackRoom_.fits(levels)) {
        list() = before;
        RestoreSharedSequences();
        return;
    }
    if (levels > 0) stackRoom_.take(levels);
}

// BTFSx STATUS,bit; GOTO L -> Bcc L; GOTO L -> BRA L; CALL L -> RCALL L, where in reach.
void Pic18SizeOptimizer::ShortenBranches()
{
    InsnList& l = list();
    for (uint32_t i = 1; i <= l.count(); ++i) {
        const Op o = op(i);
        isa::InsnEntry& e = l.entry(i);
        if ((o == Op::BTFSC || o == Op::BTFSS) && e.fileAddress == kStatus && !afterSkip(i) && op(i + 1) == Op::GotoLabel &&
            op(i + 2) == Op::SecondWord && !l.HasLabelAt(i + 1)) {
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

void Pic18SizeOptimizer::ShortenCalls()
{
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
void Pic18SizeOptimizer::RestoreReach()
{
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

// --- factoring ----------------------------------------------------------------------------------

void Pic18SizeOptimizer::BuildDisplacements()
{
    const InsnList& l = list();
    displacement_.assign(l.count() + 2, 0);
    int32_t marker = -2;
    for (uint32_t i = 1; i <= l.count(); ++i) {
        const uint16_t label = l.entry(i).operand;
        if (isBranch(i)) {
            const uint32_t target = l.LabelInsnIndex(label);
            if (target != 0) displacement_[i] = static_cast<int32_t>(target) - static_cast<int32_t>(i);
        } else if (isCallForm(i) && subroutineLabels_.count(label) != 0) {
            displacement_[i] = marker--;
        }
    }
}

namespace {
std::vector<uint16_t> labelsAt(const InsnList& l, uint32_t index)
{
    std::vector<uint16_t> found;
    for (const InsnList::LabelPlace& place : l.labels())
        if (place.index == index) found.push_back(place.label);
    return found;
}
}  // namespace

bool Pic18SizeOptimizer::InnerLabelsLocal(uint32_t q, uint32_t d) const
{
    const InsnList& l = list();
    for (const InsnList::LabelPlace& place : l.labels()) {
        if (place.index <= q || place.index >= q + d) continue;
        bool used = false;
        for (uint32_t r = 1; r <= l.count(); ++r) {
            const isa::InsnEntry& e = l.entry(r);
            if (e.operand != place.label || !(isBranch(r) || isCallForm(r) || (e.flags & flag::LabelOperand) ||
                                              op(r) == Op::MovPHW || op(r) == Op::MovPLW || op(r) == Op::MovPUW ||
                                              op(r) == Op::DataLabel))
                continue;
            if (!isBranch(r) || r < q || r >= q + d) return false;
            used = true;
        }
        if (!used && labelsNamedElsewhere_) return false;
    }
    return true;
}

bool Pic18SizeOptimizer::ExtendCandidate(uint32_t a, uint32_t start, uint32_t& end) const
{
    const InsnList& l = list();
    const isa::InsnEntry& e = l.entry(a);
    const Op o = op(a);
    if (endsOrTouchesStack(o) || (e.flags & kUntouchableFlags) || o == Op::EmptySlot) return false;
    const bool namesFile = (!op_class::HasNoFileOperand(o) && !op_class::EndsStraightCode(o) && o != Op::SecondWord) ||
                           (o == Op::SecondWord && op(a - 1) == Op::MovFF);
    if (namesFile && e.fileAddress >= kProgramCounterFirst && e.fileAddress <= kProgramCounterLast) return false;
    if (op_class::EndsStraightCode(o) && !isBranch(a) && !isCallForm(a)) return false;

    if (a != start) {
        for (uint16_t label : labelsAt(l, a)) {
            bool used = false;
            for (uint32_t r = 1; r <= l.count(); ++r) {
                const isa::InsnEntry& user = l.entry(r);
                if (user.operand != label || !(isBranch(r) || isCallForm(r) || (user.flags & flag::LabelOperand) ||
                                               op(r) == Op::MovPHW || op(r) == Op::MovPLW || op(r) == Op::MovPUW ||
                                               op(r) == Op::DataLabel))
                    continue;
                if (!isBranch(r) || r < start) return false;
                end = std::max(end, r);
                used = true;
            }
            // A label no branch of the list uses may be used by the procedure's jump tables.
            if (!used && labelsNamedElsewhere_) return false;
        }
    }
    if (isBranch(a)) {
        const int32_t d = displacement_[a];
        if (d == 0 || static_cast<int64_t>(a) + d < start) return false;
        end = std::max(end, static_cast<uint32_t>(static_cast<int64_t>(a) + d));
    }
    while (end <= limit_ && (isSkip(end) || (sink_.isa().isTwoWord(l.entry(end).code) && op(end + 1) == Op::SecondWord)))
        ++end;
    return end <= limit_;
}

bool Pic18SizeOptimizer::Equal(uint32_t x, uint32_t y) const
{
    const isa::InsnEntry& a = list().entry(x);
    const isa::InsnEntry& b = list().entry(y);
    if (a.code != b.code || displacement_[x] != displacement_[y]) return false;
    return isBranch(x) || (a.operand == b.operand && a.fileAddress == b.fileAddress);
}

Pic18SizeOptimizer::Copy Pic18SizeOptimizer::FindRepeats(uint32_t start, uint32_t end) const
{
    const uint32_t d = end - start + 1;
    Copy copy;
    for (uint32_t b = end + 1; b + d - 1 <= limit_ && copy.places.size() < kMostCopies;) {
        bool same = !afterSkip(b) && op(b) != Op::SecondWord;
        for (uint32_t k = 0; k < d && same; ++k) same = Equal(start + k, b + k);
        if (same && InnerLabelsLocal(b, d)) {
            copy.places.push_back(b);
            b += d;
        } else {
            ++b;
        }
    }
    // Every place becomes a two-word CALL; the subroutine adds the sequence and a RETURN.
    const int places = static_cast<int>(copy.places.size()) + 1;
    copy.saving = copy.places.empty() ? 0 : places * (static_cast<int>(d) - 2) - static_cast<int>(d) - 1;
    return copy;
}

void Pic18SizeOptimizer::FactorRepeatedSequences(bool record)
{
    CodeGenSettings& settings = sink_.settings();
    BuildDisplacements();
    limit_ = list().count();
    uint32_t pos = 1;
    while (pos + 3 < limit_) {
        if (op(pos) == Op::ClrWdt && settings.optimization > 15) {
            settings.optimization = 15;
            record = false;
        }
        // A sequence starts neither on a second word nor right after a skip (a skip followed by a
        // two-word instruction needs two steps).
        while (pos != 1 && pos + 3 < limit_ && (op(pos) == Op::SecondWord || afterSkip(pos))) ++pos;
        if (pos + 3 >= limit_) break;
        int best = 0;
        uint32_t bestEnd = 0;
        for (uint32_t end = pos + 1; 2 * end <= limit_ + pos - 1;) {
            bool accepted = true;
            for (uint32_t a = pos; a <= end && accepted; ++a) accepted = ExtendCandidate(a, pos, end);
            if (!accepted) break;
            const Copy copy = FindRepeats(pos, end);
            if (copy.places.empty()) break;  // no longer sequence repeats either
            if (copy.saving > best) {
                best = copy.saving;
                bestEnd = end;
            }
            ++end;
        }
        pos = best > 0 ? FactorSequence(pos, bestEnd, record) : pos + 1;
    }
}

void Pic18SizeOptimizer::ReplaceWithCall(uint32_t at, uint32_t length, uint16_t label)
{
    InsnList& l = list();
    isa::InsnEntry& call = l.entry(at);
    call.code = sink_.CodeOf(Op::CallLabel);
    call.operand = call.fileAddress = label;
    call.referenceType = 0;
    call.flags = static_cast<uint16_t>((call.flags & flag::BlockStart) | flag::LabelOperand);
    isa::InsnEntry& second = l.entry(at + 1);
    second.code = sink_.CodeOf(Op::SecondWord);
    second.operand = second.fileAddress = second.referenceType = 0;
    second.flags = 0;
    // Both words list under the call's line (the sequence may have begun at the end of a line).
    second.sourceLine = call.sourceLine;
    second.bank = call.bank;
    if (length > 2) l.DeleteInsnRange(at + 2, at + length - 1);
}

uint32_t Pic18SizeOptimizer::FactorSequence(uint32_t a, uint32_t e, bool record)
{
    InsnList& l = list();
    const uint16_t subroutine = labels_.NewLabel();
    const Copy copy = FindRepeats(a, e);
    const uint32_t d = e - a + 1;

    // The subroutine's body: the sequence, its branches following new labels.
    std::vector<isa::InsnEntry> body;
    std::vector<int32_t> bodyDisplacement;
    std::vector<std::vector<uint16_t>> bodyLabels(d);
    std::map<uint16_t, uint16_t> renamed;
    for (uint16_t label : labelsAt(l, a)) renamed[label] = subroutine;
    for (uint32_t k = 1; k < d; ++k)
        for (uint16_t label : labelsAt(l, a + k)) {
            const uint16_t fresh = labels_.NewLabel();
            renamed[label] = fresh;
            bodyLabels[k].push_back(fresh);
        }
    for (uint32_t k = 0; k < d; ++k) {
        isa::InsnEntry entry = l.entry(a + k);
        bodyDisplacement.push_back(displacement_[a + k]);
        if (isBranch(a + k)) {
            const auto it = renamed.find(entry.operand);
            if (it != renamed.end()) entry.operand = entry.fileAddress = it->second;
        }
        entry.flags = static_cast<uint16_t>(entry.flags & ~flag::BlockStart);
        if (k == 0 || !bodyLabels[k].empty()) entry.flags |= flag::BlockStart;
        body.push_back(entry);
    }

    for (auto place = copy.places.rbegin(); place != copy.places.rend(); ++place) ReplaceWithCall(*place, d, subroutine);
    ReplaceWithCall(a, d, subroutine);
    limit_ -= static_cast<uint32_t>(copy.places.size() + 1) * (d - 2);
    subroutineLabels_.insert(subroutine);

    if (record) {
        sequences_.push_back({subroutine, sharedEntries_.size(), d, 1});
        for (uint32_t k = 0; k < d; ++k) sharedEntries_.push_back({body[k], bodyDisplacement[k]});
    }
    l.DefineInsnLabel(subroutine, l.count() + 1);
    for (uint32_t k = 0; k < d; ++k) {
        l.Append(body[k]);
        for (uint16_t label : bodyLabels[k]) l.DefineInsnLabel(label, l.count());
    }
    isa::InsnEntry ret = body.back();
    ret.code = sink_.CodeOf(Op::Return);
    ret.operand = ret.fileAddress = ret.referenceType = 0;
    ret.flags = 0;
    l.Append(ret);
    if (record) sequences_.back().depth = SubroutineDepth(subroutine);
    BuildDisplacements();
    return a + 2;
}

// --- reuse across procedures --------------------------------------------------------------------

bool Pic18SizeOptimizer::MatchSharedSequence(const SharedSequence& sequence, uint32_t b) const
{
    const InsnList& l = list();
    if (b + sequence.length - 1 > l.count() || afterSkip(b) || op(b) == Op::SecondWord) return false;
    for (uint32_t k = 0; k < sequence.length; ++k) {
        const SharedEntry& shared = sharedEntries_[sequence.first + k];
        const isa::InsnEntry& e = l.entry(b + k);
        if (e.code != shared.entry.code || displacement_[b + k] != shared.displacement) return false;
        if (!isBranch(b + k) && (e.operand != shared.entry.operand || e.fileAddress != shared.entry.fileAddress))
            return false;
        if (isBranch(b + k) && shared.displacement == 0) return false;
    }
    return InnerLabelsLocal(b, static_cast<uint32_t>(sequence.length));
}

void Pic18SizeOptimizer::ReuseSharedSequences()
{
    BuildDisplacements();
    for (const SharedSequence& sequence : sequences_) {
        for (uint32_t b = 1; b + 1 <= list().count(); ++b) {
            if (!MatchSharedSequence(sequence, b)) continue;
            ReplaceWithCall(b, static_cast<uint32_t>(sequence.length), sequence.label);
            BuildDisplacements();
            ++b;
        }
    }
}

}  // namespace zul::compiler

namespace zul::pic18 {

// A procedure that calls subroutines of its own runs one level deeper than the call tree says (more
// when a subroutine calls one recorded earlier), and so does everything it calls. With those levels
// for it and for every procedure placed so far that took some, the deepest main-line use and the
// deepest interrupt use on top of it must fit the part's return stack.
std::unique_ptr<compiler::SizeOptimizer> Pic18Layout::MakeSizeOptimizer(compiler::ProgramLayout& layout) const
{
    compiler::CompileSession& session = layout.session();
    auto deeper = std::make_shared<std::vector<uint8_t>>();
    auto with = [&layout, deeper](uint16_t extra) {
        std::vector<uint8_t> levels = *deeper;
        const uint16_t n = layout.ProcedureBeingGenerated();
        levels.resize(std::max<size_t>(levels.size(), n + 1u), 0);
        levels[n] = static_cast<uint8_t>(std::min<uint16_t>(extra, 255));
        return levels;
    };
    compiler::Pic18SizeOptimizer::StackRoom room{
        [&session, with](uint16_t extra) {
            const compiler::StackDepths depths = session.callTree().GetStackDepths(with(extra));
            return depths.main + depths.worstInterrupt <= session.part().PartStackSize();
        },
        [deeper, with](uint16_t extra) { *deeper = with(extra); },
    };
    return std::make_unique<compiler::Pic18SizeOptimizer>(
        layout.sink(), session.labels(), [&layout](uint16_t label) { return layout.GetLabelAddress(label); },
        std::move(room));
}

}  // namespace zul::pic18
