// The error table and the error-file line styles.
//
// In: an internal error code (one byte), or a diagnostic to be written. Out: the code's table entry
// (class, shown number, message pattern) and the text of its line in the error file for each of the
// four line styles. Every diagnostic of the compiler is one of these 164 codes; 147 means "No Errors"
// and is the success value of every status byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zul::compiler {

// Internal codes that the compiler names in code. The table holds all of them.
namespace code {
inline constexpr uint8_t IllegalCharacter = 0;
inline constexpr uint8_t FloatNotSupported = 1;
inline constexpr uint8_t CharacterConstantIncorrect = 2;
inline constexpr uint8_t StringTooLong = 3;
inline constexpr uint8_t InvalidDirective = 4;
inline constexpr uint8_t DefineSyntaxError = 5;
inline constexpr uint8_t MacroRequiresParameters = 6;
inline constexpr uint8_t EndOfFileInDefine = 7;
inline constexpr uint8_t DefineExpansionTooLarge = 8;
inline constexpr uint8_t UndefinedIdentifier = 9;
inline constexpr uint8_t ElseWithoutIf = 10;
inline constexpr uint8_t MissingEndif = 11;
inline constexpr uint8_t TooManyNestedIncludes = 12;
inline constexpr uint8_t FileCannotBeOpened = 13;
inline constexpr uint8_t FilenameMustTerminate = 14;
inline constexpr uint8_t FilenameMustStart = 15;
inline constexpr uint8_t EndifWithoutIf = 16;
inline constexpr uint8_t BadExpressionSyntax = 17;
inline constexpr uint8_t CannotChangeDevice = 18;
inline constexpr uint8_t UnknownDeviceType = 19;
inline constexpr uint8_t EndOfSourceInComment = 20;
inline constexpr uint8_t MustBeConstant = 21;
inline constexpr uint8_t ExpectingIdentifier = 22;
inline constexpr uint8_t IdentifierAlreadyUsed = 25;
inline constexpr uint8_t ExpectingCommaOrParen = 26;
inline constexpr uint8_t UnknownType = 28;
inline constexpr uint8_t ExpectingDeclaration = 35;
inline constexpr uint8_t InternalError = 36;
inline constexpr uint8_t ExpectingEquals = 38;
inline constexpr uint8_t ExpectingOpenParen = 40;
inline constexpr uint8_t ExpectingLvalue = 41;
inline constexpr uint8_t ExpressionTooComplex = 42;
inline constexpr uint8_t NumericExpressionExpected = 43;
inline constexpr uint8_t ExpectingFunctionName = 44;
inline constexpr uint8_t ExpectingVariable = 45;
inline constexpr uint8_t NotAMember = 47;
inline constexpr uint8_t ExpectingStructure = 48;
inline constexpr uint8_t ExpectingCloseParen = 49;
inline constexpr uint8_t ExpectingColon = 50;
inline constexpr uint8_t BitNotPermitted = 51;
inline constexpr uint8_t DivideByZero = 54;
inline constexpr uint8_t ExpectingPointer = 55;
inline constexpr uint8_t DuplicateFunction = 57;
inline constexpr uint8_t OutOfRom = 60;
inline constexpr uint8_t BadLabel = 61;
inline constexpr uint8_t LabelDefined = 62;  // a signal to the statement parser, never reported
inline constexpr uint8_t NotEnoughRam = 63;
inline constexpr uint8_t DuplicateInterruptFunction = 80;
inline constexpr uint8_t BaudRateOutOfRange = 83;
inline constexpr uint8_t DelayBeforeRs232 = 84;
inline constexpr uint8_t OptionInvalid = 86;
inline constexpr uint8_t UseValueOutOfRange = 87;
inline constexpr uint8_t LibraryNotFound = 88;
inline constexpr uint8_t ConstantOutOfRange = 90;
inline constexpr uint8_t ExtraCharacters = 91;
inline constexpr uint8_t InvalidBuiltinParameters = 95;
inline constexpr uint8_t UnknownFuseKeyword = 97;
inline constexpr uint8_t CompilerLimitReached = 99;
inline constexpr uint8_t PrintfTypeInvalid = 100;
inline constexpr uint8_t PrintfFormatInvalid = 101;
inline constexpr uint8_t PrintfCountMismatch = 102;
inline constexpr uint8_t ImproperFunctionUse = 103;
inline constexpr uint8_t InvalidTypeConversion = 104;
inline constexpr uint8_t ErrorDirective = 105;
inline constexpr uint8_t StructureFieldRequired = 109;
inline constexpr uint8_t DuplicateDefine = 110;
inline constexpr uint8_t DeviceRequired = 113;
inline constexpr uint8_t CannotOpenForWrite = 114;
inline constexpr uint8_t StreamOutOfRange = 115;
inline constexpr uint8_t MacroRecursive = 116;
inline constexpr uint8_t StdoutNotDefined = 117;
inline constexpr uint8_t UnknownLinkerKeyword = 120;
inline constexpr uint8_t LinkerOptionIncompatible = 121;
inline constexpr uint8_t LinkerFunctionNotAvailable = 122;
inline constexpr uint8_t AssignmentInCondition = 132;
inline constexpr uint8_t ConditionAlwaysTrue = 134;
inline constexpr uint8_t ConditionAlwaysFalse = 135;
inline constexpr uint8_t NeverLessThanZero = 136;
inline constexpr uint8_t NeverGreaterThanConstant = 137;
inline constexpr uint8_t CodeHasNoEffect = 138;
inline constexpr uint8_t PrecedenceUnclear = 142;
inline constexpr uint8_t MoreInfo = 145;
inline constexpr uint8_t NoIcdCapability = 146;
inline constexpr uint8_t NoErrors = 147;
}  // namespace code

