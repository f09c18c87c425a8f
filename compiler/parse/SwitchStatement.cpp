// The switch statement: the Switch, Case and Default items of a compare chain, or the call of a
// jump table; a switch on a constant keeps only the code that can run.
//
// In: the tokens from "switch". Out: the case labels, CGEN settings and statements of the body stored
// as they are parsed; then the switch record (the value's items and the Switch, Case and Default
// items, or the jump-table call) inserted in front of them, where the switch began.
#include "StatementParser.h"

#include "BuiltinLibrary.h"
#include "CodeLabels.h"
#include "Diagnostics.h"
#include "ErrorTable.h"
#include "ExpressionParser.h"
#include "IdentifierTable.h"
#include "ItemCodes.h"
#include "ProcedureStore.h"
#include "ProgramMemory.h"
#include "RuntimeRoutines.h"
#include "Scanner.h"
#include "SelectedPart.h"
#include "SourceReader.h"
#include "Target.h"
#include "Token.h"
#include "Types.h"
#include "UserNames.h"

#include <string>

namespace zul::compiler {

namespace ok = operand_kind;

namespace {

// CGEN selectors at case labels: 1 selects bank 0 at once, 5 only records bank 0 as the bank in force
// (the code before a case that follows a break cannot fall through).
constexpr uint8_t kSelectBankZero = 1;
constexpr uint8_t kBankZeroInForce = 5;
// Jump tables serve at most this range of case values.
constexpr uint16_t kJumpTableRange = 250;

void pushCaseBankState(EXPR_RECORD& record, uint8_t selector) {
    PushCodeGenState(record, selector, 0);
    record.topItem().a = NewWOperand();
}

}  // namespace

struct StatementParser::SwitchState {
    EXPR_RECORD record;
    uint16_t exit = 0;
    uint16_t nomatch = 0;
    uint16_t switchItem = 0;
    uint32_t insertAt = 0;
    int16_t line = 0;
    bool defaultSeen = false;
    bool lastWasBreak = true;
    PR_ITEM defaultItem;
    uint16_t smallest = 0xFFFF;
    uint16_t largest = 0;
    unsigned cases = 0;
};

void StatementParser::ParseSwitch(uint8_t& status) {
    SwitchState sw;
    sw.exit = newLabel();
    sw.nomatch = newLabel();
    take(status);
    if (peek() != token::OpenParen) {
        tables_.diagnostics.SetError(status, code::ExpectingOpenParen);
        return;
    }
    expressions_.ParseExpressionOfType(sw.record, 0, status);
    sw.line = lineOf(kCurrentLine);
    if (status != code::NoErrors || sw.record.top == 0) return;
    if (IsConstItem(sw.record)) {
        ParseConstantSwitch(sw.record, sw.exit, status);
        return;
    }

    PR_ITEM& value = sw.record.topItem();
    value.b = value.a;
    value.a = NewNoneOperand();
    value.kind = pr_kind::Switch;
    sw.switchItem = sw.record.top;
    sw.insertAt = tables_.procedures.GetNextPrIndex();

    if (peek() != token::OpenBrace) {
        tables_.diagnostics.SetError(status, code::ExpectingOpenBrace);
        return;
    }
    take(status);
    parseSwitchBody(sw, status);
    if (status != code::NoErrors) return;
    if (peek() != token::CloseBrace) {
        ReportMissingCloseBrace(status);
        return;
    }
    take(status);
    if (sw.defaultSeen) {
        sw.record.item(PushExprItem(sw.record)) = sw.defaultItem;
    } else {
        PushOp3(sw.record, pr_kind::Default, NewNoneOperand(), NewLabelOperand(sw.exit), NewNoneOperand());
    }

    if (usesJumpTable(sw)) {
        DefineLabelHere(sw.nomatch, kCurrentLine);
        EXPR_RECORD entry;
        InitExprRecord(entry);
        if (!sw.lastWasBreak) pushCaseBankState(entry, kSelectBankZero);
        pushCaseBankState(entry, kBankZeroInForce);
        PushExprItem(entry);
        StoreStatementItems(entry, kCurrentLine, status);
        DefineLabelHere(sw.exit, kCurrentLine);
        GenSwitchJumpTable(sw, status);
    } else {
        DefineLabelHere(sw.nomatch, kCurrentLine);
        DefineLabelHere(sw.exit, kCurrentLine);
    }
    if (status == code::NoErrors && emission_) {
        uint8_t fitted = code::NoErrors;
        FitScratchPositions(sw.record, tables_.types, fitted);
        if (fitted != code::NoErrors) tables_.diagnostics.SetError(status, fitted);
        if (status == code::NoErrors)
            tables_.procedures.InsertExprIntoCurrentPr(sw.record, sw.insertAt, status, sw.line);
    }
}

// The body: case and default labels and statements up to "}". A wrong label is reported here and
// the body goes on, so the switch keeps its shape.
void StatementParser::parseSwitchBody(SwitchState& sw, uint8_t& status) {
    while (status == code::NoErrors && peek() != token::CloseBrace && peek() != token::EndOfInput) {
        if (peek() == token::Case) {
            parseCaseLabel(sw, status);
        } else if (peek() == token::Default) {
            parseDefaultLabel(sw, status);
        } else {
            sw.lastWasBreak = peek() == token::Break;
            ParseStatement(status, true, 0, sw.exit);
        }
        if (status != code::NoErrors) {
            status = tables_.diagnostics.ReportError(status, report::AtErrorPosition);
            skipToStatementEnd();
        }
    }
}

void StatementParser::parseCaseLabel(SwitchState& sw, uint8_t& status) {
    take(status);
    const int32_t value = expressions_.ParseConstExpr(status);
    if (status != code::NoErrors) return;
    for (uint16_t i = sw.switchItem + 1; i <= sw.record.top; ++i) {
        const PR_ITEM& item = sw.record.item(i);
        if (item.kind == pr_kind::Case && item.a.value == value) {
            tables_.diagnostics.SetError(status, code::DuplicateCaseValue);
            return;
        }
    }
    const uint16_t asUnsigned = static_cast<uint16_t>(value);
    sw.smallest = std::min(sw.smallest, asUnsigned);
    sw.largest = std::max(sw.largest, asUnsigned);
    ++sw.cases;

    EXPR_RECORD bank;
    InitExprRecord(bank);
    pushCaseBankState(bank, sw.lastWasBreak ? kBankZeroInForce : kSelectBankZero);
    StoreStatementItems(bank, kCurrentLine, status);
    const uint16_t label = newLabel();
    PushOp3(sw.record, pr_kind::Case, NewConstOperandTyped(value, TypeForConstant(value)), NewLabelOperand(label),
            NewNoneOperand());
    if (take(status) != token::Colon) {
        tables_.diagnostics.SetError(status, code::ExpectingColon);
        return;
    }
    DefineLabelHere(label, kCurrentLine);
}

void StatementParser::parseDefaultLabel(SwitchState& sw, uint8_t& status) {
    take(status);
    if (sw.defaultSeen) {
        tables_.diagnostics.SetError(status, code::DuplicateDefault);
        return;
    }
    sw.defaultSeen = true;
    const uint16_t label = newLabel();
    sw.defaultItem = PR_ITEM{};
    sw.defaultItem.kind = pr_kind::Default;
    sw.defaultItem.b = NewLabelOperand(label);
    if (take(status) != token::Colon) {
        tables_.diagnostics.SetError(status, code::ExpectingColon);
        return;
    }
    DefineLabelHere(label, kCurrentLine);
}

bool StatementParser::usesJumpTable(const SwitchState& sw) const {
    if (sw.cases == 0 || sw.defaultSeen) return false;
    const uint32_t range = static_cast<uint32_t>(sw.largest - sw.smallest);
    const uint8_t kind = tables_.procedures.CurrentProcedureKind();
    const bool kindAllows = IsAnyOf(kind, {proc_kind::Unknown, proc_kind::Separate, proc_kind::Root, proc_kind::Main});
    const uint16_t valueType = sw.record.item(sw.switchItem).b.type;
    return range + 10 < 4 * sw.cases && range < kJumpTableRange && kindAllows &&
           tables_.target.constants().switchJumpTables && tables_.types.TypeByteSize(valueType) == 1;
}

// The table routine "@goto<n>": a computed jump into one entry per value of the range, each leading
// to its case or to nomatch. The switch record becomes the index into W, a range check that leaves
// through exit, and the call of the table.
void StatementParser::GenSwitchJumpTable(SwitchState& sw, uint8_t& status) {
    ProcedureStore& store = tables_.procedures;
    if (store.CurrentProcedureKind() == proc_kind::Unknown) store.SetCurrentProcedureKind(proc_kind::Separate);
    const Target& target = tables_.target;
    const ItemCodes codes = ItemCodesOf(target);
    const uint16_t range = static_cast<uint16_t>(sw.largest - sw.smallest);

    // The table holds the targets as data words, or jumps with one GOTO per entry.
    const bool dataWords = target.constants().jumpTableDataWords;
    const uint8_t entryCode = dataWords ? InstructionCodeOf(target, isa::Op::DataLabel) : codes.jumpToLabel;
    EXPR_RECORD table;
    InitExprRecordLarge(table, target.constants().largeRecordItems);
    PushPrInsn(table, codes.addwfToFile, ok::Const, 0, target.constants().pclRegister);
    const uint16_t first = static_cast<uint16_t>(table.top + 1);
    for (uint32_t k = 0; k <= range; ++k) PushPrInsnOp(table, entryCode, NewLabelOperand(sw.nomatch));
    for (uint16_t i = sw.switchItem + 1; i <= sw.record.top; ++i) {
        const PR_ITEM& item = sw.record.item(i);
        if (item.kind == pr_kind::Case)
            table.item(first + static_cast<uint16_t>(static_cast<uint16_t>(item.a.value) - sw.smallest)).c = item.b;
    }
    const std::string name =
        tables_.segmentMap.GetInternalLabelPrefix() + "goto" + std::to_string(tables_.labels.NewLabel() + 10000u);
    CompileLibraryRoutine(tables_.builtins.tables(), name, table, status);
    if (status != code::NoErrors) return;

    CutBackTo(sw.record, sw.switchItem);
    PR_ITEM& index = sw.record.topItem();
    const OPERAND_RECORD value = index.b;
    if (sw.smallest != 0) {
        index.kind = pr_kind::Sub;
        index.a = NewWOperandTyped(value.type);
        index.c = NewConstOperandTyped(sw.smallest, value.type);
    } else if (value.kind != ok::W) {
        index.kind = pr_kind::Move;
        index.a = NewWOperandTyped(value.type);
    } else {
        RemoveItem(sw.record, sw.record.top);
    }
    const uint8_t addlw = InstructionCodeOf(target, isa::Op::AddLW);
    const uint16_t carry = target.constants().statusCarryBit;
    PushPrInsn(sw.record, addlw, ok::Const, 0, 255 - range);
    PushPrBitInsn(sw.record, InstructionCodeOf(target, isa::Op::BTFSC), NewRegOperand(carry / 8),
                  static_cast<uint8_t>(carry % 8));
    PushJumpToLabel(sw.record, codes.jumpToLabel, sw.exit);
    PushPrInsn(sw.record, addlw, ok::Const, 0, range + 1);
    const uint16_t tableName = tables_.userNames.FindUserId(false, name);
    const uint16_t tableId = tables_.identifiers.FindFunctionOrError(tableName, status);
    PushCallStart(sw.record, tableName, 0, tableId);
    PushCallEnd(sw.record);
    PushWorkingItem(sw.record, type_code::Byte);
}

// A constant value: only the code that can run is stored. Emission is off up to the case that
// matches (or up to default when no case before it matched) and stays on from there, so cases that
// follow without a break run on as in C. A case that matches after default has switched emission on
// gets a jump to it at the start of default's code.
void StatementParser::ParseConstantSwitch(EXPR_RECORD& record, uint16_t exit, uint8_t& status) {
    const int32_t value = record.topItem().a.value;
    StoreStatementItems(record, kCurrentLine, status);
    if (peek() != token::OpenBrace) {
        tables_.diagnostics.SetError(status, code::ExpectingOpenBrace);
        return;
    }
    take(status);
    ProcedureStore& store = tables_.procedures;
    bool running = false;
    bool matched = false;
    bool defaultSeen = false;
    uint32_t defaultStart = 0;
    while (status == code::NoErrors && peek() != token::CloseBrace && peek() != token::EndOfInput) {
        const uint8_t kind = peek();
        if (kind == token::Case || kind == token::Default) {
            take(status);
            const bool isCase = kind == token::Case;
            const int32_t caseValue = isCase ? expressions_.ParseConstExpr(status) : 0;
            if (!isCase && defaultSeen && status == code::NoErrors)
                tables_.diagnostics.SetError(status, code::DuplicateDefault);
            if (status == code::NoErrors && take(status) != token::Colon)
                tables_.diagnostics.SetError(status, code::ExpectingColon);
            if (status == code::NoErrors && isCase && caseValue == value && !matched) {
                matched = true;
                const uint16_t label = newLabel();
                if (running && emission_) {
                    EXPR_RECORD jump;
                    InitExprRecord(jump);
                    PushOp3(jump, pr_kind::Goto, NewLabelOperand(label), NewNoneOperand(), NewNoneOperand());
                    store.InsertExprIntoCurrentPr(jump, defaultStart, status, lineOf(kCurrentLine));
                }
                running = true;
                const bool outer = emission_;
                emission_ = emission_ && running;
                DefineLabelHere(label, kCurrentLine);
                emission_ = outer;
            } else if (status == code::NoErrors && !isCase) {
                defaultSeen = true;
                if (!matched && !running) {
                    running = true;
                    defaultStart = store.GetNextPrIndex();
                }
            }
        } else {
            ParseStatement(status, running, 0, exit);
        }
        if (status != code::NoErrors) {
            status = tables_.diagnostics.ReportError(status, report::AtErrorPosition);
            skipToStatementEnd();
        }
    }
    if (peek() != token::CloseBrace) {
        ReportMissingCloseBrace(status);
        return;
    }
    take(status);
    DefineLabelHere(exit, kCurrentLine);
}

}  // namespace zul::compiler
