// The expression parser: C expressions into intermediate items.
//
// In: tokens from the scanner (one token of look-ahead). Out: the items of the expression on the
// caller's EXPR_RECORD, its value on top (a plain operand, an operation's result or a condition
// test), with constants folded as they are met; for the constant entry points, the constant itself.
// Warnings 132, 134, 135, 138 and 142 are reported as the expression is parsed; errors come back in
// the status byte (147 = no error), the first one ending the expression.
//
// One routine per precedence level, lowest first: comma, assignment, ?:, ||, &&, |, ^, &, == !=,
// < <= > >=, << >>, + -, * / %, the unary operators and casts, then primaries with their member
// accesses and one postfix ++ or --. Operators become items through OperatorItems; calls
// (FunctionCalls.cpp), variable references with their subscripts and members (PostfixChain.cpp) and
// assignments (Assignment.cpp) have files of their own. The parser also answers the declaration
// parser's constant expressions.
#pragma once

#include "ConstantFolding.h"
#include "DeclarationParser.h"
#include "ExprRecord.h"
#include "OperandForms.h"
#include "OperatorItems.h"
#include "OperandTables.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zul::compiler {

class Directives;
class Scanner;
class UserNames;

// String-literal tables are numbered from here, above every identifier id, so that "@const<n>" of a
// string never names the table of a constant array ("@const<id>").
inline constexpr uint32_t kStringTableBase = kMaxId + 1;

class ExpressionParser : public ConstantExpressionParser {
public:
    // Reads its tokens from the scanner, the names of calls and tables through the user names and
    // what & gives from the directives; casts and sizeof read their type names through the
    // declaration parser.
    ExpressionParser(const OperandTables& tables, Scanner& scanner, const UserNames& userNames,
                     const Directives& directives, DeclarationParser& declarations);

    // --- entry points ---

    // The condition of if, while, do and for. notParenthesized 0: a leading ( is taken with its ).
    void ParseExpression(EXPR_RECORD& record, bool notParenthesized, uint8_t& status);
    // An expression statement; status 62 signals a label definition.
    void ParseExpressionStatement(EXPR_RECORD& record, uint8_t& status);
    // A return value or an initial value, converted to the type (0: none).
    void ParseExpressionOfType(EXPR_RECORD& record, uint16_t type, uint8_t& status);
    // The address of the value an expression names (a structure returned by its address): error 49
    // when it names no variable or pointed-at value.
    void ParseAddressOfExpression(EXPR_RECORD& record, uint8_t& status);
    int32_t ParseConstExpr(uint8_t& status) override;
    int32_t ParseConstOrAddressExpr(bool& isAddress, int16_t& offset, uint8_t& status) override;
    // The value in the target float layout.
    uint32_t ParseFloatConstExpr(uint8_t& status) override;
    void ParseSimpleOperandExpr(OPERAND_RECORD& operand, uint8_t& status);
    void ParsePrimaryOperandExpr(OPERAND_RECORD& operand, uint8_t& status);
    // While set, < and > are not operators (the declaration parser's lists in < >).
    void SetRelationalStop(bool on) { relationalStop_ = on; }
    // Calls note that the statement does something.
    void SetSideEffect() { sideEffect_ = true; }

    // --- levels, also used for arguments, subscripts and right sides ---

    void ParseCommaExpression(EXPR_RECORD& record, uint8_t& status);
    void ParseAssignment(EXPR_RECORD& record, uint8_t& status);
    void ParseConditional(EXPR_RECORD& record, uint8_t& status);
    void ParseLogicalOr(EXPR_RECORD& record, uint8_t& status);
    void ParseLogicalAnd(EXPR_RECORD& record, uint8_t& status);
    void ParseBitOr(EXPR_RECORD& record, uint8_t& status);
    void ParseBitXor(EXPR_RECORD& record, uint8_t& status);
    void ParseBitAnd(EXPR_RECORD& record, uint8_t& status);
    void ParseEquality(EXPR_RECORD& record, uint8_t& status);
    void ParseRelational(EXPR_RECORD& record, uint8_t& status);
    void ParseShift(EXPR_RECORD& record, uint8_t& status);
    void ParseAdditive(EXPR_RECORD& record, uint8_t& status);
    void ParseMultiplicative(EXPR_RECORD& record, uint8_t& status);
    void ParseUnary(EXPR_RECORD& record, uint8_t& status);
    void ParsePrimaryWithMembers(EXPR_RECORD& record, uint8_t& status);
    void ParsePrimary(EXPR_RECORD& record, uint8_t& status);

