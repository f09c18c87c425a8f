// Whole-procedure rewrites of the 14-bit and 12-bit instruction lists for loops that count a byte.
//
// In: a procedure's complete instruction list (bank selections already in it as BCF/BSF STATUS
// entries, every jump known) and what may be assumed of the variables it names. Out: the list
// rewritten in place, each rewrite answering the words it saved:
// - a counter that only counts the trips counts them down to 0 with DECFSZ, its test gone;
// - the test a counting loop starts with moves to its end where the first test is known to pass;
// - the test of a byte right after its increment or decrement goes (INCF/DECF leave Z as MOVF f,F).
#pragma once

#include "ProcedurePass.h"
#include "WordFlow.h"

namespace zul::wordcore {

class WordCountingLoops final : public compiler::WordFlow {
public:
    using WordFlow::WordFlow;

    uint32_t CountLoopsDown(const compiler::CounterQuestion& counter);
    uint32_t LoopTestsAtBottom(const compiler::CounterQuestion& counter);
    uint32_t DropTestsAfterCounters(const compiler::CounterQuestion& counter);

private:
    using CountingLoop = compiler::CountingLoop;
    bool CountingLoopAt(uint32_t t, CountingLoop& loop) const;
    // Whether a jump of the body that leaves the loop (a goto out of it) leads where the counter is
    // read before it is written.
    bool ReadAfterJumpOut(const CountingLoop& loop) const;
    bool BankSelectionAt(uint32_t k) const;
    // Whether some way from entry `from` on reads the file before it writes it (true where a way
    // cannot be followed): a return, and the jump back to the call site of a procedure entered by a
    // jump, end a way.
    bool WordReadOnSomeWay(uint32_t from, uint16_t file) const;
};

}  // namespace zul::wordcore
