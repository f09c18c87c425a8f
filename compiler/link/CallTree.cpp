// The call tree: the walk over every procedure's items from main and the roots, the merging of
// equal constant tables, stack depths and the Inline/Separate decision, and the local data memory
// of each procedure along the tree.
#include "CallTree.h"

#include "BuiltinLibrary.h"
#include "DataMemory.h"
#include "Diagnostics.h"
#include "ErrorTable.h"
#include "ExprRecord.h"
#include "IdentifierTable.h"
#include "InterruptSources.h"
#include "ProcedureStore.h"
#include "ProgramMemory.h"
#include "SelectedPart.h"
#include "StartupCode.h"
#include "Target.h"
#include "TargetLayout.h"
#include "Types.h"
#include "UserNames.h"

#include <algorithm>
#include <string>

namespace zul::compiler {

namespace {

// Tells the allocator which variables the program reaches through their address (in code, in
// constant tables and in initial values; an alias's target with the alias) and whether the address
// of a temporary is taken: those stay where one-byte pointers reach.
void markPointerReached(const IdentifierTable& ids, const ProcedureStore& procedures, const StartupCode& startup,
                        DataMemory& dataMemory) {
    std::vector<bool> reached(static_cast<size_t>(ids.count()) + 1, false);
    bool scratchAddressTaken = false;
    auto mark = [&](const OPERAND_RECORD& o) {
        if (o.kind == operand_kind::DynAddress) scratchAddressTaken = true;
        if (o.kind != operand_kind::VarAddress || o.value < 0 || !ids.IsDeclaredId(static_cast<uint16_t>(o.value)))
            return;
        const auto id = static_cast<uint16_t>(o.value);
        reached[id] = true;
        const ID_ENTRY& e = ids.entry(id);
        if ((e.attributes & AttributeBit(id_attr::Al)) != 0 && ids.IsDeclaredId(e.location)) reached[e.location] = true;
    };
    auto markItem = [&](const PR_ITEM& item) {
        mark(item.a);
        mark(item.b);
        mark(item.c);
    };
    const PR_TYPE& store = procedures.store();
    for (uint32_t i = 1; i <= store.count(); ++i) markItem(store.at(i));
    for (const EXPR_RECORD* record :
         {&startup.globalInitRecord(), &startup.localInitRecord(), &startup.collectedStartupCode()})
        for (uint16_t i = 1; i <= record->top; ++i) markItem(record->item(i));
    dataMemory.SetPointerReached(std::move(reached), scratchAddressTaken);
}

// Attribute bit of a constant array whose elements are code addresses.
constexpr int kCodeAddressArrayAttribute = 19;
constexpr int32_t kPointerCallFlag = 0x8000;
const std::string kConstTablePrefix = "@const";

uint16_t& CallsOf(PROC_RECORD& p, uint8_t rootKind) {
    return rootKind == root_kind::Interrupt ? p.callsFromInterrupts : p.callsFromMain;
}

uint16_t& EntriesOf(PROC_RECORD& p, uint8_t rootKind) {
    return rootKind == root_kind::Interrupt ? p.entriesFromInterrupts : p.entriesFromMain;
}

uint16_t FrameBase(const PROC_RECORD& p) {
    return static_cast<uint16_t>(p.localsStart + p.localBytes + p.parameterBytes);
}

}  // namespace

CallTree::CallTree(const CallTreeTables& tables) : tables_(tables) {}

void CallTree::InitCallTree() {
    links_.assign(1, CallLink{});
    highestFrameTop_ = 0;
    allocating_ = kNoProcedureAllocating;
}

void CallTree::AddCallLink(uint16_t caller, uint16_t callee, uint16_t frameOffset) {
    links_.push_back({callee, 0, frameOffset});
    const uint16_t added = LinkCount();
    PROC_RECORD& record = tables_.procedures.procedure(caller);
    if (record.callList == 0) {
        record.callList = added;
        return;
    }
    uint16_t last = record.callList;
    while (links_[last].next != 0) last = links_[last].next;
    links_[last].next = added;
}

std::vector<uint16_t> CallTree::Callees(const PROC_RECORD& record) const {
    std::vector<uint16_t> callees;
    for (uint16_t l = record.callList; l != 0; l = links_.at(l).next) callees.push_back(links_[l].callee);
    return callees;
}

uint16_t CallTree::FunctionIdOfName(uint16_t name) const {
    uint8_t status = code::NoErrors;
    return tables_.identifiers.FindFunctionOrError(name, status);
}

// --- phase A --------------------------------------------------------------------------------------

void CallTree::BuildCallTree(uint8_t& status) {
    ProcedureStore& store = tables_.procedures;
    PrepareConstTables();
    links_.assign(1, CallLink{});
    highestFrameTop_ = 0;
    delayChoices_ = false;
    status = code::NoErrors;

    const uint16_t main = tables_.userNames.MainProcId();
    if (main == 0 || store.FindProcedure(main) == 0)
        status = code::NoMainFunction;
    else
        WalkCallTree(main, 0, root_kind::Main, status);

    for (uint16_t n = 1; n <= store.count() && status == code::NoErrors; ++n)
        if (store.procedure(n).kind == proc_kind::Root) WalkRoot(n, status);

    // A procedure placed by #org that nothing calls is entered from outside the program.
    for (uint16_t n = 1; n <= store.count() && status == code::NoErrors; ++n) {
        PROC_RECORD& p = store.procedure(n);
        if (p.orgSegment != 0 && p.kind != proc_kind::ConstBT && TotalCalls(p) == 0) {
            p.kind = proc_kind::Root;
            WalkRoot(n, status);
        }
    }

    if (status == code::NoErrors) {
        AssignProcedureClasses(status);
        if (status == code::NoErrors && delayChoices_) ChooseDelayWays(status);
        return;
    }
    // The walk's own context (a function's name) is the whole detail of the report.
    tables_.diagnostics.SetErrorName({});
    tables_.diagnostics.ReportError(status, report::AtErrorPosition);
}

void CallTree::WalkRoot(uint16_t n, uint8_t& status) {
    const bool handler = tables_.interrupts.FindInterruptOfHandler(n) != kNoHandlerSlot;
    WalkCallTree(tables_.procedures.procedure(n).identifier, highestFrameTop_,
                 handler ? root_kind::Interrupt : root_kind::Main, status);
}

// Tables of code addresses become Const-BT; a table whose elements equal an earlier one's is never
// generated, its calls going to the earlier table. Tables of other names (the jump tables of switch
// statements) are passed over here, so a table defined after one of them is still recognized.
void CallTree::PrepareConstTables() {
    ProcedureStore& store = tables_.procedures;
    const UserNames& names = tables_.userNames;
    for (uint16_t n = 1; n <= store.count(); ++n) {
        PROC_RECORD& p = store.procedure(n);
        if (p.kind != proc_kind::Const) continue;
        const std::string name = names.GetUserIdName(p.identifier);
        if (name.rfind(kConstTablePrefix, 0) != 0) continue;
        const std::string digits = name.substr(kConstTablePrefix.size());
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        const unsigned long array = std::stoul(digits);
        if (array <= kMaxId &&
            tables_.identifiers.IdHasAttribute(kCodeAddressArrayAttribute, static_cast<uint16_t>(array)))
            p.kind = proc_kind::ConstBT;
    }

    // Elements are equal when they are the same instruction with the same operand: a table of
    // numbers never takes the place of a table of labels that happen to have those numbers.
    const PR_TYPE& items = store.store();
    auto sameElements = [&](const PROC_RECORD& a, const PROC_RECORD& b) {
        for (uint32_t k = 1; k < a.itemCount; ++k) {
            const PR_ITEM& x = items.at(a.firstItem + k);
            const PR_ITEM& y = items.at(b.firstItem + k);
            if (x.c.value != y.c.value || x.c.kind != y.c.kind || x.b.value != y.b.value || x.kind != y.kind)
                return false;
        }
        return true;
    };
    for (uint16_t i = 1; i <= store.count(); ++i) {
        const PROC_RECORD& first = store.procedure(i);
        if (!IsConstTable(first) || first.sharedTable != 0) continue;
        for (uint16_t j = 1; j <= store.count(); ++j) {
            PROC_RECORD& other = store.procedure(j);
            if (j == i || !IsConstTable(other) || other.itemCount != first.itemCount || other.orgSegment != 0) continue;
            if (sameElements(first, other)) other.sharedTable = first.identifier;
        }
    }
}

void CallTree::RaiseFrameTop(const PROC_RECORD& p, uint16_t start) {
    const uint16_t top = static_cast<uint16_t>(start + p.localBytes + p.parameterBytes + p.scratchBytes);
    highestFrameTop_ = std::max(highestFrameTop_, top);
}

void CallTree::WalkCallTree(uint16_t function, uint16_t start, uint8_t rootKind, uint8_t& status) {
    if (status != code::NoErrors) return;
    ProcedureStore& store = tables_.procedures;
    Diagnostics& diagnostics = tables_.diagnostics;
    const uint16_t n = store.FindProcedure(function);
    if (n == 0) {
        const std::string name = tables_.userNames.GetUserIdName(function);
        if (name != "@cinit") {
            diagnostics.SetErrorContext(name);
            status = code::FunctionUsedNotDefined;
        }
        return;
    }
    PROC_RECORD& p = store.procedure(n);
    if (p.orgLocalsBase != 0) start = p.orgLocalsBase;
    RaiseFrameTop(p, start);
    ++EntriesOf(p, rootKind);

    if (p.visited != 0) {
        if (CallsOf(p, rootKind) + 1 != EntriesOf(p, rootKind)) {
            // Entered again before its first visit completed: it is on the walk's path now.
            diagnostics.SetErrorContext(tables_.userNames.GetUserIdName(p.identifier));
            status = code::RecursionNotPermitted;
            return;
        }
        ++CallsOf(p, rootKind);
        if (p.localsStart < start) {
            p.localsStart = start;
            PushCalleesDown(n, rootKind);
        }
        return;
    }

    p.visited = 1;
    p.placed = 0;
    p.callsFromMain = 0;
    p.callsFromInterrupts = 0;
    p.callList = 0;
    WalkItems(n, start, rootKind, status);
    PROC_RECORD& walked = store.procedure(n);
    CallsOf(walked, rootKind) = 1;
    walked.localsStart = start;
}

void CallTree::WalkItems(uint16_t n, uint16_t start, uint8_t rootKind, uint8_t& status) {
    ProcedureStore& store = tables_.procedures;
    const PROC_RECORD& p = store.procedure(n);
    const uint16_t frameStart = static_cast<uint16_t>(start + p.localBytes + p.parameterBytes);
    const uint32_t first = p.firstItem;
    const uint32_t last = p.firstItem + p.itemCount;
    bool delayCalls = false;  // the calls of a delay made two ways: walked once the way is chosen
    for (uint32_t i = first; i < last && status == code::NoErrors; ++i) {
        PR_ITEM& item = store.store().at(i);
        if (item.kind == pr_kind::CodeGenState && item.b.value == pr_kind::DelayChoiceSelector) {
            delayCalls = item.c.value == pr_kind::DelayChoiceCalls;
            delayChoices_ = true;
        } else if (delayCalls) {
            continue;
        } else if (item.kind == pr_kind::Disp) {
            // The real-time kernel's dispatcher enters every task. A task keeps its locals from
            // one run to the next (it may resume after a yield), so each task's frame, with its
            // callees', lies above the one before.
            uint16_t taskStart = frameStart;
            for (int32_t task = 1; task <= item.b.value && status == code::NoErrors; ++task) {
                const uint16_t function = tables_.builtins.GetTaskFunctionId(static_cast<uint16_t>(task));
                const uint16_t t = store.FindProcedure(function);
                if (t != 0) {
                    store.procedure(t).rtosTask = 1;
                    store.procedure(t).kind = proc_kind::Separate;
                }
                const uint16_t highest = highestFrameTop_;
                highestFrameTop_ = taskStart;
                WalkCallTree(function, taskStart, rootKind, status);
                taskStart = highestFrameTop_;
                highestFrameTop_ = std::max(highest, taskStart);
                if (status == code::NoErrors) AddCallLink(n, t, 0);
            }
        } else if (item.kind == pr_kind::Function && item.c.value >= kPointerCallFlag) {
            WalkPointerCall(n, frameStart, static_cast<uint16_t>(item.b.value), static_cast<uint32_t>(item.c.value),
                            static_cast<uint16_t>(item.c.offset), rootKind, status);
        } else if (item.kind == pr_kind::Function) {
            uint16_t callee = static_cast<uint16_t>(item.a.value);
            const uint16_t c = store.FindProcedure(callee);
            if (c != 0 && IsConstTable(store.procedure(c)) && store.procedure(c).sharedTable != 0) {
                callee = store.procedure(c).sharedTable;
                item.a.value = callee;
                item.c.value = FunctionIdOfName(callee);
            }
            const uint16_t frameOffset = static_cast<uint16_t>(item.b.value);
            WalkCallTree(callee, static_cast<uint16_t>(frameStart + frameOffset), rootKind, status);
            if (status == code::NoErrors) AddCallLink(n, store.FindProcedure(callee), frameOffset);
        }
    }
}

// A call through a function pointer: the routine that makes the jump is a root, and every function
// whose address is taken and whose signature matches may be the callee.
void CallTree::WalkPointerCall(uint16_t n, uint16_t frameStart, uint16_t frameOffset, uint32_t callValue,
                               uint16_t routineId, uint8_t rootKind, uint8_t& status) {
    ProcedureStore& store = tables_.procedures;
    IdentifierTable& ids = tables_.identifiers;
    if (ids.IsDeclaredId(routineId)) {
        if (const uint16_t routine = store.FindProcedure(ids.GetIdNameNumber(routineId)); routine != 0) {
            store.procedure(routine).kind = proc_kind::Root;
            store.procedure(routine).shared = 1;
        }
    }
    const uint16_t signature = static_cast<uint16_t>(callValue & 0x7FFF);
    uint16_t cursor = 0, function = 0;
    bool matched = false;
    while (status == code::NoErrors && tables_.types.FindNextSameSignatureFunction(cursor, signature, function)) {
        matched = true;
        const uint16_t f = store.FindProcedure(function);
        if (f != 0) {
            store.procedure(f).kind = proc_kind::Separate;
            store.procedure(f).shared = 1;
        }
        WalkCallTree(function, static_cast<uint16_t>(frameStart + frameOffset), rootKind, status);
        if (status == code::NoErrors) AddCallLink(n, f, frameOffset);
    }
    if (!matched && status == code::NoErrors) status = code::NoFunctionPointerAssignment;
}

void CallTree::PropagateLocalsStart(uint16_t n, uint16_t start, uint8_t rootKind) {
    if (n == 0) return;
    PROC_RECORD& p = tables_.procedures.procedure(n);
    // Reached from an interrupt through a caller already walked: it is called from interrupts too.
    if (rootKind == root_kind::Interrupt && p.callsFromMain != 0) {
        p.entriesFromInterrupts =
            static_cast<uint16_t>(p.entriesFromInterrupts + (p.callsFromMain - p.callsFromInterrupts));
        p.callsFromInterrupts = p.callsFromMain;
    }
    if (p.localsStart < start) {
        RaiseFrameTop(p, start);
        p.localsStart = start;
        PushCalleesDown(n, rootKind);
    }
}

void CallTree::PushCalleesDown(uint16_t n, uint8_t rootKind) {
    for (uint16_t l = tables_.procedures.procedure(n).callList; l != 0; l = links_[l].next) {
        const PROC_RECORD& p = tables_.procedures.procedure(n);
        PropagateLocalsStart(links_[l].callee, static_cast<uint16_t>(links_[l].frameOffset + FrameBase(p)), rootKind);
    }
}

// --- stack depth and the Inline/Separate decision -------------------------------------------------

// Both walks below remember what they found for each procedure: a procedure that calls the next one
// twice, level after level, would otherwise be walked once per path, which doubles with every level.
uint16_t CallTree::StackDepth(uint16_t n) const {
    std::vector<int32_t> known(tables_.procedures.count() + 1u, -1);
    return stackDepthOf(n, known, {});
}

uint16_t CallTree::stackDepthOf(uint16_t n, std::vector<int32_t>& known, const std::vector<uint8_t>& deeper) const {
    if (n == 0) return 0;
    if (known[n] >= 0) return static_cast<uint16_t>(known[n]);
    const PROC_RECORD& p = tables_.procedures.procedure(n);
    const uint16_t own =
        static_cast<uint16_t>((p.kind == proc_kind::Inline ? 0 : 1) + (n < deeper.size() ? deeper[n] : 0));
    uint16_t deepest = 0;
    for (uint16_t l = p.callList; l != 0; l = links_[l].next)
        deepest = std::max(deepest, stackDepthOf(links_[l].callee, known, deeper));
    known[n] = deepest + own;
    return static_cast<uint16_t>(known[n]);
}

uint16_t CallTree::CountCallsExpanded(uint16_t n) const {
    std::vector<int32_t> known(tables_.procedures.count() + 1u, -1);
    return callsExpandedOf(n, known);
}

uint16_t CallTree::callsExpandedOf(uint16_t n, std::vector<int32_t>& known) const {
    if (n == 0) return 0;
    if (known[n] >= 0) return static_cast<uint16_t>(known[n]);
    const ProcedureStore& store = tables_.procedures;
    uint16_t calls = 0;
    for (uint16_t l = store.procedure(n).callList; l != 0; l = links_[l].next) {
        const uint16_t callee = links_[l].callee;
        const bool inlined = callee != 0 && store.procedure(callee).kind == proc_kind::Inline;
        calls = static_cast<uint16_t>(calls + (inlined ? callsExpandedOf(callee, known) : 1));
    }
    known[n] = calls;
    return calls;
}

StackDepths CallTree::GetStackDepths() const { return GetStackDepths({}); }

StackDepths CallTree::GetStackDepths(const std::vector<uint8_t>& deeper) const {
    const ProcedureStore& store = tables_.procedures;
    std::vector<int32_t> known(store.count() + 1u, -1);
    StackDepths depths;
    const uint16_t mainName = tables_.userNames.MainProcId();
    const uint16_t main = mainName == 0 ? 0 : store.FindProcedure(mainName);
    // main is entered by a jump, so its own level does not count; until its code is generated the
    // classification may have marked it Inline, which already leaves that level out.
    const uint16_t mainDepth = stackDepthOf(main, known, deeper);
    const bool ownLevelCounted = main != 0 && store.procedure(main).kind != proc_kind::Inline;
    depths.main = mainDepth > 0 && ownLevelCounted ? static_cast<uint16_t>(mainDepth - 1) : mainDepth;
    for (uint16_t n = 1; n <= store.count(); ++n)
        if (store.procedure(n).kind == proc_kind::Root)
            depths.worstInterrupt = std::max(depths.worstInterrupt, stackDepthOf(n, known, deeper));
    return depths;
}

// Passes until one changes nothing: an Unknown procedure (called from interrupts, when asked) whose
// stack depth fits the limit becomes Separate.
void CallTree::MakeSeparateWithin(uint16_t limit, bool fromInterruptsOnly) {
    ProcedureStore& store = tables_.procedures;
    for (bool changed = true; changed;) {
        changed = false;
        for (uint16_t n = 1; n <= store.count(); ++n) {
            PROC_RECORD& p = store.procedure(n);
            if (p.kind != proc_kind::Unknown || (fromInterruptsOnly && p.callsFromInterrupts == 0)) continue;
            if (StackDepth(n) <= limit) {
                p.kind = proc_kind::Separate;
                changed = true;
            }
        }
    }
}

void CallTree::AssignProcedureClasses(uint8_t& status) {
    ProcedureStore& store = tables_.procedures;
    int32_t limit = tables_.part.PartStackSize();
    if (tables_.interrupts.AnyInterruptHandler(true, true, true)) --limit;
    auto clampedLimit = [&] { return static_cast<uint16_t>(std::max(limit, 0)); };

    for (uint16_t n = 1; n <= store.count(); ++n) {
        PROC_RECORD& p = store.procedure(n);
        if (p.kind == proc_kind::Unknown && TotalCalls(p) == 0) p.kind = proc_kind::NotUsed;
    }

    std::vector<bool> undecided(store.count() + 1u, false);
    for (uint16_t n = 1; n <= store.count(); ++n) undecided[n] = store.procedure(n).kind == proc_kind::Unknown;

    MakeSeparateWithin(clampedLimit(), true);
    for (uint16_t n = 1; n <= store.count(); ++n) {
        PROC_RECORD& p = store.procedure(n);
        if (p.kind == proc_kind::Unknown && p.callsFromInterrupts != 0) p.kind = proc_kind::Inline;
    }

    const StackDepths depths = GetStackDepths();
    if (depths.worstInterrupt > limit)
        status = code::InterruptStackTooDeep;
    else if (depths.worstInterrupt > 0)
        limit -= depths.worstInterrupt - 1;

    MakeSeparateWithin(clampedLimit(), false);
    for (uint16_t n = 1; n <= store.count(); ++n)
        if (store.procedure(n).kind == proc_kind::Unknown) store.procedure(n).kind = proc_kind::Inline;

    // A procedure main calls directly is called rather than expanded while the stack allows it.
    const uint16_t mainName = tables_.userNames.MainProcId();
    const uint16_t main = mainName == 0 ? 0 : store.FindProcedure(mainName);
    if (main != 0) {
        for (uint16_t callee : Callees(store.procedure(main))) {
            if (callee == 0) continue;
            PROC_RECORD& p = store.procedure(callee);
            if (p.firstKind == proc_kind::Unknown && p.kind == proc_kind::Inline && StackDepth(callee) < limit - 1)
                p.kind = proc_kind::Separate;
        }
    }

    if (status == code::NoErrors) FitMainLineInStack(clampedLimit(), undecided, status);

    // What an expansion that runs in several places calls is shared too.
    for (bool changed = true; changed;) {
        changed = false;
        for (uint16_t n = 1; n <= store.count(); ++n) {
            const PROC_RECORD& p = store.procedure(n);
            if (p.kind != proc_kind::Inline || (TotalCalls(p) <= 1 && p.shared == 0)) continue;
            for (uint16_t callee : Callees(p)) {
                if (callee != 0 && store.procedure(callee).shared == 0) {
                    store.procedure(callee).shared = 1;
                    changed = true;
                }
            }
        }
    }
}

// The return-stack levels in use where each procedure's code runs (-1: not reached): main's code at
// level 0, a called procedure's one level below its deepest caller's, an expanded one's at its
// caller's. Code reached only from an entry other than main (an interrupt, an #org entry) is taken to
// have no level to spare.
std::vector<int32_t> CallTree::StackLevels(int32_t limit) const {
    const ProcedureStore& store = tables_.procedures;
    std::vector<int32_t> level(store.count() + 1u, -1);
    auto raise = [&](auto& self, uint16_t n, int32_t at) -> void {
        if (n == 0 || level[n] >= at) return;
        level[n] = at;
        for (uint16_t l = store.procedure(n).callList; l != 0; l = links_[l].next) {
            const uint16_t callee = links_[l].callee;
            if (callee != 0) self(self, callee, at + (store.procedure(callee).kind == proc_kind::Inline ? 0 : 1));
        }
    };
    const uint16_t mainName = tables_.userNames.MainProcId();
    raise(raise, mainName == 0 ? 0 : store.FindProcedure(mainName), 0);
    for (uint16_t n = 1; n <= store.count(); ++n)
        if (store.procedure(n).kind == proc_kind::Root) raise(raise, n, limit);
    return level;
}

// A constant delay made two ways (calls of the delay routines, or inline loops) keeps its calls where
// the procedure's code runs with a return-stack level left for them, and only when the words those
// calls save outweigh the words of the routines (with a call vector each, where calls run through
// vectors) that nothing else calls; the calls are then walked as the procedure's own. The other way's
// items become Nop items without labels. The classes are chosen before, without these calls, so that
// a program keeps the classes it has without them.
void CallTree::ChooseDelayWays(uint8_t& status) {
    ProcedureStore& store = tables_.procedures;
    int32_t limit = tables_.part.PartStackSize();
    if (tables_.interrupts.AnyInterruptHandler(true, true, true)) --limit;
    const std::vector<int32_t> level = StackLevels(limit);
    auto fits = [&](uint16_t n) { return level[n] >= 0 && level[n] + 1 <= limit; };
    auto isChoice = [](const PR_ITEM& item) {
        return item.kind == pr_kind::CodeGenState && item.b.value == pr_kind::DelayChoiceSelector;
    };

    // The words saved where the calls fit, less the words of the routines only they would call.
    int64_t saved = 0;
    bool largeScratch = false;
    std::vector<uint16_t> newlyCalled;
    for (uint16_t n = 1; n <= store.count(); ++n) {
        if (!fits(n)) continue;
        const uint32_t first = store.procedure(n).firstItem;
        int32_t way = pr_kind::DelayChoiceEnd;
        int64_t vectorWords = 0;
        for (uint32_t i = first; i < first + store.procedure(n).itemCount; ++i) {
            const PR_ITEM& item = store.store().at(i);
            if (isChoice(item)) {
                way = item.c.value;
                if (way == pr_kind::DelayChoiceCalls) {
                    saved += item.a.value;
                    vectorWords = item.a.offset;
                    largeScratch = largeScratch || item.a.bit != 0;
                }
            } else if (way == pr_kind::DelayChoiceCalls && item.kind == pr_kind::Function) {
                const uint16_t routine = store.FindProcedure(static_cast<uint16_t>(item.a.value));
                if (routine == 0 || TotalCalls(store.procedure(routine)) != 0 ||
                    std::find(newlyCalled.begin(), newlyCalled.end(), routine) != newlyCalled.end())
                    continue;
                newlyCalled.push_back(routine);
                const PROC_RECORD& r = store.procedure(routine);
                int64_t words = 1 + vectorWords;  // its return, its vector
                for (uint32_t k = r.firstItem; k < r.firstItem + r.itemCount; ++k)
                    words += store.store().at(k).kind == pr_kind::MachCode ? 1 : 0;
                saved -= words;
            }
        }
    }
    const bool worthIt = saved > 0;
    if (worthIt && largeScratch) tables_.part.UseLargeScratch();

    for (uint16_t n = 1; n <= store.count() && status == code::NoErrors; ++n) {
        const bool calls = worthIt && fits(n);
        const uint32_t first = store.procedure(n).firstItem;
        const uint32_t last = first + store.procedure(n).itemCount;
        int32_t way = pr_kind::DelayChoiceEnd;
        for (uint32_t i = first; i < last && status == code::NoErrors; ++i) {
            PR_ITEM& item = store.store().at(i);
            if (isChoice(item)) {
                // Chosen once: a later walk sees the kept way's items as any others.
                way = item.c.value;
                item.b.value = pr_kind::DelayChoiceMade;
                continue;
            }
            if (way == pr_kind::DelayChoiceEnd) continue;
            if ((way == pr_kind::DelayChoiceCalls) != calls) {
                // Its labels go too: only its own jumps aimed at them, and a label left behind would
                // still make the code generator select the bank labels expect.
                item.kind = pr_kind::Nop;
                item.label = 0;
                continue;
            }
            if (way != pr_kind::DelayChoiceCalls || item.kind != pr_kind::Function) continue;
            const uint16_t callee = static_cast<uint16_t>(item.a.value);
            const uint16_t frameOffset = static_cast<uint16_t>(item.b.value);
            WalkCallTree(callee, static_cast<uint16_t>(FrameBase(store.procedure(n)) + frameOffset), root_kind::Main,
                         status);
            if (status == code::NoErrors) AddCallLink(n, store.FindProcedure(callee), frameOffset);
        }
    }
}

// Each procedure's own depth check does not see the callers above it: a procedure kept Separate by
// its attribute, or a run-time routine, may call one that was found to fit on its own, and the sum
// then needs more levels than the part has. While main's line is too deep, the deepest procedure on
// its deepest path that the classification made Separate is expanded in place instead; when only
// procedures whose kind was fixed are left on that path, the program cannot run on the part.
void CallTree::FitMainLineInStack(uint16_t limit, const std::vector<bool>& undecided, uint8_t& status) {
    ProcedureStore& store = tables_.procedures;
    const uint16_t mainName = tables_.userNames.MainProcId();
    const uint16_t main = mainName == 0 ? 0 : store.FindProcedure(mainName);
    while (main != 0 && GetStackDepths().main > limit) {
        uint16_t candidate = 0;
        uint16_t deepestFixed = 0;
        for (uint16_t n = main; n != 0;) {
            uint16_t next = 0;
            uint16_t nextDepth = 0;
            for (uint16_t callee : Callees(store.procedure(n)))
                if (callee != 0 && StackDepth(callee) > nextDepth) {
                    next = callee;
                    nextDepth = StackDepth(callee);
                }
            if (next != 0 && store.procedure(next).kind != proc_kind::Inline) {
                const PROC_RECORD& p = store.procedure(next);
                if (undecided[next] && p.kind == proc_kind::Separate && p.rtosTask == 0 && p.shared == 0)
                    candidate = next;
                else
                    deepestFixed = next;
            }
            n = next;
        }
        if (candidate == 0) {
            const uint16_t named = deepestFixed != 0 ? deepestFixed : main;
            tables_.diagnostics.SetErrorContext(tables_.userNames.GetUserIdName(store.procedure(named).identifier));
            status = code::InterruptStackTooDeep;
            return;
        }
        store.procedure(candidate).kind = proc_kind::Inline;
    }
}

// --- phase B --------------------------------------------------------------------------------------

void CallTree::AllocateProcedureRam() {
    ProcedureStore& store = tables_.procedures;
    DataMemory& memory = tables_.dataMemory;
    const TargetLayout* target = tables_.target.layout();
    uint8_t status = code::NoErrors;

    bool shared = false;
    for (uint16_t n = 1; n <= store.count(); ++n)
        shared = shared || (store.procedure(n).callsFromMain != 0 && store.procedure(n).callsFromInterrupts != 0);

    // Frames are allocated from the lowest locals start up (a Shell sort, as the order decides
    // addresses).
    const uint16_t count = store.count();
    std::vector<uint16_t> order(count + 1u);
    for (uint16_t k = 1; k <= count; ++k) order[k] = k;
    auto startOf = [&](uint16_t slot) { return store.procedure(order[slot]).localsStart; };
    for (uint16_t gap = count / 2; gap >= 1; gap /= 2) {
        for (uint16_t b = 1; b + gap <= count; ++b)
            for (int32_t c = b; c >= 1 && startOf(static_cast<uint16_t>(c + gap)) < startOf(static_cast<uint16_t>(c));
                 c -= gap)
                std::swap(order[static_cast<size_t>(c)], order[static_cast<size_t>(c + gap)]);
    }
    for (uint16_t k = 1; k <= count; ++k) store.procedure(k).orderSlot = order[k];

    // The interrupt save area, whenever the compiler's interrupt entry is generated (a source or
    // #INT_DEFAULT has a handler). Its code runs before any bank is selected: it must lie in the
    // access bank.
    const bool entryCode = tables_.interrupts.AnyInterruptHandler(true, false, true);
    const uint16_t size = entryCode && target != nullptr ? target->InterruptSaveAreaSize(tables_.part, shared) : 0;
    markPointerReached(tables_.identifiers, tables_.procedures, tables_.startup, tables_.dataMemory);
    interruptSaveArea_ = memory.AllocateGlobalVariables(size, status);
    memory.CommitRamMap();
    if (size != 0 && status == code::NoErrors &&
        interruptSaveArea_ + size - 1 > target->InterruptSaveAreaLimit(tables_.part)) {
        tables_.diagnostics.SetErrorContext("interrupt save area");
        status = code::NotEnoughRam;
    }

    for (uint16_t k = 1; k <= count && status == code::NoErrors; ++k) {
        const PROC_RECORD& p = store.procedure(order[k]);
        if (p.kind != proc_kind::NotUsed && p.callsFromMain != 0) AllocateProcedureLocals(order[k], true, status);
    }
    if (tables_.interrupts.AnyInterruptHandler(false, true, true)) {
        for (uint16_t k = 1; k <= count; ++k) {
            const PROC_RECORD& p = store.procedure(order[k]);
            if (p.kind != proc_kind::NotUsed &&
                (p.callsFromInterrupts != 0 || p.kind == proc_kind::ConstBT || p.kind == proc_kind::Root))
                AllocateProcedureLocals(order[k], false, status);
        }
    }
    if (status == code::NoErrors)
        allocating_ = kNoProcedureAllocating;
    else
        tables_.diagnostics.ReportError(status, report::AtErrorPosition);
}

void CallTree::AllocateProcedureLocals(uint16_t n, bool mainLevel, uint8_t& status) {
    ProcedureStore& store = tables_.procedures;
    allocating_ = n;
    PROC_RECORD& p = store.procedure(n);
    const uint8_t slots = static_cast<uint8_t>(std::min<uint16_t>(p.scratchBytes, 32));
    std::vector<uint16_t> scratch;
    uint16_t extra = 0;
    tables_.dataMemory.AllocateFunctionLocals(FunctionIdOfName(p.identifier), p.localsStart, status, extra, scratch,
                                              slots);
    for (uint8_t k = 0; k < slots && k < scratch.size(); ++k) p.scratchSlots[k + 1u] = scratch[k];
    if (extra == 0 || status != code::NoErrors) return;
    // Bytes passed over in the map: the frame and everything above it move up.
    p.localsStart = static_cast<uint16_t>(p.localsStart + extra);
    for (uint16_t l = p.callList; l != 0; l = links_[l].next)
        PropagateLocalsStart(links_[l].callee,
                             static_cast<uint16_t>(links_[l].frameOffset + FrameBase(store.procedure(n))), 0);
    if (!mainLevel) return;
    for (uint16_t m = 1; m <= store.count(); ++m) {
        PROC_RECORD& other = store.procedure(m);
        if (other.callsFromInterrupts != 0 || other.kind == proc_kind::Root)
            other.localsStart = static_cast<uint16_t>(other.localsStart + extra);
    }
}

RamFigures CallTree::ComputeRamUsage() const {
    const RamUsageCounts counts = tables_.dataMemory.GetRamUsageCounts();
    const ProcedureStore& store = tables_.procedures;
    const uint16_t mainName = tables_.userNames.MainProcId();
    const uint16_t main = mainName == 0 ? 0 : store.FindProcedure(mainName);
    const unsigned mainTotal = main == 0 ? 0 : store.procedure(main).totalBytes;
    const unsigned total = counts.total;
    const unsigned freeAtMain = counts.freeAfterGlobals > mainTotal ? counts.freeAfterGlobals - mainTotal : 0;
    RamFigures figures;
    figures.mainBytes = freeAtMain > total ? 0 : total - freeAtMain;
    figures.worstBytes = counts.neverUsed > total ? 0 : total - counts.neverUsed;
    const unsigned whole = total == 0 ? 1 : total;
    figures.mainPercent = RoundedPercent(figures.mainBytes, whole);
    figures.worstPercent = RoundedPercent(figures.worstBytes, whole);
    return figures;
}

}  // namespace zul::compiler
