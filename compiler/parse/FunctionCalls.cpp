// Function calls and their arguments.
//
// In: the name of the function (its user-name number) with the look-ahead on the "(" of the argument
// list; for a call through a function pointer, the pointer variable on top of the record. Out: for a
// function of the program, the items that compute the arguments, then FUNCTION, one item per
// argument (its operand: a constant, a variable, an address or a temporary), End Func and an item
// whose result is the function's value; for a built-in, the arguments handed to the built-in library,
// which generates the code itself. Any number of arguments is held.
#include "ExpressionParser.h"

#include "BuiltinLibrary.h"
#include "Diagnostics.h"
#include "Ecerror.h"
#include "ErrorTable.h"
#include "IdentifierTable.h"
#include "ProcedureStore.h"
#include "RuntimeRoutines.h"
#include "Scanner.h"
#include "SelectedPart.h"
#include "Target.h"
#include "Token.h"
#include "Types.h"
#include "UserNames.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace zul::compiler {

namespace ok = operand_kind;
using namespace type_code;

namespace {

// A return value wider than this is returned by its address.
constexpr uint8_t kLargestValueInW = 4;
// The scratch bytes a call keeps for a value returned by its address.
constexpr uint8_t kReturnAddressScratch = 6;
// The bit of FUNCTION's C.value that marks a call through a function pointer.
constexpr int32_t kPointerCallBit = 0x8000;

// These kinds, or an operand that is already a variable's address, are what a reference parameter
// accepts. placeArgument turns the variable into its address and the two indirect kinds into the
// pointer held in W.
bool isAddressable(const OPERAND_RECORD& a) { return IsAnyOf(a.kind, {ok::Var, ok::IndirectW, ok::IndirectW2}); }

}  // namespace

// One evaluated argument. Its temporary stays allocated while later arguments are evaluated and is
// released by callBuiltin or pushProgramCall, with scratchType telling FreeScratch what was taken.
struct ExpressionParser::CallArgument {
    OPERAND_RECORD operand;
    uint8_t scratch = 0;  // the temporary that holds it, 0 none
    uint16_t scratchType = 0;
};

// What one call gathers between its name and its code. It is a local of ParseFunctionCall, so a
// call nested in an argument works on a state of its own, as in f(a, g(b)).
struct ExpressionParser::CallState {
    uint16_t name = 0;
    bool builtin = false;
    uint16_t function = 0;  // identifier id of a function of the program
    unsigned count = 0;     // arguments expected (most)
    // With 0 the early end at ")" in parseCallArguments is off, and the full count is required.
    unsigned least = 0;     // arguments a built-in needs at least
    // The built-in's count as its table gives it: a plain number, a pair of nibbles (most, least)
    // or one of the builtin_count codes.
    uint8_t countByte = 0;
    // One letter per argument, so argument c has letters[c - 1]. L (read through the pointer) and
    // F (a function may be named) are the two that placeArgument tests.
    std::string letters;
    // After the counted arguments come a comma and one more expression, which is left on the
    // record and not put into arguments.
    bool lastIsExpression = false;
    bool throughPointer = false;
    OPERAND_RECORD pointer;  // the function-pointer variable of a call through one
    std::vector<CallArgument> arguments;
};

