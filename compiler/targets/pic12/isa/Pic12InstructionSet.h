// The 12-bit core behind the instruction-set seam: its code numbering, encoder and listing
// disassembler, reached through isa::InstructionSet.
// In: symbolic operations, image entries, program words. Out: 12-bit codes, words and listing text.
#pragma once

#include "isa/OneWordInstructionSet.h"

namespace zul::pic12 {

class Pic12InstructionSet final : public isa::OneWordInstructionSet {
public:
    Pic12InstructionSet();
};

}  // namespace zul::pic12
