// Code-table look-ups and the operand fields of one-word instructions.
#include "CodeTable.h"

#include <stdexcept>
#include <string>

namespace zul::isa {

// Indexing by the code works only while row k holds code k, the order rowsFollowCodes checks. The
// core's name serves the exception text alone.
const CodeRow& codeRow(std::span<const CodeRow> rows, uint8_t code, std::string_view core) {
    if (code >= rows.size())
        throw std::out_of_range("no " + std::string(core) + " instruction has code " + std::to_string(code));
    return rows[code];
}

std::optional<OpForm> operationOfCode(std::span<const CodeRow> rows, uint8_t code) {
    if (code >= rows.size()) return std::nullopt;
    return OpForm{rows[code].op, rows[code].dest};
}

// Searches in order, so the first row with this pair gives the code. A W/F operation has a row for
// each destination and needs the matching one; an operation without a destination is entered under
// Dest::W.
std::optional<uint8_t> codeOfOperation(std::span<const CodeRow> rows, Op op, Dest dest) {
    for (const CodeRow& row : rows)
        if (row.op == op && row.dest == dest) return row.code;
    return std::nullopt;
}

uint16_t operandField(OperandField field, uint16_t operand, const WordLayout& layout) {
    const uint16_t fileMask = static_cast<uint16_t>((1u << layout.fileBits) - 1);
    switch (field) {
    case OperandField::File:
        return operand & fileMask;
    case OperandField::Bit:
        // The bit number moves above the file field: with 7 file bits, operand 0x1D (file 3, bit
        // 5) gives 3 | 5 << 7 = 0x283.
        return static_cast<uint16_t>(((operand >> 3) & fileMask) | (operand & 7) << layout.fileBits);
    case OperandField::Literal:
        return operand & 0xFF;
    case OperandField::CallAddress:
        return operand & layout.callMask;
    case OperandField::GotoAddress:
        return operand & layout.gotoMask;
    case OperandField::TrisNumber:
        return operand & 7;
    case OperandField::Word:
        return operand;
    case OperandField::None:
        break;
    }
    return 0;
}

uint16_t encodeOneWord(std::span<const CodeRow> rows, const WordLayout& layout, const InsnEntry& entry,
                       std::string_view core) {
    // The row is fetched before the raw test, so even a RawWord entry throws when its code lies
    // beyond the table.
    const CodeRow& row = codeRow(rows, entry.code, core);
    if (row.field == OperandField::Word || (entry.flags & InsnFlag::RawWord)) return entry.operand;
    return static_cast<uint16_t>(row.base | operandField(row.field, entry.operand, layout));
}

}  // namespace zul::isa