// The steps are to find the callee and its argument count, take the "(", parse the arguments by
// the form the callee asks for, generate the call, and take the ")". The arguments are complete
// before any FUNCTION item is pushed, so the items of a nested call never fall between FUNCTION
// and End Func of the outer one.
void ExpressionParser::ParseFunctionCall(EXPR_RECORD& record, uint16_t name, uint8_t& status) {
    SetSideEffect();
    if (status != code::NoErrors) return;
    IdentifierTable& ids = tables_.identifiers;
    BuiltinLibrary& builtins = tables_.builtins;
    CallState call;
    call.name = name;
    call.builtin = builtins.IsBuiltinId(name);
    if (call.builtin) {
        call.countByte = builtins.GetBuiltinTypeLetters(name, call.letters, status);
        call.count = call.countByte;
        switch (call.countByte) {
        // Two operands go into arguments and a third one, an expression, stays on the record.
        case builtin_count::ShiftForm:
            call.count = 2;
            call.lastIsExpression = true;
            break;
        case builtin_count::LastIsExpression:
            call.count = 1;
            call.lastIsExpression = true;
            break;
        case builtin_count::Label:
            call.count = 1;
            break;
        case builtin_count::StructMember:
            call.count = 2;
            break;
        default:
            break;
        }
    } else {
        call.function = ids.FindFunctionOrError(name, status);
        if (status == code::NoErrors) call.count = ids.ParameterCount(name, status);
        call.throughPointer = status == code::NoErrors && ids.IdHasAttribute(id_attr::Gate, call.function);
        if (call.throughPointer && record.top != 0) {
            // The pointer variable the parenthesized expression left on top.
            call.pointer = record.topItem().a;
            // The item goes before the arguments are parsed, so they build on a record without it.
            // The copy in call.pointer serves pushProgramCall once they are evaluated.
            RemoveItem(record, record.top);
        }
    }
    if (status != code::NoErrors) return;
    // The "(" must be gone before the tests below, which look for a ")" or a string as the first
    // token of the list.
    take(status);  // "("
    // The byte packs a range, with the most in the high nibble and the least in the low one: 0x21
    // would mean one or two arguments.
    if (call.builtin && call.countByte >= 16 && call.countByte < builtin_count::StructMember) {
        call.least = call.countByte & 0x0F;
        call.count = call.countByte >> 4;
        // A low nibble of 0 marks an argument that may be left out. The high nibble is then not
        // used: the look-ahead decides between no argument and one.
        if (call.least == 0) call.count = peek() == token::CloseParen ? 0 : 1;
    } else if (call.builtin && call.countByte == builtin_count::Variable) {
        // ~0u stands for no limit. An empty list gets 0, which keeps parseCallArguments from
        // parsing an expression where there is none.
        call.count = peek() == token::CloseParen ? 0 : ~0u;
    }

    // Built-ins are excluded because they take a string as an operand. The test sees the first
    // token alone, and the whole argument expression is parsed after it.
    const bool stringArgument = !call.builtin && call.count == 1 && peek() == token::StringLiteral;
    if (stringArgument) {
        // A string to a one-parameter function: the function is called for each character.
        ParseAssignment(record, status);
        if (status == code::NoErrors) {
            // A copy, because the operand lives in the item removed next. CompileStringArgument
            // pushes the calls itself, which is why pushProgramCall is skipped for this form
            // below.
            const OPERAND_RECORD string = record.topItem().a;
            RemoveItem(record, record.top);
            CompileStringArgument(tables_.builtins.tables(), record, name, string, status);
        }
    } else if (call.builtin && call.countByte == builtin_count::Label) {
        parseLabelArgument(record, call, status);
    } else if (call.builtin && call.countByte == builtin_count::StructMember) {
        parseMemberArguments(record, call, status);
    } else {
        parseCallArguments(record, call, status);
    }
    if (status != code::NoErrors) return;
    if (call.builtin)
        callBuiltin(record, call, status);
    else if (!stringArgument)
        pushProgramCall(record, call, status);
    // Surplus arguments are caught here. For f(a, b) with one parameter, parseCallArguments stops
    // at the comma, and the look-ahead is then not the ")" that is expected.
    if (status == code::NoErrors && peek() != token::CloseParen)
        tables_.diagnostics.SetError(status, code::ExpectingCloseParen);
    if (status == code::NoErrors) take(status);
}

