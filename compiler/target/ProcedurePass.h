// The whole-procedure passes a core runs over each procedure's instruction list.
//
// In: a procedure's complete instruction list (every jump known) in the core's instruction sink,
// the compile's optimization level and what the program around the procedure allows. Out: the list
// rewritten in place, each pass answering the words it saved. A core names its passes, in the order
// they run, through TargetLayout::ProcedurePasses; the layout runs that list once for each procedure
// it generates (not for constant tables nor for procedures that own tables).
#pragma once

#include <cstdint>
#include <functional>

namespace zul::compiler {

class InstructionSink;

// What the loop rewrites may assume of a byte variable the code names (its identifier and address).
struct CounterFacts {
    bool plain = false;               // a RAM byte of its own that nothing changes behind the code's back
    bool privateToProcedure = false;  // and only this procedure's own instructions name it: a local
                                      // (not static) whose address nothing takes
    bool isVolatile = false;          // a volatile variable: every store into it is seen as made
};
using CounterQuestion = std::function<CounterFacts(uint16_t id, uint16_t file)>;
// Whether the byte at `file` belongs to identifier `id`, a local variable of the procedure (no
// parameter, not static, not volatile) that only the procedure's own instructions name.
using LocalQuestion = std::function<bool(uint16_t id, uint16_t file)>;

// What a pass may ask of the procedure being generated and of the program around it.
class ProcedurePassContext {
public:
    virtual ~ProcedurePassContext() = default;
    // The sink holding the procedure's instruction list.
    virtual InstructionSink& sink() = 0;
    // Whether every interrupt that can arrive keeps FSR1 (the general entry saves it).
    virtual bool SecondPointerFree() const = 0;
    // Whether an interrupt handler runs somewhere in the program.
    virtual bool AnyInterruptHandler() const = 0;
    // The questions about the variables the procedure's instructions name.
    virtual CounterQuestion Counters() = 0;
    virtual LocalQuestion Locals() = 0;
};

// What the program around the procedure must allow for a pass to run.
namespace pass_guard {
inline constexpr unsigned None = 0;
inline constexpr unsigned SecondPointerFree = 1;   // every interrupt keeps FSR1
inline constexpr unsigned NoInterruptHandler = 2;  // no interrupt handler runs in the program
}  // namespace pass_guard

inline constexpr uint16_t kNoLevelLimit = 0xFFFF;

// One whole-procedure pass: its name, the optimization levels it runs at (fromLevel up to, not
// including, belowLevel), its guards and what it does (answering the words saved).
struct ProcedurePass {
    const char* name;
    uint16_t fromLevel;
    uint16_t belowLevel;
    unsigned guards;
    uint32_t (*run)(ProcedurePassContext& context);

    bool RunsAt(uint16_t level) const { return level >= fromLevel && level < belowLevel; }
    // Whether the program around the procedure allows the pass.
    bool Allowed(const ProcedurePassContext& context) const {
        if ((guards & pass_guard::SecondPointerFree) != 0 && !context.SecondPointerFree()) return false;
        if ((guards & pass_guard::NoInterruptHandler) != 0 && context.AnyInterruptHandler()) return false;
        return true;
    }
};

}  // namespace zul::compiler
