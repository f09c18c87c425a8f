// The text dump of an expression record, for the compiler's own debugging (#cdebug).
//
// In: a record. Out: a header line with the temporaries it needs, then one line per item: the label
// (or blanks), the kind's text and the three operands, each padded to a fixed width.
#include "ExprRecord.h"

#include <array>
#include <string_view>

namespace zul::compiler {

namespace {

constexpr std::array<const char*, 47> kKindTexts = {
    "NOP",      "MOVE",     "MOVE SE",    "MOVE PART",   "NOT",     "BIT TEST", "NOT BIT TST", "GOTO",
    "MUL",      "ADD",      "DIV",        "MOD",         "SUB",     ">>",       "<<",          "<",
    ">",        "<=",       "< (signed)", "<= (signed)", ">=",      "==",       "<>",          "==0",
    "BIT AND",  "XOR",      "BIT OR",     "LOG OR",      "LOG AND", "INC",      "DEC",         "INC PREL",
    "DEC PREL", "FUNCTION", "End Func",   "Mach Code",   "Switch",  "Case",     "Default",     "Return",
    "BIT/BIT",  "BIT/NBIT", "BIT COMP",   "???",         "DISP",    "???",      "CGEN",
};

// Indexed by the operand_kind value; None has an empty text, so an unused operand dumps as blanks.
constexpr std::array<const char*, 14> kOperandTexts = {
    "", "Const", "Var", "Addr", "Dyn", "W", "Str", "Lab", "&Var", "*W", "*W/2", "&Dyn", "USA", "Funct",
};

constexpr std::array<const char*, 14> kTypeSuffixes = {
    ":",     ":Bit",  ":2Bit",  ":3Bit", ":4Bit",  ":5Bit",  ":6Bit",
    ":7Bit", ":Byte", ":SByte", ":Word", ":SWord", ":DWord", ":SDWord",
};

// Codes 0 to 13 take their suffix from the table. Of the rest, only the listed pointer codes give
// ":ptr"; a user type, for example, gets no suffix.
std::string typeSuffix(uint16_t type) {
    if (type < kTypeSuffixes.size()) return kTypeSuffixes[type];
    const bool shortPointer = type >= 0x8008 && type <= 0x800B;
    if (shortPointer || type == 0x800E || type == 0x800F) return ":ptr";
    return "";
}

// Kinds whose value is written in parentheses: Const, Var, Addr, Dyn, Str, Lab, &Var.
bool showsValue(uint8_t kind) { return (kind >= 1 && kind <= 4) || (kind >= 6 && kind <= 8); }

// Text already at or over the width is returned uncut, so a long operand pushes the later columns
// to the right.
std::string padded(std::string text, size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

}  // namespace

const char* ItemKindText(uint8_t kind) { return kind < kKindTexts.size() ? kKindTexts[kind] : "???"; }

// A Var with value 32, offset 2, bit 0 and type code 8 becomes "Var(32+2):Byte", then four blanks
// to fill 18 columns.
std::string DumpOperand(const OPERAND_RECORD& operand) {
    using namespace operand_kind;
    std::string text;
    if (operand.kind < kOperandTexts.size())
        text = kOperandTexts[operand.kind];
    else
        text = std::string("??") + static_cast<char>(operand.kind + 65);
    if (showsValue(operand.kind)) text += "(" + std::to_string(operand.value);
    // With bit at kBitInOffset the offset is a bit number, so it is not added as a byte offset
    // here but written after a dot below.
    if ((operand.kind == Var || operand.kind == VarAddress) && operand.offset != 0 && operand.bit != kBitInOffset)
        text += "+" + std::to_string(operand.offset);
    if (operand.type == type_code::Bit) text += "." + std::to_string(operand.bit);
    if (operand.bit == kBitInOffset) text += "." + std::to_string(operand.offset);
    if (showsValue(operand.kind)) text += ")";
    if (operand.kind != None) text += typeSuffix(operand.type);
    return padded(text, 18);
}

void DumpExprRecord(std::ostream& out, const EXPR_RECORD& record) {
    out << "Expresion Record:   Needs " << unsigned(record.max) << " temp bytes.\n";
    // Starts at 1 because index 0 is unused; an empty record has top 0 and prints only its header.
    for (uint16_t i = 1; i <= record.top; ++i) {
        const PR_ITEM& item = record.item(i);
        if (item.label != 0) {
            const std::string label = std::to_string(item.label);
            // Right-aligns the label in four columns; with ": " that makes the six blanks of an
            // unlabelled item.
            out << std::string(label.size() < 4 ? 4 - label.size() : 0, ' ') << label << ": ";
        } else {
            out << std::string(6, ' ');
        }
        out << padded(ItemKindText(item.kind), 14) << DumpOperand(item.a) << DumpOperand(item.b) << DumpOperand(item.c);
        // Repeats the three raw values, since DumpOperand leaves out the value of some operand
        // kinds.
        if (item.kind == pr_kind::Function) out << "  " << item.a.value << "/" << item.b.value << "/" << item.c.value;
        out << "\n";
    }
}

}  // namespace zul::compiler