// The arguments up to the count, each reduced to an operand that later arguments cannot overwrite.
void ExpressionParser::parseCallArguments(EXPR_RECORD& record, CallState& call, uint8_t& status) {
    // Nothing is parsed, so the look-ahead stays on what follows the "(" and the caller's test for
    // ")" rejects f(a) when f has no parameters.
    if (call.count == 0) return;
    const bool variableCount = call.builtin && call.countByte == builtin_count::Variable;
    const unsigned fixed = call.count;
    // The first argument is parsed ahead of the loop and each later one at the loop's end, so
    // placeArgument finds its argument on top of the record.
    ParseAssignment(record, status);
    for (unsigned c = 1; status == code::NoErrors; ++c) {
        placeArgument(record, call, c, status);
        if (status != code::NoErrors) return;
        // Returning skips the size check below, which would reject a list shorter than count. With
        // least 1 and count 2, one argument followed by ")" is complete here.
        if (call.least != 0 && c >= call.least && peek() == token::CloseParen) return;
        const bool more = variableCount || c < fixed;
        if (!more || peek() != token::Comma) break;
        take(status);
        ParseAssignment(record, status);
    }
    if (status != code::NoErrors) return;
    // Too few arguments end here: f(a) with two parameters leaves the loop at the ")" with one
    // argument held, and the error asks for the comma that should have followed.
    if (!variableCount && call.arguments.size() < fixed) {
        tables_.diagnostics.SetError(status, code::ExpectComma);
        return;
    }
    // This expression is not placed as an argument. CallBuiltin gets it through the record, on
    // top, while the other operands arrive in a list.
    if (call.lastIsExpression) {
        if (peek() != token::Comma) {
            tables_.diagnostics.SetError(status, code::ExpectComma);
            return;
        }
        take(status);
        ParseAssignment(record, status);
        forms_.FinishExpression(record, status);
    }
}

