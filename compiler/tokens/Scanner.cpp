// ScanToken, identifiers and keywords, operators, comments and the token positions.
#include "Scanner.h"

#include "CharacterClass.h"
#include "Diagnostics.h"
#include "DirectiveHandler.h"
#include "ErrorTable.h"
#include "isa/InstructionSet.h"
#include "Preprocessor.h"
#include "SourceReader.h"
#include "Target.h"
#include "UserNames.h"

#include "AsciiCase.h"
#include "IniFile.h"

#include <cstdio>
#include <string_view>
#include <vector>

namespace zul::compiler {

namespace {

// Turns the reader's characters into tokens, one token ahead of the caller. GetToken hands out the
// look-ahead and calls ScanToken, which repeats scanStep until a token other than Nothing results.
// Blanks, comments, macro uses and scan errors leave Nothing behind, so they cost another round
// and never reach the caller from there. Names pass through the keyword table and then the
// user-name table, where a macro sends its replacement back into the reader. The current, error
// and last-taken positions move along with the tokens.
struct KeywordEntry {
    const char* name;
    uint8_t kind;
};

// The names are in upper case; LookupKeyword lowers them for a case-sensitive match. Some kinds
// are not final, since LookupKeyword maps the integer types further.
const std::vector<KeywordEntry> kKeywords = {
    {"INT", 9},       {"CHAR", 16},  {"FLOAT", 17},    {"DOUBLE", 18},  {"STRUCT", 19},  {"UNION", 20},
    {"LONG", 10},     {"SHORT", 11}, {"UNSIGNED", 21}, {"SIGNED", 22},  {"AUTO", 2},     {"EXTERN", 6},
    {"CONST", 8},     {"ENUM", 23},  {"VOID", 24},     {"REGISTER", 4}, {"VOLATILE", 5}, {"TYPEMOD", 25},
    {"TYPEDEF", 26},  {"STATIC", 7}, {"GOTO", 27},     {"RETURN", 28},  {"SIZEOF", 29},  {"BREAK", 30},
    {"CONTINUE", 31}, {"IF", 32},    {"ELSE", 33},     {"FOR", 34},     {"DO", 35},      {"WHILE", 36},
    {"SWITCH", 37},   {"CASE", 38},  {"DEFAULT", 39},  {"ENTRY", 40},   {"INLINE", 91},  {"SEPARATE", 92},
    {"INT1", 12},     {"INT8", 13},  {"INT16", 14},    {"INT32", 15},
};

struct OperatorEntry {
    std::string_view text;
    uint8_t kind;
};

// Longest first, so the first match is the longest one.
const std::vector<OperatorEntry> kOperators = {
    {">>=", 52}, {"<<=", 53}, {"!=", 66}, {"%=", 54}, {"&&", 58}, {"&=", 47}, {"*=", 46}, {"++", 63}, {"+=", 49},
    {"--", 59},  {"-=", 48},  {"->", 62}, {"<=", 74}, {"<<", 78}, {"==", 68}, {">=", 72}, {">>", 77}, {"^=", 50},
    {"|=", 51},  {"||", 70},  {"/=", 45}, {"!", 65},  {"%", 67},  {"&", 61},  {"*", 57},  {"/", 56},  {"+", 64},
    {"-", 60},   {"<", 75},   {"=", 55},  {">", 73},  {"^", 69},  {"|", 71},  {"(", 79},  {")", 80},  {"[", 81},
    {"]", 82},   {"{", 83},   {"}", 84},  {"~", 76},  {"?", 85},  {":", 86},  {",", 87},  {".", 88},  {";", 89},
};

std::string hex2(unsigned char c) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", c);
    return text;
}

}  // namespace

// Gives a readable name for a token kind. Keywords and operators come from the scanner's own
// tables, so a new table entry is named without a change here if its kind lies in the ranges
// tested below.
std::string TokenKindName(uint8_t kind) {
    switch (kind) {
    case token::Error:
        return "Error";
    case token::Nothing:
        return "Nothing";
    case token::Identifier:
        return "Id";
    case token::IntegerConstant:
        return "Number:";
    case token::StringLiteral:
        return "String:";
    case token::EndOfInput:
        return "Eof";
    default:
        break;
    }
    const bool keyword = kind == token::Auto || (kind >= token::Register && kind <= token::Int1) ||
                         (kind >= token::Char && kind <= token::Entry);
    if (keyword)
        for (const KeywordEntry& entry : kKeywords)
            if (entry.kind == kind) return entry.name;
    if (kind >= token::DivideAssign && kind <= token::Semicolon)
        for (const OperatorEntry& op : kOperators)
            if (op.kind == kind) return std::string(op.text);
    return "? Unknown token";
}

