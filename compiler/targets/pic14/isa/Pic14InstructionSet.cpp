// Binds the 14-bit tables, encoder and disassembler to the instruction-set seam.
#include "Pic14InstructionSet.h"

#include "Pic14Disassembler.h"
#include "Pic14Table.h"

namespace zul::pic14 {

Pic14InstructionSet::Pic14InstructionSet()
    : isa::OneWordInstructionSet({kCoreName, codeTable(), pic14::assemblerTable(), kWordLayout, DisassembleCodeWord}) {}

}  // namespace zul::pic14