// Argument c (from 1), the top of the record, becomes the operand of its item.
void ExpressionParser::placeArgument(EXPR_RECORD& record, CallState& call, unsigned c, uint8_t& status) {
    IdentifierTable& ids = tables_.identifiers;
    Types& types = tables_.types;
    Diagnostics& diagnostics = tables_.diagnostics;
    uint16_t parameter = 0;
    if (!call.builtin) {
        unsigned seen = 0;
        // Parameters follow their function in the identifier table. Subs entries among them take
        // an id but do not count: with function 40, ids 41 Para, 42 Subs and 43 Para, argument 2
        // finds 43. Another kind ends the list and leaves parameter at 0.
        for (uint16_t id = static_cast<uint16_t>(call.function + 1); ids.IsDeclaredId(id) && seen < c; ++id) {
            const uint8_t kind = ids.entry(id).kind;
            if (kind == id_kind::Subs) continue;
            if (kind != id_kind::Para) break;
            if (++seen == c) parameter = id;
        }
    }
    // For a built-in, parameter is 0, so the attribute and type checks that depend on a declared
    // parameter are all off.
    const uint32_t attributes = parameter != 0 ? ids.entry(parameter).attributes : 0;
    const bool reference = (attributes & AttributeBit(id_attr::Refs)) != 0;
    const bool noMemory = (attributes & AttributeBit(id_attr::Refi)) != 0;
    const bool readThroughPointer = call.builtin && c <= call.letters.size() && call.letters[c - 1] == 'L';
    // A function named where the built-in's letter is F is handed over as the function.
    const bool functionName = call.builtin && c <= call.letters.size() && call.letters[c - 1] == 'F' &&
                              IsTopPlain(record) && record.topItem().a.kind == ok::Funct;
    // This names the item that is on top now. Loading and converting can change the top, so the
    // code after them asks record.topItem() again.
    OPERAND_RECORD& top = record.topItem().a;
    if (call.builtin && c == 1 && !functionName && IsTopPlain(record) && top.kind == ok::Funct) {
        // printf(function, format, ...): the function of one parameter takes every character.
        const uint16_t function = static_cast<uint16_t>(top.value);
        std::string builtin = userNames_.GetUserIdName(call.name);
        // The name is compared in upper case, so its spelling in the source does not matter. The
        // lambda takes unsigned char because std::toupper is undefined for negative char values.
        std::transform(builtin.begin(), builtin.end(), builtin.begin(),
                       [](unsigned char ch) { return std::toupper(ch); });
        if (builtin != "PRINTF") {
            diagnostics.SetError(status, code::NumericExpressionExpected);
            return;
        }
        // A separate status, so that a failed count ends in the same error as a count other than
        // 1.
        uint8_t countStatus = code::NoErrors;
        if (ids.ParameterCount(function, countStatus) != 1 || countStatus != code::NoErrors) {
            diagnostics.SetErrorContext("PRINTF's output function takes one character");
            diagnostics.SetError(status, code::InvalidBuiltinParameters);
            return;
        }
        // As a label operand, the function is passed on by the tests for Lab below and is not
        // loaded as a value.
        top = NewLabelOperand(function);
    }
    // What a reference argument stands for: the variable, or the variable an address names.
    const uint16_t referencedType = top.kind == ok::VarAddress && ids.IsDeclaredId(static_cast<uint16_t>(top.value))
                                        ? types.ResolveTypeChain(static_cast<uint16_t>(top.value))
                                        : types.ResolveTypeChain(top.type);

    if (reference) {
        // The argument's address is passed (an address written with "&" is taken as it is).
        const bool address = IsTopPlain(record) && top.kind == ok::VarAddress;
        // A constant or a computed value has no address to pass, so it is refused.
        if (!IsTopPlain(record) || !(isAddressable(top) || address)) {
            diagnostics.SetError(status, code::ExpectingIdentifier);
            return;
        }
        // Types below Byte are bits, which a byte pointer cannot reach.
        if (top.type < Byte) {
            diagnostics.SetError(status, code::BitNotPermitted);
            return;
        }
        // For x the operand becomes its address, &x stays as it is, and for *p the pointer already
        // in W becomes the value. The new type hides the original one, which is why referencedType
        // was worked out beforehand.
        top.kind = top.kind == ok::Var || address ? ok::VarAddress : ok::W;
        top.type = PointerToByteType;
    }
    // A copy, so that resolving it leaves the operand's own type alone.
    uint16_t valueType = top.type;
    const bool structure = !reference && !noMemory && IsTopPlain(record) && top.kind == ok::Var &&
                           ResolveToUserType(types, valueType) && types.IsStructOrUnionType(valueType);
    if (structure) {
        diagnostics.SetError(status, code::StructureParameter);
        return;
    }
    // A parameter with the Refi attribute takes a variable itself: no load is generated, and
    // anything but a plain variable is refused.
    if (noMemory) {
        if (!IsTopPlain(record) || top.kind != ok::Var) {
            diagnostics.SetError(status, code::DifferentIndirection);
            return;
        }
    } else if (readThroughPointer) {
        forms_.IndirectTopThroughFsr(record, status);
    } else {
        // Loading would turn strings, labels and function names into values, so these stay as
        // written. So does a value whose type is above Void and identical to the parameter's.
        const bool keptAsWritten =
            (call.builtin && IsAnyOf(record.topItem().a.kind, {ok::Str, ok::Lab})) || functionName ||
            (parameter != 0 && record.topItem().a.type == ids.entry(parameter).type && record.topItem().a.type > Void);
        if (!keptAsWritten) forms_.LoadOperandForUse(record, status);
    }
    if (status != code::NoErrors || (IsTopPlain(record) && !folding_.ConstantPointerFits(record.topItem().a, status)))
        return;

    uint16_t parameterType = Byte;
    if (parameter != 0) {
        parameterType = types.ResolveTypeChain(parameter);
        // A pointer parameter is sized by the part's pointers and not by what it points at: one
        // byte or two. This size drives the conversions further down.
        if (IsPointerType(parameterType) || ids.IdHasAttribute(id_attr::Ptr, parameter))
            parameterType = tables_.part.PointerSize() == 1 ? Byte : Word;
    }
    // A function-pointer parameter takes a function's name or a variable of function-pointer type.
    // Either is converted to the ROM pointer type before it is held.
    if (parameter != 0 && types.FunctionPointerTypeOf(parameter) != 0) {
        const OPERAND_RECORD& value = record.topItem().a;
        const bool functionValue =
            value.kind == ok::Funct || (value.kind == ok::Var && types.FunctionPointerTypeOf(value.type) != 0);
        if (!functionValue) {
            diagnostics.SetError(status, code::ExpectingFunctionName);
            return;
        }
        forms_.ConvertToType(record, tables_.part.RomPointerType(), types.FunctionPointerTypeOf(parameter), status);
        if (status != code::NoErrors) return;
    }
    // The size 1 for built-ins keeps the widening and narrowing branches below to functions of the
    // program.
    const uint8_t parameterSize = parameter != 0 ? types.TypeByteSize(parameterType) : 1;
    // This comes before the copy on the next line, because it can change the top operand.
    forms_.RowAddressToPointer(record);
    const OPERAND_RECORD value = record.topItem().a;
    const uint8_t valueSize = types.TypeByteSize(value.type);
    // A variable passed itself or by its address cannot be converted on the way, so its size must
    // equal the parameter's. For a reference, the size of the variable counts, not that of the
    // address.
    if (parameter != 0 &&
        ((noMemory && types.TypeByteSize(types.ResolveTypeChain(parameter)) != valueSize) ||
         (reference && types.TypeByteSize(ids.entry(parameter).type) != types.TypeByteSize(referencedType)))) {
        diagnostics.SetError(status, code::InvalidTypeConversion);
        return;
    }

    CallArgument argument;
    EXPR_RESULT taken;
    const uint16_t indirect = tables_.target.constants().indirectRegister;
    // These registers are reused by the code of later arguments. In f(g(), h()), the result of g()
    // sits in a scratch pseudo register (see pushProgramCall) and would be lost when h() is
    // called, so it is moved to a temporary.
    const bool heldInScratch =
        value.kind == ok::Addr && (value.value == indirect || value.value == pseudo_register::ScratchByte0 ||
                                   value.value == pseudo_register::ScratchByte1);
    // The order of these branches matters: a conversion the parameter needs comes before the
    // cheaper ways of holding the value, which would pass it on with its own type.
    if (parameterType == Float && value.type != Float) {
        forms_.ConvertToType(record, Float, 0, status);
        forms_.TopToTempOperand(record, taken, Float, status);
    } else if (parameterSize == 2 && valueSize != 1 && valueSize != 2) {
        // Values of one or two bytes skip this branch. A four-byte value for a two-byte parameter
        // is cut to a Word here.
        forms_.ConvertToType(record, Word, 0, status);
        forms_.TopToTempOperand(record, taken, Word, status);
    } else if (parameterSize == 4 && valueSize == 3) {
        forms_.TopToTempOperand(record, taken, DWord, status);
    } else if (heldInScratch && !readThroughPointer) {
        forms_.TopToTempOperand(record, taken, value.type, status);
    } else if (IsTopPlain(record) &&
               (IsTopSimpleOperand(record) || readThroughPointer || value.kind == ok::Lab || functionName)) {
        // No code is needed for a plain operand. The item is removed because the operand returns
        // as an item of its own after FUNCTION, or goes to the built-in.
        taken.operand = value;
        RemoveItem(record, record.top);
    } else {
        forms_.EvalToSimpleOperand(record, taken, status);
    }
    if (status != code::NoErrors) return;
    argument.operand = taken.operand;
    // For other forms scratch stays 0, which tells the releasing loops that there is nothing to
    // free.
    if (taken.form == result_form::Temporary) {
        argument.scratch = static_cast<uint8_t>(taken.operand.value);
        argument.scratchType = taken.operand.type;
    }
    call.arguments.push_back(argument);
}

