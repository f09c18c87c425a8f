// ParseDirective, the dispatch table and ReadDirectiveText.
#include "Directives.h"

#include "CharacterClass.h"
#include "Diagnostics.h"
#include "ErrorTable.h"
#include "Preprocessor.h"
#include "Scanner.h"
#include "SelectedPart.h"
#include "SourceReader.h"
#include "UserNames.h"

#include "AsciiCase.h"

#include <vector>

namespace zul::compiler {

namespace {

// The kind and value go into the scanner's look-ahead as one token. INT_GLOBAL and INT_DEFAULT
// share their kind with the other interrupt directives, so the values 255 and 254 are what tells
// them apart.
struct TokenDirective {
    const char* name;
    uint8_t kind;
    uint32_t value;
};

// Directives whose syntax belongs to the parser: they become tokens, and the parser reads the rest
// of their line.
const std::vector<TokenDirective> kTokenDirectives = {
    {"RESERVE", token::Reserve, 0},
    {"BANK1", token::Bank1, 0},
    {"ROM", token::Rom, 0},
    {"FILL_ROM", token::FillRom, 0},
    {"ORG", token::Org, 0},
    {"SEPARATE", token::Separate, 0},
    {"INLINE", token::Inline, 0},
    {"BIT", token::Bit, 0},
    {"BYTE", token::Byte, 0},
    {"LOCATE", token::Locate, 0},
    {"INT_GLOBAL", token::Interrupt, 255},
    {"INT_DEFAULT", token::Interrupt, 254},
};

// Token kinds that ParseDirective hands to the parser.
bool isParserToken(uint8_t kind) {
    // The two ranges depend on the numeric order of the token kinds: with Cdebug at 90 and
    // Interrupt at 93, the kinds 90 to 93 pass. Renumbering or inserting a kind can change what
    // reaches the parser.
    return kind == token::Error || kind == token::Bank1 || (kind >= token::Cdebug && kind <= token::Interrupt) ||
           kind == token::Asm || kind == token::EndAsm || (kind >= token::Bit && kind <= token::Org);
}

}  // namespace

void Directives::Reset(const std::string& debuggerSuffix, uint16_t optimizationLevel) {
    debuggerSuffix_ = debuggerSuffix;
    optimizationLevel_ = optimizationLevel;
    optimizationLevelSet_ = false;
    zeroRam_ = false;
    addressOfBytePointer_ = true;
    hexComments_.clear();
}

// Returns true when the look-ahead holds a kind that the parser takes. A lone "#" returns false
// before dispatch is reached.
bool Directives::ParseDirective() {
    Scanner& scanner = tables_.scanner;
    SourceReader& reader = tables_.reader;
    scanner.BeginTokenPosition();
    reader.SkipBlanks();
    if (reader.PeekChar() == kLineEnd || reader.PeekChar() == kEndOfInput) return false;
    auto readName = [&reader] {
        // Upper case lets a directive name match the tables however it is written. When no name
        // character follows, the name is empty, matches nothing in dispatch and ends as an invalid
        // directive.
        std::string name;
        while (IsNameChar(reader.PeekChar())) name += static_cast<char>(reader.ReadCharT());
        return zul::UpperCaseAscii(name);
    };
    std::string name = readName();
    if (name == "PRAGMA") {
        reader.SkipBlanks();
        name = readName();
    }
    scanner.EndTokenPosition();
    // The position is begun again after the name, so that it covers what the handler reads and not
    // the name itself.
    scanner.BeginTokenPosition();
    scanner.SetLookAhead(token::Nothing);
    dispatch(name);
    scanner.EndTokenPosition();
    return isParserToken(scanner.PeekTokenKind());
}

void Directives::reportDirective(uint8_t code) {
    tables_.diagnostics.ReportDirectiveError(code, report::AtScannedToken);
}

// Exact names are tried first and prefixes last. INT_GLOBAL and INT_DEFAULT rely on this: after
// the "INT_" prefix test they would go to HandleInterruptDirective as the source names "GLOBAL"
// and "DEFAULT".
void Directives::dispatch(const std::string& name) {
    using Handler = void (*)(Directives&);
    struct Entry {
        const char* name;
        Handler handler;
    };
    static const Entry kHandlers[] = {
        {"DEFINE", [](Directives& d) { d.tables_.preprocessor.HandleDefineDirective(); }},
        {"UNDEF", [](Directives& d) { d.tables_.preprocessor.HandleUndefDirective(); }},
        {"IF", [](Directives& d) { d.tables_.preprocessor.HandleIfDirective(); }},
        {"IFDEF", [](Directives& d) { d.tables_.preprocessor.HandleIfdefDirective(); }},
        {"IFNDEF", [](Directives& d) { d.tables_.preprocessor.HandleIfndefDirective(); }},
        {"ELSE", [](Directives& d) { d.tables_.preprocessor.HandleElseDirective(false); }},
        {"ENDIF", [](Directives& d) { d.tables_.preprocessor.HandleEndifDirective(); }},
        {"INCLUDE", [](Directives& d) { d.HandleIncludeDirective(); }},
        {"LINE", [](Directives& d) { d.ignoreRestOfLine(); }},
        {"DEVICE", [](Directives& d) { d.HandleDeviceDirective(); }},
        {"FUSES", [](Directives& d) { d.HandleFusesDirective(); }},
        {"ID", [](Directives& d) { d.HandleIdDirective(); }},
        {"USE", [](Directives& d) { d.HandleUseDirective(); }},
        {"TASK", [](Directives& d) { d.HandleTaskDirective(); }},
        {"HEXCOMMENT", [](Directives& d) { d.HandleHexcommentDirective(); }},
        {"SERIALIZE", [](Directives& d) { d.HandleSerializeDirective(); }},
        {"IMPORT", [](Directives& d) { d.HandleImportDirective(); }},
        {"EXPORT", [](Directives& d) { d.HandleExportDirective(); }},
        {"BUILD", [](Directives& d) { d.HandleBuildDirective(); }},
        {"IGNORE_WARNINGS", [](Directives& d) { d.HandleIgnoreWarningsDirective(); }},
        {"TYPE", [](Directives& d) { d.HandleTypeDirective(); }},
        {"CASE", [](Directives& d) { d.HandleCaseDirective(); }},
        {"LIST", [](Directives& d) { d.HandleListDirective(true); }},
        {"NOLIST", [](Directives& d) { d.HandleListDirective(false); }},
        {"ZERO_RAM",
         [](Directives& d) {
             d.ignoreRestOfLine();
             d.zeroRam_ = true;
         }},
        {"ERROR", [](Directives& d) { d.HandleErrorDirective(); }},
        {"OPT", [](Directives& d) { d.HandleOptDirective(); }},
        {"PRIORITY", [](Directives& d) { d.HandlePriorityDirective(); }},
        {"ASM",
         [](Directives& d) {
             d.tables_.scanner.SetAssemblerMode(true);
             d.tables_.scanner.SetLookAhead(token::Asm, 0);
         }},
        {"ENDASM",
         [](Directives& d) {
             d.tables_.scanner.SetAssemblerMode(false);
             d.tables_.scanner.SetLookAhead(token::EndAsm);
         }},
    };

    Scanner& scanner = tables_.scanner;
    for (const Entry& entry : kHandlers)
        if (name == entry.name) return entry.handler(*this);
    // Outside a conditional, #elif falls through to the invalid-directive error below; #else and
    // #endif go to the preprocessor at any depth.
    if (name == "ELIF" && tables_.preprocessor.conditionalDepth() > 0)
        return tables_.preprocessor.HandleElseDirective(true);
    for (const TokenDirective& directive : kTokenDirectives) {
        if (name == directive.name) {
            scanner.SetLookAhead(directive.kind, directive.value);
            return;
        }
    }
    // The whole name is passed on because the handler looks for the digit at index 6, just after
    // "CDEBUG"; a bare #cdebug counts as 0.
    if (name.rfind("CDEBUG", 0) == 0) return HandleCdebugDirective(name);
    if (name.rfind("INT_", 0) == 0) return HandleInterruptDirective(name.substr(4));
    // An unknown directive: its line is passed over, so none of it is taken as code.
    tables_.diagnostics.ReportDirectiveError(code::InvalidDirective, report::AtErrorPosition);
    ignoreRestOfLine();
}

// Stops before the line end or, outside quotes, before stopAt, and leaves that character unread,
// so readLinkerItems can peek to see whether its ")" was there. Leading blanks stay, and text of
// spaces alone keeps one space, so callers trim the result where blanks matter.
std::string Directives::ReadDirectiveText(bool replaceMacros, char stopAt) {
    SourceReader& reader = tables_.reader;
    unsigned char quote = 0;  // the quote character while inside quoted text
    auto atLineEnd = [&reader] { return reader.PeekChar() == kLineEnd || reader.PeekChar() == kEndOfInput; };
    std::string text;
    while (!atLineEnd() && !(stopAt != 0 && quote == 0 && reader.PeekChar() == static_cast<unsigned char>(stopAt))) {
        const unsigned char c = reader.ReadCharT();
        if (quote != 0) {
            text += static_cast<char>(c);
            // A backslash takes the next character with it, so the inner quote in "a\"b" does not
            // end the quoted text.
            if (c == '\\' && !atLineEnd())
                text += static_cast<char>(reader.ReadCharT());
            else if (c == quote)
                quote = 0;
        } else if (c == '/' && reader.PeekChar() == '/') {
            while (!atLineEnd()) reader.ReadChar();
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
            // Blanks after the backslash are held until the next character is known: at a line end
            // the two lines join with one space, otherwise the backslash and blanks go into the
            // text as written.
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
            if (c == '"' || c == '\'') quote = c;
            text += static_cast<char>(c);
        }
    }
    // Replacement comes after the reading, so a stopAt character brought in by a macro does not
    // end the text, and before the trimming, so trailing spaces it leaves go too.
    if (replaceMacros) text = tables_.preprocessor.ReplaceMacrosInText(text);
    while (text.size() > 1 && text.back() == ' ') text.pop_back();
    return text;
}

std::string Directives::GetTypeSettingsCode() const {
    const TypeCodes& codes = tables_.scanner.typeCodes();
    // The list constructor keeps zero bytes, so the length stays five even when the first byte is
    // 0. After "#type SHORT=1,INT=8,LONG=16" in a case-insensitive compile with 16-bit pointers,
    // the bytes are 0, 16, 12, 13, 14.
    const std::string settings = {static_cast<char>(tables_.userNames.caseSensitive() ? 1 : 0),
                                  static_cast<char>(tables_.part.PointerBits()), static_cast<char>(codes.shortCode),
                                  static_cast<char>(codes.intCode), static_cast<char>(codes.longCode)};
    return settings;
}

}  // namespace zul::compiler
