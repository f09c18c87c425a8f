// The PIC18 instruction tables: the numbering of instruction codes with their base words, and the
// assembler table of mnemonics.
// In: a code, an operation or a record number. Out: the base word (the instruction word with all
// operand fields zero), the symbolic operation, the operand kinds of an assembler record.
// The 8-bit codes show in some outputs, so their numbering is fixed; they are used only inside the
// PIC18 target. Everything outside names instructions by isa::Op.
#pragma once

#include "isa/InstructionSet.h"

#include <cstdint>
#include <optional>
#include <span>

namespace zul::pic18 {

// Number of instruction codes (0 to 113).
inline constexpr unsigned kCodeCount = 114;

// Operand-kind bits of the assembler table.
namespace OperandKind {
inline constexpr uint32_t File = 0x1;                // 12-bit data address
inline constexpr uint32_t Literal = 0x2;
inline constexpr uint32_t ConstantExpression = 0x4;  // used in the destination set
inline constexpr uint32_t BitAddress = 0x8;          // register address * 8 + bit number
inline constexpr uint32_t CodeAddress = 0x10;        // a label or a number
inline constexpr uint32_t MayBeOmitted = 0x20;
inline constexpr uint32_t Destination = 0x40;        // F (or omitted) selects the code one below
inline constexpr uint32_t TablePointerMode = 0x400000;  // *, *+, *-, +* add 0 to 3 to the code
inline constexpr uint32_t FastFlag = 0x2000000;         // a value of 1 adds 1 to the code
inline constexpr uint32_t DestinationSet = Destination | MayBeOmitted | ConstantExpression;
}  // namespace OperandKind

// The instruction codes the encoder and the listing treat specially.
namespace Code {
inline constexpr uint8_t Reset = 80;
inline constexpr uint8_t ClrW = 100;
inline constexpr uint8_t SecondWord = 104;
inline constexpr uint8_t DataWord = 107;
}  // namespace Code

// Base word of a code; throws std::out_of_range for a code beyond the numbering.
uint16_t baseWord(uint8_t code);

std::optional<isa::OpForm> operationOfCode(uint8_t code);
std::optional<uint8_t> codeOfOperation(isa::Op op, isa::Dest dest);

// Codes whose next image slot holds the instruction's second word: MOVFF, LFSR, the calls and
// jumps to a number and the label jumps and calls.
bool isTwoWordCode(uint8_t code);

// The 79 records of the assembler table.
std::span<const isa::AsmRecord> assemblerTable();

}  // namespace zul::pic18
