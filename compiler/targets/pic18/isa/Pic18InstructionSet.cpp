// Binds the PIC18 tables, encoder and disassembler to the instruction-set seam.
#include "Pic18InstructionSet.h"

#include "Pic18Disassembler.h"
#include "Pic18Encoder.h"
#include "Pic18Table.h"

namespace zul::pic18 {

std::optional<uint8_t> Pic18InstructionSet::code(isa::Op op, isa::Dest dest) const { return codeOfOperation(op, dest); }

std::optional<isa::OpForm> Pic18InstructionSet::operation(uint8_t code) const { return operationOfCode(code); }

bool Pic18InstructionSet::isTwoWord(uint8_t code) const { return isTwoWordCode(code); }

// The pic18:: qualifier is required: an unqualified call would find this member function first and
// recurse without end.
std::span<const isa::AsmRecord> Pic18InstructionSet::assemblerTable() const { return pic18::assemblerTable(); }

isa::CodeWords Pic18InstructionSet::encode(const isa::InsnEntry& first, const isa::InsnEntry* second,
                                           uint32_t wordAddress, const isa::EncodeContext& context) const {
    // The encoder needs only the access-bank split from the context, because the same address
    // encodes differently by part: 0x60 becomes field 0x160 (a = 1) with a split of 0x5F, but
    // 0x060 (a = 0) with a split of 0x7F.
    return encodeInstruction(first, second, wordAddress, context.accessBankSplit);
}

isa::Disassembly Pic18InstructionSet::disassemble(std::span<const isa::ListedWord> words, uint32_t position,
                                                  const isa::ListingContext& context) const {
    return disassembleInstruction(words, position, context);
}

}  // namespace zul::pic18