// A built-in's label argument: a code label of the function, or a constant table (which is kept
// whole from then on).
void ExpressionParser::parseLabelArgument(EXPR_RECORD& record, CallState& call, uint8_t& status) {
    // The name is looked up as a constant first. Otherwise it is taken as a code label, and a
    // non-zero second result of the lookup is reported as BadLabel.
    IdentifierTable& ids = tables_.identifiers;
    if (peek() != token::Identifier) {
        tables_.diagnostics.SetError(status, code::ExpectingIdentifier);
        return;
    }
    uint32_t name = 0;
    take(name, status);
    const uint16_t found = ids.FindIdentifierAnyScope(static_cast<uint16_t>(name));
    uint16_t label = 0;
    if (found != 0 && ids.IsConstId(found)) {
        ids.SetIdAttribute(id_attr::Vol, found);
        // The table's routine is found by a name made from the array's id: for id 57 it is
        // "@const57".
        const uint16_t table = userNames_.FindUserId(false, "@const" + std::to_string(found));
        label = tables_.procedures.FindProcedureTable(table);
    } else {
        uint16_t other = 0;
        ids.FindOrDeclareLabel(false, static_cast<uint16_t>(name), label, other, status);
        if (status == code::NoErrors && other != 0) tables_.diagnostics.SetError(status, code::BadLabel);
    }
    if (status == code::NoErrors) call.arguments.push_back({NewLabelOperand(label), 0, 0});
    (void)record;
}

