// Delays: the #use delay directive, its pair of delay routines, the built-ins DELAY_CYCLES,
// DELAY_MS and DELAY_US, and the constant waits other built-ins and libraries make.
//
// In: the #use delay text after "delay(" (blanks removed); a built-in's argument operands; for the
// waits of other built-ins a count of instruction cycles or of microseconds. Out: the routines
// "@delay_ms<n>" and "@delay_us<n>" defined once per directive; items appended to the caller's record.
//
// A constant delay is emitted inline and takes exactly its number of instruction cycles (the time
// rounded to the nearest cycle for DELAY_MS and DELAY_US): nested DECFSZ/BRA loops on the scratch bytes
// S1..S4 plus single NOPs, stored under the mode word so that no optimization changes their timing.
// With the RESTART_WDT option of the #use delay in force, the loops clear the watchdog on every pass.
// A longer DELAY_MS or DELAY_US calls the routines of the directive in force instead where that makes
// less code, as exact: the routines take the count in W and their calls cost the same wherever code
// and RAM lie (on the 12-bit core through call vectors that set every page bit, on the 14-bit core
// with every page bit set around the CALL; there only where the return stack has a level left and
// the words the calls save outweigh the routines). A variable count calls the routines of the
// directive in force.
#pragma once

#include "ExprRecord.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zul::compiler {

struct BuiltinTables;

// The shape of one delay routine, from which the cycles of a call with a given count follow.
struct DelayRoutineShape {
    uint16_t number = 0;            // the routine's name number
    double unitCycles = 0;          // instruction cycles per unit of its count
    uint64_t unitsPerPass = 1;      // b: the units one pass of its loop handles
    uint64_t passCycles = 3;        // c: the cycles of one pass
    uint64_t overheadUnits = 0;     // e: units taken off the count first (a count below them returns)
    uint64_t firstPassShortBy = 0;  // s: cycles the first pass leaves out
    uint64_t entryCycles = 0;       // the pointer's load (fewest cycles), or what a call through a call
                                    // vector adds (its GOTO and page bits); 0: a plain CALL
    uint64_t divideCycles = 0;      // the division of the count by b
    bool countInW = false;          // the count arrives in W: a call costs the same wherever it lies
    uint64_t callExtraCycles = 0;   // what the core's fixed-cost call form adds (page selection)
    uint64_t callWords = 2;         // the words of a call (with that form)
    bool fixedCostCall = false;     // called through the core's fixed-cost call form
};

// What the #use delay directives of one compile leave (the clock is 0 before the first one).
struct DelaySettings {
    uint32_t clock = 0;       // Hz
    bool restartWdt = false;  // the last directive asked for RESTART_WDT
    uint16_t routineCounter = 0;
    uint16_t msRoutine = 0;  // name numbers of the routines of the last directive
    uint16_t usRoutine = 0;
    DelayRoutineShape ms;  // their shapes
    DelayRoutineShape us;
};

// The longest inline delay, in instruction cycles (about 12.9e9; over 13 minutes at 64 MHz).
uint64_t MaxInlineDelayCycles(bool restartWdt);
// The longest inline delay that keeps to the first `counters` loop counters (S1..S<counters>):
// EmitDelayCycles uses no other for a delay up to this long.
uint64_t LongestDelayOnCounters(unsigned counters, bool restartWdt);

// --- the interface other built-ins and libraries wait with ---------------------------------------

// The clock of the #use delay in force in Hz; 0 before the first #use delay.
uint32_t DelayClockHz(const BuiltinTables& tables);
// Appends a delay of exactly `cycles` instruction cycles (0 appends nothing). Changes W, STATUS and
// the scratch bytes S1..S4; needs no #use delay. Ecerror 90 above MaxInlineDelayCycles.
void EmitDelayCycles(const BuiltinTables& tables, EXPR_RECORD& record, uint64_t cycles);
// The instruction cycles of `microseconds` at the clock in force, rounded up, so that a wait is never
// shorter than asked. Without a #use delay: Ecerror 95 with the context
// "<user> needs a #USE DELAY before it".
uint64_t DelayCyclesOfMicroseconds(const BuiltinTables& tables, uint64_t microseconds, std::string_view user);
// Appends a delay of at least `microseconds` (exact to the cycle when the time is a whole number of
// cycles) at the clock in force; the same error as DelayCyclesOfMicroseconds without a #use delay.
void EmitDelayMicroseconds(const BuiltinTables& tables, EXPR_RECORD& record, uint64_t microseconds,
                           std::string_view user);

// --- the directive and the built-ins ---------------------------------------------------------------

// #use delay(clock=<Hz>[,restart_wdt]): options is the text after "delay(".
void ParseUseDelay(const BuiltinTables& tables, std::string options, uint16_t lineIndex);

}  // namespace zul::compiler
