// ParseDirective and ReadDirectiveText.
#include "frontend/Directives.h"

#include "frontend/CharacterClass.h"
#include "frontend/CompileSession.h"
#include "frontend/Diagnostics.h"
#include "frontend/ErrorTable.h"
#include "frontend/Scanner.h"
#include "frontend/SourceReader.h"

#include "AsciiCase.h"

#include <algorithm>
#include <vector>

namespace zul::compiler {

namespace {

// Reads a directive's name, chooses what to do with it and tells the caller whether a token for
// the parser is waiting. ParseDirective passes the upper-cased name to dispatch, which returns
// nothing: it acts at once, sets the scanner's look-ahead or reports an error. ParseDirective then
// judges the outcome by the look-ahead kind it finds. ReadDirectiveText gives handlers the rest of
// the line without comments, and consumes it from the session's shared reader.
struct TokenDirective {
    const char* name;
    uint8_t kind;
    uint32_t value;
};

// Directives whose syntax belongs to the parser: they become tokens.
const std::vector<TokenDirective> kTokenDirectives = {
    {"RESERVE", token::Reserve, 0},       {"BANK1", token::Bank1, 0},   {"ROM", token::Rom, 0},
    {"FILL_ROM", token::FillRom, 0},      {"ORG", token::Org, 0},       {"SEPARATE", token::Separate, 0},
    {"INLINE", token::Inline, 0},         {"BIT", token::Bit, 0},       {"BYTE", token::Byte, 0},
    {"LOCATE", token::Locate, 0},         {"INT_GLOBAL", token::Interrupt, 255},
    {"INT_DEFAULT", token::Interrupt, 254},
};

// Directives of the dialect whose handlers come with the preprocessor and the later stages.
const std::vector<std::string> kDirectivesNotBuiltYet = {
    "DEFINE", "UNDEF", "IF", "IFDEF", "IFNDEF", "ELSE", "ENDIF", "FUSES", "ID", "USE", "TASK",
    "HEXCOMMENT", "SERIALIZE", "IMPORT", "EXPORT", "BUILD", "IGNORE_WARNINGS", "TYPE", "CASE",
    "LIST", "NOLIST", "ZERO_RAM", "ERROR", "OPT", "PRIORITY", "ASM", "ENDASM",
};

// Token kinds that ParseDirective hands to the parser.
bool isParserToken(uint8_t kind)
{
    // The two range tests depend on the numeric order of the token constants, so renumbering or
    // inserting kinds can change which directives reach the parser.
    return kind == token::Error || kind == token::Bank1 || (kind >= token::Cdebug && kind <= token::Interrupt) ||
           kind == token::Asm || kind == token::EndAsm || (kind >= token::Bit && kind <= token::Org);
}

}  // namespace

Directives::Directives(CompileSession& session) : session_(session) {}

// The suffix waits here until a #device line takes it and clears it, so it has to be set again for
// each compile.
void Directives::Reset(const std::string& debuggerSuffix) { debuggerSuffix_ = debuggerSuffix; }

bool Directives::ParseDirective()
{
    Scanner& scanner = session_.scanner();
    SourceReader& reader = session_.reader();
    scanner.BeginTokenPosition();
    reader.SkipBlanks();
    if (reader.PeekChar() == kLineEnd || reader.PeekChar() == kEndOfInput)
        return false;
    auto readName = [&reader] {
        std::string name;
        while (IsNameChar(reader.PeekChar()))
            name += static_cast<char>(reader.ReadCharT());
        return zul::UpperCaseAscii(name);
    };
    std::string name = readName();
    if (name == "PRAGMA") {
        reader.SkipBlanks();
        name = readName();
    }
    scanner.EndTokenPosition();
    scanner.BeginTokenPosition();
    // Cleared before dispatch so that a token left from earlier is not taken for this directive's
    // result.
    scanner.SetLookAhead(token::Nothing);
    dispatch(name);
    scanner.EndTokenPosition();
    return isParserToken(scanner.PeekTokenKind());
}

void Directives::dispatch(const std::string& name)
{
    Scanner& scanner = session_.scanner();
    if (name == "INCLUDE")
        return session_.reader().HandleIncludeDirective();
    if (name == "DEVICE")
        return HandleDeviceDirective();
    if (name == "LINE") {
        ReadDirectiveText(false);
        return;
    }
    // This exact match must come before the INT_ prefix test below; otherwise INT_GLOBAL and
    // INT_DEFAULT would be reported as not built.
    for (const TokenDirective& directive : kTokenDirectives) {
        if (name == directive.name) {
            scanner.SetLookAhead(directive.kind, directive.value);
            return;
        }
    }
    if (name.rfind("CDEBUG", 0) == 0) {
        const char digit = name.size() > 6 ? name[6] : '0';
        // CDEBUG3 gives 3, CDEBUG8 and CDEBUG9 both give 8, and a missing digit or another
        // character gives 0.
        const uint32_t value = digit == '9' ? 8 : (digit >= '0' && digit <= '8' ? uint32_t(digit - '0') : 0);
        scanner.SetLookAhead(token::Cdebug, value);
        return;
    }
    if (name.rfind("INT_", 0) == 0 ||
        std::find(kDirectivesNotBuiltYet.begin(), kDirectivesNotBuiltYet.end(), name) != kDirectivesNotBuiltYet.end())
        return notBuiltYet(name);
    session_.diagnostics().ReportDirectiveError(code::InvalidDirective, report::AtErrorPosition);
}

void Directives::notBuiltYet(const std::string& name)
{
    // Consumes the operands first, so that they are not scanned as source text after the error.
    ReadDirectiveText(false);
    session_.diagnostics().SetErrorContext("#" + name);
    session_.diagnostics().ReportDirectiveError(code::InternalError, report::AtScannedToken);
}

std::string Directives::ReadDirectiveText(bool replaceMacros)
{
    SourceReader& reader = session_.reader();
    auto atStop = [&reader] { return reader.PeekChar() == kLineEnd || reader.PeekChar() == kEndOfInput; };
    std::string text;
    while (!atStop()) {
        const unsigned char c = reader.ReadCharT();
        if (c == '/' && reader.PeekChar() == '/') {
            while (!atStop())
                reader.ReadChar();
        } else if (c == '/' && reader.PeekChar() == '*') {
            reader.ReadChar();
            while (reader.PeekChar() != kEndOfInput) {
                const unsigned char inComment = reader.ReadChar();
                if (inComment == '*' && reader.PeekChar() == '/') {
                    reader.ReadChar();
                    break;
                }
            }
        } else if (c == '\\') {
            // The blanks are held back until the next character is known: before a line end they
            // are dropped and one space joins the lines, otherwise they go back after the
            // backslash.
            std::string blanks;
            while (reader.PeekChar() == ' ' || reader.PeekChar() == '\t')
                blanks += static_cast<char>(reader.ReadChar());
            if (reader.PeekChar() == kLineEnd) {
                reader.ReadChar();
                text += ' ';
            } else {
                text += '\\' + blanks;
            }
        } else {
            text += static_cast<char>(c);
        }
    }
    // Macro replacement in directive lines comes with the preprocessor; no macro exists before it.
    (void)replaceMacros;
    // Strips spaces but not tabs, and keeps the last character: a text of three spaces becomes one
    // space.
    while (text.size() > 1 && text.back() == ' ')
        text.pop_back();
    return text;
}

}  // namespace zul::compiler