// A built-in's struct and member arguments: [struct] name "," member; the member's place in the
// struct is what the built-in reads.
void ExpressionParser::parseMemberArguments(EXPR_RECORD& record, CallState& call, uint8_t& status) {
    IdentifierTable& ids = tables_.identifiers;
    Diagnostics& diagnostics = tables_.diagnostics;
    if (peek() == token::Struct) take(status);
    uint16_t structure = 0;
    // The first operand stays a constant 0 when the name is not a variable or parameter, for
    // example a structure's tag.
    OPERAND_RECORD first = NewConstOperand(0);
    if (peek() == token::Identifier) {
        uint32_t name = 0;
        take(name, status);
        structure = ids.FindIdentifierAnyScope(static_cast<uint16_t>(name));
        if (structure == 0) {
            diagnostics.SetErrorName(userNames_.GetUserIdName(static_cast<uint16_t>(name)));
            diagnostics.SetError(status, code::UndefinedIdentifier);
            return;
        }
        if (ids.entry(structure).kind == id_kind::Var || ids.entry(structure).kind == id_kind::Para)
            first = NewVarOperandTyped(structure, tables_.types.ResolveTypeChain(structure));
    }
    uint32_t ignored = 0;
    if (status == code::NoErrors && take(ignored, status) != token::Comma) {
        diagnostics.SetError(status, code::ExpectComma);
        return;
    }
    uint32_t memberName = 0;
    if (take(memberName, status) != token::Identifier) {
        diagnostics.SetError(status, code::ExpectingIdentifier);
        return;
    }
    // The member is searched within the structure found above. Its location there goes over as a
    // Word constant, so neither operand needs code or a temporary.
    const uint16_t member =
        tables_.types.FindMember(structure, static_cast<uint16_t>(memberName), false, status, 0, true);
    if (status != code::NoErrors) return;
    call.arguments.push_back({first, 0, 0});
    call.arguments.push_back({NewConstOperandTyped(ids.GetIdLocation(member), Word), 0, 0});
    (void)record;
}

// The built-in gets bare operands, and the temporaries behind them stay this method's concern.
// They are still in use while CallBuiltin generates its code, so it cannot be given the same bytes
// for its own work.
void ExpressionParser::callBuiltin(EXPR_RECORD& record, CallState& call, uint8_t& status) {
    std::vector<OPERAND_RECORD> operands;
    for (const CallArgument& argument : call.arguments) operands.push_back(argument.operand);
    tables_.builtins.CallBuiltin(record, call.name, operands, status);
    // When the built-in leaves a MovePart item on top, the argument temporaries are not released
    // here.
    if (status != code::NoErrors || (record.top != 0 && record.topItem().kind == pr_kind::MovePart)) return;
    for (const CallArgument& argument : call.arguments)
        if (argument.scratch != 0) FreeScratch(record, tables_.types, argument.scratch, argument.scratchType);
}

