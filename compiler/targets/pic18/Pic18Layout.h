// The PIC18 layout: how the reset vector, the interrupt entry, constant-table readers, procedure
// endings and the final jump and call forms are written in PIC18 instructions.
//
// In: the compile session and the program images. Out: label operands resolved into addresses:
// CALL and GOTO to labels become CALL and GOTO to word addresses (with the page's upper bits in
// the second word), label jumps chosen short by the size optimizer become BRA, the label-address
// loads become MOVLW of the address's bytes, label data words become the address's low 16 bits.
#pragma once

#include "codegen/TargetLayout.h"

namespace zul::pic18 {

class Pic18Layout final : public compiler::TargetLayout {
public:
    void ResolveCodeLabels(compiler::CompileSession& session, uint8_t& status) const override;
};

}  // namespace zul::pic18
