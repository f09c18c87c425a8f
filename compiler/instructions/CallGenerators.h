// The control items of the translator: calls, inline expansion, returns, jumps, switch chains and
// in-line machine code.
//
// In: a FUNCTION item with its argument items up to End Func, a Return, GOTO, DISP, Switch (with
// its Case and Default items) or Mach Code item of the procedure being translated, and what the call
// tree decided about the callee (Inline, Separate, called once, called from interrupts). Out: the
// instructions, through the translator and its instruction sink:
//   - arguments moved into the callee's own parameter variables (there is no data stack);
//   - a CALL; or, for a procedure with one call site, a GOTO whose return jump in the callee's
//     placed code is patched to come back here; a call of an interrupt handler sets its flag;
//   - an Inline callee's items copied, its reference parameters replaced by the arguments, its
//     labels renamed, and the copy translated in place;
//   - interrupts disabled around a main-line call of a procedure that interrupt code also runs;
//   - 1- and 2-byte results in scratch bytes 1 and 2, 4-byte results in scratch bytes 0 to 3.
// Errors: warning 144 once per protected callee; error 119 for a protected call when interrupts are
// served by a #INT_GLOBAL routine.
#pragma once

#include "ProcedureStore.h"
#include "Translator.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zul::compiler {

class CodeLabels;
class Diagnostics;
class IdentifierTable;
class InterruptLayout;
class InterruptSources;
class ProgramMemory;
class SegmentMap;
class SelectedPart;
class Target;
class TargetLayout;
class Types;
class UserNames;

// What the call generators and the target's call hooks they hand it to read: the target (its
// layout), the part, the diagnostics, the names, identifiers, types and procedures of the program,
// the interrupt handlers, new code labels, and program memory (the page a callee was placed in) with
// the segment map (the 12-bit call vectors kept in front of a page's code).
struct CallGeneratorTables {
    const Target& target;
    SelectedPart& part;
    Diagnostics& diagnostics;
    UserNames& userNames;
    IdentifierTable& identifiers;
    Types& types;
    ProcedureStore& procedures;
    InterruptSources& interrupts;
    CodeLabels& labels;
    ProgramMemory& programMemory;
    SegmentMap& segmentMap;
};

class CallGenerators final : public ControlItemGenerators {
public:
    CallGenerators(const CallGeneratorTables& tables, const InterruptLayout& layout);

    void GenFunctionItem(Translator& translator, uint16_t procedure, uint32_t& index) override;
    void GenGoto(Translator& translator, const ResolvedItem& item) override;
    void GenMachCode(Translator& translator, const ResolvedItem& item, uint32_t& index) override;
    void GenSwitch(Translator& translator, const ResolvedItem& item, uint32_t& index) override;
    void GenReturn(Translator& translator, const ResolvedItem& item, uint32_t index) override;
    void GenOptimizedBlock(Translator& translator, uint32_t& index) override;
    bool OpensInterruptHold(Translator& translator, uint16_t procedure, uint32_t index) override;
    void CloseInterruptHold(Translator& translator) override;

private:
    // The procedure a FUNCTION item calls and the function whose parameters receive the arguments.
    struct Callee {
        uint16_t procedure = 0;
        uint16_t parameterOwner = 0;  // identifier id; its parameters follow it in the table
    };
    // One argument of an inline expansion: the operand a reference parameter stands for.
    struct Substitute {
        bool substituted = false;
        bool aggregate = false;
        OPERAND_RECORD operand;
    };

    Callee FindCallee(const PR_ITEM& call) const;
    bool NeedsInterruptProtection(uint16_t caller, uint16_t callee) const;
    bool IsSprintfOutputRoutine(uint16_t procedure) const;
    bool CalledUnderInterruptHold(uint16_t caller, uint16_t callee) const;
    // The save and clear of the interrupt enable around a protected call or a held statement, and
    // its restore.
    void EmitInterruptsOff(InstructionSink& sink) const;
    void EmitInterruptsRestored(InstructionSink& sink) const;
    uint16_t SprintfPointer();
    bool GenCallArguments(Translator& translator, uint16_t caller, const Callee& callee, uint32_t& index);
    void GenArgumentMove(Translator& translator, uint16_t caller, uint16_t parameter, const PR_ITEM& argument,
                         bool alwaysPlain);
    void GenProcedureCall(Translator& translator, uint16_t caller, const Callee& callee, uint32_t& index,
                          bool interruptsDisabled);
    bool IsGotoCall(uint16_t callee) const;
    void GenGotoCall(Translator& translator, uint16_t caller, uint16_t callee, uint32_t& index,
                     const OPERAND_RECORD& target);
    void ExpandInline(Translator& translator, uint16_t caller, const Callee& callee, uint32_t& index);
    void SubstituteInlineOperand(OPERAND_RECORD& operand, const Callee& callee,
                                 const std::vector<Substitute>& substitutes) const;
    uint16_t ParameterCount(uint16_t function) const;
    OPERAND_RECORD CalleeLabelOperand(Translator& translator, uint16_t callee);

    const CallGeneratorTables tables_;
    const InterruptLayout& layout_;
    const TargetLayout& target_;
    std::optional<uint16_t> sprintfPointer_;
};

// A constant table read by a computed jump (the jump table of a switch statement).
bool IsJumpTable(const ProcedureStore& procedures, const UserNames& userNames, uint16_t procedure);

}  // namespace zul::compiler