// FUNCTION, one item per argument, End Func and the item that holds the value.
void ExpressionParser::pushProgramCall(EXPR_RECORD& record, CallState& call, uint8_t& status) {
    IdentifierTable& ids = tables_.identifiers;
    Types& types = tables_.types;
    uint16_t resultType = ids.entry(call.function).type;
    // A typedef name as the result type stands for the type it names.
    if (resultType > Void && !types.IsStructOrUnionType(resultType)) resultType = types.ResolveTypeChain(resultType);
    if (call.throughPointer) {
        // FSR0L holds the address of the pointer variable; the jump routine reads the target there.
        OPERAND_RECORD address = call.pointer;
        address.kind = ok::VarAddress;
        // The load is pushed after the items that compute the arguments, because those may use the
        // pointer register too.
        PushAssign(record, NewRegOperand(tables_.target.constants().pointerRegister), address);
    }
    const uint8_t resultSize = types.TypeByteSize(resultType);
    // A value of up to 4 bytes comes back in registers, while a structure of 6 bytes comes back as
    // an address.
    const bool returnedByAddress = resultSize > kLargestValueInW && resultType != Void;
    // This must be read before the loop below frees the arguments' temporaries, so that the call
    // knows of them. With 3 as the highest and a value returned by address, 9 is passed on.
    uint8_t highest = HighestScratchInUse(record);
    if (returnedByAddress) highest = static_cast<uint8_t>(highest + kReturnAddressScratch);
    PushCallStart(record, call.name, highest, call.function);
    if (returnedByAddress) record.topItem().b.offset = kCallReturnsByAddress;
    if (call.throughPointer) {
        // For a pointer call, FUNCTION's C operand carries both the mark, bit 0x8000 of its value,
        // and the id of the jump routine in its offset.
        const uint16_t jump = forms_.MakeGotoPtrRoutine(status);
        PR_ITEM& start = record.topItem();
        start.c.value |= kPointerCallBit;
        start.c.offset = static_cast<int16_t>(ids.FindFunctionOrError(jump, status));
    }
    for (const CallArgument& argument : call.arguments) {
        record.item(PushExprItem(record)).a = argument.operand;
        // Freed once the argument's item is on the record, so code after the call can use the
        // bytes again.
        if (argument.scratch != 0) FreeScratch(record, types, argument.scratch, argument.scratchType);
    }
    PushCallEnd(record);
    record.fsrItem = static_cast<uint8_t>(record.top);
    // The address arrives in ScratchByte1 and is moved to W. The value on top is then an indirect
    // operand with the structure's type, read through that address.
    if (returnedByAddress) {
        PushAssign(record, NewWOperandTyped(PointerToByteType),
                   NewRegOperandTyped(pseudo_register::ScratchByte1, PointerToByteType));
        OPERAND_RECORD value = NewWOperandTyped(resultType);
        value.kind = ok::IndirectW;
        record.item(PushExprItem(record)).a = value;
        return;
    }
    // A four-byte result starts at ScratchByte0 and any narrower one is found at ScratchByte1. The
    // item is pushed for a Void function too, so a finished call leaves an item on top.
    const uint16_t inW = resultSize == 4 ? pseudo_register::ScratchByte0 : pseudo_register::ScratchByte1;
    record.item(PushExprItem(record)).a = NewRegOperandTyped(inW, resultType);
}

// The call has no arguments, so End Func follows FUNCTION directly, and 0 is passed as the highest
// scratch in use. The items are pushed even when the lookup fails, so the caller must test status
// before relying on them.
void PushConstTableCall(const UserNames& userNames, IdentifierTable& identifiers, EXPR_RECORD& record, uint32_t table,
                        uint8_t& status) {
    const uint16_t name = userNames.FindUserId(false, "@const" + std::to_string(table));
    const uint16_t id = identifiers.FindFunctionOrError(name, status);
    PushCallStart(record, name, 0, id);
    PushCallEnd(record);
    PushWorkingItem(record, Byte);
}

}  // namespace zul::compiler
