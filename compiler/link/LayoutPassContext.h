// What the whole-procedure passes ask of the program around the procedure the layout generates.
//
// In: the identifier table, data memory (which locals are the procedure's own) and the interrupt
// sources (whether a handler is defined), the sink holding the procedure's list and the procedure's
// record. Out: the answers of ProcedurePassContext.
#pragma once

#include "ErrorTable.h"
#include "ProcedurePass.h"

#include <cstdint>

namespace zul::compiler {

class DataMemory;
class IdentifierTable;
class InterruptSources;
struct PROC_RECORD;

class LayoutPassContext final : public ProcedurePassContext {
public:
    LayoutPassContext(IdentifierTable& identifiers, const DataMemory& dataMemory, const InterruptSources& interrupts,
                      InstructionSink& sink, const PROC_RECORD& procedure, bool secondPointerFree)
        : identifiers_(identifiers),
          dataMemory_(dataMemory),
          interrupts_(interrupts),
          sink_(sink),
          procedure_(procedure),
          secondPointerFree_(secondPointerFree) {}

    InstructionSink& sink() override { return sink_; }
    bool SecondPointerFree() const override { return secondPointerFree_; }
    bool AnyInterruptHandler() const override;
    CounterQuestion Counters() override;
    LocalQuestion Locals() override;

private:
    // The procedure's function identifier, looked up once.
    void FindFunction();

    IdentifierTable& identifiers_;
    const DataMemory& dataMemory_;
    const InterruptSources& interrupts_;
    InstructionSink& sink_;
    const PROC_RECORD& procedure_;
    bool secondPointerFree_;
    bool looked_ = false;
    uint8_t found_ = code::NoErrors;
    uint16_t function_ = 0;
};

}  // namespace zul::compiler
