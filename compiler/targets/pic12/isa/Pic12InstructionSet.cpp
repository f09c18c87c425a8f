// Binds the 12-bit tables, encoder and disassembler to the instruction-set seam.
#include "Pic12InstructionSet.h"

#include "Pic12Disassembler.h"
#include "Pic12Table.h"

namespace zul::pic12 {

Pic12InstructionSet::Pic12InstructionSet()
    : isa::OneWordInstructionSet({kCoreName, codeTable(), pic12::assemblerTable(), kWordLayout, DisassembleCodeWord}) {}

}  // namespace zul::pic12
