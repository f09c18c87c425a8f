// The layout seam: what program layout and the calls write differently on each core.
//
// In: the compile session (the part, the interrupt handlers, the images), the layout in progress
// and the instruction sink it fills, or the translator for items of a procedure. Out: the core's
// reset vector and interrupt entry, its readers of constant tables, the endings of its procedures,
// the final jump and call forms chosen when labels are resolved, the computed jump's extra register,
// and the compressed initial-value blocks. The generic layout (ProgramLayout) and the call
// generators (CallGenerators) decide what goes where; a core's TargetLayout writes it.
#pragma once

#include <cstdint>

namespace zul::compiler {

class CompileSession;
class ProgramLayout;
class Translator;
struct OPERAND_RECORD;

class TargetLayout {
public:
    virtual ~TargetLayout() = default;

    // --- data memory the entry code needs (phase B) ---

    // Bytes of the interrupt save area; shared: some procedure is called from main-line and from
    // interrupt code, so the save area holds the interrupt-enable byte of protected calls too.
    virtual uint16_t InterruptSaveAreaSize(CompileSession& session, bool shared) const = 0;
    // Where that interrupt-enable byte lies in the save area.
    virtual uint16_t InterruptEnableSaveOffset(CompileSession& session) const = 0;
    // The highest address the save area may reach (its code runs before any bank is selected).
    virtual uint16_t InterruptSaveAreaLimit(CompileSession& session) const = 0;

    // --- phase K ---

    // Every label operand in every image becomes an address and every label form its final jump,
    // call or load. A label that no image holds, and a branch that cannot reach its target, set
    // status 36 with the slot's source line in the error context; resolution goes on.
    virtual void ResolveCodeLabels(CompileSession& session, uint8_t& status) const = 0;
};

}  // namespace zul::compiler