Scanner::Scanner(const Target& target, SourceReader& reader, Diagnostics& diagnostics, UserNames& userNames,
                 Preprocessor& preprocessor)
    : target_(target), reader_(reader), diagnostics_(diagnostics), userNames_(userNames), preprocessor_(preprocessor) {}

// Leaves the look-ahead empty, so a GetToken directly after this returns Nothing and scans the
// first real token.
void Scanner::Reset() {
    lookAheadKind_ = token::Nothing;
    lookAheadValue_ = 0;
    width_ = 0;
    fractionDigits_ = 0;
    lastStringLiteral_.clear();
    lastTakenKind_ = token::Nothing;
    current_ = error_ = lastTaken_ = SourcePosition{};
    positionOpen_ = false;
    assemblerMode_ = false;
    typeCodes_ = TypeCodes{};
}

// Copies the look-ahead, the details of the last constant or string, and the positions. The
// reader's place in the source, the assembler mode and the type codes are not part of it, so
// restoring brings back the token but does not unread text. The values are given by position and
// must follow the order of TokenState's fields.
Scanner::TokenState Scanner::SaveTokenState() const {
    return TokenState{lookAheadKind_,     lastTakenKind_, width_, fractionDigits_, lookAheadValue_,
                      lastStringLiteral_, current_,       error_, lastTaken_,      positionOpen_};
}

// Counterpart of SaveTokenState; a field added to one has to be added to the other, or it keeps
// its later value after a restore.
void Scanner::RestoreTokenState(const TokenState& state) {
    lookAheadKind_ = state.kind;
    lastTakenKind_ = state.lastTakenKind;
    width_ = state.width;
    fractionDigits_ = state.fractionDigits;
    lookAheadValue_ = state.value;
    lastStringLiteral_ = state.lastStringLiteral;
    current_ = state.current;
    error_ = state.error;
    lastTaken_ = state.lastTaken;
    positionOpen_ = state.positionOpen;
}

// Replaces the waiting token without moving the reader or the positions. The preprocessor uses it
// to drop a directive's name after RegisterName has left it here.
void Scanner::SetLookAhead(uint8_t kind, uint32_t value) {
    lookAheadKind_ = kind;
    lookAheadValue_ = value;
}

uint8_t Scanner::TakeToken(uint32_t& value, uint8_t& status) {
    uint8_t kind = 0;
    uint8_t taken = code::NoErrors;
    GetToken(kind, value, taken);
    // Keeps the first error: a status that already holds one is not overwritten, so a caller can
    // take several tokens and check once at the end.
    if (taken != code::NoErrors && status == code::NoErrors) status = taken;
    return kind;
}

void Scanner::GetToken(uint8_t& kind, uint32_t& value, uint8_t& status) {
    // Has to come before ScanToken, which overwrites current_ with the position of the next token.
    lastTaken_ = current_;
    error_ = lastTaken_;
    kind = lookAheadKind_;
    value = lookAheadValue_;
    lastTakenKind_ = kind;
    // An Error token carries its error code in the value; for other kinds the status is NoErrors.
    status = kind == token::Error ? static_cast<uint8_t>(value) : code::NoErrors;
    ScanToken();
}

void Scanner::ScanToken() {
    bool produced;
    // A step can end without a token in two ways: it returns false, as for blanks and comments, or
    // it returns true with Nothing, as for a macro use, a scan error or a continued line. Both go
    // round again; end of input is a token of its own and ends the loop.
    do {
        // In each round error_ takes the position of the step before, so after skipped text it is
        // no longer that of the last taken token; lastTaken_ keeps that one.
        SaveAndBeginTokenPosition();
        lookAheadKind_ = token::Nothing;
        lookAheadValue_ = 0;
        produced = scanStep();
    } while (!produced || lookAheadKind_ == token::Nothing);
    EndTokenPosition();
}

