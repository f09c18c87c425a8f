// The inline assembler block: #asm [ASIS] ... #endasm inside a function body.
//
// In: the scanner in its assembler mode (a mnemonic is a token whose value is its record number in
// the build's assembler table; W and F are the constants 0 and 1, ASIS the constant 0x8010). Out: one
// Mach Code item per instruction (two for MOVFF and LFSR, whose second word gets an item of its own),
// each stored at its line; labels written in the block are labels of the function. ASIS brackets
// the block with the CGEN settings that make the translator keep its instructions as written.
#include "StatementParser.h"

#include "BuiltinLibrary.h"
#include "Diagnostics.h"
#include "ErrorTable.h"
#include "ExpressionParser.h"
#include "IdentifierTable.h"
#include "ItemCodes.h"
#include "Scanner.h"
#include "SourceReader.h"
#include "Target.h"
#include "TargetSequences.h"
#include "Token.h"

#include <string>

namespace zul::compiler {

namespace ok = operand_kind;
using isa::Op;

namespace {

namespace operand_bit = isa::OperandKind;

// The value of the word ASIS in the assembler mode.
constexpr uint32_t kAsisWord = 0x8010;
// CGEN selectors around an ASIS block: 5 records bank 0 in force, 3 switches the translator's
// optimisation off (1) and on again (0).
constexpr uint8_t kBankZeroInForce = 5;
constexpr uint8_t kAsIsMode = 3;

// One instruction as it is read.
struct AsmInstruction {
    uint16_t record = 0;
    int code = 0;
    uint32_t sets[2] = {0, 0};
    OPERAND_RECORD operand[2];
};

}  // namespace

// The tables the assembler block's reader reads: the tokens, the instruction set, the labels it
// declares and the built-in library (the core's two-word instructions).
struct AsmBlockTables {
    const Target& target;
    Diagnostics& diagnostics;
    Scanner& scanner;
    IdentifierTable& identifiers;
    BuiltinLibrary& builtins;
};

// The assembler block's reader; it lives for one block.
class AsmBlockReader {
public:
    AsmBlockReader(const AsmBlockTables& tables, StatementParser& statements, ExpressionParser& expressions)
        : tables_(tables), statements_(statements), expressions_(expressions), set_(*tables.target.instructionSet()) {}

    void ParseInstruction(uint8_t& status);
    void ParseLabel(uint8_t& status);

private:
    bool nothingWritten() const {
        const uint8_t next = peek();
        return next == token::EndAsm || next == token::Mnemonic || next == token::EndOfInput;
    }
    uint8_t peek() const { return tables_.scanner.PeekTokenKind(); }
    uint8_t take(uint8_t& status);
    uint8_t take(uint32_t& value, uint8_t& status);

    bool ParseAsmOperands(int n, AsmInstruction& insn, uint8_t& status);
    void SkipAsmOperands(int n, AsmInstruction& insn);
    void readTablePointerMode(AsmInstruction& insn, uint8_t& status);
    void readCodeAddress(int n, AsmInstruction& insn, uint8_t& status);
    void readBitOperand(int n, AsmInstruction& insn, uint8_t& status);
    void storeInstruction(const AsmInstruction& insn, uint8_t& status);
    uint8_t codeOf(Op op) const { return InstructionCodeOf(tables_.target, op); }
    bool isOp(int code, Op op) const {
        const std::optional<isa::OpForm> form = set_.operation(static_cast<uint8_t>(code));
        return form && form->op == op;
    }

