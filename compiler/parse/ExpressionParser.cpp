// The expression parser: entry points, the precedence levels, the unary operators, casts, sizeof,
// string literals and labels.
#include "ExpressionParser.h"
#include "BuiltinLibrary.h"
#include "NestingDepth.h"

#include "CodeLabels.h"
#include "DeclarationParser.h"
#include "Diagnostics.h"
#include "Directives.h"
#include "ErrorTable.h"
#include "IdentifierTable.h"
#include "ItemCodes.h"
#include "PicFloat.h"
#include "RuntimeRoutines.h"
#include "Scanner.h"
#include "SelectedPart.h"
#include "Target.h"
#include "Token.h"
#include "Types.h"

#include <string>

namespace zul::compiler {

namespace ok = operand_kind;
using namespace type_code;

namespace {

// The test is a plain range check, so it depends on the token numbering: every compound assignment
// token has to lie between DivideAssign and Assign, and no other token may be numbered among them.
bool isAssignmentOperator(uint8_t kind) { return kind >= token::DivideAssign && kind <= token::Assign; }

// The operators of the binary levels (BitOr 0 ... Multiplicative 7) and their item kinds.
struct LevelOperator {
    // Holds the numeric value of the parser's Level enumerator. parseBinaryLevel compares it with
    // static_cast<int>(level), so renumbering the enumerators without this table would detach the
    // operators from their levels.
    int level;
    uint8_t token;
    uint8_t kind;
};

// parseBinaryLevel searches this table by level and token together, and takes a miss as the end of
// the level. No row may therefore map to pr_kind::Nop, the value that stands for a miss. Star,
// Ampersand and Minus are also unary operators; there is no clash, because this table is consulted
// after an operand has been parsed.
constexpr LevelOperator kLevelOperators[] = {
    {0, token::Or, pr_kind::BitOr},
    {1, token::Xor, pr_kind::Xor},
    {2, token::Ampersand, pr_kind::BitAnd},
    {3, token::Equal, pr_kind::Equal},
    {3, token::NotEqual, pr_kind::NotEqual},
    {4, token::Less, pr_kind::Less},
    {4, token::LessEqual, pr_kind::LessEqual},
    {4, token::Greater, pr_kind::Greater},
    {4, token::GreaterEqual, pr_kind::GreaterEqual},
    {5, token::ShiftLeft, pr_kind::ShiftLeft},
    {5, token::ShiftRight, pr_kind::ShiftRight},
    {6, token::Plus, pr_kind::Add},
    {6, token::Minus, pr_kind::Sub},
    {7, token::Star, pr_kind::Mul},
    {7, token::Divide, pr_kind::Div},
    {7, token::Modulo, pr_kind::Mod},
};

}  // namespace

// The initializers cover just the collaborators. Parse state such as the operator flags,
// assignmentTargetType_ and openConditionals_ is reset by the entry points when a new expression
// starts, so a new entry point has to do the same.
ExpressionParser::ExpressionParser(const OperandTables& tables, Scanner& scanner, const UserNames& userNames,
                                   const Directives& directives, DeclarationParser& declarations)
    : tables_(tables),
      scanner_(scanner),
      userNames_(userNames),
      directives_(directives),
      declarations_(declarations),
      forms_(tables),
      operators_(tables),
      folding_(tables) {}

// --- tokens and reports ---

uint8_t ExpressionParser::peek() const { return scanner_.PeekTokenKind(); }

uint8_t ExpressionParser::take(uint32_t& value, uint8_t& status) { return scanner_.TakeToken(value, status); }

void ExpressionParser::take(uint8_t& status) {
    uint32_t value = 0;
    take(value, status);
}

// Takes the look-ahead when it is the kind, else sets the code (saving the position for the report).
void ExpressionParser::expect(uint8_t kind, uint8_t code, uint8_t& status) {
    // An error that is already set is kept: nothing is consumed and the first code stands, which
    // lets callers chain expect after a parse without testing status in between.
    if (status != code::NoErrors) return;
    if (peek() == kind)
        take(status);
    else
        tables_.diagnostics.SetError(status, code);
}

// These two flags feed the PrecedenceUnclear warning in parseBinaryLevel. ParseParenOrCast clears
// them on entering and leaving parentheses, so operators grouped explicitly do not count as mixed.
void ExpressionParser::clearOperatorFlags() { bitwiseSeen_ = shiftSeen_ = false; }

void ExpressionParser::warn(uint8_t code, int mode) { tables_.diagnostics.ReportError(code, mode); }

// --- entry points ---

void ExpressionParser::ParseExpression(EXPR_RECORD& record, bool notParenthesized, uint8_t& status) {
    // Parses a condition. FinishExpression runs once the whole expression has been read and before
    // the warnings, so the constant check looks at the finished record.
    InitExprRecord(record);
    clearOperatorFlags();
    assignmentSeen_ = false;
    assignmentTargetType_ = 0;
    openConditionals_ = 0;
    // The opening parenthesis is taken here and not by ParsePrimary, so it belongs to the
    // statement and parsing stops at its partner. With `(a) + b` the `+ b` stays in the scanner
    // for the caller. Passing notParenthesized makes a leading parenthesis an ordinary part of the
    // expression.
    const bool parenthesized = !notParenthesized && peek() == token::OpenParen;
    if (parenthesized) take(status);
    ParseCommaExpression(record, status);
    if (parenthesized) expect(token::CloseParen, code::ExpectingCloseParen, status);
    forms_.FinishExpression(record, status);
    if (status != code::NoErrors) return;
    // assignmentSeen_ is set by a plain `=` at any depth of the expression, so `(a = b) != c` is
    // reported too, while `+=` and its like are not.
    if (assignmentSeen_) warn(code::AssignmentInCondition, report::AtErrorLine);
    // A record of exactly one constant item means that the condition needs no test at run time.
    // For `while (1)` the value 1 is non-zero, so ConditionAlwaysTrue is reported.
    if (record.top == 1 && IsConstItem(record))
        warn(record.topItem().a.value != 0 ? code::ConditionAlwaysTrue : code::ConditionAlwaysFalse,
             report::AtErrorLine);
}

// sideEffect_ starts false and is set by assignments and by ++ or -- while parsing; it decides the
// no-effect warning at the end. labelAllowed_ is open just during this parse, and the first
// primary closes it again.
void ExpressionParser::ParseExpressionStatement(EXPR_RECORD& record, uint8_t& status) {
    InitExprRecord(record);
    clearOperatorFlags();
    sideEffect_ = false;
    assignmentTargetType_ = 0;
    openConditionals_ = 0;
    labelAllowed_ = true;
    ParseCommaExpression(record, status);
    labelAllowed_ = false;
    // A label definition leaves here as well, because ParseLabelDefinition reports it through a
    // status other than NoErrors. That spares `name:` the warning for code without effect.
    if (status != code::NoErrors || record.top == 0) return;
    // A statement such as `a == b;` can end in a condition test, whose outcome is a pair of exits
    // and not a value, so it is loaded like any other used operand.
    if (pr_kind::IsConditionTest(record.topItem().kind)) forms_.LoadOperandForUse(record, status);
    // incrementItem leaves `x++` as a step item followed by an item that names the old value in W.
    // The step is the item just below the top, hence the need for at least two items.
    if (record.top >= 2 && record.topItem().kind == pr_kind::Nop) {
        // A postfix step whose old value is not used is a plain step.
        PR_ITEM& step = record.item(record.top - 1);
        if (step.kind == pr_kind::IncPrel)
            step.kind = pr_kind::Inc;
        else if (step.kind == pr_kind::DecPrel)
            step.kind = pr_kind::Dec;
    }
    // A function named without parentheses, as in `f;`, calls nothing. It is reported as a warning
    // and status is left alone, so compilation goes on.
    if (record.top == 1 && record.topItem().a.kind == ok::Funct)
        warn(code::ExpectingOpenParen, report::AtErrorPosition);
    if (!sideEffect_) warn(code::CodeHasNoEffect, report::AtErrorLine);
}

// Returns false both for an error and for an empty record. In the empty case status still says
// NoErrors, so a caller that needs a value cannot conclude from status alone that it has one.
bool ExpressionParser::parseWholeExpression(EXPR_RECORD& record, uint8_t& status) {
    InitExprRecord(record);
    clearOperatorFlags();
    assignmentTargetType_ = 0;
    openConditionals_ = 0;
    ParseCommaExpression(record, status);
    return status == code::NoErrors && record.top != 0;
}

// A type of 0 means that the caller accepts the expression's own type: the value is still loaded
// when needed, but not converted.
void ExpressionParser::ParseExpressionOfType(EXPR_RECORD& record, uint16_t type, uint8_t& status) {
    if (!parseWholeExpression(record, status)) return;
    if (record.topItem().a.kind == ok::IndirectW) forms_.IndirectThroughFsr(record);
    // A value still behind a pointer is loaded even when it has the type asked for: the items that
    // take the result (a return, an initial value) cannot read through W.
    const PR_ITEM& top = record.topItem();
    const bool behindPointer = IsAnyOf(top.a.kind, {ok::IndirectW, ok::IndirectW2});
    // Skipping the load needs all three conditions. The right type alone is not enough, since a
    // test has no value yet and an operand behind a pointer has not been read.
    if (top.a.type == type && !pr_kind::IsConditionTest(top.kind) && !behindPointer) return;
    forms_.LoadOperandForUse(record, status);
    if (type != 0) forms_.ConvertToType(record, type, 0, status);
}

// Shares TakeAddressOfTop with the unary `&`, but reports a missing variable as ExpectingLvalue,
// because here the source need not contain an `&` at all.
void ExpressionParser::ParseAddressOfExpression(EXPR_RECORD& record, uint8_t& status) {
    if (!parseWholeExpression(record, status)) return;
    if (!TakeAddressOfTop(record, status)) {
        if (status == code::ExpectingIdentifier) status = code::ExpectingLvalue;
        return;
    }
    // The result is a byte pointer whatever the operand's type was. What the address steps by is
    // kept separately in addressedType, which TakeAddressOfTop has set.
    record.topItem().a.type = PointerToByteType;
}

// Rewrites the top item in place and pushes nothing. The record must not be empty. The operand's
// type is left as it was, so both callers set the pointer type themselves afterwards.
bool ExpressionParser::TakeAddressOfTop(EXPR_RECORD& record, uint8_t& status) {
    PR_ITEM& top = record.topItem();
    // Type codes below Byte are bits, which have no byte address of their own, so they are refused
    // before the operand kind is examined.
    if (top.a.type < Byte) {
        status = code::BitNotPermitted;
        return false;
    }
    // The address of an element of an array (marked so by its subscript chain), or of a value
    // reached through a pointer, steps by what it addresses; the address of a variable of its own
    // stays a byte address (*(&x + 1) is the high byte of x).
    const uint16_t addressed = top.a.type;
    // For a variable the kind becomes VarAddress while the identifier and byte offset stay in
    // place. A non-zero addressedType left by a subscript chain is replaced by the element's type;
    // 0 stays 0 and means a byte step.
    if (top.a.kind == ok::Var) {
        if (!addressWithinPointerReach(top.a, status)) return false;
        top.a.kind = ok::VarAddress;
        top.a.addressedType = top.a.addressedType != 0 ? addressed : 0;
        top.c = NewNoneOperand();
    } else if (IsAnyOf(top.a.kind, {ok::IndirectW, ok::IndirectW2})) {
        // The pointer is already in W, so taking the address of what it points to just undoes the
        // indirection: `&*p` ends as the value of p and needs no further item.
        top.a.kind = ok::W;
        top.a.addressedType = addressed;
    } else {
        status = code::ExpectingIdentifier;
        return false;
    }
    return true;
}

// Where a one-byte pointer reaches the first 256 data addresses only (the 14-bit core), the address of
// a variable placed above them cannot be held in one; cut to its low byte it would name another
// variable, so it is refused, as an array placed there is.
bool ExpressionParser::addressWithinPointerReach(const OPERAND_RECORD& variable, uint8_t& status) {
    // A variable without a place has no address to check yet, so it is accepted here. For a placed
    // one the answer and any error status come from AddressFitsBytePointer.
    const std::optional<uint32_t> address = placedAddress(variable);
    return !address || folding_.AddressFitsBytePointer(*address, status);
}

// The data address of a variable (plus its byte offset) when it is placed already; none for a bit
// or a variable still to be placed.
std::optional<uint32_t> ExpressionParser::placedAddress(const OPERAND_RECORD& variable) const {
    const IdentifierTable& ids = tables_.identifiers;
    const auto id = static_cast<uint16_t>(variable.value);
    // The identifier is checked as declared before its attributes are asked for, and the address
    // is read just for identifiers that pass both tests. Keep this order when adding conditions.
    if (variable.kind != ok::Var || !ids.IsDeclaredId(id) || !ids.IdHasAttribute(id_attr::All, id)) return std::nullopt;
    bool isBit = false;
    const uint16_t location = ids.GetIdAddress(id, isBit);
    if (location == kNotPlaced || isBit) return std::nullopt;
    // The offset counts bytes from the start of the variable: one placed at 0x120 with offset 3
    // gives 0x123.
    return uint32_t{location} + static_cast<uint16_t>(variable.offset);
}

// Can run in the middle of another expression, so the constant mode and the assignment target are
// saved and put back even after an error. The operator flags are cleared and not restored. Parsing
// starts at the ?: level, which leaves a comma or an assignment operator to the caller.
bool ExpressionParser::parseOwnRecord(EXPR_RECORD& record, bool constantMode, uint8_t& status) {
    InitExprRecord(record);
    clearOperatorFlags();
    const bool outerMode = constantMode_;
    const uint16_t outerTarget = assignmentTargetType_;
    constantMode_ = constantMode;
    assignmentTargetType_ = 0;
    ParseConditional(record, status);
    constantMode_ = outerMode;
    assignmentTargetType_ = outerTarget;
    // Success means one plain item: a value that needed further items to compute is rejected,
    // although it was parsed without error.
    return status == code::NoErrors && record.top == 1 && IsTopPlain(record);
}

// Returns 0 on failure. As 0 is also a valid constant, the caller has to look at status. An error
// found while parsing is kept, and MustBeConstant is set just when there was none.
int32_t ExpressionParser::ParseConstExpr(uint8_t& status) {
    EXPR_RECORD record;
    if (parseOwnRecord(record, true, status) && record.topItem().a.kind == ok::Const) return record.topItem().a.value;
    if (status == code::NoErrors) tables_.diagnostics.SetError(status, code::MustBeConstant);
    return 0;
}

// When isAddress comes back true, the returned number is the identifier of the variable and offset
// the byte distance from its start; otherwise the number is the constant itself. Both outputs are
// reset first, so they hold defined values after a failure.
int32_t ExpressionParser::ParseConstOrAddressExpr(bool& isAddress, int16_t& offset, uint8_t& status) {
    EXPR_RECORD record;
    isAddress = false;
    offset = 0;
    if (parseOwnRecord(record, true, status) && IsAnyOf(record.topItem().a.kind, {ok::Const, ok::VarAddress})) {
        const OPERAND_RECORD& a = record.topItem().a;
        isAddress = a.kind == ok::VarAddress;
        offset = a.offset;
        return a.value;
    }
    if (status == code::NoErrors) tables_.diagnostics.SetError(status, code::MustBeConstant);
    return 0;
}

uint32_t ExpressionParser::ParseFloatConstExpr(uint8_t& status) {
    EXPR_RECORD record;
    if (parseOwnRecord(record, true, status) && IsAnyOf(record.topItem().a.kind, {ok::Const, ok::VarAddress})) {
        const OPERAND_RECORD& a = record.topItem().a;
        // A Float constant already carries its encoded bits in value, so these are returned
        // unchanged. Other constants are first read as numbers in their own type and then encoded;
        // converting a Float here would encode its bit pattern as if it were a number.
        if (a.type == Float) return static_cast<uint32_t>(a.value);
        return FloatToPicFloat(static_cast<double>(ConstantValueInItsType(a)));
    }
    if (status == code::NoErrors) tables_.diagnostics.SetError(status, code::MustBeConstant);
    return 0;
}

void ExpressionParser::ParseSimpleOperandExpr(OPERAND_RECORD& operand, uint8_t& status) {
    EXPR_RECORD record;
    // The parse runs outside constant mode because a variable is acceptable here. operand is
    // written on success alone; after a failure the caller's record is untouched.
    if (parseOwnRecord(record, false, status) &&
        IsAnyOf(record.topItem().a.kind, {ok::Const, ok::Var, ok::VarAddress})) {
        operand = record.topItem().a;
        return;
    }
    if (status == code::NoErrors) tables_.diagnostics.SetError(status, code::MustBeConstant);
}

void ExpressionParser::ParsePrimaryOperandExpr(OPERAND_RECORD& operand, uint8_t& status) {
    EXPR_RECORD record;
    // Reads one primary with its member chain and no operators, so `x + 1` stops after x. Unlike
    // parseOwnRecord it neither resets nor saves parser state, and the surrounding expression's
    // flags and target stay in force.
    InitExprRecord(record);
    ParsePrimaryWithMembers(record, status);
    if (status == code::NoErrors && record.top == 1 && IsTopPlain(record) &&
        IsAnyOf(record.topItem().a.kind, {ok::Const, ok::Var, ok::VarAddress})) {
        operand = record.topItem().a;
        return;
    }
    if (status == code::NoErrors) tables_.diagnostics.SetError(status, code::MustBeConstant);
}

// --- comma, assignment and ?: ---

void ExpressionParser::ParseCommaExpression(EXPR_RECORD& record, uint8_t& status) {
    // The count before the left operand tells whether anything was pushed. The items of the left
    // side stay in the record, since they may have effects, and the right side's value ends on top
    // as the result.
    const uint16_t before = record.top;
    ParseAssignment(record, status);
    if (status != code::NoErrors || peek() != token::Comma || record.top == before) return;
    // A test on the left still has open exits. It is loaded as a value before the right side's
    // items follow, just as the end of a statement does it.
    if (pr_kind::IsConditionTest(record.topItem().kind)) forms_.LoadOperandForUse(record, status);
    take(status);
    const uint16_t rest = record.top;
    ParseCommaExpression(record, status);
    // If the record did not grow, nothing usable stood after the comma, so the expression has no
    // value to give.
    if (status == code::NoErrors && record.top == rest) status = code::NumericExpressionExpected;
}

void ExpressionParser::ParseAssignment(EXPR_RECORD& record, uint8_t& status) {
    ParseConditional(record, status);
    if (status != code::NoErrors) return;
    // Noted for `=` alone, since this flag feeds the warning about assignments in conditions.
    if (peek() == token::Assign) assignmentSeen_ = true;
    if (!isAssignmentOperator(peek())) return;
    if (!IsTopAddressable(record)) {
        status = code::ExpectingLvalue;
        return;
    }
    sideEffect_ = true;
    EXPR_RESULT location;
    // The location is worked out before the right side is parsed, so its items come first in the
    // record and the later store refers back to them through `location`.
    forms_.ExprToLvalue(record, location, status);
    if (status != code::NoErrors) return;
    // This edits the items that compute the location, so it has to run while they are still the
    // latest ones, before the right side is appended.
    const uint16_t bank = keepSumBankApart(record, location);
    // A chain a = b = c ... nests one level per assignment.
    NestingDepth nesting(nesting_);
    if (nesting.tooDeep()) {
        tables_.diagnostics.SetError(status, code::ExpressionTooComplex);
        return;
    }
    // The right side is parsed for this target; the target of an outer assignment comes back after.
    const uint16_t outerTarget = assignmentTargetType_;
    const uint16_t outerBank = locationBank_;
    assignmentTargetType_ = location.operand.type;
    locationBank_ = bank;
    // Calling ParseAssignment again makes `=` group from the right: in `a = b = c` the store to b
    // is finished first and its result is then stored to a. For a compound operator the token is
    // left for ParseCompoundAssignment to take.
    if (peek() == token::Assign) {
        take(status);
        ParseAssignment(record, status);
    } else {
        ParseCompoundAssignment(record, location, status);
    }
    // Runs with an error status too. There is no early return between saving and restoring the
    // outer target and bank, so an added one would leave this target set for the enclosing
    // assignment.
    AssignToLvalue(record, location, status);
    assignmentTargetType_ = outerTarget;
    locationBank_ = outerBank;
}

// A store keeps the pointer of a location in a one-byte slot until its value is ready. When that
// pointer is a sum with a constant address beyond the reach of one-byte pointers (*(C + e), C[e]
// with C a constant pointer or an array placed there, parenthesised or not), the sum keeps the
// low byte there and the high bits are answered, to be added back when the pointer register is
// loaded (which sets its bank bit). 0 for any other location.
uint16_t ExpressionParser::keepSumBankApart(EXPR_RECORD& record, const EXPR_RESULT& location) {
    // The item that made the pointer stands before the location's own item, so an index below 2
    // leaves no room for one.
    if (location.form != result_form::ThroughPointer || location.item < 2) return 0;
    uint16_t producer = static_cast<uint16_t>(location.item - 1);
    auto movesWIntoItself = [](const PR_ITEM& item) {
        return item.kind == pr_kind::Move && item.a.kind == ok::W && item.b.kind == ok::W && item.label == 0;
    };
    while (producer > 1 && movesWIntoItself(record.item(producer))) --producer;
    PR_ITEM& sum = record.item(producer);
    if (sum.kind != pr_kind::Add || sum.a.kind != ok::W) return 0;
    for (OPERAND_RECORD* operand : {&sum.b, &sum.c}) {
        // Negative constants are passed over first, as the unsigned cast would turn them into huge
        // addresses that look out of reach.
        if (operand->kind != ok::Const || operand->value < 0 ||
            !tables_.part.BeyondBytePointerReach(static_cast<uint32_t>(operand->value)))
            continue;
        // With C at 0x120 the bank is 0x100 and the constant left in the sum is 0x20, so the sum
        // fits its one-byte slot. The order matters: the high bits are read before the next line
        // cuts them off.
        const auto bank = static_cast<uint16_t>(static_cast<uint32_t>(operand->value) & ~0xFFu);
        operand->value &= 0xFF;
        return bank;
    }
    return 0;
}

// A branch of ?: loaded into W; converted to the type when one is given.
void ExpressionParser::convertBranch(EXPR_RECORD& record, uint16_t type, uint8_t& status) {
    // Ends by moving the value into W, so the top item's b operand describes the value moved.
    // ParseConditional reads the branch's type from there. A type of 0 keeps the branch's own
    // type.
    forms_.LoadOperandForUse(record, status);
    if (type != 0) forms_.ConvertToType(record, type, 0, status);
    tables_.diagnostics.SetErrorContext("");
    if (status == code::NoErrors) forms_.ResultToWorkingSlot1(record);
}

// The first item of a branch carries its label; an item that carries one already gets an empty
// item in front of it.
void ExpressionParser::labelFirstItem(EXPR_RECORD& record, uint16_t index, int32_t label) {
    // An index beyond the top means that the branch has not left an item at this place, and an
    // empty one is inserted to hold the label. An insertion moves later items up, so indexes above
    // it must be taken afterwards.
    if (index > record.top || record.item(index).label != 0) InsertEmptyItem(record, index);
    record.item(index).label = static_cast<uint16_t>(label);
}

void ExpressionParser::ParseConditional(EXPR_RECORD& record, uint8_t& status) {
    ParseLogicalOr(record, status);
    if (status != code::NoErrors || peek() != token::Question) return;
    const bool inAssignment = assignmentTargetType_ != 0;
    // Both branches deliver their value in W, so a bit target is raised to a byte for the rest of
    // this right side. ParseAssignment puts the outer target back when it is done.
    if (inAssignment && assignmentTargetType_ < Byte) assignmentTargetType_ = Byte;
    EXPR_RESULT condition;
    forms_.ExprToOperand(record, condition, status);
    take(status);
    if (status != code::NoErrors) return;
    // A chain a ? b ? c ... nests one level per ?.
    NestingDepth nesting(nesting_);
    if (nesting.tooDeep()) {
        tables_.diagnostics.SetError(status, code::ExpressionTooComplex);
        return;
    }
    const uint16_t start = record.top;
    // While this count is above zero, ParsePrimary does not take an identifier followed by a colon
    // for a label, so the b in `a ? b : c` is read as an operand.
    ++openConditionals_;

    if (condition.form == result_form::Simple) {
        // A constant condition keeps only the chosen branch.
        ParseConditional(record, status);
        // Both branches are parsed whatever the condition, so an error in the unused one is still
        // found. For `0 ? a : b` the items of a are cut away here; for a non-zero condition those
        // of b are cut further down.
        if (condition.operand.value == 0) CutBackTo(record, start);
        --openConditionals_;
        expect(token::Colon, code::ExpectingColon, status);
        const uint16_t elseStart = record.top;
        ParseConditional(record, status);
        if (condition.operand.value != 0) CutBackTo(record, elseStart);
        return;
    }

    // A copy is kept because the exit labels are needed after many more items have been pushed.
    // Its c operand holds the label for true and its b operand the label for false.
    const PR_ITEM test = record.item(condition.item);
    // Both branches end with their value in W, of one type: the assignment's (at least a byte), or
    // outside an assignment the higher of the two branches' types.
    const uint16_t target = inAssignment ? assignmentTargetType_ : 0;
    ParseConditional(record, status);
    convertBranch(record, target, status);
    --openConditionals_;
    if (status != code::NoErrors) return;
    // This may insert an item, so it comes before thenMove is noted; the other way round thenMove
    // could point one item too low.
    labelFirstItem(record, condition.item + 1, test.c.value);
    const uint16_t thenMove = record.top;
    const uint16_t thenType = record.topItem().b.type;
    const uint16_t end = tables_.labels.NewLabel();
    // Ends the then-branch by jumping over the items of the else-branch, which follow directly.
    PushOp3(record, pr_kind::Goto, NewLabelOperand(end), NewNoneOperand(), NewNoneOperand());
    expect(token::Colon, code::ExpectingColon, status);
    const uint16_t elseStart = record.top + 1;
    ParseConditional(record, status);
    if (status != code::NoErrors) return;
    uint16_t type = target;
    if (!inAssignment) {
        forms_.LoadOperandForUse(record, status);
        if (status != code::NoErrors) return;
        const uint16_t elseType = record.topItem().a.type;
        // The larger type code wins, so the order of the codes serves as a ranking. Pointers
        // override it, the else-branch's pointer going first when both are pointers, and a bit
        // result is raised to Byte.
        type = thenType > elseType ? thenType : elseType;
        if (IsPointerType(thenType) || IsPointerType(elseType)) type = IsPointerType(elseType) ? elseType : thenType;
        if (type < Byte) type = Byte;
        if (type == Float && thenType != Float) {
            // Widening the then-branch below is a retyping move, which cannot make a float.
            tables_.diagnostics.SetErrorContext("an integer then-branch of ?: with a float else-branch (cast it "
                                                "to float)");
            status = code::FloatNotSupported;
            return;
        }
    }
    convertBranch(record, type, status);
    if (status != code::NoErrors) return;
    if (!inAssignment) {
        // The then-branch's value was moved into W in its own type: that move now widens it.
        PR_ITEM& move = record.item(thenMove);
        // The size is compared with the new type to decide on sign extension. For an SByte
        // then-branch and a two-byte result, 1 < 2 selects MoveSE, which keeps -1 as -1; a plain
        // widening move would give 255.
        const uint8_t valueSize = tables_.types.TypeByteSize(move.b.type);
        move.a.type = type;
        if (IsSignedType(move.b.type) && valueSize < tables_.types.TypeByteSize(type)) move.kind = pr_kind::MoveSE;
    }
    labelFirstItem(record, elseStart, test.b.value);
    // Both branches meet at the item that carries the end label, each with its value in W. The
    // second copy puts the result on an item after the labelled one.
    DupTopOperand(record);
    SetItemLabel(record, end);
    DupTopOperand(record);
}

// --- || and && ---

void ExpressionParser::parseLogical(EXPR_RECORD& record, bool isOr, uint8_t& status) {
    // Operands come from the next tighter level: || joins && expressions, and && joins |
    // expressions.
    auto operand = [&] {
        if (isOr)
            ParseLogicalAnd(record, status);
        else
            ParseBitOr(record, status);
    };
    operand();
    const uint8_t operatorToken = isOr ? token::LogicalOr : token::LogicalAnd;
    while (status == code::NoErrors && peek() == operatorToken) {
        // Covers a constant true on the left of || and a constant false on the left of &&. A
        // constant that does not decide, as in `1 && x`, takes the general path below.
        if (IsConstItem(record) && (record.topItem().a.value != 0) == isOr) {
            // The left side decides: the right side is parsed and dropped; the value is 1 or 0.
            take(status);
            const uint16_t before = record.top;
            operand();
            CutBackTo(record, before);
            // Normalises the value, so that `5 || x` yields 1 and not 5.
            record.topItem().a.value = isOr ? 1 : 0;
            continue;
        }
        EXPR_RESULT left;
        // The left side is turned into an operand before the operator is taken and before the
        // right side's items are pushed, so that LogicalOp can still find it below them.
        forms_.ExprToOperand(record, left, status);
        take(status);
        operand();
        operators_.LogicalOp(record, left, isOr ? pr_kind::LogOr : pr_kind::LogAnd, status);
    }
}

void ExpressionParser::ParseLogicalOr(EXPR_RECORD& record, uint8_t& status) { parseLogical(record, true, status); }

void ExpressionParser::ParseLogicalAnd(EXPR_RECORD& record, uint8_t& status) { parseLogical(record, false, status); }

// --- binary levels ---

void ExpressionParser::ParseBitOr(EXPR_RECORD& record, uint8_t& status) {
    // The eight level methods differ just in the Level they pass on. For `a | b * c` the right
    // side of | descends level by level to ParseMultiplicative, which reads the whole product
    // before BitOr combines it.
    parseBinaryLevel(record, Level::BitOr, status);
}
void ExpressionParser::ParseBitXor(EXPR_RECORD& record, uint8_t& status) {
    parseBinaryLevel(record, Level::BitXor, status);
}
void ExpressionParser::ParseBitAnd(EXPR_RECORD& record, uint8_t& status) {
    parseBinaryLevel(record, Level::BitAnd, status);
}
void ExpressionParser::ParseEquality(EXPR_RECORD& record, uint8_t& status) {
    parseBinaryLevel(record, Level::Equality, status);
}
void ExpressionParser::ParseRelational(EXPR_RECORD& record, uint8_t& status) {
    parseBinaryLevel(record, Level::Relational, status);
}
void ExpressionParser::ParseShift(EXPR_RECORD& record, uint8_t& status) {
    parseBinaryLevel(record, Level::Shift, status);
}
void ExpressionParser::ParseAdditive(EXPR_RECORD& record, uint8_t& status) {
    parseBinaryLevel(record, Level::Additive, status);
}
void ExpressionParser::ParseMultiplicative(EXPR_RECORD& record, uint8_t& status) {
    parseBinaryLevel(record, Level::Multiplicative, status);
}

// The operand of a level: the next higher level.
// clang-format off
void ExpressionParser::parseLevel(EXPR_RECORD& record, Level level, uint8_t& status)
{
    switch (level) {
    case Level::BitOr: ParseBitXor(record, status); return;
    case Level::BitXor: ParseBitAnd(record, status); return;
    case Level::BitAnd: ParseEquality(record, status); return;
    case Level::Equality: ParseRelational(record, status); return;
    case Level::Relational: ParseShift(record, status); return;
    case Level::Shift: ParseAdditive(record, status); return;
    case Level::Additive: ParseMultiplicative(record, status); return;
    case Level::Multiplicative: ParseUnary(record, status); return;
    }
}
// clang-format on

void ExpressionParser::parseBinaryLevel(EXPR_RECORD& record, Level level, uint8_t& status) {
    // Maps a token to its item kind at this level. An operator of another level gives Nop, which
    // ends the loop and leaves the token for a level further out.
    auto kindOf = [level](uint8_t t) -> uint8_t {
        for (const LevelOperator& o : kLevelOperators)
            if (o.level == static_cast<int>(level) && o.token == t) return o.kind;
        return pr_kind::Nop;
    };
    const bool bitwise = level == Level::BitOr || level == Level::BitXor || level == Level::BitAnd;
    const bool arithmetic = level == Level::Additive || level == Level::Multiplicative;
    const bool comparing = level == Level::Relational || level == Level::Equality;

    parseLevel(record, level, status);
    // With relationalStop_ set, the first operand is read and a following <, <=, > or >= stays in
    // the scanner for the code further out.
    if (level == Level::Relational && relationalStop_) return;
    // Each round takes the result so far as its left side, so equal operators group from the left:
    // `a - b - c` is `(a - b) - c`.
    while (status == code::NoErrors && kindOf(peek()) != pr_kind::Nop) {
        const uint8_t kind = kindOf(peek());
        // The flags record operators already taken, so the warning concerns a tighter operator met
        // inside the right side of a looser one. In `a & b == c` the & is taken first and == then
        // warns. In `a == b & c` the comparison comes first and there is no warning.
        if ((arithmetic && (bitwiseSeen_ || shiftSeen_)) || (comparing && bitwiseSeen_)) {
            warn(code::PrecedenceUnclear, report::AtErrorLine);
            clearOperatorFlags();
        }
        if (bitwise) bitwiseSeen_ = true;
        if (level == Level::Shift) shiftSeen_ = true;
        EXPR_RESULT left;
        forms_.EvalToSimpleOperand(record, left, status);
        take(status);
        parseLevel(record, level, status);
        if (status != code::NoErrors) return;
        // A 32-bit shift needs a scratch byte for its count, unless both sides are constants and it
        // folds into one (an item left behind would keep `x && (c << 7)` from seeing a constant).
        const bool folds = left.operand.kind == ok::Const && IsConstItem(record);
        if (level == Level::Shift && !folds)
            PushLongScratchState(record, tables_.types, left.operand.type, record.topItem().a.type, status);
        if (level == Level::Additive) {
            // Decided before AddOrSubtract runs, because that call replaces the top operand with
            // the result and the right side's type would be gone.
            const bool difference =
                kind == pr_kind::Sub && isAddressValue(left.operand) && isAddressValue(record.topItem().a);
            operators_.AddOrSubtract(record, kind == pr_kind::Add, left, status);
            // The difference of two addresses is a signed count (q may lie above p), of the
            // pointer's width: on a core of one-byte pointers a negative one was a byte above 127.
            OPERAND_RECORD& result = record.topItem().a;
            // In one byte a difference of -3 is stored as 0xFD; typed SByte it reads as -3, where
            // an unsigned byte would read 253. A constant result keeps the type that folding gave
            // it.
            if (difference && status == code::NoErrors && result.kind != ok::Const)
                result.type = tables_.part.PointerSize() == 2 ? SWord : SByte;
        } else
            operators_.BinaryOp(record, left, kind, status);
    }
}

// An address as a value: a pointer, the address of a variable or element, an array or a row of one.
bool ExpressionParser::isAddressValue(const OPERAND_RECORD& operand) const {
    // A type number can also be the number of a declared identifier: an entry of kind Subs stands
    // for a row of an array. IsDeclaredId has to come first, as it guards the entry lookup.
    const Types& types = tables_.types;
    const IdentifierTable& ids = tables_.identifiers;
    return operand.kind == ok::VarAddress || IsPointerType(operand.type) || types.IsArrayType(operand.type) ||
           (ids.IsDeclaredId(operand.type) && ids.entry(operand.type).kind == id_kind::Subs);
}

// --- unary level ---

void ExpressionParser::ParseUnary(EXPR_RECORD& record, uint8_t& status) {
    if (status != code::NoErrors) return;
    // Parentheses, casts and prefix operators all recurse through here, so this one counter bounds
    // how deep such nesting can drive the call stack.
    NestingDepth nesting(nesting_);
    if (nesting.tooDeep()) {
        tables_.diagnostics.SetError(status, code::ExpressionTooComplex);
        return;
    }
    const uint8_t kind = peek() & 0x7F;
    if (kind == token::Sizeof) {
        ParseSizeof(record, status);
    } else if (IsAnyOf(kind,
                       {token::Star, token::Minus, token::Ampersand, token::Plus, token::Not, token::Complement})) {
        ParseUnaryOperator(record, status);
    } else if (kind == token::Increment || kind == token::Decrement) {
        ParsePreIncDec(record, status);
    } else {
        // Postfix steps belong to the primary and therefore bind before any prefix operator:
        // `*p++` steps p and reads through its old value.
        ParsePrimaryWithMembers(record, status);
        if (status == code::NoErrors && (peek() == token::Increment || peek() == token::Decrement))
            ParsePostIncDec(record, status);
    }
}

void ExpressionParser::ParseUnaryOperator(EXPR_RECORD& record, uint8_t& status) {
    labelAllowed_ = false;
    uint32_t ignored = 0;
    uint8_t op = take(ignored, status);
    const uint16_t operandStart = record.top;
    // *(C + e): the one use of a constant address beyond the reach of one-byte pointers that is
    // still such a pointer, reached through the pointer register's bank bit.
    const bool outerAllowed = operators_.allowBeyondReachSum;
    const uint16_t outerSum = operators_.beyondReachSumItem;
    operators_.allowBeyondReachSum = op == token::Star;
    operators_.beyondReachSumItem = 0;
    ParseUnary(record, status);
    const uint16_t sum = operators_.beyondReachSumItem;
    operators_.allowBeyondReachSum = outerAllowed;
    operators_.beyondReachSumItem = outerSum;
    // The sum is acceptable when it is the last item, or when just a plain item naming W follows
    // it. Anything later would use the address for something other than the direct dereference.
    const bool sumOnTop =
        sum != 0 && sum <= record.top && record.item(sum).kind == pr_kind::Add &&
        (sum == record.top || (sum + 1 == record.top && IsTopPlain(record) && record.topItem().a.kind == ok::W));
    if (status == code::NoErrors && sum != 0 && !sumOnTop) {
        // The address was let through in the hope of a direct dereference. As that did not follow,
        // it now has to pass the ordinary reach check, which it escaped earlier.
        folding_.AddressFitsBytePointer(operators_.beyondReachAddress, status);
        return;
    }
    if (status != code::NoErrors || record.top == 0) return;
    // Constants are folded before any operator emits items, so `-5` stays a single constant item
    // that ParseConstExpr accepts.
    if (IsConstItem(record)) {
        folding_.FoldUnary(record, op, status);
        return;
    }
    const Types& types = tables_.types;
    // Inverting the whole byte that holds a bit value would turn 1 into 254, which still counts as
    // true. Treating ~ as ! flips the bit itself.
    if (op == token::Complement && record.topItem().a.type == Bit) op = token::Not;
    switch (op) {
    case token::Plus:
        return;
    case token::Star: {
        OPERAND_RECORD& a = record.topItem().a;
        // A function-pointer variable: its operand is resolved to the program-address type, the
        // signature is found from the variable itself.
        if (IsTopPlain(record) && a.kind == ok::Var &&
            types.FunctionPointerTypeOf(static_cast<uint16_t>(a.value)) != 0) {
            // The variable stays the plain top operand, which is what lets ParseParenOrCast find
            // its signature and make the call in `(*fp)(...)`.
            a.type = PointerTypeTo(a.type);
            return;
        }
        // The pointer is loaded into W, then a new top item names what lies behind it. Nothing is
        // read through the pointer yet, so the same item can serve as a store target in `*p = 1`
        // or be loaded later as a value.
        forms_.LoadOperandForUse(record, status);
        if (status != code::NoErrors) return;
        forms_.ResultToWorkingSlot1(record);
        const uint16_t pointerType = record.topItem().b.type;
        record.topItem().a.type = PointerToByteType;
        const OPERAND_RECORD source2 = record.topItem().c;
        DupTopOperand(record);
        record.topItem().c = source2;
        // A referenced type found in the type tables takes precedence; 0 means there is none, and
        // the type is then derived from the pointer's type code.
        const uint16_t pointed = types.ReferencedType(pointerType);
        record.topItem().a.kind = ok::IndirectW;
        record.topItem().a.type = pointed != 0 ? pointed : PointedType(pointerType);
        return;
    }
    case token::Ampersand: {
        const uint16_t operandType = record.topItem().a.type;
        if (TakeAddressOfTop(record, status))
            record.topItem().a.type =
                directives_.addressOfGivesBytePointer() ? PointerToByteType : PointerTypeTo(operandType);
        return;
    }
    case token::Minus: {
        forms_.LoadOperandForUse(record, status);
        if (status != code::NoErrors) return;
        // The operand goes into the second working slot so that b is free for the left side of the
        // subtraction.
        forms_.ResultToWorkingSlot2(record);
        PR_ITEM& item = record.topItem();
        if (item.c.type == Float) {
            item.kind = pr_kind::Move;
            item.b = item.c;
            item.c = NewConstOperand(255);
            item.a.type = Float;
        } else {
            // An integer is negated as 0 - x, the zero having the operand's own type so that both
            // sides have the same width.
            item.kind = pr_kind::Sub;
            item.b = NewConstOperandTyped(0, item.c.type);
        }
        DupTopOperand(record);
        return;
    }
    case token::Not: {
        // Logical not computes no value: the operand is brought into the form of a condition test
        // and its outcome is turned round. The check below guards that assumption, since the label
        // handling needs a test on top.
        forms_.FinishExpression(record, status);
        if (status != code::NoErrors) return;
        PR_ITEM& test = record.topItem();
        if (!pr_kind::IsConditionTest(test.kind)) {
            tables_.diagnostics.SetErrorContext("NOT-E");
            status = code::InternalError;
            return;
        }
        test.kind = test.kind == pr_kind::BitTest ? pr_kind::NotBitTest : pr_kind::BitTest;
        // Inner tests that lead to the inverted test's exits now lead to the other exit.
        const int32_t falseLabel = test.b.value;
        const int32_t trueLabel = test.c.value;
        // Starts after operandStart, so tests that belong to earlier parts of the expression keep
        // their exits. It stops before the top, which was already inverted through its kind. In
        // `!(a && b)` a false a used to jump to the false exit and must now reach the true one.
        for (uint16_t i = operandStart + 1; i < record.top; ++i) {
            PR_ITEM& inner = record.item(i);
            if (!pr_kind::IsConditionTest(inner.kind)) continue;
            // Labels that are neither exit lead to places inside the operand, so they stay as they
            // are.
            for (OPERAND_RECORD* label : {&inner.b, &inner.c})
                if (label->kind == ok::Lab && (label->value == falseLabel || label->value == trueLabel))
                    label->value = label->value == falseLabel ? trueLabel : falseLabel;
        }
        return;
    }
    case token::Complement:
        forms_.LoadOperandNoFloat(record, status);
        if (status != code::NoErrors) return;
        forms_.ResultToWorkingSlot1(record);
        record.topItem().kind = pr_kind::Not;
        DupTopOperand(record);
        return;
    default:
        return;
    }
}

void ExpressionParser::incrementItem(EXPR_RECORD& record, bool increment, bool postfix, uint8_t& status) {
    if (!IsTopAddressable(record)) {
        status = code::ExpectingLvalue;
        return;
    }
    const Types& types = tables_.types;
    // The operand is moved into the item's b slot and, where it lies behind a pointer, routed
    // through the pointer register. The code below reads the operand from b, so these two calls
    // come first.
    forms_.ResultToWorkingSlot1(record);
    forms_.IndirectThroughFsr(record);
    PR_ITEM& item = record.topItem();
    uint8_t step = 1;
    // A pointer variable steps by the size of what it refers to, rounded up to whole bytes: 16
    // bits give (16 + 7) / 8 = 2. Other operands step by 1.
    if (item.b.kind == ok::Var && types.ReferencedType(item.b.type) != 0)
        step = static_cast<uint8_t>((types.TypeBitSize(types.ReferencedType(item.b.type)) + 7) / 8);
    // Source and destination become the same operand, which makes the item change the variable in
    // place.
    item.a = item.b;
    item.a.addressedType = 0;  // the value stepped, no address
    sideEffect_ = true;
    if (item.b.type == Float) {
        status = code::FloatNotSupported;
        return;
    }
    // Adding one to a single bit and taking one from it both flip it, so the two directions share
    // the same item.
    if (item.b.type == Bit) {
        item.kind = pr_kind::Not;
        DupTopOperand(record);
        if (postfix) {
            record.topItem().b = record.topItem().a;
            record.topItem().a.kind = ok::W;
        }
        return;
    }
    // The postfix kinds also deliver the old value in W, which the pushed item then names as the
    // result. For the prefix form the result is the variable itself after the step.
    // ParseExpressionStatement relies on this pair of items.
    item.kind = postfix ? (increment ? pr_kind::IncPrel : pr_kind::DecPrel) : (increment ? pr_kind::Inc : pr_kind::Dec);
    item.c = NewConstOperand(step);
    DupTopOperand(record);
    if (postfix) record.topItem().a.kind = ok::W;
}

void ExpressionParser::ParsePreIncDec(EXPR_RECORD& record, uint8_t& status) {
    labelAllowed_ = false;
    uint32_t ignored = 0;
    const bool increment = take(ignored, status) == token::Increment;
    // The operand is read at the unary level, so `++*p` steps what p points to.
    ParseUnary(record, status);
    if (status == code::NoErrors) incrementItem(record, increment, false, status);
}

void ExpressionParser::ParsePostIncDec(EXPR_RECORD& record, uint8_t& status) {
    uint32_t ignored = 0;
    const bool increment = take(ignored, status) == token::Increment;
    if (status == code::NoErrors) incrementItem(record, increment, true, status);
}

// --- sizeof ---

void ExpressionParser::ParseSizeof(EXPR_RECORD& record, uint8_t& status) {
    labelAllowed_ = false;
    take(status);
    const Types& types = tables_.types;
    uint32_t size = 0;
    if (peek() != token::OpenParen) {
        size = SizeofOperand(record, status);
        SetConstOperandSlot(record, 3, static_cast<int32_t>(size), Byte);
        return;
    }
    take(status);
    // A result of 0 means that no type name was found, and the text is then measured as an
    // expression. The look-ahead is tested first for an identifier naming a type or tag, whose
    // size comes from the identifier table.
    const uint16_t type = ParseTypeName(status);
    IdentifierTable& ids = tables_.identifiers;
    if (peek() == token::Identifier && ids.IsTypeOrTagName(static_cast<uint16_t>(scanner_.PeekTokenValue()))) {
        uint32_t name = 0;
        take(name, status);
        size = (ids.BitSizeOfName(static_cast<uint16_t>(name)) + 7) / 8;
    } else if (type != 0) {
        // Sizes are kept in bits and rounded up, so a single bit counts as (1 + 7) / 8 = 1 byte.
        size = (types.TypeBitSize(type) + 7) / 8;
    } else {
        size = SizeofOperand(record, status);
    }
    // With a star after the name the size found so far no longer matters: the result is the
    // target's pointer size, whatever is pointed to.
    if (peek() == token::Star) {
        take(status);
        size = tables_.part.PointerSize();
    }
    SetConstOperandSlot(record, 3, static_cast<int32_t>(size), Byte);
    expect(token::CloseParen, code::ExpectingCloseParen, status);
}

// The size of a whole logical-or expression's value, read off its result. The operand is not
// evaluated: its items are dropped.
uint32_t ExpressionParser::SizeofOperand(EXPR_RECORD& record, uint8_t& status) {
    const Types& types = tables_.types;
    const uint16_t before = record.top;
    // The previous value is restored and not simply cleared, because a sizeof can stand inside the
    // operand of another one.
    const bool outerSizeof = sizeofOperand_;
    sizeofOperand_ = true;
    ParseLogicalOr(record, status);
    sizeofOperand_ = outerSizeof;
    if (status != code::NoErrors || record.top == before) return 0;
    // Copied out of the record, as CutBackTo later drops the item it comes from.
    const OPERAND_RECORD a = record.topItem().a;
    uint32_t size = 0;
    // The order of the tests matters. A value behind a pointer is measured by its own type first;
    // after that any pointer type gives the target's pointer size, before the kind of operand is
    // considered.
    if (IsAnyOf(a.kind, {ok::IndirectW, ok::IndirectW2}))
        size = types.TypeByteSize(a.type);
    else if (IsPointerType(a.type))
        size = tables_.part.PointerSize();
    else if (IsAnyOf(a.kind, {ok::Str, ok::VarAddress}))
        size = (types.TypeBitSize(a.type) + 7) / 8;
    else if (IsAnyOf(a.kind, {ok::Var, ok::Addr}) && a.type > Void)
        size = (types.TypeBitSize(a.type) + 7) / 8;
    else if (a.type == Word)
        size = 2;
    else if (a.type <= Byte)
        size = 1;
    else
        size = types.TypeByteSize(a.type);
    CutBackTo(record, before);
    return size;
}

// --- primaries ---

void ExpressionParser::ParsePrimaryWithMembers(EXPR_RECORD& record, uint8_t& status) {
    // Noted before ParsePrimary consumes the parenthesis. A subscript directly after a name is
    // handled by the postfix chain that ParsePrimary starts itself.
    const bool parenthesised = peek() == token::OpenParen;
    ParsePrimary(record, status);
    if (status != code::NoErrors) return;
    const uint8_t next = peek();
    // (p)[i], ((int8*)0x40)[i]: a parenthesised pointer subscripted.
    if (next == token::OpenBracket && parenthesised && !scanner_.assemblerMode() && record.top != 0) {
        ParsePostfixChain(record, next, 0, status);
        return;
    }
    if (next == token::Arrow || next == token::Dot) {
        // In an assembler block "x.3" names bit 3 of x: only a struct's "." is a member.
        if (next == token::Dot && scanner_.assemblerMode() &&
            (IsConstItem(record) ||
             !tables_.types.IsStructOrUnionType(tables_.types.ResolveTypeChain(record.topItem().a.type))))
            return;
        ParsePostfixChain(record, next, 0, status);
    }
}

void ExpressionParser::ParsePrimary(EXPR_RECORD& record, uint8_t& status) {
    if (status != code::NoErrors) return;
    Scanner& scanner = scanner_;
    const uint8_t kind = peek();
    // The permission is read once and withdrawn at once, so just the first primary of a statement
    // can be a label; operands parsed later, including those inside parentheses, find it closed.
    const bool labelAllowed = labelAllowed_ && record.top == 0;
    labelAllowed_ = false;
    uint32_t value = 0;
    switch (kind) {
    case token::Identifier: {
        take(value, status);
        const uint16_t name = static_cast<uint16_t>(value);
        if (peek() == token::OpenParen) {
            ParseFunctionCall(record, name, status);
        } else if (peek() == token::Colon && !constantMode_ && openConditionals_ == 0) {
            if (labelAllowed)
                ParseLabelDefinition(record, name, status);
            else
                status = code::BadLabel;
        } else {
            ParsePostfixChain(record, token::Identifier, name, status);
        }
        return;
    }
    case token::IntegerConstant: {
        // The width belongs to the look-ahead token.
        const uint8_t width = scanner.ConstantTokenWidth();
        take(value, status);
        // The width decides the type: up to 8 bits is Byte, 9 to 16 is Word, more is DWord. The
        // type follows the token's width and not its value.
        const uint16_t type = width > 16 ? DWord : width > 8 ? Word : Byte;
        SetConstOperandSlot(record, 3, static_cast<int32_t>(value), type);
        return;
    }
    case token::FloatConstant:
        take(value, status);
        SetConstOperandSlot(record, 3, static_cast<int32_t>(value), Float);
        return;
    case token::StringLiteral: {
        take(value, status);
        // The token's value is not used; the text is fetched from the scanner inside this call.
        // The operand then carries the number of the table routine.
        const uint32_t table = MakeStringLiteralTable(status);
        OPERAND_RECORD literal;
        literal.kind = ok::Str;
        literal.type = PointerToByteType;
        literal.value = static_cast<int32_t>(table);
        record.item(PushExprItem(record)).a = literal;
        return;
    }
    case token::OpenParen:
        ParseParenOrCast(record, status);
        return;
    case token::OpenBracket:
        ParsePostfixChain(record, token::OpenBracket, 0, status);
        return;
    case token::Error:
        take(value, status);
        return;
    default:
        tables_.diagnostics.SetError(status, code::NumericExpressionExpected);
        return;
    }
}

void ExpressionParser::ParseLabelDefinition(EXPR_RECORD& record, uint16_t name, uint8_t& status) {
    if (record.top != 0) {
        status = code::BadLabel;
        return;
    }
    OPERAND_RECORD label = NewLabelOperand(name);
    record.item(PushExprItem(record)).a = label;
    take(status);
    // Success is reported as a status of its own. Every level above treats it like an error and
    // returns at once, so nothing after the colon is parsed as part of an expression, and the
    // caller of the statement has to recognise the code.
    if (status == code::NoErrors) status = code::LabelDefined;
}

// A string literal becomes a table routine: ADDWF PCL,F, then one RETLW per character and the
// terminating zero. Its number n names it "@const<n>".
uint32_t ExpressionParser::MakeStringLiteralTable(uint8_t& status) {
    // The terminating zero is part of the text from here on, so the limit of 74 entries leaves
    // room for 73 characters.
    const std::string text = scanner_.GetLastStringLiteral() + '\0';
    const ItemCodes codes = ItemCodesOf(tables_.target);
    EXPR_RECORD table;
    InitExprRecord(table);
    // The index arrives in W and is added to the low byte of the program counter, so execution
    // continues at the matching RETLW: W = 2 skips two of them and returns the third character.
    PushPrInsn(table, codes.addwfToFile, ok::Const, 0, tables_.target.constants().pclRegister);
    if (text.size() <= 74) {
        // Going through unsigned char keeps codes above 127 positive: the byte 0xE9 is passed as
        // 233 and not as -23.
        for (unsigned char c : text) PushPrInsnOp(table, codes.retlw, NewConstOperand(c));
    } else {
        status = code::StringTooLong;
    }
    // Each call takes a fresh label number, so two literals with the same text get two tables with
    // different names.
    const uint32_t number = kStringTableBase + tables_.labels.NewLabel();
    if (status == code::NoErrors)
        CompileLibraryRoutine(tables_.builtins.tables(), "@const" + std::to_string(number), table, status);
    return number;
}

void ExpressionParser::ParseParenOrCast(EXPR_RECORD& record, uint8_t& status) {
    clearOperatorFlags();
    take(status);
    const uint8_t next = peek();
    const bool typeName =
        next == token::Identifier && tables_.identifiers.IsTypeName(static_cast<uint16_t>(scanner_.PeekTokenValue()));
    // A built-in type or storage word is recognised by the token range from Auto to Void, which
    // must therefore hold just words that can begin a type.
    if (typeName || (next >= token::Auto && next <= token::Void)) {
        uint16_t type = ParseTypeName(status);
        if (status == code::NoErrors && peek() == token::Star) {
            take(status);
            type = PointerTypeTo(type);
        }
        expect(token::CloseParen, code::ExpectingCloseParen, status);
        clearOperatorFlags();
        // The cast applies to one unary operand: `(int8)a + b` converts a and then adds b.
        ParseUnary(record, status);
        if (status != code::NoErrors || record.top == 0) return;
        const uint16_t resolved = tables_.types.ResolveTypeChain(type);
        if (IsConstItem(record))
            folding_.FoldCast(record, type, resolved, status);
        else
            forms_.ConvertToType(record, resolved, type, status);
        return;
    }
    ParseCommaExpression(record, status);
    expect(token::CloseParen, code::ExpectingCloseParen, status);
    clearOperatorFlags();
    // Just a plain variable can be the target of the call examined below. Any other parenthesised
    // result is finished at this point.
    if (status != code::NoErrors || !IsTopPlain(record)) return;
    const OPERAND_RECORD a = record.topItem().a;
    // (fp)(...) and (*fp)(...) call through a function-pointer variable.
    const uint16_t signature =
        a.kind == ok::Var ? tables_.types.FunctionPointerTypeOf(static_cast<uint16_t>(a.value)) : 0;
    // Without a following parenthesis the function-pointer variable is left as an ordinary
    // operand, so `(fp)` can still be compared or assigned.
    if (signature != 0 && peek() == token::OpenParen)
        ParseFunctionCall(record, tables_.identifiers.GetIdNameNumber(signature), status);
}

// --- type names ---

// Storage words and qualifiers say nothing about the type; the type itself is read by the
// declaration parser's type routine.
uint16_t ExpressionParser::ParseTypeName(uint8_t& status) {
    // Remembers that a qualifier was taken, because the type may be left out after one: `const`
    // alone means Byte. Without a qualifier the 0 is passed on, which tells ParseSizeof that there
    // was no type name.
    bool qualified = false;
    while (IsAnyOf(peek(), {token::Auto, token::Bank1, token::Register, token::Volatile, token::Extern, token::Static,
                            token::Const})) {
        take(status);
        qualified = true;
    }
    if (peek() == token::Void) {
        take(status);
        return Void;
    }
    bool tag = false;
    bool isChar = false;
    const uint16_t type = declarations_.ParseTypeSpecifier(status, false, tag, isChar);
    return type == 0 && qualified ? Byte : type;
}

}  // namespace zul::compiler