// One step of ScanToken: true when it produced a token (possibly "nothing").
bool Scanner::scanStep() {
    SourceReader& reader = reader_;
    // c is consumed and next is only peeked at, so a branch that uses next must read it itself.
    const unsigned char c = reader.ReadCharT();
    const unsigned char next = reader.PeekChar();
    switch (c) {
    case ' ':
    case '\t':
    case kLineEnd:
        reader.SkipWhite();
        // Opens the position again behind the white space, so the next round saves that place in
        // error_ instead of the place of the first blank.
        BeginTokenPosition();
        return false;
    case kEndOfInput:
        // Open #if chains are checked only outside a #if line; the end token is produced either
        // way.
        if (!preprocessor_.readingIfLine()) preprocessor_.CheckEndOfInput();
        lookAheadKind_ = token::EndOfInput;
        return true;
    case '#':
        // The directive handler decides whether a token came out; on false the loop in ScanToken
        // goes on behind the directive.
        return directives_->ParseDirective();
    case '/':
        if (next == '*') {
            skipBlockComment();
            return false;
        }
        if (next == '/') {
            skipLineComment();
            return false;
        }
        // "/" is settled completely in this case, because the comments have to be ruled out first.
        // scanOperator therefore never sees it, and its two table entries serve TokenKindName.
        if (next == '=') {
            reader.ReadChar();
            lookAheadKind_ = token::DivideAssign;
        } else {
            lookAheadKind_ = token::Divide;
        }
        return true;
    case ';':
        // In assembler mode ";" begins a comment; otherwise it falls through to scanOperator as
        // the semicolon token.
        if (assemblerMode_) {
            skipLineComment();
            return false;
        }
        break;
    case '\\':
        scanBackslash();
        return true;
    case '"':
        scanStringLiteral();
        return true;
    case '\'':
        scanCharacterConstant();
        return true;
    default:
        break;
    }
    if (IsLetter(c) || c == '_') {
        scanIdentifier(c);
        return true;
    }
    // Must come before scanOperator, which would take the "." of ".5" as an operator. In assembler
    // mode a leading "." is not the start of a number.
    if (IsDigit(c) || (c == '.' && IsDigit(next) && !assemblerMode_)) {
        scanNumber(c);
        return true;
    }
    if (scanOperator(c)) return true;
    // Nothing above accepted the character. It has been consumed already, so scanning moves on
    // after the report.
    scanError(code::IllegalCharacter, "0x" + hex2(c));
    return true;
}

// Reads the whole word, then tries its meanings in a fixed order: "defined" in a #if line,
// assembler words in assembler mode, keywords, and last user names and macros. The first match
// wins, so a macro with the name of a keyword is not expanded here.
void Scanner::scanIdentifier(unsigned char first) {
    SourceReader& reader = reader_;
    std::string name(1, static_cast<char>(first));
    while (IsNameChar(reader.PeekChar())) {
        const unsigned char c = reader.ReadCharT();
        // The excess of a long name is read but dropped, which keeps it from becoming a second
        // token.
        if (name.size() < kMaxNameLength) name += static_cast<char>(c);
    }
    if (preprocessor_.readingIfLine() && zul::equalsNoCase(name, "defined")) {
        scanDefinedOperator();
        return;
    }
    if (assemblerMode_ && scanAssemblerWord(zul::UpperCaseAscii(name))) return;
    if (LookupKeyword(name)) return;
    // An unknown name is entered as a C name at once; a macro name ends as Nothing, with its
    // replacement pushed into the reader.
    RegisterName(name, false, true);
}

// In a #if line: "defined name" or "defined(name)" is the constant 1 when the name is in the
// user-name table, of any kind, and 0 otherwise.
void Scanner::scanDefinedOperator() {
    SourceReader& reader = reader_;
    reader.SkipBlanks();
    const bool parenthesized = reader.PeekChar() == '(';
    if (parenthesized) {
        reader.ReadChar();
        reader.SkipBlanks();
    }
    // The name is read directly instead of through RegisterName, so a macro after "defined" is not
    // expanded and an unknown name is not added to the table.
    std::string name;
    while (IsNameChar(reader.PeekChar())) name += static_cast<char>(reader.ReadCharT());
    if (name.empty() || IsDigit(static_cast<unsigned char>(name[0]))) return scanError(code::ExpectingIdentifier, "");
    if (parenthesized) {
        reader.SkipBlanks();
        if (reader.PeekChar() != ')') return scanError(code::ExpectingCloseParen, "");
        reader.ReadChar();
    }
    lookAheadKind_ = token::IntegerConstant;
    // Stored names are cut to kMaxNameLength, so a longer one has to be cut as well before it can
    // be found.
    lookAheadValue_ = userNames_.FindUserId(false, name.substr(0, kMaxNameLength)) != 0 ? 1 : 0;
    width_ = 8;
}

