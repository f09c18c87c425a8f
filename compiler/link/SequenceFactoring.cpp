// Factoring of repeated sequences and their reuse across procedures.
#include "SequenceFactoring.h"

#include "CodeLabels.h"
#include "InstructionSink.h"
#include "OpClasses.h"
#include "ProgramLayout.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

namespace zul::compiler {

using isa::Op;
namespace flag = isa::InsnFlag;

namespace {
constexpr uint16_t kUntouchableFlags = flag::ModeWord | flag::DataWord | flag::RawWord;
constexpr size_t kMostCopies = 256;

// Instructions a subroutine cannot hold: they return, touch the return stack or stop the part.
bool endsOrTouchesStack(Op op) {
    switch (op) {
    case Op::Return:
    case Op::ReturnFast:
    case Op::RetFIE:
    case Op::RetFIEFast:
    case Op::RetLW:
    case Op::Push:
    case Op::Pop:
    case Op::Reset:
    case Op::CallFast:
    case Op::Sleep:
    case Op::Trap:
    case Op::TRet:
        return true;
    default:
        return false;
    }
}

std::vector<uint16_t> labelsAt(const InsnList& l, uint32_t index) {
    std::vector<uint16_t> found;
    for (const InsnList::LabelPlace& place : l.labels())
        if (place.index == index) found.push_back(place.label);
    return found;
}
}  // namespace

SequenceFactoring::SequenceFactoring(InstructionSink& sink, CodeLabels& labels, LabelAddress address,
                                     StackRoom stackRoom)
    : sink_(sink), labels_(labels), address_(std::move(address)), stackRoom_(std::move(stackRoom)) {}

void SequenceFactoring::ResetSharedSequences() {
    sequences_.clear();
    sharedEntries_.clear();
    keptSequences_ = keptEntries_ = 0;
}

void SequenceFactoring::KeepSharedSequences() {
    keptSequences_ = sequences_.size();
    keptEntries_ = sharedEntries_.size();
}

void SequenceFactoring::RestoreSharedSequences() {
    sequences_.resize(std::min(sequences_.size(), keptSequences_));
    sharedEntries_.resize(std::min(sharedEntries_.size(), keptEntries_));
}

// --- predicates ---------------------------------------------------------------------------------

InsnList& SequenceFactoring::list() const { return sink_.list(); }

Op SequenceFactoring::op(uint32_t index) const {
    if (index < 1 || index > list().count()) return Op::EmptySlot;
    const std::optional<isa::OpForm> f = sink_.FormOf(list().entry(index).code);
    return f ? f->op : Op::EmptySlot;
}

bool SequenceFactoring::isSkip(uint32_t index) const {
    if (index < 1 || index > list().count()) return false;
    const std::optional<isa::OpForm> f = sink_.FormOf(list().entry(index).code);
    return f && op_class::IsSkip(*f);
}

bool SequenceFactoring::isBranch(uint32_t index) const {
    const Op o = op(index);
    if (o == Op::JumpLabel || o == Op::GotoLabel || o == Op::RelJumpLabel) return true;
    if ((o == Op::BRA || op_class::IsConditionalBranch(o)) && (list().entry(index).flags & flag::LabelOperand))
        return true;
    return IsCoreLabelJump(index);
}

bool SequenceFactoring::isCallForm(uint32_t index) const {
    const Op o = op(index);
    return o == Op::CallLabel || (o == Op::RCall && (list().entry(index).flags & flag::LabelOperand));
}

uint16_t SequenceFactoring::SubroutineDepth(uint16_t label) const {
    if (subroutineLabels_.count(label) == 0) {
        for (const SharedSequence& s : sequences_)
            if (s.label == label) return s.depth;
        return 0;
    }
    uint16_t inner = 0;
    for (uint32_t i = list().LabelInsnIndex(label); i >= 1 && i <= list().count() && !endsOrTouchesStack(op(i)); ++i)
        if (isCallForm(i) && list().entry(i).operand != label)
            inner = std::max(inner, SubroutineDepth(list().entry(i).operand));
    return static_cast<uint16_t>(inner + 1);
}

uint16_t SequenceFactoring::DeepestSubroutineCall() const {
    uint16_t deepest = 0;
    for (uint32_t i = 1; i <= list().count(); ++i)
        if (isCallForm(i)) deepest = std::max(deepest, SubroutineDepth(list().entry(i).operand));
    return deepest;
}

// The index just past a stretch of data words that starts at `index`, when the code jumps over the
// stretch (the instruction before it is an unconditional jump, not after a skip, to a label on the
// instruction just past it) and the stretch begins at a label: a table read through its label (the
// initial-value table), which moves with the code like any labelled place. 0 otherwise.
uint32_t SequenceFactoring::JumpedOverDataEnd(uint32_t index) const {
    const InsnList& l = list();
    if (!l.HasLabelAt(index)) return 0;
    uint32_t end = index;
    while (end <= l.count() && op(end) == Op::DataWord && (l.entry(end).flags & flag::ModeWord) == 0) ++end;
    if (end == index || end > l.count()) return 0;
    uint32_t jump = index - 1;
    if (jump >= 1 && op(jump) == Op::SecondWord) --jump;
    const Op o = op(jump);
    if (jump < 1 || afterSkip(jump) || !(o == Op::GotoLabel || o == Op::JumpLabel)) return 0;
    const uint16_t target = l.entry(jump).operand;
    return l.LabelInsnIndex(target) == end ? end : 0;
}

// Code whose words must stay where the translator put them: computed jumps, data (but data the code
// jumps over and reads through its label), raw words, code stored under the mode word, and branches
// given as numbers.
bool SequenceFactoring::Optimizable() const {
    for (uint32_t i = 1; i <= list().count(); ++i) {
        const isa::InsnEntry& e = list().entry(i);
        const Op o = op(i);
        if (const uint32_t end = o == Op::DataWord ? JumpedOverDataEnd(i) : 0; end != 0) {
            i = end - 1;
            continue;
        }
        if (e.flags & kUntouchableFlags) return false;
        if ((o == Op::BRA || o == Op::RCall || o == Op::Goto || o == Op::Call || op_class::IsConditionalBranch(o)) &&
            (e.flags & flag::LabelOperand) == 0)
            return false;
        if (ProcedureFixed(i)) return false;
    }
    return true;
}

bool SequenceFactoring::InReach(uint16_t label, uint32_t index, int64_t words) const {
    // Label 0 is a jump whose target is filled in later (the return jump of a procedure entered
    // by a jump): it keeps its long form.
    if (label == 0 || label == kNoLabelMark) return false;
    const int64_t target = address_(label);
    if (target < 0) return false;
    const int64_t position = int64_t{start_} + index;
    return target < position ? position - target <= words : target - position < words;
}

// --- the procedure --------------------------------------------------------------------------------

void SequenceFactoring::Begin(uint32_t start, bool labelsNamedElsewhere) {
    start_ = start;
    labelsNamedElsewhere_ = labelsNamedElsewhere;
    noInnerLabels_ = false;
    subroutineLabels_.clear();
}

void SequenceFactoring::LowerLevelAtClrwdt() {
    CodeGenSettings& settings = sink_.settings();
    for (uint32_t i = 1; i <= list().count(); ++i)
        if (op(i) == Op::ClrWdt && settings.optimization > 15) settings.optimization = 15;
}

void SequenceFactoring::FactorProcedure(uint16_t level) {
    if (level < 15 || !stackRoom_.fits(1)) return;

    const InsnList before = list();
    if (level > 15) {
        ReuseSharedSequences();
        AfterReuse();
    }
    FactorRepeatedSequences(level > 15);
    if (!AfterFactoring()) {
        list() = before;
        RestoreSharedSequences();
        return;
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

// --- factoring ----------------------------------------------------------------------------------

void SequenceFactoring::BuildDisplacements() {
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
    ListChanged();
}

bool SequenceFactoring::InnerLabelsLocal(uint32_t q, uint32_t d) const {
    const InsnList& l = list();
    for (const InsnList::LabelPlace& place : l.labels()) {
        if (place.index <= q || place.index >= q + d) continue;
        if (noInnerLabels_) return false;
        bool used = false;
        for (uint32_t r = 1; r <= l.count(); ++r) {
            const isa::InsnEntry& e = l.entry(r);
            if (e.operand != place.label ||
                !(isBranch(r) || isCallForm(r) || (e.flags & flag::LabelOperand) || op(r) == Op::MovPHW ||
                  op(r) == Op::MovPLW || op(r) == Op::MovPUW || op(r) == Op::DataLabel))
                continue;
            if (!isBranch(r) || r < q || r >= q + d) return false;
            used = true;
        }
        if (!used && labelsNamedElsewhere_) return false;
    }
    return true;
}

bool SequenceFactoring::ExtendCandidate(uint32_t a, uint32_t start, uint32_t& end) const {
    const InsnList& l = list();
    const isa::InsnEntry& e = l.entry(a);
    const Op o = op(a);
    if (endsOrTouchesStack(o) || (e.flags & kUntouchableFlags) || o == Op::EmptySlot) return false;
    if (Refused(a) || KeptInPlace(a)) return false;
    if (op_class::EndsStraightCode(o) && !isBranch(a) && !isCallForm(a)) return false;

    if (a != start) {
        if (noInnerLabels_ && l.HasLabelAt(a)) return false;
        for (uint16_t label : labelsAt(l, a)) {
            bool used = false;
            for (uint32_t r = 1; r <= l.count(); ++r) {
                const isa::InsnEntry& user = l.entry(r);
                if (user.operand != label ||
                    !(isBranch(r) || isCallForm(r) || (user.flags & flag::LabelOperand) || op(r) == Op::MovPHW ||
                      op(r) == Op::MovPLW || op(r) == Op::MovPUW || op(r) == Op::DataLabel))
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
    while (end <= limit_ &&
           (isSkip(end) || (sink_.isa().isTwoWord(l.entry(end).code) && op(end + 1) == Op::SecondWord)))
        ++end;
    return end <= limit_;
}

bool SequenceFactoring::Equal(uint32_t x, uint32_t y) const {
    const isa::InsnEntry& a = list().entry(x);
    const isa::InsnEntry& b = list().entry(y);
    if (a.code != b.code || displacement_[x] != displacement_[y] || !SameContext(a, b)) return false;
    return isBranch(x) || (a.operand == b.operand && a.fileAddress == b.fileAddress);
}

bool SequenceFactoring::FoldsLoadIntoReturn(uint32_t end) const {
    // After a skip the load is conditional: a skipped return would run past the subroutine's end.
    return !ReturnKeepsW() && op(end) == Op::MovLW && !afterSkip(end);
}

bool SequenceFactoring::ReturnFitsBefore(uint32_t next, bool folds) const {
    return ReturnKeepsW() || folds || (next <= list().count() && WLoadedAt(next));
}

SequenceFactoring::Copy SequenceFactoring::FindRepeats(uint32_t start, uint32_t end) const {
    const uint32_t d = end - start + 1;
    const bool folds = FoldsLoadIntoReturn(end);
    Copy copy;
    for (uint32_t b = end + 1; b + d - 1 <= limit_ && copy.places.size() < kMostCopies;) {
        bool same = !afterSkip(b) && op(b) != Op::SecondWord && SiteAllowed(b);
        for (uint32_t k = 0; k < d && same; ++k) same = Equal(start + k, b + k) && !KeptInPlace(b + k);
        const bool repeat = same && InnerLabelsLocal(b, d);
        if (repeat) copy.repeats = true;
        if (repeat && ReturnFitsBefore(b + d, folds)) {
            copy.places.push_back(b);
            b += d;
        } else {
            ++b;
        }
    }
    // Every place becomes a call; the subroutine adds the sequence and a return.
    const int places = static_cast<int>(copy.places.size()) + 1;
    const int call = static_cast<int>(CallWords());
    copy.saving = copy.places.empty() ? 0 : places * (static_cast<int>(d) - call) - static_cast<int>(d) - 1;
    // A final MOVLW becomes the return itself; without one, the first place needs W dead after it too.
    if (folds && !copy.places.empty()) ++copy.saving;
    if (!ReturnFitsBefore(end + 1, folds)) copy.saving = 0;
    return copy;
}

void SequenceFactoring::FactorRepeatedSequences(bool record) {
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
        // two-word instruction needs two steps), nor where a call cannot stand.
        while (pos != 1 && pos + 3 < limit_ && (op(pos) == Op::SecondWord || afterSkip(pos))) ++pos;
        while (pos + 3 < limit_ && !SiteAllowed(pos)) ++pos;
        if (pos + 3 >= limit_) break;
        int best = 0;
        uint32_t bestEnd = 0;
        for (uint32_t end = pos + 1; 2 * end <= limit_ + pos - 1;) {
            bool accepted = true;
            for (uint32_t a = pos; a <= end && accepted; ++a) accepted = ExtendCandidate(a, pos, end);
            if (!accepted) break;
            const Copy copy = FindRepeats(pos, end);
            if (!copy.repeats) break;  // no longer sequence repeats either
            if (copy.saving > best) {
                best = copy.saving;
                bestEnd = end;
            }
            ++end;
        }
        pos = best > 0 ? FactorSequence(pos, bestEnd, record) : pos + 1;
    }
}

void SequenceFactoring::ReplaceWithCall(uint32_t at, uint32_t length, uint16_t label) {
    InsnList& l = list();
    isa::InsnEntry& call = l.entry(at);
    call.code = sink_.CodeOf(Op::CallLabel);
    call.operand = call.fileAddress = label;
    call.referenceType = 0;
    call.flags = static_cast<uint16_t>((call.flags & flag::BlockStart) | flag::LabelOperand);
    if (CallWords() == 1) {
        if (length > 1) l.DeleteInsnRange(at + 1, at + length - 1);
        return;
    }
    isa::InsnEntry& second = l.entry(at + 1);
    second.code = sink_.CodeOf(Op::SecondWord);
    second.operand = second.fileAddress = second.referenceType = 0;
    second.flags = 0;
    // Both words list under the call's line (the sequence may have begun at the end of a line).
    second.sourceLine = call.sourceLine;
    second.bank = call.bank;
    if (length > 2) l.DeleteInsnRange(at + 2, at + length - 1);
}

uint32_t SequenceFactoring::FactorSequence(uint32_t a, uint32_t e, bool record) {
    InsnList& l = list();
    const uint16_t subroutine = labels_.NewLabel();
    const Copy copy = FindRepeats(a, e);
    const uint32_t d = e - a + 1;
    const bool folds = FoldsLoadIntoReturn(e);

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
        // A subroutine's body serves places whose carries may not be clear.
        entry.flags = static_cast<uint16_t>(entry.flags & ~(flag::BlockStart | flag::CarryClear));
        if (k == 0 || !bodyLabels[k].empty()) entry.flags |= flag::BlockStart;
        body.push_back(entry);
    }

    for (auto place = copy.places.rbegin(); place != copy.places.rend(); ++place)
        ReplaceWithCall(*place, d, subroutine);
    ReplaceWithCall(a, d, subroutine);
    limit_ -= static_cast<uint32_t>(copy.places.size() + 1) * (d - CallWords());
    subroutineLabels_.insert(subroutine);

    if (record) {
        sequences_.push_back({subroutine, sharedEntries_.size(), d, 1, !ReturnKeepsW() && !folds});
        for (uint32_t k = 0; k < d; ++k) sharedEntries_.push_back({body[k], bodyDisplacement[k]});
    }
    l.DefineInsnLabel(subroutine, l.count() + 1);
    for (uint32_t k = 0; k < d; ++k) {
        l.Append(body[k]);
        for (uint16_t label : bodyLabels[k]) l.DefineInsnLabel(label, l.count());
    }
    if (folds) {
        l.entry(l.count()).code = sink_.CodeOf(Op::RetLW);
    } else {
        isa::InsnEntry ret = body.back();
        ret.code = sink_.CodeOf(ReturnKeepsW() ? Op::Return : Op::RetLW);
        ret.operand = ret.fileAddress = ret.referenceType = 0;
        ret.flags = 0;
        l.Append(ret);
    }
    if (record) sequences_.back().depth = SubroutineDepth(subroutine);
    BuildDisplacements();
    return a + CallWords();
}

// --- reuse across procedures --------------------------------------------------------------------

bool SequenceFactoring::MatchSharedSequence(const SharedSequence& sequence, uint32_t b) const {
    const InsnList& l = list();
    if (b + sequence.length - 1 > l.count() || afterSkip(b) || op(b) == Op::SecondWord || !SiteAllowed(b)) return false;
    for (uint32_t k = 0; k < sequence.length; ++k) {
        const SharedEntry& shared = sharedEntries_[sequence.first + k];
        const isa::InsnEntry& e = l.entry(b + k);
        if (KeptInPlace(b + k)) return false;
        if (e.code != shared.entry.code || displacement_[b + k] != shared.displacement || !SameContext(e, shared.entry))
            return false;
        if (!isBranch(b + k) && (e.operand != shared.entry.operand || e.fileAddress != shared.entry.fileAddress))
            return false;
        if (isBranch(b + k) && shared.displacement == 0) return false;
    }
    if (sequence.loadsW && !ReturnFitsBefore(b + static_cast<uint32_t>(sequence.length), false)) return false;
    return InnerLabelsLocal(b, static_cast<uint32_t>(sequence.length));
}

void SequenceFactoring::ReuseSharedSequences() {
    BuildDisplacements();
    for (const SharedSequence& sequence : sequences_) {
        if (!CallReaches(sequence.label)) continue;
        for (uint32_t b = 1; b + 1 <= list().count(); ++b) {
            if (!MatchSharedSequence(sequence, b)) continue;
            ReplaceWithCall(b, static_cast<uint32_t>(sequence.length), sequence.label);
            BuildDisplacements();
            b += CallWords() - 1;
        }
    }
}

// A procedure that calls subroutines of its own runs one level deeper than the call tree says (more
// when a subroutine calls one recorded earlier), and so does everything it calls. With those levels
// for it and for every procedure placed so far that took some, the deepest main-line use and the
// deepest interrupt use on top of it must fit the part's return stack.
SequenceFactoring::StackRoom ProcedureStackRoom(ProgramLayout& layout) {
    auto deeper = std::make_shared<std::vector<uint8_t>>();
    auto with = [&layout, deeper](uint16_t extra) {
        std::vector<uint8_t> levels = *deeper;
        const uint16_t n = layout.ProcedureBeingGenerated();
        levels.resize(std::max<size_t>(levels.size(), n + 1u), 0);
        levels[n] = static_cast<uint8_t>(std::min<uint16_t>(extra, 255));
        return levels;
    };
    return {
        [&layout, with](uint16_t extra) { return layout.FitsReturnStack(with(extra)); },
        [deeper, with](uint16_t extra) { *deeper = with(extra); },
    };
}

}  // namespace zul::compiler
