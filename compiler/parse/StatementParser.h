// The statement parser: the statements of a function body into the procedure store.
//
// In: tokens from the scanner (one of look-ahead), from the first token of a statement; the state of
// the function being compiled (its exit label, its result type, whether it is void). Out: the items
// of each statement, handed statement by statement to the open procedure of the procedure store;
// labels defined by label-only items and jumps by GOTO items. Conditions come from the expression
// parser as a test item with a false label in B and a true label in C. A constant condition turns
// emission off for the branch that cannot run: the branch is parsed and checked, but nothing of it
// is stored.
//
// An error inside a statement is reported at once; the parser then skips to the next "{", "}" or
// ";" and goes on with the next statement, so one wrong statement costs one report.
#pragma once

#include "ExprRecord.h"

#include <cstdint>
#include <vector>

namespace zul::compiler {

class BuiltinLibrary;
class CodeLabels;
class Diagnostics;
class ExpressionParser;
class IdentifierTable;
class ProcedureStore;
class Scanner;
class SegmentMap;
class SourceReader;
class StartupCode;
class Target;
class TopLevelParser;
class Types;
class UserNames;

// The tables the statement parser reads and fills: the tokens and their source lines, the names, the
// identifiers and types of locals and labels, the code labels, the procedures that take the items
// of each statement, the segment map (the internal labels' prefix of a jump table) and the built-in
// library (its routines, the inline assembler's two-word instructions).
struct StatementTables {
    const Target& target;
    Diagnostics& diagnostics;
    SourceReader& reader;
    Scanner& scanner;
    UserNames& userNames;
    BuiltinLibrary& builtins;
    IdentifierTable& identifiers;
    Types& types;
    CodeLabels& labels;
    ProcedureStore& procedures;
    SegmentMap& segmentMap;
};

// Line values of stored items: the token last taken, or the reader's current line; any other value
// is the line index itself.
inline constexpr int32_t kLineOfLastToken = -1;
inline constexpr int32_t kCurrentLine = 0;

// The temporary name of a label while two label definitions exchange places.
inline constexpr uint16_t kSwapLabel = 0xFFEE;

class StatementParser {
public:
    // The top-level parser reads a block's declarations and #cdebug; the expression parser the
    // statements' expressions.
    StatementParser(const StatementTables& tables, StartupCode& startup, TopLevelParser& topLevel,
                    ExpressionParser& expressions);

    // --- the function being compiled ---

    // A body starts: emission on, no return seen, a fresh exit label.
    void BeginFunction(bool isVoid, uint16_t resultType);
    // Nothing of the body is stored (its procedure could not be opened).
    void DisableEmission() { emission_ = false; }
    uint16_t exitLabel() const { return exitLabel_; }
    bool returnSeen() const { return returnSeen_; }
    // The end of input inside this function has been reported once; it is not reported again.
    bool ReportMissingCloseBrace(uint8_t& status);

    // --- statements ---

    void ParseStatement(uint8_t& status, bool emit, uint16_t continueLabel, uint16_t breakLabel);
    // The declarations at the start of a block; a wrong declaration is reported and skipped.
    void ParseBlockDeclarations(uint8_t& status);

    // --- storing ---

    // When the status is 147 and emission is on: the record's items into the open procedure.
    void StoreStatementItems(EXPR_RECORD& record, int32_t line, uint8_t& status);
    // A label-only item.
    void DefineLabelHere(uint16_t label, int32_t line);
    // A GOTO to the label.
    void EmitJumpToLabel(uint16_t label, int32_t line);
    void ExpectSemicolon(uint8_t& status);
    // Every B or C label operand naming oldLabel names newLabel instead.
    static void RetargetLabel(EXPR_RECORD& record, uint16_t oldLabel, uint16_t newLabel);

private:
    void dispatchStatement(uint8_t& status);
    void ParseCompoundStatement(uint8_t& status);
    void ParseIf(uint8_t& status);
    void ParseWhile(uint8_t& status);
    void ParseDoWhile(uint8_t& status);
    void ParseFor(uint8_t& status);
    void ParseReturn(uint8_t& status);
    void ParseGoto(uint8_t& status);
    void ParseBreakOrContinue(bool isBreak, uint8_t& status);
    void skipBalancedStatement();
    void ParseLabeledOrExpressionStatement(uint8_t& status, bool emit, uint16_t continueLabel, uint16_t breakLabel);
    // "(" condition ")" of if, while and do; status 40 when "(" is missing.
    bool parseCondition(EXPR_RECORD& record, uint8_t& status);

    // switch (SwitchStatement.cpp).
    struct SwitchState;
    void ParseSwitch(uint8_t& status);
    void parseSwitchBody(SwitchState& sw, uint8_t& status);
    void parseCaseLabel(SwitchState& sw, uint8_t& status);
    void parseDefaultLabel(SwitchState& sw, uint8_t& status);
    bool usesJumpTable(const SwitchState& sw) const;
    void ParseConstantSwitch(EXPR_RECORD& record, uint16_t exit, uint8_t& status);
    void GenSwitchJumpTable(SwitchState& sw, uint8_t& status);

    // #asm ... #endasm (AsmBlock.cpp).
    void ParseAsmBlock(uint8_t& status);

    // Takes tokens until the look-ahead is "{", "}", ";" or the end of input.
    void skipToStatementEnd();
    uint8_t peek() const;
    uint8_t take(uint8_t& status);
    uint8_t take(uint32_t& value, uint8_t& status);
    int16_t lineOf(int32_t line) const;
    uint16_t newLabel();

    const StatementTables tables_;
    StartupCode& startup_;
    TopLevelParser& topLevel_;
    ExpressionParser& expressions_;

    // State of the function being compiled.
    bool emission_ = false;
    bool codeStored_ = false;
    uint16_t continueLabel_ = 0;
    uint16_t breakLabel_ = 0;
    uint16_t exitLabel_ = 0;
    bool voidFunction_ = false;
    uint16_t resultType_ = 0;
    bool returnSeen_ = false;
    bool endOfInputReported_ = false;
    unsigned nesting_ = 0;  // statements inside statements now

    // The record of label-only and GOTO items.
    EXPR_RECORD statementRecord_;
};

}  // namespace zul::compiler