// The words of the assembler: ASIS (0x8010), W (0) and F (1), constants of 16 bits, and the
// mnemonics of the core's assembler table (kind 97, the record's number from 1).
bool Scanner::scanAssemblerWord(const std::string& name) {
    struct AssemblerWord {
        const char* name;
        uint32_t value;
    };
    static const AssemblerWord kWords[] = {{"ASIS", 0x8010}, {"W", 0}, {"F", 1}};
    // The caller passes the word in upper case, so these comparisons ignore the case of the
    // source.
    for (const AssemblerWord& word : kWords) {
        if (name != word.name) continue;
        lookAheadKind_ = token::IntegerConstant;
        lookAheadValue_ = word.value;
        width_ = 16;
        return true;
    }
    const isa::InstructionSet* instructions = target_.instructionSet();
    // Without an instruction set there are no mnemonics, and the word goes on to the keyword and
    // name lookup.
    if (!instructions) return false;
    const std::span<const isa::AsmRecord> table = instructions->assemblerTable();
    for (size_t n = 0; n < table.size(); ++n) {
        if (table[n].mnemonic != name) continue;
        // If several records share a mnemonic, the number of the first one is returned.
        lookAheadKind_ = token::Mnemonic;
        lookAheadValue_ = static_cast<uint32_t>(n + 1);
        return true;
    }
    return false;
}

bool Scanner::LookupKeyword(const std::string& name) {
    // With case sensitivity on, only the lower-case spelling is a keyword, so "Int" is an ordinary
    // name; with it off, any mix of cases matches.
    const bool caseSensitive = userNames_.caseSensitive();
    for (const KeywordEntry& keyword : kKeywords) {
        const bool matches =
            caseSensitive ? name == zul::LowerCaseAscii(keyword.name) : zul::equalsNoCase(name, keyword.name);
        if (!matches) continue;
        uint8_t kind = keyword.kind;
        // Int8, Int16 and Int1 stand for types whose size can be set, so they are replaced by the
        // codes in typeCodes_.
        if (kind == token::Int8)
            kind = typeCodes_.intCode;
        else if (kind == token::Int16)
            kind = typeCodes_.longCode;
        else if (kind == token::Int1)
            kind = typeCodes_.shortCode;
        // Turns the fixed-size words into the plain kinds. This must follow the step above: done
        // first, Int8Word would become Int8 and then be replaced by intCode, losing its fixed
        // size.
        if (kind == token::Int1Word)
            kind = token::Int1;
        else if (kind == token::Int8Word)
            kind = token::Int8;
        else if (kind == token::Int16Word)
            kind = token::Int16;
        lookAheadKind_ = kind;
        return true;
    }
    return false;
}

// Finds or creates a user name and leaves it as an Identifier token with its number. The result
// says whether this call made the name new in the requested role, not whether it was found: false
// with defineFlag set means that it was a macro already.
bool Scanner::RegisterName(const std::string& name, bool defineFlag, bool createFlag) {
    UserNames& names = userNames_;
    uint16_t number = names.FindUserId(false, name);
    bool created = false;
    if (number == 0) {
        // Without createFlag an unknown name gives an Error token and the table stays as it is.
        if (!createFlag) {
            lookAheadKind_ = token::Error;
            return false;
        }
        number = names.append(name, defineFlag ? K_DEFINE : K_C_ID);
        created = true;
    } else if (defineFlag) {
        // A C name that is now defined keeps its number and becomes K_BOTH, so its use as a C name
        // survives a later #undef.
        if (createFlag && names.kind(number) == K_C_ID) {
            names.setKind(number, K_BOTH);
            created = true;
        }
    } else if (names.kind(number) != K_C_ID) {
        // The scanner met a macro. Nothing as the look-ahead makes ScanToken go round again and
        // read the pushed replacement.
        preprocessor_.PushMacroExpansion(number);
        lookAheadKind_ = token::Nothing;
        return false;
    }
    lookAheadKind_ = token::Identifier;
    lookAheadValue_ = number;
    return created;
}

// Exact lookup by text, used when a three-character operator turns out to be a two-character one.
static uint8_t operatorKind(std::string_view text) {
    for (const OperatorEntry& op : kOperators)
        if (op.text == text) return op.kind;
    return token::Nothing;
}