    const AsmBlockTables tables_;
    StatementParser& statements_;
    ExpressionParser& expressions_;
    const isa::InstructionSet& set_;
};

uint8_t AsmBlockReader::take(uint32_t& value, uint8_t& status) { return tables_.scanner.TakeToken(value, status); }

uint8_t AsmBlockReader::take(uint8_t& status) {
    uint32_t value = 0;
    return take(value, status);
}

void AsmBlockReader::ParseLabel(uint8_t& status) {
    uint32_t name = 0;
    take(name, status);
    if (peek() != token::Colon) {
        tables_.diagnostics.SetError(status, code::ExpectingOpcode);
        return;
    }
    take(status);
    uint16_t label = 0;
    uint16_t other = 0;
    tables_.identifiers.FindOrDeclareLabel(true, static_cast<uint16_t>(name), label, other, status);
    if (status == code::NoErrors) statements_.DefineLabelHere(label, kCurrentLine);
}

void AsmBlockReader::ParseInstruction(uint8_t& status) {
    uint32_t value = 0;
    const std::span<const isa::AsmRecord> table = set_.assemblerTable();
    if (take(value, status) != token::Mnemonic || value == 0 || value > table.size()) {
        tables_.diagnostics.SetError(status, code::ExpectingOpcode);
        return;
    }
    AsmInstruction insn;
    insn.record = static_cast<uint16_t>(value);
    for (;;) {
        const isa::AsmRecord& record = table[insn.record - 1u];
        insn.code = record.code;
        insn.sets[0] = record.firstKinds;
        insn.sets[1] = record.secondKinds;
        if (ParseAsmOperands(1, insn, status)) break;
        if (status != code::NoErrors) return;
        // The next record with the same mnemonic is its next form.
        if (insn.record >= table.size() || table[insn.record].mnemonic != record.mnemonic) {
            tables_.diagnostics.SetError(status, code::ExpectingOpcode);
            return;
        }
        ++insn.record;
    }
    if (status == code::NoErrors && insn.sets[1] != 0) {
        if (peek() == token::Comma) {
            take(status);
            if (!ParseAsmOperands(2, insn, status) && status == code::NoErrors)
                tables_.diagnostics.SetError(status, code::ExpectingOpcode);
        } else if ((insn.sets[1] & operand_bit::MayBeOmitted) == 0) {
            tables_.diagnostics.SetError(status, code::ExpectComma);
        } else {
            SkipAsmOperands(2, insn);
        }
    }
    if (status == code::NoErrors) storeInstruction(insn, status);
}

// Reads operand n by the kind bits of its set; false when no form of the set fits what is written.
bool AsmBlockReader::ParseAsmOperands(int n, AsmInstruction& insn, uint8_t& status) {
    using namespace operand_bit;
    const uint32_t sets = insn.sets[n - 1];
    OPERAND_RECORD& operand = insn.operand[n - 1];
    ExpressionParser& expressions = expressions_;
    if (sets == 0) return true;
    if (sets & TablePointerMode) {
        readTablePointerMode(insn, status);
        return true;
    }
    if ((sets & MayBeOmitted) && nothingWritten()) {
        SkipAsmOperands(n, insn);
        return true;
    }
    if (sets & (File | Literal)) {
        expressions.ParseSimpleOperandExpr(operand, status);
        return true;
    }
    if (sets & FastFlag) {
        const int32_t fast = nothingWritten() ? 0 : expressions.ParseConstExpr(status);
        if (fast == 1) ++insn.code;
        return true;
    }
    if (sets & ConstantExpression) {
        operand = NewConstOperand(expressions.ParseConstExpr(status));
        if ((sets & Destination) && operand.value == 1) --insn.code;
        return true;
    }
    if (sets & CodeAddress) {
        readCodeAddress(n, insn, status);
        return true;
    }
    if (sets & BitAddress) {
        readBitOperand(n, insn, status);
        return true;
    }
    return false;
}

// An operand not written: an omitted destination selects F.
void AsmBlockReader::SkipAsmOperands(int n, AsmInstruction& insn) {
    if (insn.sets[n - 1] & operand_bit::Destination) --insn.code;
}

// "*", "*+", "*-" or "+*" (or nothing): the table-pointer mode 0 to 3 added to the code.
void AsmBlockReader::readTablePointerMode(AsmInstruction& insn, uint8_t& status) {
    if (nothingWritten()) return;
    if (peek() == token::Plus) {
        take(status);
        if (peek() != token::Star) {
            tables_.diagnostics.SetError(status, code::ExpectingOpcode);
            return;
        }
        take(status);
        insn.code += 3;
        return;
    }
    if (peek() != token::Star) {
        tables_.diagnostics.SetError(status, code::ExpectingOpcode);
        return;
    }
    take(status);
    if (peek() == token::Plus) {
        take(status);
        insn.code += 1;
    } else if (peek() == token::Minus) {
        take(status);
        insn.code += 2;
    }
}

// A label of the function, or a program address: the label forms of CALL, GOTO and DATA become their
// forms with a number; any other instruction needs a label.
void AsmBlockReader::readCodeAddress(int n, AsmInstruction& insn, uint8_t& status) {
    OPERAND_RECORD& operand = insn.operand[n - 1];
    if (peek() == token::Identifier) {
        uint32_t name = 0;
        take(name, status);
        uint16_t label = 0;
        uint16_t other = 0;
        tables_.identifiers.FindOrDeclareLabel(false, static_cast<uint16_t>(name), label, other, status);
        if (status == code::NoErrors && other != 0) tables_.diagnostics.SetError(status, code::BadLabel);
        operand = NewLabelOperand(label);
        return;
    }
    const int32_t address = expressions_.ParseConstExpr(status);
    if (status != code::NoErrors) return;
    const bool byteAddresses = tables_.target.constants().programAddressesInBytes;
    Op numbered;
    if (isOp(insn.code, Op::CallLabel)) {
        numbered = Op::Call;
    } else if (isOp(insn.code, Op::GotoLabel)) {
        numbered = Op::Goto;
    } else if (isOp(insn.code, Op::DataLabel)) {
        insn.code = codeOf(Op::DataWord);
        operand = NewConstOperand(address);
        return;
    } else {
        tables_.diagnostics.SetError(status, code::ExpectingIdentifier);
        return;
    }
    insn.code = codeOf(numbered);
    operand = NewConstOperandTyped(byteAddresses ? address / 2 : address, type_code::Word);
}

// A register or variable, then "," or "." and the bit number 0 to 7; a one-bit variable needs none.
void AsmBlockReader::readBitOperand(int n, AsmInstruction& insn, uint8_t& status) {
    OPERAND_RECORD& operand = insn.operand[n - 1];
    expressions_.ParseSimpleOperandExpr(operand, status);
    if (status != code::NoErrors) return;
    if (operand.kind == ok::Var && operand.type == type_code::Bit) return;
    if (peek() != token::Comma && peek() != token::Dot) {
        tables_.diagnostics.SetError(status, code::ExpectComma);
        return;
    }
    take(status);
    const int32_t bit = expressions_.ParseConstExpr(status);
    if (status != code::NoErrors) return;
    if (bit < 0 || bit > 7) {
        tables_.diagnostics.SetErrorContext(std::to_string(bit) + " is not 0..7");
        tables_.diagnostics.SetError(status, code::ConstantOutOfRange);
        return;
    }
    if (operand.kind == ok::Var) {
        operand.bit = static_cast<uint8_t>(bit);
    } else if (operand.kind == ok::VarAddress) {
        operand.offset = static_cast<int16_t>(operand.offset * 8 + bit);
        operand.bit = kBitInOffset;
    } else {
        operand.value = operand.value * 8 + bit;
    }
}

void AsmBlockReader::storeInstruction(const AsmInstruction& insn, uint8_t& status) {
    using namespace operand_bit;
    EXPR_RECORD record;
    InitExprRecord(record);
    const uint8_t code = static_cast<uint8_t>(insn.code);
    // A two-word instruction (both operands files, or the core's own) is written by the core.
    const bool bothFiles = (insn.sets[0] & File) && (insn.sets[1] & File);
    const TargetSequences* sequences = tables_.target.sequences();
    if (sequences == nullptr || !sequences->PushTwoWordAsmInstruction(tables_.builtins.tables(), record, code,
                                                                      insn.operand[0], insn.operand[1], bothFiles))
        PushPrInsnOp(record, code, insn.operand[0]);
    statements_.StoreStatementItems(record, kLineOfLastToken, status);
}

void StatementParser::ParseAsmBlock(uint8_t& status) {
    take(status);
    const bool asIs = peek() == token::IntegerConstant && tables_.scanner.PeekTokenValue() == kAsisWord;
    if (asIs) {
        take(status);
        EXPR_RECORD record;
        InitExprRecord(record);
        PushCodeGenState(record, kBankZeroInForce, 0);
        record.topItem().a = NewWOperand();
        PushCodeGenState(record, kAsIsMode, 1);
        StoreStatementItems(record, kCurrentLine, status);
    }
    if (tables_.target.instructionSet() == nullptr) {
        tables_.diagnostics.SetErrorContext(std::string("#ASM in ") + tables_.target.constants().productName);
        tables_.diagnostics.SetError(status, code::InternalError);
        return;
    }
    AsmBlockReader reader({.target = tables_.target,
                           .diagnostics = tables_.diagnostics,
                           .scanner = tables_.scanner,
                           .identifiers = tables_.identifiers,
                           .builtins = tables_.builtins},
                          *this, expressions_);
    while (status == code::NoErrors && peek() != token::EndAsm) {
        if (peek() == token::Identifier)
            reader.ParseLabel(status);
        else
            reader.ParseInstruction(status);
    }
    if (status != code::NoErrors) {
        // The rest of the block is passed over; the statements after it are read as usual.
        status = tables_.diagnostics.ReportError(status, report::AtLastToken);
        while (peek() != token::EndAsm && peek() != token::EndOfInput) take(status);
        if (peek() != token::EndAsm) return;
    }
    take(status);
    if (asIs) {
        EXPR_RECORD record;
        InitExprRecord(record);
        PushCodeGenState(record, kAsIsMode, 0);
        StoreStatementItems(record, lineOf(kCurrentLine) + 1, status);
    }
}

}  // namespace zul::compiler