    // --- calls (FunctionCalls.cpp) ---

    // The identifier has been taken; the look-ahead is the ( of the argument list.
    void ParseFunctionCall(EXPR_RECORD& record, uint16_t name, uint8_t& status);
    // --- variable references, subscripts and members (PostfixChain.cpp) ---

    // A name (token Identifier, name its user-name number), or [ . -> continuing from the top item.
    void ParsePostfixChain(EXPR_RECORD& record, uint8_t token, uint16_t name, uint8_t& status);

    // --- assignment (Assignment.cpp) ---

    // location op= right side: the operation on the record (the operator is the look-ahead).
    void ParseCompoundAssignment(EXPR_RECORD& record, const EXPR_RESULT& location, uint8_t& status);
    // Stores the top value into the location; the top then holds the location as the value.
    void AssignToLvalue(EXPR_RECORD& record, const EXPR_RESULT& location, uint8_t& status);

    // The TYPE_CODE of a type name at the look-ahead (casts and sizeof); 0 when none starts there.
    uint16_t ParseTypeName(uint8_t& status);

    OperandForms& forms() { return forms_; }
    OperatorItems& operators() { return operators_; }

private:
    // Calls (FunctionCalls.cpp).
    struct CallArgument;
    struct CallState;
    void parseCallArguments(EXPR_RECORD& record, CallState& call, uint8_t& status);
    void placeArgument(EXPR_RECORD& record, CallState& call, unsigned c, uint8_t& status);
    void parseLabelArgument(EXPR_RECORD& record, CallState& call, uint8_t& status);
    void parseMemberArguments(EXPR_RECORD& record, CallState& call, uint8_t& status);
    void pushProgramCall(EXPR_RECORD& record, CallState& call, uint8_t& status);
    void callBuiltin(EXPR_RECORD& record, CallState& call, uint8_t& status);

    // Postfix chains (PostfixChain.cpp).
    struct PostfixChain;
    void setChainType(PostfixChain& chain, uint16_t type, uint16_t id);
    void startChainFromTop(EXPR_RECORD& record, PostfixChain& chain, uint8_t token, uint8_t& status);
    void rebaseOnPointerValue(EXPR_RECORD& record, PostfixChain& chain, uint8_t& status);
    void ApplySubscript(EXPR_RECORD& record, PostfixChain& chain, uint8_t& status);
    void ApplyMember(EXPR_RECORD& record, PostfixChain& chain, uint8_t token, uint8_t& status);
    void FinishPostfixChain(EXPR_RECORD& record, PostfixChain& chain, uint8_t& status);
    void finishRam(EXPR_RECORD& record, PostfixChain& chain, uint8_t& status);
    void finishConstTable(EXPR_RECORD& record, PostfixChain& chain, uint8_t& status);
    void readConstTableAtCompileTime(EXPR_RECORD& record, PostfixChain& chain, int32_t offset);
    void GenTableElementRead(EXPR_RECORD& record, PostfixChain& chain, uint8_t& status);

    // Assignment (Assignment.cpp).
    void StoreDirect(EXPR_RECORD& record, const EXPR_RESULT& location);
    void StoreSimple(EXPR_RECORD& record, const EXPR_RESULT& location, uint8_t& status);
    void StoreWide(EXPR_RECORD& record, const EXPR_RESULT& location, uint8_t& status);
    void StoreThroughPointer(EXPR_RECORD& record, const EXPR_RESULT& location, uint8_t& status);
    void AssignBit(EXPR_RECORD& record, const EXPR_RESULT& location, uint8_t& status);
    void AssignBitFromCondition(EXPR_RECORD& record, const EXPR_RESULT& location, uint8_t& status);
    void AssignBitThroughPointer(EXPR_RECORD& record, const EXPR_RESULT& location, uint8_t& status);
    // FSR0L := the pointer of a location reached through one (unless FSR0 holds it already).
    void loadPointerOfLocation(EXPR_RECORD& record, const EXPR_RESULT& location);
    // FSR0L := the pointer of a location reached through one.
    void pushPointerLoad(EXPR_RECORD& record, const EXPR_RESULT& location);
    uint16_t keepSumBankApart(EXPR_RECORD& record, const EXPR_RESULT& location);
    bool fieldReadBesideRight(const EXPR_RECORD& record, uint16_t locationType) const;
    bool keepsRaisedBank(const EXPR_RECORD& record, uint8_t operatorToken) const;