// Codes of the declarations and of data memory.
namespace code {
inline constexpr uint8_t FunctionDefinitionDifferent = 23;
inline constexpr uint8_t ExpectingCloseBracket = 24;
inline constexpr uint8_t ExpectingOpenBrace = 27;
inline constexpr uint8_t BitCountOutOfRange = 29;
inline constexpr uint8_t ExpectingSemicolonOrComma = 30;
inline constexpr uint8_t CannotQualifyType = 31;
inline constexpr uint8_t SubscriptOutOfRange = 37;
inline constexpr uint8_t ExpectingCommaOrBrace = 39;
inline constexpr uint8_t OnlyForFunctions = 56;
inline constexpr uint8_t ExpectCloseBrace = 68;
inline constexpr uint8_t UnionInitialization = 69;
inline constexpr uint8_t TooManyEnumElements = 71;
inline constexpr uint8_t ArraysOfBits = 72;
inline constexpr uint8_t PointersToBits = 73;
inline constexpr uint8_t RecursiveStructure = 74;
inline constexpr uint8_t TooManyArraySubscripts = 76;
inline constexpr uint8_t PointerToConstant = 78;
inline constexpr uint8_t ReferenceArrays = 93;
inline constexpr uint8_t ExpectingStar = 125;
inline constexpr uint8_t TypemodFunctionIncorrect = 128;
inline constexpr uint8_t TypemodRangeInvalid = 129;
inline constexpr uint8_t VariableNeverUsed = 133;
inline constexpr uint8_t MemoryNotAvailable = 143;
}  // namespace code

// Codes of the call tree, the program layout and the calls.
namespace code {
inline constexpr uint8_t RecursionNotPermitted = 58;
inline constexpr uint8_t NoMainFunction = 59;
inline constexpr uint8_t FunctionUsedNotDefined = 98;
inline constexpr uint8_t InvalidOrgRange = 111;
inline constexpr uint8_t InterruptStackTooDeep = 118;
inline constexpr uint8_t UnprotectedCallInGlobal = 119;
inline constexpr uint8_t TooManyFastInterrupts = 124;
inline constexpr uint8_t NoFunctionPointerAssignment = 130;
inline constexpr uint8_t InterruptsDisabledDuringCall = 144;
}  // namespace code

// Codes of function definitions, statements, calls, variable references, the placement directives
// and the inline assembler.
namespace code {
inline constexpr uint8_t TypeNotValidForFunction = 33;
inline constexpr uint8_t ExpectingSemicolonOrOpenBrace = 34;
inline constexpr uint8_t TooManyParameters = 46;
inline constexpr uint8_t TooManySubscripts = 53;
inline constexpr uint8_t ExpectWhile = 64;
inline constexpr uint8_t ExpectSemicolon = 65;
inline constexpr uint8_t DuplicateDefault = 66;
inline constexpr uint8_t ExpectingBasicType = 70;
inline constexpr uint8_t ExpectingAssign = 75;
inline constexpr uint8_t UndefinedGotoLabel = 77;
inline constexpr uint8_t MustBeConstantOrSimpleVariable = 79;
inline constexpr uint8_t ExpectingOpcode = 82;
inline constexpr uint8_t ExpectComma = 89;
inline constexpr uint8_t DifferentIndirection = 92;
inline constexpr uint8_t StructureParameter = 94;
inline constexpr uint8_t ExpectingDot = 96;
inline constexpr uint8_t DuplicateCaseValue = 108;
inline constexpr uint8_t ReturnValueInVoidFunction = 112;
inline constexpr uint8_t ExpectingLess = 126;
inline constexpr uint8_t ExpectingGreater = 127;
inline constexpr uint8_t FunctionDoesNotReturnValue = 139;
}  // namespace code

// Class bits of an entry: 0 not an error line, 1 ordinary, 2 fatal (stops further reports),
// 5 ordinary reported at the token last taken (bit 2 selects that position).
inline constexpr uint16_t kClassFatal = 2;
inline constexpr uint16_t kClassAtLastToken = 4;

struct ErrorTableEntry {
    uint8_t code;
    uint16_t errorClass;
    int32_t shownNumber;  // 0 "No Errors", 1..199 errors, 200..299 warnings, 300 and up information
    const char* message;  // may hold "%s" placeholders (codes 148 to 165)
};

// The entry of a code; a code that is not in the table gives the entry of 147.
const ErrorTableEntry& FindErrorEntry(uint8_t code);
// Every entry, in the table's order.
const std::vector<ErrorTableEntry>& ErrorTableEntries();

enum class Severity { Plain = 0, Error = 1, Warning = 2, Information = 3 };
// n div 100, except that a non-zero number below 100 is an error.
Severity SeverityOf(int32_t shownNumber);

// The line style of the error file, chosen by the whole error-format word as the caller passed it:
// 0 one-line, 1 MPLAB, any other value the multi-line "*** Error" style.
enum class ErrorLineStyle { OneLine, Mplab, MultiLine };
ErrorLineStyle LineStyleOf(uint32_t errorFormatWord);

struct ErrorLine {
    Severity severity;
    int32_t shownNumber;
    std::string file;
    unsigned line;
    unsigned firstColumn;
    unsigned lastColumn;
    std::string message;
};
// The text written to the error file for one diagnostic.
std::string FormatErrorLine(ErrorLineStyle style, const ErrorLine& line);

// The entry's message pattern with each "%s" replaced by the next argument.
std::string FormatErrorMessage(uint8_t code, const std::vector<std::string>& arguments);

}  // namespace zul::compiler
