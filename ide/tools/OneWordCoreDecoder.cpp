// Instruction texts of one-word cores. The mnemonic is padded to five columns and followed by two
// blanks (one after a six-letter mnemonic), so that operands start in column 8:
//   ADDWF  0x20,F    DECFSZ 0x20,W    BSF    3,5    MOVLW  0xA    TRIS   6    CALL   L0923
#include "OneWordCoreDecoder.h"

namespace zul {

namespace {

using isa::Op;
using isa::OperandField;

// TRIS names the port registers 5 to 7.
constexpr uint16_t kFirstTrisPort = 5;

std::string mnemonicColumns(std::string_view mnemonic) {
    std::string text(mnemonic);
    if (text.size() < 5) text.resize(5, ' ');
    return text + (text.size() >= 6 ? " " : "  ");
}

}  // namespace

std::optional<uint16_t> OneWordCoreDecoder::BranchTarget(CodeWords image, uint16_t address) const {
    const uint16_t word = image[address];
    const isa::CodeRow* row = word < core_.wordLimit ? isa::rowOfWord(core_.codes, core_.layout, word) : nullptr;
    if (!row || (row->op != Op::Call && row->op != Op::Goto)) return std::nullopt;
    return core_.resolvePage(image, address, isa::operandOfWord(row->field, word, core_.layout));
}

std::string OneWordCoreDecoder::InstructionText(CodeWords image, uint16_t address, const ListingFormat& format) const {
    const uint16_t word = image[address];
    if (word >= core_.wordLimit) return {};
    const isa::CodeRow* row = isa::rowOfWord(core_.codes, core_.layout, word);
    const uint16_t operand = row ? isa::operandOfWord(row->field, word, core_.layout) : 0;
    if (!row || (row->field == OperandField::TrisNumber && operand < kFirstTrisPort)) return "???";
    if (row->op == Op::Call || row->op == Op::Goto)
        return (row->op == Op::Call ? "CALL " : "GOTO ") + TargetText(*BranchTarget(image, address), format.labels);

    const isa::AsmRecord* record = isa::recordOfCode(core_.assembler, row->code, row->dest);
    if (!record) return "???";
    const std::string mnemonic = mnemonicColumns(record->mnemonic);
    const auto number = [&](unsigned value) { return RegisterText(value, format.numbers); };
    switch (row->field) {
    case OperandField::File:
        if (!(record->secondKinds & isa::OperandKind::Destination)) return mnemonic + number(operand);
        return mnemonic + number(operand) + (row->dest == isa::Dest::F ? ",F" : ",W");
    case OperandField::Bit:
        return mnemonic + number(operand >> 3) + "," + char('0' + (operand & 7));
    case OperandField::Literal:
        return mnemonic + number(operand);
    case OperandField::TrisNumber:
        return mnemonic + char('0' + operand);
    default:
        return std::string(record->mnemonic);
    }
}

}  // namespace zul