    enum class Level { BitOr, BitXor, BitAnd, Equality, Relational, Shift, Additive, Multiplicative };
    void parseBinaryLevel(EXPR_RECORD& record, Level level, uint8_t& status);
    void parseLevel(EXPR_RECORD& record, Level level, uint8_t& status);
    void parseLogical(EXPR_RECORD& record, bool isOr, uint8_t& status);
    void convertBranch(EXPR_RECORD& record, uint16_t type, uint8_t& status);
    void labelFirstItem(EXPR_RECORD& record, uint16_t index, int32_t label);
    void ParseParenOrCast(EXPR_RECORD& record, uint8_t& status);
    void ParseSizeof(EXPR_RECORD& record, uint8_t& status);
    uint32_t SizeofOperand(EXPR_RECORD& record, uint8_t& status);
    void ParseUnaryOperator(EXPR_RECORD& record, uint8_t& status);
    // `&` of the top operand: a variable's address, or the address a pointed-at value is read from.
    bool TakeAddressOfTop(EXPR_RECORD& record, uint8_t& status);
    // An address as a value: a pointer, the address of a variable or element, an array or a row of one.
    bool isAddressValue(const OPERAND_RECORD& operand) const;
    // A fresh record holding one whole expression; false when there is none or it has an error.
    bool parseWholeExpression(EXPR_RECORD& record, uint8_t& status);
    void ParsePreIncDec(EXPR_RECORD& record, uint8_t& status);
    void ParsePostIncDec(EXPR_RECORD& record, uint8_t& status);
    void incrementItem(EXPR_RECORD& record, bool increment, bool postfix, uint8_t& status);
    void ParseLabelDefinition(EXPR_RECORD& record, uint16_t name, uint8_t& status);
    uint32_t MakeStringLiteralTable(uint8_t& status);
    // A constant-entry parse on a record of its own; true when one plain item is left.
    bool parseOwnRecord(EXPR_RECORD& record, bool constantMode, uint8_t& status);
    bool addressWithinPointerReach(const OPERAND_RECORD& variable, uint8_t& status);
    std::optional<uint32_t> placedAddress(const OPERAND_RECORD& variable) const;

    uint8_t peek() const;
    uint8_t take(uint32_t& value, uint8_t& status);
    void take(uint8_t& status);
    void expect(uint8_t kind, uint8_t code, uint8_t& status);
    void clearOperatorFlags();
    void warn(uint8_t code, int mode);

    const OperandTables tables_;
    Scanner& scanner_;
    const UserNames& userNames_;
    const Directives& directives_;
    DeclarationParser& declarations_;
    OperandForms forms_;
    OperatorItems operators_;
    ConstantFolding folding_;

    bool constantMode_ = false;
    // The operand of sizeof is parsed for its type only.
    bool sizeofOperand_ = false;
    bool relationalStop_ = false;
    bool assignmentSeen_ = false;
    bool sideEffect_ = false;
    bool bitwiseSeen_ = false;
    bool shiftSeen_ = false;
    // The type of the variable the expression being parsed is assigned to; 0 outside an assignment.
    uint16_t assignmentTargetType_ = 0;
    // ?: whose : is still to come; an identifier followed by : inside one is no label.
    unsigned openConditionals_ = 0;
    // How deep the levels recurse now (parentheses, unary operators, ?: and = chains).
    unsigned nesting_ = 0;
    // Only the first token of an expression statement may be a label.
    bool labelAllowed_ = false;
    // The item after which FSR0 holds the pointer of the location of a compound assignment through a
    // pointer, 0 when none.
    uint16_t pointerLoadItem_ = 0;
    // The same for the location of the assignment being parsed (0 for none), added back when the
    // pointer register is loaded with its pointer.
    uint16_t locationBank_ = 0;
};

// The call of the table routine "@const<n>": the first byte of the table in W (a core's run-time read
// of a table element calls it too).
void PushConstTableCall(const UserNames& userNames, IdentifierTable& identifiers, EXPR_RECORD& record, uint32_t table,
                        uint8_t& status);

}  // namespace zul::compiler
