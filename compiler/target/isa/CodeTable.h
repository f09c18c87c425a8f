// A core's numbering of instruction codes, held as a table the core fills, and the look-ups and the
// one-word encoder every core shares.
// In: a core's code table (row k describes code k), a code, an operation or an image entry.
// Out: the operation behind a code, the code of an operation, and for the 14-bit and 12-bit cores
// the program word of an entry.
#pragma once

#include "InstructionSet.h"

#include <cstdint>
#include <optional>
#include <span>

namespace zul::isa {

// How an entry's operand becomes the operand field of a 14-bit or 12-bit instruction word. The
// PIC18 encoder shapes its operands by instruction group and leaves this None.
enum class OperandField : uint8_t {
    None,         // the base word alone
    File,         // the low bits of the file address
    Bit,          // a bit address (file * 8 + bit): the file field, the bit number above it
    Literal,      // an 8-bit literal
    CallAddress,  // the address bits a CALL holds
    GotoAddress,  // the address bits a GOTO holds
    TrisNumber,   // the register number of TRIS (5 to 7)
    Word,         // the operand is the word itself (a data word)
};

struct CodeRow {
    uint8_t code;
    Op op;
    Dest dest;      // W for operations without a destination
    uint16_t base;  // the instruction word with every operand field 0
    OperandField field = OperandField::None;
};

// The widths of the operand fields of one core's words.
struct WordLayout {
    uint8_t fileBits;   // bits of the file field; the bit number of a bit operation sits above them
    uint16_t callMask;  // address bits of CALL
    uint16_t gotoMask;  // address bits of GOTO
};

constexpr bool rowsFollowCodes(std::span<const CodeRow> rows) {
    for (size_t k = 0; k < rows.size(); ++k)
        if (rows[k].code != k) return false;
    return true;
}

// The row of `code`; throws std::out_of_range for a code beyond the numbering.
const CodeRow& codeRow(std::span<const CodeRow> rows, uint8_t code, std::string_view core);

std::optional<OpForm> operationOfCode(std::span<const CodeRow> rows, uint8_t code);
std::optional<uint8_t> codeOfOperation(std::span<const CodeRow> rows, Op op, Dest dest);

// The operand field of `operand` as `field` places it in a word of `layout`.
uint16_t operandField(OperandField field, uint16_t operand, const WordLayout& layout);

// The word of a one-word instruction entry: a raw entry (flag RawWord, or a code whose field is
// Word) is its operand; any other is its base word with the operand field.
uint16_t encodeOneWord(std::span<const CodeRow> rows, const WordLayout& layout, const InsnEntry& entry,
                       std::string_view core);

}  // namespace zul::isa