// The longest operator that begins with c. For ">>=" and "<<=" the second character is taken first;
// the third then decides between them and ">>" or "<<".
bool Scanner::scanOperator(unsigned char c) {
    SourceReader& reader = reader_;
    for (const OperatorEntry& op : kOperators) {
        if (static_cast<unsigned char>(op.text[0]) != c) continue;
        // The reader is asked for one character ahead, so just the second character is compared
        // here, even for the three-character entries.
        if (op.text.size() >= 2 && static_cast<unsigned char>(op.text[1]) != reader.PeekChar()) continue;
        if (op.text.size() >= 2) reader.ReadChar();
        lookAheadKind_ = op.kind;
        // For ">>5" the entry ">>=" matches on its first two characters; the third is "5", so the
        // kind becomes that of ">>", 77, and "5" stays unread.
        if (op.text.size() == 3) {
            if (reader.PeekChar() == static_cast<unsigned char>(op.text[2]))
                reader.ReadChar();
            else
                lookAheadKind_ = operatorKind(op.text.substr(0, 2));
        }
        return true;
    }
    return false;
}

void Scanner::skipBlockComment() {
    SourceReader& reader = reader_;
    reader.ReadChar();  // the "*" of "/*"
    for (;;) {
        const unsigned char c = reader.ReadCharT();
        if (c == kEndOfInput) {
            scanError(code::EndOfSourceInComment, "");
            return;
        }
        if (c == '*' && reader.PeekChar() == '/') {
            reader.ReadChar();
            return;
        }
    }
}

// The line end itself stays unread and is skipped as white space in the next step.
void Scanner::skipLineComment() {
    SourceReader& reader = reader_;
    while (reader.PeekChar() != kLineEnd && reader.PeekChar() != kEndOfInput) reader.ReadChar();
}

// A backslash before a line end continues the line; anything else after it is an illegal character.
void Scanner::scanBackslash() {
    SourceReader& reader = reader_;
    // Blanks between the backslash and the line end are allowed.
    reader.SkipBlanks();
    if (reader.PeekChar() == kLineEnd) {
        reader.ReadChar();
        lookAheadKind_ = token::Nothing;
        return;
    }
    // The character after the backslash is only peeked at for the message, so the next step scans
    // it in the normal way.
    scanError(code::IllegalCharacter, "0x" + hex2(reader.PeekChar()) + " after \\");
}

// Errors found while scanning are reported at once at the scanned token, which becomes "nothing".
void Scanner::scanError(uint8_t code, const std::string& context) {
    Diagnostics& diagnostics = diagnostics_;
    // The context has to be in place before ReportError, which makes the report.
    diagnostics.SetErrorContext(context);
    diagnostics.ReportError(code, report::AtScannedToken);
    // With Nothing in the look-ahead, ScanToken continues with the next token, so the parser does
    // not see the error as a token.
    lookAheadKind_ = token::Nothing;
    lookAheadValue_ = code;
}

void Scanner::BeginTokenPosition() {
    const SourceReader& reader = reader_;
    current_.line = reader.fileLine();
    current_.globalLine = reader.globalLine();
    current_.file = reader.currentFile();
    // The counter is one past the column wanted; at 0 the column keeps its earlier value, since
    // subtracting would wrap around.
    if (reader.columnCounter() > 0) current_.column = static_cast<uint8_t>(reader.columnCounter() - 1);
    current_.length = 1;
    // Starts the highest-column mark at the token's first column, from which EndTokenPosition
    // measures the length.
    reader_.setHighestColumn(current_.column);
    positionOpen_ = true;
}

void Scanner::SaveAndBeginTokenPosition() {
    // Must happen before the new position is opened, which overwrites current_.
    error_ = current_;
    BeginTokenPosition();
}

void Scanner::EndTokenPosition() {
    // An error report may have closed the position already; a second call then leaves the measured
    // length alone.
    if (!positionOpen_) return;
    const SourceReader& reader = reader_;
    // On the same line the length runs to the highest column reached: from column 4 to 6 it is 6 +
    // 1 - 4 = 3. If the reader has moved to another line, the current column counter is used
    // instead.
    int length = reader.fileLine() == current_.line ? reader.highestColumn() + 1 - current_.column
                                                    : int(reader.columnCounter()) - current_.column;
    // A token that ends on another line can give zero or a negative number, which would turn into
    // a huge unsigned length; such values and those above 200 become 1.
    current_.length = static_cast<uint16_t>(length > 200 || length <= 0 ? 1 : length);
    positionOpen_ = false;
}

}  // namespace zul::compiler
