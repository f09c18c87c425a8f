// The 14-bit core behind the instruction-set seam: its code numbering, encoder and listing
// disassembler, reached through isa::InstructionSet.
// In: symbolic operations, image entries, program words. Out: 14-bit codes, words and listing text.
#pragma once

#include "isa/OneWordInstructionSet.h"

namespace zul::pic14 {

class Pic14InstructionSet final : public isa::OneWordInstructionSet {
public:
    Pic14InstructionSet();
};

}  // namespace zul::pic14
