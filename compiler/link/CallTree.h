// The call tree, the stack depth and the local data memory of every procedure (link phases A and B).
//
// In: the procedure store after parsing (every procedure's items), the interrupt handlers, the
// part's hardware stack depth, and the data-memory allocator. Out: who calls whom (a list of call
// links per procedure, in the order of the calls in the code), how often each procedure is entered
// from main-line and from interrupt code, the data address where each procedure's frame starts, the
// decision which procedures are called (Separate) and which are expanded in place (Inline) so the
// hardware return stack is not exceeded, and then the addresses of every procedure's locals.
//
// PIC18 parts have no data stack: every frame has a fixed address. Procedures that can never be
// active at the same time get frames at the same address; a callee's frame starts above its
// caller's locals, parameters and the scratch bytes in use at the call.
//
// Errors: 59 no main, 98 a function used but never defined (the name as context), 58 recursion
// (the name), 130 a call through a function pointer that no function can take, 118 an interrupt
// handler that needs more stack than the part has.
#pragma once

#include <cstdint>
#include <vector>

namespace zul::compiler {

class BuiltinLibrary;
class DataMemory;
class Diagnostics;
class IdentifierTable;
class InterruptSources;
class ProcedureStore;
class SelectedPart;
class StartupCode;
class Target;
class Types;
class UserNames;
struct PROC_RECORD;

// The tables the call tree reads and fills, and no other: the target's layout (the interrupt save
// area), the part's stack depth and scratch, the interrupt handlers, the built-ins' task functions,
// the names, identifiers and types of the program, its procedures, data memory (the frames and the
// save area) and the start-up code (the addresses its items take).
struct CallTreeTables {
    const Target& target;
    Diagnostics& diagnostics;
    UserNames& userNames;
    SelectedPart& part;
    InterruptSources& interrupts;
    BuiltinLibrary& builtins;
    IdentifierTable& identifiers;
    Types& types;
    DataMemory& dataMemory;
    ProcedureStore& procedures;
    StartupCode& startup;
};

struct CallLink {
    uint16_t callee = 0;       // procedure index, 0 none
    uint16_t next = 0;         // the next link of the same caller, 0 at the end
    uint16_t frameOffset = 0;  // bytes above the caller's locals and parameters where the callee's frame begins
};

// Root kinds of a walk: from main or a root that handles no interrupt, or from an interrupt handler.
namespace root_kind {
inline constexpr uint8_t Main = 1;
inline constexpr uint8_t Interrupt = 2;
}  // namespace root_kind

struct StackDepths {
    uint16_t main = 0;            // levels main needs (main itself is entered by a jump)
    uint16_t worstInterrupt = 0;  // the deepest root
};

struct RamFigures {
    unsigned mainBytes = 0;
    unsigned worstBytes = 0;
    unsigned mainPercent = 0;
    unsigned worstPercent = 0;
};

// What CallTree::AllocateProcedureRam says of the procedure being allocated (the call-tree report
// marks it).
inline constexpr uint16_t kNoProcedureAllocating = 0xFFFF;

class CallTree {
public:
    explicit CallTree(const CallTreeTables& tables);

    // Per compile: no links.
    void InitCallTree();
    // Phase A: the walk from main and every root, the merging of equal constant tables and the
    // Inline/Separate decision. Errors are reported here, except 118, which comes back in the status
    // unreported.
    void BuildCallTree(uint8_t& status);
    // Phase B: the interrupt save area with the global variables, then every procedure's locals.
    void AllocateProcedureRam();

    void AddCallLink(uint16_t caller, uint16_t callee, uint16_t frameOffset);
    uint16_t LinkCount() const { return static_cast<uint16_t>(links_.size() - 1); }
    const CallLink& Link(uint16_t n) const { return links_.at(n); }
    // The procedures a procedure's code calls, in the order of its links (0 for an unknown callee).
    std::vector<uint16_t> Callees(const PROC_RECORD& record) const;

    // Return-stack levels a procedure needs.
    uint16_t StackDepth(uint16_t n) const;
    // The calls a procedure's code makes, a call of an Inline procedure counting as the calls in it.
    uint16_t CountCallsExpanded(uint16_t n) const;
    StackDepths GetStackDepths() const;
    // The same when the procedures marked in deeper (indexed by procedure) run that many levels
    // deeper than their calls say: code of theirs runs inside subroutines of their own.
    StackDepths GetStackDepths(const std::vector<uint8_t>& deeper) const;
    RamFigures ComputeRamUsage() const;

    uint16_t HighestFrameTop() const { return highestFrameTop_; }
    uint16_t ProcedureBeingAllocated() const { return allocating_; }
    // Where the interrupt save area lies (from phase B).
    uint16_t InterruptSaveArea() const { return interruptSaveArea_; }

private:
    uint16_t stackDepthOf(uint16_t n, std::vector<int32_t>& known, const std::vector<uint8_t>& deeper) const;
    uint16_t callsExpandedOf(uint16_t n, std::vector<int32_t>& known) const;
    void PrepareConstTables();
    void WalkCallTree(uint16_t function, uint16_t start, uint8_t rootKind, uint8_t& status);
    void WalkItems(uint16_t n, uint16_t start, uint8_t rootKind, uint8_t& status);
    void WalkPointerCall(uint16_t n, uint16_t frameStart, uint16_t frameOffset, uint32_t callValue, uint16_t routineId,
                         uint8_t rootKind, uint8_t& status);
    void WalkRoot(uint16_t n, uint8_t& status);
    void PropagateLocalsStart(uint16_t n, uint16_t start, uint8_t rootKind);
    void PushCalleesDown(uint16_t n, uint8_t rootKind);
    void RaiseFrameTop(const PROC_RECORD& record, uint16_t start);
    void AssignProcedureClasses(uint8_t& status);
    std::vector<int32_t> StackLevels(int32_t limit) const;
    void ChooseDelayWays(uint8_t& status);
    void MakeSeparateWithin(uint16_t limit, bool fromInterruptsOnly);
    void FitMainLineInStack(uint16_t limit, const std::vector<bool>& undecided, uint8_t& status);
    void AllocateProcedureLocals(uint16_t n, bool mainLevel, uint8_t& status);
    uint16_t FunctionIdOfName(uint16_t name) const;

    const CallTreeTables tables_;
    std::vector<CallLink> links_ = std::vector<CallLink>(1);  // index 0 unused
    uint16_t highestFrameTop_ = 0;
    bool delayChoices_ = false;  // a record holds a constant delay made two ways
    uint16_t allocating_ = kNoProcedureAllocating;
    uint16_t interruptSaveArea_ = 0;
};

}  // namespace zul::compiler
