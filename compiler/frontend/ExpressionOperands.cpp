// The expression parser's operands that other parts of the front end build on: variable and
// constant names, calls, assignment and type names.
//
// Built here: a name of a scalar variable, parameter or named constant as an operand, a function name
// as a value, simple and compound assignment to a variable, and the basic type names of casts and
// sizeof. Subscripts, members, constant tables, user memories, calls, stores through pointers and
// into bits, and struct, union and enum type names are not in this build yet: each answers internal
// error 36 naming what is missing, so no expression is ever compiled into wrong code.
#include "frontend/ExpressionParser.h"

#include "frontend/CompileSession.h"
#include "frontend/Diagnostics.h"
#include "frontend/ErrorTable.h"
#include "frontend/IdentifierTable.h"
#include "frontend/Scanner.h"
#include "frontend/Token.h"
#include "frontend/Types.h"

#include <string>

namespace zul::compiler {

namespace ok = operand_kind;
using namespace type_code;

namespace {

void notBuiltYet(CompileSession& session, const std::string& what, uint8_t& status)
{
    session.diagnostics().SetErrorContext(what + " is not available in this compiler build");
    status = code::InternalError;
}

// The item kind of a compound assignment operator.
uint8_t CompoundAssignKind(uint8_t operatorToken)
{
    switch (operatorToken) {
    case token::DivideAssign: return pr_kind::Div;
    case token::MultiplyAssign: return pr_kind::Mul;
    case token::AndAssign: return pr_kind::BitAnd;
    case token::MinusAssign: return pr_kind::Sub;
    case token::PlusAssign: return pr_kind::Add;
    case token::XorAssign: return pr_kind::Xor;
    case token::OrAssign: return pr_kind::BitOr;
    case token::ShiftRightAssign: return pr_kind::ShiftRight;
    case token::ShiftLeftAssign: return pr_kind::ShiftLeft;
    case token::ModuloAssign: return pr_kind::Mod;
    default: return pr_kind::Move;
    }
}

bool isPlainInteger(uint16_t type) { return type == Byte || type == Word || type == DWord; }

}  // namespace

void ExpressionParser::ParseFunctionCall(EXPR_RECORD&, uint16_t, uint8_t& status)
{
    SetSideEffect();
    notBuiltYet(session_, "a function call", status);
}

void ExpressionParser::ParsePostfixChain(EXPR_RECORD& record, uint8_t token, uint16_t name, uint8_t& status)
{
    if (token != token::Identifier) {
        notBuiltYet(session_, "a subscript or member access", status);
        return;
    }
    IdentifierTable& ids = session_.identifiers();
    const uint16_t id = ids.FindVariableOrError(name, status);
    if (status == code::ExpectingVariable) {
        // A function's name alone is a value; its misuse is reported where it is used.
        const uint16_t function = ids.FindIdentifierAnyScope(name);
        if (ids.IsFunctionId(function)) {
            status = code::NoErrors;
            OPERAND_RECORD value;
            value.kind = ok::Funct;
            value.type = None;
            value.value = name;
            record.item(PushExprItem(record)).a = value;
        }
        return;
    }
    if (status != code::NoErrors)
        return;
    const uint16_t type = session_.types().ResolveTypeChain(id);
    if (ids.IsNamedConstant(id)) {
        SetConstOperandSlot(record, 3, ids.GetIdLocation(id), type == None ? Byte : type);
        return;
    }
    const uint32_t notScalar = AttributeBit(id_attr::Array) | AttributeBit(id_attr::Const) |
                               AttributeBit(id_attr::TypeM) | AttributeBit(id_attr::Refs);
    const uint8_t next = session_.scanner().PeekTokenKind();
    if ((ids.entry(id).attributes & notScalar) != 0 || next == token::OpenBracket || next == token::Dot ||
        next == token::Arrow) {
        notBuiltYet(session_, "an array, constant table, member, user memory or reference access", status);
        return;
    }
    record.item(PushExprItem(record)).a = NewVarOperandTyped(id, type);
}

void ExpressionParser::ParseCompoundAssignment(EXPR_RECORD& record, const EXPR_RESULT& location, uint8_t& status)
{
    if (location.form != result_form::Simple) {
        notBuiltYet(session_, "a compound assignment through a pointer or to a user memory", status);
        return;
    }
    record.item(PushExprItem(record)).a = location.operand;
    EXPR_RESULT left;
    forms_.EvalToSimpleOperand(record, left, status);
    uint32_t ignored = 0;
    const uint8_t operatorToken = take(ignored, status);
    ParseAssignment(record, status);
    if (operatorToken == token::PlusAssign || operatorToken == token::MinusAssign)
        operators_.AddOrSubtract(record, operatorToken == token::PlusAssign, left, status);
    else
        operators_.BinaryOp(record, left, CompoundAssignKind(operatorToken), status);
}

void ExpressionParser::AssignToLvalue(EXPR_RECORD& record, const EXPR_RESULT& location, uint8_t& status)
{
    if (status != code::NoErrors || record.top == 0)
        return;
    const uint16_t type = location.operand.type;
    uint16_t resolved = type;
    if (location.form != result_form::Simple || type < Byte || ResolveToUserType(session_.types(), resolved) ||
        record.topItem().a.kind == ok::Funct) {
        notBuiltYet(session_, "an assignment through a pointer, to a bit, a structure or a user memory, or of a "
                              "function's address",
                    status);
        return;
    }
    // A variable's value of another unsigned size is stored as it is; a constant is range-checked.
    const OPERAND_RECORD& value = record.topItem().a;
    const bool plainValue = IsTopPlain(record) && !(value.kind == ok::IndirectW || value.kind == ok::IndirectW2 ||
                                                    value.kind == ok::None || value.kind == ok::Const);
    if (!(isPlainInteger(type) && plainValue && isPlainInteger(value.type)))
        forms_.ConvertToType(record, type, static_cast<uint16_t>(location.extra), status);
    if (status != code::NoErrors)
        return;
    if (record.topItem().a.kind == ok::Usa)
        forms_.LoadOperandForUse(record, status);
    forms_.ResultToWorkingSlot1(record);
    record.topItem().a = location.operand;
    record.item(PushExprItem(record)).a = location.operand;
}

uint16_t ExpressionParser::ParseTypeName(uint8_t& status)
{
    uint16_t base = 0;
    bool isSigned = false;
    bool any = false;
    auto finish = [&]() -> uint16_t {
        if (!any)
            return 0;
        const uint16_t type = base == 0 ? Byte : base;
        return isSigned ? SignedTypeOf(type) : type;
    };
    for (;;) {
        uint16_t next = 0;
        switch (peek()) {
        case token::Auto:
        case token::Bank1:
        case token::Register:
        case token::Volatile:
        case token::Extern:
        case token::Static:
        case token::Const:
        case token::Unsigned: break;
        case token::Signed: isSigned = true; break;
        case token::Int1:
        case token::Int1Word: next = Bit; break;
        case token::Int8:
        case token::Int8Word:
        case token::Char: next = Byte; break;
        case token::Int16:
        case token::Int16Word: next = Word; break;
        case token::Int32: next = DWord; break;
        case token::Float:
        case token::Double: next = Float; break;
        case token::Void: next = Void; break;
        case token::Struct:
        case token::Union:
        case token::Enum:
        case token::Typemod:
        case token::Typedef: notBuiltYet(session_, "a struct, union or enum type name", status); return 0;
        case token::Identifier: {
            const uint16_t name = static_cast<uint16_t>(session_.scanner().PeekTokenValue());
            if (any || !session_.identifiers().IsTypeName(name))
                return finish();
            take(status);
            return session_.identifiers().FindIdentifierAnyScope(name);
        }
        default: return finish();
        }
        take(status);
        any = true;
        if (next != 0)
            base = next;
    }
}

}  // namespace zul::compiler
