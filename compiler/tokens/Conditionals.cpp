// The conditional directives: #if, #ifdef, #ifndef, #elif, #else, #endif, and the skipping of
// false sections.
//
// In: the directive (its name already read) and the characters after it. Out: the open #if chains
// counted in the depth; a false section read past character by character, comments and quoted text
// included, up to the #else, #elif or #endif that ends it. A #if line that does not end after its
// expression is error 91, and nothing of it is left for the parser.
#include "CharacterClass.h"
#include "Diagnostics.h"
#include "DirectiveHandler.h"
#include "DirectiveWords.h"
#include "ErrorTable.h"
#include "IfExpression.h"
#include "Preprocessor.h"
#include "Scanner.h"
#include "SourceReader.h"
#include "UserNames.h"

#include "AsciiCase.h"

namespace zul::compiler {

void Preprocessor::HandleIfDirective() {
    bool value = false;
    evaluateIfLine(value);
    ++depth_;
    if (!value) skipSection(SkipFrom::FalseSection);
}

// The line's tokens are scanned while the reader answers the end character at the line end; the
// tokens the parser had before the line are kept aside and put back.
void Preprocessor::evaluateIfLine(bool& value) {
    Scanner& scanner = scanner_;
    SourceReader& reader = reader_;
    const Scanner::TokenState saved = scanner.SaveTokenState();
    ifLine_ = true;
    reader.setStopAtLineEnd(true);
    scanner.ScanToken();
    uint8_t status = code::NoErrors;
    value = IfExpression(scanner_, diagnostics_, userNames_).Evaluate(status) != 0;
    if (status == code::NoErrors && scanner.PeekTokenKind() != token::EndOfInput) status = code::ExtraCharacters;
    if (status != code::NoErrors) {
        diagnostics_.ReportError(status, report::AtScannedToken);
        value = false;
    }
    while (reader.PeekChar() != kEndOfInput) reader.ReadChar();
    ifLine_ = false;
    reader.setStopAtLineEnd(false);
    reader.setCurrentChar(kLineEnd);
    scanner.RestoreTokenState(saved);
}

// The name after "#ifdef" or "#ifndef": a macro (#define name or both) or not. The rest of the line
// must be empty.
static bool nameIsMacro(DirectiveHandler& directives, Diagnostics& diagnostics, const UserNames& names) {
    const std::string text = TrimBlanks(directives.ReadDirectiveText(false));
    size_t end = 0;
    while (end < text.size() && IsNameChar(static_cast<unsigned char>(text[end]))) ++end;
    const std::string name = text.substr(0, end);
    if (name.empty() || IsDigit(static_cast<unsigned char>(name[0]))) {
        diagnostics.ReportDirectiveError(code::ExpectingIdentifier, report::AtScannedToken);
        return false;
    }
    if (text.find_first_not_of(" \t", end) != std::string::npos)
        diagnostics.ReportDirectiveError(code::ExtraCharacters, report::AtScannedToken);
    const uint16_t number = names.FindUserId(false, name.substr(0, kMaxNameLength));
    return number != 0 && names.kind(number) != K_C_ID;
}

void Preprocessor::HandleIfdefDirective() {
    const bool value = nameIsMacro(*directives_, diagnostics_, userNames_);
    ++depth_;
    if (!value) skipSection(SkipFrom::FalseSection);
}

void Preprocessor::HandleIfndefDirective() {
    const bool value = !nameIsMacro(*directives_, diagnostics_, userNames_);
    ++depth_;
    if (!value) skipSection(SkipFrom::FalseSection);
}

// #else or #elif after a true section: the rest of the chain is skipped.
void Preprocessor::HandleElseDirective(bool isElif) {
    directives_->ReadDirectiveText(false);
    if (depth_ == 0) return report(code::ElseWithoutIf);
    skipSection(isElif ? SkipFrom::Elif : SkipFrom::Else);
}

void Preprocessor::HandleEndifDirective() {
    directives_->ReadDirectiveText(false);
    if (depth_ == 0) return report(code::EndifWithoutIf);
    --depth_;
}

void Preprocessor::CheckEndOfInput() {
    if (depth_ == 0) return;
    depth_ = 0;
    report(code::MissingEndif);
}

// Reads up to the next "#" outside comments and quoted text (a quote ends at the line end too);
// false at the end of input.
bool Preprocessor::skipToNextDirective() {
    SourceReader& reader = reader_;
    for (;;) {
        const unsigned char c = reader.ReadCharT();
        if (c == kEndOfInput) return false;
        if (c == '#') return true;
        if (c == '/' && reader.PeekChar() == '/') {
            while (reader.PeekChar() != kLineEnd && reader.PeekChar() != kEndOfInput) reader.ReadChar();
        } else if (c == '/' && reader.PeekChar() == '*') {
            reader.ReadChar();
            for (;;) {
                const unsigned char inComment = reader.ReadChar();
                if (inComment == kEndOfInput) return false;
                if (inComment == '*' && reader.PeekChar() == '/') {
                    reader.ReadChar();
                    break;
                }
            }
        } else if (c == '"' || c == '\'') {
            while (reader.PeekChar() != c && reader.PeekChar() != kLineEnd && reader.PeekChar() != kEndOfInput) {
                if (reader.ReadChar() == '\\' && reader.PeekChar() != kLineEnd) reader.ReadChar();
            }
            if (reader.PeekChar() == c) reader.ReadChar();
        }
    }
}

std::string Preprocessor::readDirectiveName() {
    SourceReader& reader = reader_;
    reader.SkipBlanks();
    std::string name;
    while (IsNameChar(reader.PeekChar())) name += static_cast<char>(reader.ReadCharT());
    return zul::UpperCaseAscii(name);
}

static bool opensChain(const std::string& name) { return name == "IF" || name == "IFDEF" || name == "IFNDEF"; }

// Skips the rest of a section, nested chains included. From a false section, the #else or the true
// #elif of this chain ends the skipping (its section is compiled). After a compiled section (an
// #else or #elif met), everything up to the chain's #endif is skipped; another #else after an #else
// is error 10. The chain's #endif ends it.
void Preprocessor::skipSection(SkipFrom from) {
    unsigned level = 1;
    for (;;) {
        if (!skipToNextDirective()) return CheckEndOfInput();
        const std::string name = readDirectiveName();
        if (opensChain(name)) {
            ++level;
            continue;
        }
        if (name == "ENDIF" && --level == 0) {
            directives_->ReadDirectiveText(false);
            --depth_;
            return;
        }
        if (level != 1) continue;
        if (from == SkipFrom::FalseSection && name == "ELSE") {
            directives_->ReadDirectiveText(false);
            return;
        }
        if (from == SkipFrom::FalseSection && name == "ELIF") {
            bool value = false;
            evaluateIfLine(value);
            if (value) return;
        }
        if (from == SkipFrom::Else && name == "ELSE")
            diagnostics_.ReportError(code::ElseWithoutIf, report::AtScannedToken);
    }
}

}  // namespace zul::compiler
