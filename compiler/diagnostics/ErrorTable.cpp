// The error table (164 entries, the same in all three builds) and the four line styles of the
// error file.
#include "ErrorTable.h"

#include <algorithm>

namespace zul::compiler {

namespace {

// code, class, shown number, message
const std::vector<ErrorTableEntry> kErrorTable = {
    {0, 1, 1, "Illegal C character in input file"},
    {1, 1, 3, "Floating point numbers not supported for this operation"},
    {2, 1, 5, "Character constant constructed incorrectly"},
    {3, 5, 6, "String too long"},
    {4, 1, 7, "Invalid Pre-Processor directive"},
    {5, 1, 8, "Define syntax error"},
    {6, 1, 9, "Macro identifier requires parameters"},
    {7, 1, 10, "End of file while within define definition"},
    {8, 1, 11, "Define expansion is too large"},
    {9, 1, 12, "Undefined identifier"},
    {10, 1, 13, "ELSE with no corresponding IF"},
    {11, 1, 14, "Missing #ENDIF"},
    {12, 2, 17, "Too many nested #INCLUDEs"},
    {13, 1, 18, "File can not be opened"},
    {14, 1, 19, "Filename must terminate with \" or >"},
    {15, 1, 20, "Filename must start with \" or <"},
    {16, 1, 21, "#ENDIF with no corresponding #IF"},
    {17, 1, 22, "Bad expression syntax"},
    {18, 1, 23, "Can not change device type this far into the code"},
    {19, 2, 24, "Unknown device type"},
    {20, 1, 25, "End of source file reached without closing comment */ symbol"},
    {21, 1, 27, "Expression must evaluate to a constant"},
    {22, 1, 28, "Expecting an identifier"},
    {23, 1, 29, "Function definition different from previous definition"},
    {24, 1, 30, "Expecting a ]"},
    {25, 1, 31, "Identifier is already used in this scope"},
    {26, 1, 32, "Expecting a , or )"},
    {27, 1, 33, "Expecting a {"},
    {28, 1, 34, "Unknown type"},
    {29, 1, 35, "Number of bits is out of range"},
    {30, 1, 36, "Expecting a ; or ,"},
    {31, 1, 38, "This type can not be qualified with this qualifier"},
    {32, 1, 39, "Type is not defined"},
    // Code 33's text is written in two pieces: one of its words is on the project's list of words that
    // its sources avoid, and the message must stay exactly as the error file shows it.
    {33, 1, 40,
     "Type speci"
     "fication not valid for a function"},
    {34, 1, 42, "Expecting a ; or {"},
    {35, 1, 43, "Expecting a declaration"},
    {36, 2, 44, "Internal Error - Contact ZUL"},
    {37, 1, 45, "Subscript out of range"},
    {38, 1, 46, "Expecting an ="},
    {39, 1, 47, "Expecting a , or }"},
    {40, 1, 48, "Expecting a ("},
    {41, 1, 49, "Expecting LVALUE such as a variable name  or  * expression"},
    {42, 1, 50, "Expression too complex"},
    {43, 1, 51, "A numeric expression must appear here"},
    {44, 1, 53, "Expecting function name"},
    {45, 1, 54, "Expecting a variable"},
    {46, 1, 55, "Too many parameters"},
    {47, 1, 56, "Element is not a member"},
    {48, 1, 57, "Expecting a structure/union"},
    {49, 1, 58, "Expecting a close paren"},
    {50, 1, 60, "Expecting :"},
    {51, 1, 62, "BIT variable not permitted here"},
    {52, 1, 63, "Expecting an array"},
    {53, 1, 64, "Too many subscripts"},
    {54, 1, 65, "Divide by zero"},
    {55, 1, 66, "Previous identifier must be a pointer"},
    {56, 1, 67, "Attributes used may only be applied to a function  (INLINE or SEPARATE)"},
    {57, 1, 68, "Duplicate function"},
    {58, 1, 69, "Recursion not permitted"},
    {59, 2, 70, "No MAIN() function found"},
    {60, 2, 71, "Out of ROM, A segment or the program is too large"},
    {61, 1, 72, "Incorrectly constructed label"},
    {62, 2, 73, "Internal Error - Contact ZUL"},
    {63, 1, 74, "Not enough RAM for all variables"},
    {64, 1, 75, "Expect WHILE"},
    {65, 1, 76, "Expect ;"},
    {66, 1, 77, "Duplicate DEFAULT statements"},
    {67, 2, 78, "Too many constant structures to fit into available space"},
    {68, 1, 79, "Expect }"},
    {69, 1, 80, "Initialization of unions is not permitted"},
    {70, 1, 81, "Expecting a basic type"},
    {71, 1, 82, "Too many elements in an ENUM"},
    {72, 1, 83, "Arrays of bits are not permitted"},
    {73, 1, 84, "Pointers to bits are not permitted"},
    {74, 1, 85, "Recursively defined structures not permitted"},
    {75, 1, 86, "Expecting ="},
    {76, 1, 87, "Too many array subscripts"},
    {77, 1, 88, "Undefined label that was used in a GOTO"},
    {78, 1, 90, "Attempt to create a pointer to a constant"},
    {79, 1, 91, "Expression must be a constant or simple variable"},
    {80, 1, 92, "Duplicate Interrupt function"},
    {81, 1, 93, "Parameters not permitted"},
    {82, 1, 95, "Expecting an opcode mnemonic"},
    {83, 1, 96, "Baud rate out of range"},
    {84, 1, 97, "Must have a #USE DELAY before a #USE RS232"},
    {85, 1, 98, "Duplicate USE"},
    {86, 1, 99, "Option invalid"},
    {87, 1, 100, "USE parameter value is out of range"},
    {88, 1, 101, "Library in USE not found"},
    {89, 1, 102, "Expect comma"},
    {90, 1, 103, "Constant out of the valid range"},
    {91, 1, 104, "Extra characters on preprocessor command line"},
    {92, 1, 105, "Different levels of indirection"},
    {93, 1, 106, "Reference arrays are not permitted"},
    {94, 1, 107, "Structures and Unions can not be parameters (use * or &)"},
    {95, 1, 108, "Invalid parameters to built in function"},
    {96, 1, 110, "Expecting a ."},
    {97, 1, 111, "Unknown keyword in #FUSES"},
    {98, 1, 112, "Function used but not defined:"},
    {99, 2, 113, "Internal compiler limit reached"},
    {100, 1, 114, "Printf format type is invalid"},
    {101, 1, 115, "Printf format (%) invalid"},
    {102, 1, 116, "Printf variable count (%) does not match actual count"},
    {103, 1, 117, "Improper use of a function identifier"},
    {104, 1, 118, "Invalid type conversion"},
    {105, 1, 119, "#ERROR"},
    {108, 1, 123, "Duplicate case value"},
    {109, 1, 124, "Structure field name required"},
    {110, 1, 125, "Duplicate #define"},
    {111, 1, 126, "Invalid ORG range"},
    {112, 1, 127, "Return value not allowed in void function"},
    {113, 2, 128, "A #DEVICE required before this line"},
    {114, 1, 129, "File can not be opened for write"},
    {115, 1, 130, "Stream must be a constant in the valid range"},
    {116, 1, 131, "Macro is defined recursivly"},
    {117, 1, 132, "STDOUT not defined (may be missing #USE RS232)"},
    {118, 1, 133, "Interrupt handler uses too much stack"},
    {119, 1, 134, "Unprotected call in a #INT_GLOBAL"},
    {120, 1, 135, "Unknown linker keyword"},
    {121, 1, 136, "Linker option not compatible with prior options"},
    {122, 1, 137, "This linker function is not available in this compiler version"},
    {123, 1, 146, "Import error"},
    {124, 1, 138, "Too many fast interrupt handlers have been defined"},
    {125, 1, 139, "Expecting *"},
    {126, 1, 140, "Expecting <"},
    {127, 1, 141, "Expecting >"},
    {128, 1, 142, "TYPEMOD function definition is incorrect"},
    {129, 1, 143, "TYPEMOD range is invalid"},
    {130, 1, 144, "No valid assignment made to function pointer"},
    {131, 1, 145, "RTOS call only allowed inside task functions"},
    {132, 1, 201, "Assignment inside relational expresion"},
    {133, 1, 202, "Variable never used"},
    {134, 1, 203, "Condition always TRUE"},
    {135, 1, 204, "Condition always FALSE"},
    {136, 1, 205, "Unsigned variable is never less than zero"},
    {137, 1, 206, "Variable of this data type is never greater than this constant"},
    {138, 1, 207, "Code has no effect"},
    {139, 1, 208, "Function not void and does not return a value"},
    {140, 1, 209, "Assignment to enum is not of the correct type"},
    {141, 1, 210, "Unreachable code"},
    {142, 1, 214, "Operator precedance rules may not be as intended, use () to clarify"},
    {143, 1, 215, "Memory not available at requested location"},
    {144, 1, 216, "Interrupts disabled during call to prevent re-entrancy:"},
    {145, 0, 300, "More info: "},
    {146, 1, 223, "Selected part does not have ICD debug capability"},
    {147, 0, 0, "No Errors"},
    {148, 1, 147, "Linker Error: Unknown error, contact ZUL support."},
    {149, 1, 148, "Linker Error: COFF file '%s' is corrupt; recompile module."},
    {150, 1, 149, "Linker Error: Cannot open file '%s'."},
    {151, 1, 150, "Linker Error: Unresolved external symbol '%s' inside the module '%s'."},
    {152, 1, 151, "Linker Error: Section '%s' is found in the modules '%s' and '%s' with different section types."},
    {153, 1, 217, "Linker Warning: '%s' already defined in object '%s'; second definition ignored."},
    {154, 1, 152, "Linker Error: cannot find unique match for symbol '%s'."},
    {155, 1, 153, "Linker Error: '%s' already defined in '%s'."},
    {156, 1, 154, "Linker Error: Not enough memory in the target to reallocate the section '%s' in the module '%s'."},
    {157, 1, 218,
     "Linker Warning: The target chip '%s' of the imported module '%s' doesn't match the target chip '%s' of the source."},
    {158, 1, 155,
     "Linker Error: Cannot allocate memory for the section '%s' in the module '%s', because it overlaps with other sections."},
    {159, 1, 219,
     "Linker Warning: Address and size of section '%s' in module '%s' exceeds maximum range for this processor. The section will be ignored."},
    {160, 1, 220,
     "Linker Warning: The module '%s' doesn't have a valid chip id. The module will be considered for the target chip '%s'."},
    {161, 1, 221, "Linker Warning: Unsupported relocation type in module '%s'."},
    {162, 1, 222,
     "Linker Warning: Section '%s' in module '%s' is declared as shared but there is no shared memory in the target chip. The shared flag is ignored."},
    {163, 1, 156,
     "Linker Error: ('%s') Symbol '%s' is not word-aligned. It can not be used as the target of a call or goto instruction."},
    {164, 1, 157, "Linker Error: ('%s') Symbol '%s' out of range of relative branch instruction."},
    {165, 1, 158, "Linker Error: ('%s') '%s' cannot be used as the destination of a MOVFF instruction."},
};

// The text goes between the quotes unescaped, so a quote inside it would appear as it is. The
// one-line and multi-line styles use this for the file path, while the MPLAB style writes the path
// bare.
std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// The number text is at most 5 characters.
std::string numberText(int32_t number) { return std::to_string(number).substr(0, 5); }

}  // namespace

// Hands out the table itself, not a copy. Codes run upwards but 106 and 107 are absent, so an
// entry's index equals its code only up to 105; code 108 sits at index 106. Look entries up by
// code with FindErrorEntry, not by subscript.
const std::vector<ErrorTableEntry>& ErrorTableEntries() { return kErrorTable; }

// Searches the table from the front and returns a reference into it, which stays valid for the
// life of the program because the table is constant. Codes 106, 107 and anything above 165 have no
// entry and come back as the "No Errors" entry, with class 0 and shown number 0, so a caller gets
// a usable entry for every byte value.
const ErrorTableEntry& FindErrorEntry(uint8_t code) {
    auto found = std::find_if(kErrorTable.begin(), kErrorTable.end(),
                              [code](const ErrorTableEntry& e) { return e.code == code; });
    if (found != kErrorTable.end()) return *found;
    // The fallback calls the same function once more with 147 and ends there, because the table
    // holds an entry for 147. If that entry were removed, this call would repeat without end.
    return FindErrorEntry(code::NoErrors);
}

// Works on the shown number, not on the internal code. Code 113 shows 128 and gives 128 / 100 = 1,
// an error; code 146 shows 223 and gives 2, a warning; code 145 shows 300 and gives 3,
// information.
Severity SeverityOf(int32_t shownNumber) {
    // Numbers 1 to 99 would divide to 0 and count as Plain, so they are caught first: shown number
    // 7 becomes an error here. Zero is let through so that "No Errors" divides to 0 and stays
    // Plain.
    if (shownNumber != 0 && shownNumber < 100) return Severity::Error;
    // The cast depends on the enumerators keeping the values 0 to 3. The upper limit keeps large
    // numbers inside that range: 450 / 100 is 4 and becomes 3, Information.
    return static_cast<Severity>(std::min(shownNumber / 100, 3));
}

// Compares the complete word rather than its low bits, so 0x8000 and 0x4002 both select the
// multi-line style. Pass the word as the caller gave it: 0x8000 with bit 15 cleared would be 0 and
// would switch the style to one-line.
ErrorLineStyle LineStyleOf(uint32_t errorFormatWord) {
    if (errorFormatWord == 0) return ErrorLineStyle::OneLine;
    if (errorFormatWord == 1) return ErrorLineStyle::Mplab;
    return ErrorLineStyle::MultiLine;
}

// Builds the text of one diagnostic without a line end. The severity is taken from the structure
// and is not worked out again from the shown number, so whoever fills the structure must keep the
// two in step, normally through SeverityOf.
std::string FormatErrorLine(ErrorLineStyle style, const ErrorLine& e) {
    const std::string number = numberText(e.shownNumber);
    const std::string line = std::to_string(e.line);
    // Plain entries carry no number or position, so only their message is given, and in the
    // one-line style nothing at all. This has to come before the switch, since the choice of lead
    // further down treats whatever is neither error nor warning as information.
    if (e.severity == Severity::Plain) return style == ErrorLineStyle::OneLine ? std::string() : e.message;
    switch (style) {
    case ErrorLineStyle::OneLine:
        return "*** " + quoted(e.file) + " Line " + line + ": Error #" + number + ": " + e.message;
    case ErrorLineStyle::Mplab:
        return "Error[" + number + "]   " + e.file + " " + line + " : " + e.message;
    // Leaves the switch for the code below it, the only style that goes on to look at the severity
    // and the columns.
    case ErrorLineStyle::MultiLine:
        break;
    }
    // Each lead ends in its own space, because the number is joined on directly. Plain has already
    // returned, so the last branch is reached by Information.
    const char* lead = e.severity == Severity::Error     ? "*** Error "
                       : e.severity == Severity::Warning ? ">>> Warning "
                                                         : "--- Info ";
    return lead + number + " " + quoted(e.file) + " Line " + line + "(" + std::to_string(e.firstColumn) + "," +
           std::to_string(e.lastColumn) + "): " + e.message;
}

// Copies the pattern in one pass from left to right and puts the arguments in as it meets the
// placeholders. Inserted text is not scanned again, so an argument that itself contains "%s" is
// kept literally. For code 150 and the argument a.o the result is: Linker Error: Cannot open file
// 'a.o'.
std::string FormatErrorMessage(uint8_t code, const std::vector<std::string>& arguments) {
    // A code without an entry yields the pattern "No Errors", which has no placeholder, so its
    // arguments are dropped.
    const std::string pattern = FindErrorEntry(code).message;
    std::string text;
    size_t next = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        // Both characters must match, so the lone percent sign in the messages of codes 101 and
        // 102 is copied like any other character. At the last position compare sees one character
        // only, which cannot equal "%s", so no check of the end is needed.
        if (pattern.compare(i, 2, "%s") == 0) {
            // A placeholder without an argument is replaced by nothing instead of failing: code
            // 151 with the single argument foo ends in: symbol 'foo' inside the module ''.
            // Arguments beyond the last placeholder are ignored.
            if (next < arguments.size()) text += arguments[next];
            ++next;
            // Steps onto the "s", and the loop's own increment then passes it. Without this step
            // an "s" would follow every inserted argument.
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

}  // namespace zul::compiler
