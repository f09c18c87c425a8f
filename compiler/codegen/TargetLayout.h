// The layout seam: what program layout does differently on each core.
//
// In: the compile session (the part, the interrupt handlers, the images) and, for code generation,
// the instruction sink the layout fills. Out: the reset vector and interrupt entry of the core, the
// readers of constant tables, the endings of procedures, and the final jump and call forms chosen
// when labels are resolved. The generic layout (ProgramLayout) places procedures and decides what
// goes where; a core's TargetLayout says how it is written in that core's instructions.
#pragma once

#include <cstdint>

namespace zul::compiler {

class CompileSession;

class TargetLayout {
public:
    virtual ~TargetLayout() = default;

    // Phase K: every label operand in every image becomes an address and every label form its final
    // jump, call or load. A label that no image holds sets status 36 with "LABEL SCR=" and the
    // slot's source line as the error context; resolution goes on through every slot.
    virtual void ResolveCodeLabels(CompileSession& session, uint8_t& status) const = 0;
};

}  // namespace zul::compiler
