// The statement parser: dispatch, blocks, if, while, do, for, return, goto, break, continue, labels
// and expression statements. The switch statement is in SwitchStatement.cpp, #asm in AsmBlock.cpp.
#include "StatementParser.h"
#include "NestingDepth.h"

#include "CodeLabels.h"
#include "Diagnostics.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "ExpressionParser.h"
#include "IdentifierTable.h"
#include "ProcedureStore.h"
#include "Scanner.h"
#include "SourceReader.h"
#include "StartupCode.h"
#include "Token.h"
#include "TopLevelParser.h"

#include <string>

namespace zul::compiler {

namespace ok = operand_kind;

// The table struct is copied, but its members are references, as are the other three arguments, so
// everything passed in must outlive the parser.
StatementParser::StatementParser(const StatementTables& tables, StartupCode& startup, TopLevelParser& topLevel,
                                 ExpressionParser& expressions)
    : tables_(tables), startup_(startup), topLevel_(topLevel), expressions_(expressions) {
    // This one record is shared by DefineLabelHere and EmitJumpToLabel. Each clears it before use,
    // so nothing may be kept in it from one call to the next.
    InitExprRecord(statementRecord_);
}

// --- tokens ---

uint8_t StatementParser::peek() const { return tables_.scanner.PeekTokenKind(); }

uint8_t StatementParser::take(uint32_t& value, uint8_t& status) { return tables_.scanner.TakeToken(value, status); }

uint8_t StatementParser::take(uint8_t& status) {
    uint32_t value = 0;
    return take(value, status);
}

uint16_t StatementParser::newLabel() { return tables_.labels.NewLabel(); }

// The stopping token stays as the look-ahead. A "}" therefore still closes its block, and a ";" is
// read as an empty statement if the block goes on.
void StatementParser::skipToStatementEnd() {
    for (uint8_t kind = peek();
         kind != token::OpenBrace && kind != token::CloseBrace && kind != token::Semicolon && kind != token::EndOfInput;
         kind = peek()) {
        // Errors met in the skipped tokens go into a throwaway status, so they neither add reports
        // nor change the caller's status.
        uint8_t ignored = code::NoErrors;
        take(ignored);
    }
}

// Up to the ";" or "}" that ends the statement at the look-ahead, over every block inside it.
void StatementParser::skipBalancedStatement() {
    // Counts the braces taken so far. For "{ a; { b; } }" it goes 1, 2, 1, 0: the inner ";" and
    // "}" are passed at depth 1 or more, and the skip ends with the last "}" taken.
    unsigned open = 0;
    for (uint8_t kind = peek(); kind != token::EndOfInput; kind = peek()) {
        uint8_t ignored = code::NoErrors;
        take(ignored);
        if (kind == token::OpenBrace)
            ++open;
        else if (kind == token::CloseBrace && open > 0)
            --open;
        if (open == 0 && (kind == token::Semicolon || kind == token::CloseBrace)) return;
    }
}

// Does nothing when an error is already pending, so the first error of a statement is the one
// reported. A wrong token is not taken.
void StatementParser::ExpectSemicolon(uint8_t& status) {
    if (status != code::NoErrors) return;
    if (peek() == token::Semicolon)
        take(status);
    else
        tables_.diagnostics.SetError(status, code::ExpectSemicolon);
}

// --- the function ---

void StatementParser::BeginFunction(bool isVoid, uint16_t resultType) {
    emission_ = true;
    codeStored_ = false;
    // Zero means that no loop or switch is around the statement; ParseBreakOrContinue turns it
    // into an error.
    continueLabel_ = 0;
    breakLabel_ = 0;
    voidFunction_ = isVoid;
    resultType_ = resultType;
    returnSeen_ = false;
    endOfInputReported_ = false;
    exitLabel_ = newLabel();
}

// At the end of input every block still open gets here in turn. The first call sets the error and
// returns true; the later ones leave the status alone, so five open blocks cost one report.
bool StatementParser::ReportMissingCloseBrace(uint8_t& status) {
    if (endOfInputReported_) return false;
    endOfInputReported_ = true;
    tables_.diagnostics.SetError(status, code::ExpectCloseBrace);
    return true;
}

// --- storing ---

int16_t StatementParser::lineOf(int32_t line) const {
    // Because 0 and -1 are the two special values, a caller cannot name line index 0 itself: it is
    // read as the current line.
    const Scanner& scanner = tables_.scanner;
    if (line == kLineOfLastToken) return static_cast<int16_t>(scanner.TokenLineIndex());
    if (line == kCurrentLine) return static_cast<int16_t>(scanner.CurrentLineIndex());
    return static_cast<int16_t>(line);
}

// Every item that counts as code goes through here, jumps included, and this is where codeStored_
// becomes true. A loop body holding just "break;" is therefore not empty for ParseWhile.
void StatementParser::StoreStatementItems(EXPR_RECORD& record, int32_t line, uint8_t& status) {
    if (status != code::NoErrors || !emission_) return;
    uint8_t fitted = code::NoErrors;
    FitScratchPositions(record, tables_.types, fitted);
    if (fitted != code::NoErrors) {
        tables_.diagnostics.SetError(status, fitted);
        return;
    }
    tables_.procedures.StoreProcedurePr(record, lineOf(line));
    codeStored_ = true;
}

// A label is no code of its own: a loop whose body only defines labels still counts as empty.
void StatementParser::DefineLabelHere(uint16_t label, int32_t line) {
    // The status is not consulted: a label is defined even after its statement failed, because
    // jumps to it may already be stored. Only emission being off suppresses it.
    if (!emission_) return;
    InitExprRecord(statementRecord_);
    PushExprItem(statementRecord_);
    statementRecord_.topItem().label = label;
    tables_.procedures.StoreProcedurePr(statementRecord_, lineOf(line));
}

void StatementParser::EmitJumpToLabel(uint16_t label, int32_t line) {
    InitExprRecord(statementRecord_);
    PushOp3(statementRecord_, pr_kind::Goto, NewLabelOperand(label), NewNoneOperand(), NewNoneOperand());
    // A status of its own lets the jump be stored whatever the caller's status is. Callers that
    // must not jump after an error test their status first.
    uint8_t status = code::NoErrors;
    StoreStatementItems(statementRecord_, line, status);
}

void StatementParser::RetargetLabel(EXPR_RECORD& record, uint16_t oldLabel, uint16_t newLabel) {
    // Items are numbered from 1. All of them are searched, not only the last, since more than one
    // item of a condition can name the same label.
    for (uint16_t i = 1; i <= record.top; ++i)
        for (OPERAND_RECORD* source : {&record.item(i).b, &record.item(i).c})
            if (source->kind == ok::Lab && source->value == oldLabel) source->value = newLabel;
}

// --- statements ---

void StatementParser::ParseStatement(uint8_t& status, bool emit, uint16_t continueLabel, uint16_t breakLabel) {
    // Nested statements come back through here, so this function owns the saving and restoring of
    // the loop labels and of emission. A label argument of 0 keeps the enclosing loop's label,
    // which is how "break" inside an if inside a loop finds its target.
    tables_.reader.countStatement();
    const uint16_t savedContinue = continueLabel_;
    const uint16_t savedBreak = breakLabel_;
    const bool savedEmission = emission_;
    if (continueLabel != 0) continueLabel_ = continueLabel;
    if (breakLabel != 0) breakLabel_ = breakLabel;
    // Emission can be turned off for a nested statement but not back on. In "if (0) { if (1) x; }"
    // the inner branch asks for emission, yet x is not stored.
    emission_ = emission_ && emit;

    // Each level of nesting in the source is a level of recursion here, so the depth is checked
    // before anything is dispatched.
    NestingDepth nesting(nesting_);
    if (nesting.tooDeep()) {
        // Reported once: the whole statement, blocks and all, is passed over.
        tables_.diagnostics.SetError(status, code::CompilerLimitReached);
        status = tables_.diagnostics.ReportError(status, report::AtErrorPosition);
        // skipToStatementEnd would stop at the first inner "{", which the enclosing block would
        // then parse as another statement at the same excessive depth and report again.
        skipBalancedStatement();
        emission_ = savedEmission;
        continueLabel_ = savedContinue;
        breakLabel_ = savedBreak;
        return;
    }
    // An Ecerror thrown deeper down is turned into an ordinary status here. The error is then
    // reported like the others, and the saved state below is still restored.
    try {
        dispatchStatement(status);
    } catch (const Ecerror& error) {
        tables_.diagnostics.SetErrorContext(error.what());
        tables_.diagnostics.SetError(status, error.code());
    }
    if (status != code::NoErrors) {
        // The status that comes back from the report replaces the error, and callers test it to
        // decide whether to go on with an "else" or with the next statement.
        status = tables_.diagnostics.ReportError(status, report::AtErrorPosition);
        skipToStatementEnd();
    }

    emission_ = savedEmission;
    continueLabel_ = savedContinue;
    breakLabel_ = savedBreak;
}

// clang-format off
void StatementParser::dispatchStatement(uint8_t& status)
{
    // The token is only peeked at, so each handler starts with its own keyword still to be taken.
    // A label "name:" cannot be told from an expression by one token, so it falls to the default
    // case.
    switch (peek()) {
    case token::Goto: ParseGoto(status); return;
    case token::Return: ParseReturn(status); return;
    case token::Break: ParseBreakOrContinue(true, status); return;
    case token::Continue: ParseBreakOrContinue(false, status); return;
    case token::If: ParseIf(status); return;
    case token::While: ParseWhile(status); return;
    case token::Do: ParseDoWhile(status); return;
    case token::For: ParseFor(status); return;
    case token::Switch: ParseSwitch(status); return;
    case token::OpenBrace: ParseCompoundStatement(status); return;
    case token::Semicolon: take(status); return;
    case token::Asm: ParseAsmBlock(status); return;
    case token::Cdebug: topLevel_.DebugDump(tables_.scanner.PeekTokenValue(), status); return;
    case token::EndOfInput: ReportMissingCloseBrace(status); return;
    default: ParseLabeledOrExpressionStatement(status, emission_, 0, 0); return;
    }
}
// clang-format on

void StatementParser::ParseBlockDeclarations(uint8_t& status) {
    TopLevelParser& declarations = topLevel_;
    // Goes round again only after a faulty declaration that ended at a ";". At a brace or at the
    // end of input it returns, and the statement loop of the block takes over.
    for (;;) {
        declarations.ParseDeclarations(status);
        if (status == code::NoErrors) return;
        status = tables_.diagnostics.ReportError(status, report::AtErrorPosition);
        skipToStatementEnd();
        if (peek() != token::Semicolon) return;
        take(status);
    }
}

void StatementParser::ParseCompoundStatement(uint8_t& status) {
    take(status);
    IdentifierTable& ids = tables_.identifiers;
    uint16_t mark = 0;
    // Entering fills in mark, and leaving needs the same value. There must be no return between
    // the two calls, or the block's names would not be closed.
    ids.EnterOrLeaveBlock(true, mark);
    ParseBlockDeclarations(status);
    // The initial values of the locals are stored after all declarations and before the start
    // label, so they run ahead of the block's first statement.
    startup_.FlushPendingInitCode(lineOf(kLineOfLastToken), status);

    const uint16_t start = newLabel();
    DefineLabelHere(start, kCurrentLine);
    // The marker ties the source line to the label: start label 12 gives "{12", and end label 15
    // gives "}15" at the closing brace.
    tables_.reader.AppendLineMarker("{" + std::to_string(start));
    bool closed = false;
    while (!closed && status == code::NoErrors && peek() != token::EndOfInput) {
        if (peek() == token::CloseBrace) {
            const uint16_t end = newLabel();
            DefineLabelHere(end, kCurrentLine);
            tables_.reader.AppendLineMarker("}" + std::to_string(end));
            take(status);
            closed = true;
        } else {
            // Passing the current emission with two zeros changes nothing: the statement inherits
            // the state of the block.
            ParseStatement(status, emission_, 0, 0);
        }
    }
    if (status == code::NoErrors && !closed) ReportMissingCloseBrace(status);
    ids.EnterOrLeaveBlock(false, mark);
}

bool StatementParser::parseCondition(EXPR_RECORD& record, uint8_t& status) {
    // The "(" is checked but left for ParseExpression, which reads the parenthesised condition.
    // Callers do not look for the ")" themselves.
    if (peek() != token::OpenParen) {
        tables_.diagnostics.SetError(status, code::ExpectingOpenParen);
        return false;
    }
    expressions_.ParseExpression(record, false, status);
    return status == code::NoErrors;
}

void StatementParser::ParseIf(uint8_t& status) {
    take(status);
    EXPR_RECORD record;
    if (!parseCondition(record, status)) return;
    // No test, label or jump is needed here. For "if (0) a; else b;" a is parsed with emission off
    // and b with it on, so both are checked and only b is stored.
    if (IsConstItem(record)) {
        const bool value = record.topItem().a.value != 0;
        ParseStatement(status, value, 0, 0);
        if (status == code::NoErrors && peek() == token::Else) {
            take(status);
            ParseStatement(status, !value, 0, 0);
        }
        return;
    }
    // The condition's own labels are used as they are. The stored order is test, true label, first
    // branch and, with an else, jump to after, false label, second branch, after.
    const uint16_t falseLabel = static_cast<uint16_t>(record.topItem().b.value);
    const uint16_t trueLabel = static_cast<uint16_t>(record.topItem().c.value);
    StoreStatementItems(record, kLineOfLastToken, status);
    DefineLabelHere(trueLabel, kCurrentLine);
    ParseStatement(status, true, 0, 0);
    if (status == code::NoErrors && peek() == token::Else) {
        take(status);
        const uint16_t after = newLabel();
        // Without this jump the first branch would run on into the else branch.
        EmitJumpToLabel(after, kLineOfLastToken);
        DefineLabelHere(falseLabel, kCurrentLine);
        ParseStatement(status, true, 0, 0);
        DefineLabelHere(after, kCurrentLine);
    } else {
        DefineLabelHere(falseLabel, kCurrentLine);
    }
}

void StatementParser::ParseWhile(uint8_t& status) {
    take(status);
    EXPR_RECORD record;
    if (!parseCondition(record, status)) return;
    if (IsConstItem(record)) {
        // "while (1)" becomes top, body, jump to top, exit. For "while (0)" only the exit label is
        // stored. The body still gets both labels, so break and continue in it are accepted, and
        // as their jumps are not stored, top may stay undefined.
        const bool value = record.topItem().a.value != 0;
        const uint16_t top = newLabel();
        const uint16_t exit = newLabel();
        if (value) DefineLabelHere(top, kCurrentLine);
        ParseStatement(status, value, top, exit);
        if (value && status == code::NoErrors) EmitJumpToLabel(top, kLineOfLastToken);
        DefineLabelHere(exit, kCurrentLine);
        return;
    }
    const uint16_t top = newLabel();
    // The false label of the test doubles as the exit, so a failed test and a "break" arrive at
    // the same place. "continue" goes to top, where the test is made again.
    const uint16_t exit = static_cast<uint16_t>(record.topItem().b.value);
    const uint16_t trueLabel = static_cast<uint16_t>(record.topItem().c.value);
    DefineLabelHere(top, kCurrentLine);
    StoreStatementItems(record, kCurrentLine, status);
    DefineLabelHere(trueLabel, kCurrentLine);
    const bool storedBefore = codeStored_;
    // Cleared so that after the body it tells whether the body itself stored any code; the earlier
    // value is merged back below.
    codeStored_ = false;
    ParseStatement(status, true, top, exit);
    if (codeStored_) {
        EmitJumpToLabel(top, kLineOfLastToken);
    } else if (emission_) {
        // An empty body: the test's true branch leads back to the test itself.
        ProcedureStore& store = tables_.procedures;
        // With top 30 and true label 21, the stored order is 30, test, 21. After the exchange it
        // is 21, test, 30, so a true result jumps straight back to the test and no GOTO is needed.
        // The temporary name keeps the two definitions apart: renaming 30 to 21 at once would
        // leave two labels called 21.
        store.RenameItemLabel(trueLabel, kSwapLabel);
        store.RenameItemLabel(top, trueLabel);
        store.RenameItemLabel(kSwapLabel, top);
    }
    // The test is code too, so a loop around this one must not take its own body for empty, even
    // if this body was.
    codeStored_ = storedBefore || emission_;
    DefineLabelHere(exit, kCurrentLine);
}

void StatementParser::ParseDoWhile(uint8_t& status) {
    const uint16_t top = newLabel();
    // "continue" in a do loop must reach the test and not the start of the body, so it has a label
    // of its own.
    const uint16_t next = newLabel();
    const uint16_t exit = newLabel();
    take(status);
    DefineLabelHere(top, kCurrentLine);
    ParseStatement(status, true, next, exit);
    DefineLabelHere(next, kCurrentLine);
    if (status == code::NoErrors && peek() != token::While) tables_.diagnostics.SetError(status, code::ExpectWhile);
    if (status != code::NoErrors) return;
    take(status);
    EXPR_RECORD record;
    if (!parseCondition(record, status)) return;
    // The line is fixed before the semicolon is read, because kCurrentLine is only worked out at
    // the moment of storing and the reader may have moved on by then.
    const int16_t line = lineOf(kCurrentLine);
    ExpectSemicolon(status);
    if (status != code::NoErrors) return;
    if (IsConstItem(record)) {
        // A constant true condition needs just the jump. With "while (0)" nothing is stored, and
        // the body runs once.
        if (record.topItem().a.value != 0) EmitJumpToLabel(top, kCurrentLine);
    } else {
        // The body was parsed before the condition existed, so top and exit are already in use.
        // The test is therefore bent to them: with false label 20, true label 21, exit 12 and top
        // 10, each 20 becomes 12 and each 21 becomes 10.
        RetargetLabel(record, static_cast<uint16_t>(record.topItem().b.value), exit);
        RetargetLabel(record, static_cast<uint16_t>(record.topItem().c.value), top);
        StoreStatementItems(record, line, status);
    }
    DefineLabelHere(exit, kCurrentLine);
}

void StatementParser::ParseFor(uint8_t& status) {
    take(status);
    if (peek() != token::OpenParen) {
        tables_.diagnostics.SetError(status, code::ExpectingOpenParen);
        return;
    }
    // The stored order is first expression, top, test, body, statement, increment, step, jump to
    // top, exit. The source has the step before the statement, so it is parsed into a record of
    // its own and stored later.
    const uint16_t top = newLabel();
    const uint16_t body = newLabel();
    const uint16_t exit = newLabel();
    const uint16_t increment = newLabel();
    take(status);
    ExpressionParser& expressions = expressions_;
    EXPR_RECORD record;
    if (peek() != token::Semicolon) {
        expressions.ParseExpressionStatement(record, status);
        StoreStatementItems(record, kCurrentLine, status);
    }
    ExpectSemicolon(status);
    DefineLabelHere(top, kCurrentLine);

    if (peek() == token::Semicolon) {
        // A missing condition is treated as the constant 1, so "for (;;)" takes the constant path
        // below and stores no test.
        InitExprRecord(record);
        SetConstOperandSlot(record, 3, 1, type_code::Byte);
    } else {
        expressions.ParseExpression(record, true, status);
    }
    if (status != code::NoErrors) return;
    if (IsConstItem(record)) {
        // A constant 0 jumps over the loop. Unlike in a while loop, the statement after it is
        // still parsed with emission on.
        if (record.topItem().a.value == 0) EmitJumpToLabel(exit, kCurrentLine);
    } else {
        RetargetLabel(record, static_cast<uint16_t>(record.topItem().b.value), exit);
        RetargetLabel(record, static_cast<uint16_t>(record.topItem().c.value), body);
        StoreStatementItems(record, kCurrentLine, status);
    }
    DefineLabelHere(body, kCurrentLine);
    ExpectSemicolon(status);

    EXPR_RECORD step;
    InitExprRecord(step);
    const bool hasStep = status == code::NoErrors && peek() != token::CloseParen;
    if (hasStep) expressions.ParseExpressionStatement(step, status);
    if (status == code::NoErrors && peek() != token::CloseParen)
        tables_.diagnostics.SetError(status, code::ExpectingCloseParen);
    if (status != code::NoErrors) return;
    take(status);

    // "continue" goes to the increment label and not to top, so that the step still runs before
    // the next test.
    ParseStatement(status, true, increment, exit);
    DefineLabelHere(increment, kCurrentLine);
    if (hasStep) StoreStatementItems(step, kLineOfLastToken, status);
    EmitJumpToLabel(top, kLineOfLastToken);
    DefineLabelHere(exit, kCurrentLine);
}

void StatementParser::ParseReturn(uint8_t& status) {
    take(status);
    EXPR_RECORD record;
    InitExprRecord(record);
    if (peek() == token::Semicolon) {
        PushOp3(record, pr_kind::Return, NewNoneOperand(), NewLabelOperand(exitLabel_), NewNoneOperand());
        // This is reported directly without touching the status, so the return item is still
        // stored and parsing goes on normally.
        if (!voidFunction_) tables_.diagnostics.ReportError(code::FunctionDoesNotReturnValue, report::AtErrorPosition);
    } else if (voidFunction_) {
        tables_.diagnostics.SetError(status, code::ReturnValueInVoidFunction);
    } else {
        // A bit result is evaluated as a byte; other result types are used unchanged.
        const uint16_t type = resultType_ == type_code::Bit ? type_code::Byte : resultType_;
        // A result wider than 4 bytes (a structure) is returned by its address, which the caller
        // reads where a 2-byte result goes.
        if (tables_.types.TypeByteSize(type) > 4)
            expressions_.ParseAddressOfExpression(record, status);
        else
            expressions_.ParseExpressionOfType(record, type, status);
        if (status == code::NoErrors && record.top != 0) {
            // The value of a move (a part, or a built-in's result moved into W) is its destination:
            // the move stays and the return takes the destination.
            if (record.topItem().kind == pr_kind::MovePart || record.topItem().kind == pr_kind::Move)
                DupTopOperand(record);
            // The last item is turned into the return itself: its A operand stays as the value and
            // B receives the exit label. No separate item is added for this.
            PR_ITEM& item = record.topItem();
            item.kind = pr_kind::Return;
            item.b = NewLabelOperand(exitLabel_);
        }
    }
    if (status == code::NoErrors) {
        StoreStatementItems(record, kCurrentLine, status);
        ExpectSemicolon(status);
    }
    // Set even when the statement was wrong or emission was off. The flag says that a return was
    // written, not that it can be reached.
    returnSeen_ = true;
}

void StatementParser::ParseGoto(uint8_t& status) {
    take(status);
    if (peek() != token::Identifier) {
        tables_.diagnostics.SetError(status, code::ExpectingIdentifier);
        return;
    }
    uint32_t name = 0;
    take(name, status);
    uint16_t label = 0;
    uint16_t other = 0;
    // The false argument marks a use, not a definition, so a goto may come before its label.
    // ParseLabeledOrExpressionStatement makes the same call with true when it meets the label.
    tables_.identifiers.FindOrDeclareLabel(false, static_cast<uint16_t>(name), label, other, status);
    if (status != code::NoErrors) return;
    if (other != 0) {
        tables_.diagnostics.SetError(status, code::BadLabel);
        return;
    }
    EmitJumpToLabel(label, kCurrentLine);
    ExpectSemicolon(status);
}

// A break or continue with nothing to leave or continue has no place to jump to: an error, not a
// statement that silently does nothing.
void StatementParser::ParseBreakOrContinue(bool isBreak, uint8_t& status) {
    take(status);
    const uint16_t target = isBreak ? breakLabel_ : continueLabel_;
    if (target == 0) {
        tables_.diagnostics.SetErrorContext(isBreak ? "break is not inside a loop or switch"
                                                    : "continue is not inside a loop");
        tables_.diagnostics.SetError(status, code::UndefinedGotoLabel);
        return;
    }
    EmitJumpToLabel(target, kCurrentLine);
    ExpectSemicolon(status);
}

void StatementParser::ParseLabeledOrExpressionStatement(uint8_t& status, bool emit, uint16_t continueLabel,
                                                        uint16_t breakLabel) {
    EXPR_RECORD record;
    expressions_.ParseExpressionStatement(record, status);
    // This status is a signal and not a failure: the expression parser met "name:" and left the
    // name in operand A of item 1. It must be cleared, or the label would be reported as an error.
    if (status == code::LabelDefined) {
        status = code::NoErrors;
        uint16_t label = 0;
        uint16_t other = 0;
        const uint16_t name = static_cast<uint16_t>(record.item(1).a.value);
        const uint16_t id = tables_.identifiers.FindOrDeclareLabel(true, name, label, other, status);
        if (status != code::NoErrors) return;
        // The marker carries the identifier's number, not the code label: identifier 57 gives
        // "L57".
        tables_.reader.AppendLineMarker("L" + std::to_string(id));
        DefineLabelHere(label, kCurrentLine);
        // The statement behind the label is parsed by recursion, so in "a: b: x;" each label adds
        // a level of nesting.
        ParseStatement(status, emit, continueLabel, breakLabel);
        return;
    }
    if (status != code::NoErrors) return;
    const bool condition = record.top != 0 && pr_kind::IsConditionTest(record.topItem().kind);
    // The last item is copied before the record is handed over for storing, since its labels are
    // needed afterwards. An empty record gives an empty item.
    const PR_ITEM last = record.top != 0 ? record.topItem() : PR_ITEM{};
    StoreStatementItems(record, kCurrentLine, status);
    if (condition) {
        // A condition used as a statement, such as "a && b;", has no branches. Both of its labels
        // are defined at the same place behind it, so either outcome carries on with the next
        // statement.
        DefineLabelHere(static_cast<uint16_t>(last.b.value), kCurrentLine);
        DefineLabelHere(static_cast<uint16_t>(last.c.value), kCurrentLine);
    }
    ExpectSemicolon(status);
}

}  // namespace zul::compiler
