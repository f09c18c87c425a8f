// What the whole-procedure passes ask of the program around the procedure the layout generates.
//
// In: the code tables (identifiers, data memory, interrupt handlers), the sink holding the
// procedure's list and the procedure's record. Out: the answers of ProcedurePassContext.
#pragma once

#include "CodeTables.h"
#include "ErrorTable.h"
#include "ProcedurePass.h"

#include <cstdint>

namespace zul::compiler {

struct PROC_RECORD;

class LayoutPassContext final : public ProcedurePassContext {
public:
    LayoutPassContext(const CodeTables& tables, InstructionSink& sink, const PROC_RECORD& procedure,
                      bool secondPointerFree)
        : tables_(tables), sink_(sink), procedure_(procedure), secondPointerFree_(secondPointerFree) {}

    InstructionSink& sink() override { return sink_; }
    bool SecondPointerFree() const override { return secondPointerFree_; }
    bool AnyInterruptHandler() const override;
    CounterQuestion Counters() override;
    LocalQuestion Locals() override;

private:
    // The procedure's function identifier, looked up once.
    void FindFunction();

    const CodeTables& tables_;
    InstructionSink& sink_;
    const PROC_RECORD& procedure_;
    bool secondPointerFree_;
    bool looked_ = false;
    uint8_t found_ = code::NoErrors;
    uint16_t function_ = 0;
};

}  // namespace zul::compiler
