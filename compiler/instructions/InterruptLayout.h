// What the call generators read of the program layout.
//
// In: nothing. Out: the byte where a protected call keeps the interrupt enable, and whether a
// #INT_GLOBAL routine of the program's own serves the interrupts, and whether any handler exists. The program layout answers.
#pragma once

#include <cstdint>

namespace zul::compiler {

class InterruptLayout {
public:
    virtual ~InterruptLayout() = default;
    // The interrupt-enable save byte of protected calls.
    virtual uint16_t InterruptEnableSaveByte() const = 0;
    // Interrupts are served by a #INT_GLOBAL routine of the program's own.
    virtual bool InterruptsHandledByGlobalRoutine() const = 0;
    // The program has an interrupt handler of some kind (table reads then hold interrupts off).
    virtual bool AnyInterruptHandler() const = 0;
    // The program-memory page of the procedure being generated.
    virtual uint32_t CurrentPage() const = 0;
};

}  // namespace zul::compiler
