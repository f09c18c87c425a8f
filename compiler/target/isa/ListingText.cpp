// Listing text shared by the cores' disassemblers.
#include "ListingText.h"

#include <cstdio>

namespace zul::isa {

std::string hexText(uint32_t value, int minDigits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*X", minDigits, value);
    return buffer;
}

// The low byte comes first: 0x1234 gives "DATA 34,12".
std::string dataWordText(uint16_t word) { return "DATA " + hexText(word & 0xFF, 2) + "," + hexText(word >> 8, 2); }

std::string codeAddressText(const ListingContext& context, const InsnEntry& entry, uint32_t address, int minDigits) {
    if (context.symbolic && (entry.flags & InsnFlag::ProcedureOperand) && context.names)
        return context.names->procedureName(entry.referenceType);
    std::string text = hexText(address, minDigits);
    if (entry.flags & InsnFlag::TargetReturns) text += " (RETURN)";
    return text;
}

std::string withOperand(std::string_view mnemonic, std::string_view operand) {
    std::string text(mnemonic);
    // Only short mnemonics are padded, because resize would cut a longer one; the blank below
    // still separates that one from its operand.
    if (text.size() < 6) text.resize(6, ' ');
    text += ' ';
    text += operand;
    return text;
}

// The order of the checks decides the text: an entry with both ScratchOperand and
// IdentifierOperand shows as a scratch slot. Without a names provider the procedure and identifier
// checks fall through to the later ones.
std::string fileOperandText(const ListingContext& context, const InsnEntry& entry, uint16_t field, uint16_t address,
                            unsigned number, std::string_view registerName) {
    const std::string hex = hexText(field, 2);
    const std::string suffix = number <= 7 ? "." + std::to_string(number) : "";
    if (!context.symbolic) return hex + suffix;
    const bool generalRam = !context.dataMemory || context.dataMemory->isGeneralRamByte(address);
    // A literal never gets a register name, whatever address comes with it, and goes on to the
    // name checks below.
    if (!generalRam && number != OperandNumber::Literal)
        return (registerName.empty() ? hex : std::string(registerName)) + suffix;
    if ((entry.flags & InsnFlag::ProcedureOperand) && context.names)
        return context.names->procedureName(entry.referenceType);
    if (entry.flags & InsnFlag::ScratchOperand) return "@@" + hex + suffix;
    if ((entry.flags & InsnFlag::IdentifierOperand) && context.names)
        return context.names->identifierOperand(entry.referenceType, entry.fileAddress, number);
    const uint32_t scratchEnd = uint32_t(context.scratchAddress) + context.scratchSize;
    // Bit k of scratchReserved stands for byte k: with the area at 0x20, address 0x23 tests bit 3.
    // A byte whose bit is clear shows as a plain number.
    if (address >= context.scratchAddress && address < scratchEnd &&
        (context.scratchReserved >> (address - context.scratchAddress) & 1u) != 0)
        return "@" + hex + suffix;
    return hex + suffix;
}

}  // namespace zul::isa
