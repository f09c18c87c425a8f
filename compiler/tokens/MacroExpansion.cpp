// Macro expansion: the replacement text of one use of a macro, with its arguments, "#" and "##";
// macros met by the scanner; and the macro replacement of directive lines.
//
// In: a macro's user-name number and where its arguments come from (the source being read, or the
// rest of a directive line). Out: the replacement text, or an error code (5, 6, 7, 8, 21, 26, 3,
// 116). Every occurrence of a parameter in the body is replaced, in one pass, so an argument that
// names another parameter is not replaced again. Arguments are expanded before they are put in
// (except next to "#" and "##"), so a macro may be used in an argument of itself. Recursion is
// found by the list of macros whose replacement is still being read, never by a length limit;
// replacement text beyond 32767 characters is error 8.
#include "CharacterClass.h"
#include "Diagnostics.h"
#include "DirectiveWords.h"
#include "EnvironmentQuery.h"
#include "ErrorTable.h"
#include "Preprocessor.h"
#include "SourceReader.h"
#include "UserNames.h"

#include "AsciiCase.h"

#include <algorithm>
#include <optional>

namespace zul::compiler {

namespace {

class StreamSource final : public ArgumentSource {
public:
    explicit StreamSource(SourceReader& reader) : reader_(reader) {}
    unsigned char peek() const override { return reader_.PeekChar(); }
    unsigned char take() override { return reader_.ReadCharT(); }
    bool isStream() const override { return true; }

private:
    SourceReader& reader_;
};

class TextSource final : public ArgumentSource {
public:
    TextSource(const std::string& text, size_t position) : text_(text), position_(position) {}
    unsigned char peek() const override {
        return position_ < text_.size() ? static_cast<unsigned char>(text_[position_]) : kEndOfInput;
    }
    unsigned char take() override {
        const unsigned char c = peek();
        if (position_ < text_.size()) ++position_;
        return c;
    }
    bool isStream() const override { return false; }
    size_t position() const { return position_; }

private:
    const std::string& text_;
    size_t position_;
};

std::vector<std::string> splitParameters(const std::string& list) {
    std::vector<std::string> parameters;
    if (list.find_first_not_of(" \t") == std::string::npos) return parameters;
    size_t start = 0;
    for (;;) {
        const size_t comma = list.find(',', start);
        parameters.push_back(
            TrimBlanks(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) return parameters;
        start = comma + 1;
    }
}

// The position after the quoted text that begins at `open` (a backslash escapes the next character).
size_t quotedEnd(const std::string& text, size_t open) {
    const char quote = text[open];
    size_t i = open + 1;
    while (i < text.size() && text[i] != quote) i += text[i] == '\\' ? 2 : 1;
    return std::min(i + 1, text.size());
}

// "#" + parameter: the argument between double quotes, a backslash before each double quote and
// backslash in it.
std::string stringify(const std::string& argument) {
    std::string text = "\"";
    for (char c : argument) {
        if (c == '"' || c == '\\') text += '\\';
        text += c;
    }
    return text + "\"";
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A parameter that stands next to "##" is put in as written.
bool nextToPaste(const std::string& body, size_t begin, size_t end) {
    size_t before = begin;
    while (before > 0 && isBlank(body[before - 1])) --before;
    if (before >= 2 && body.compare(before - 2, 2, "##") == 0) return true;
    size_t after = end;
    while (after < body.size() && isBlank(body[after])) ++after;
    return body.compare(after, 2, "##") == 0;
}

// Every "##" goes, with the blanks and tabs directly before and after it.
std::string removePasteOperators(const std::string& text) {
    std::string result;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '"' || text[i] == '\'') {
            const size_t end = quotedEnd(text, i);
            result += text.substr(i, end - i);
            i = end;
        } else if (text.compare(i, 2, "##") == 0) {
            while (!result.empty() && isBlank(result.back())) result.pop_back();
            i += 2;
            while (i < text.size() && isBlank(text[i])) ++i;
        } else {
            result += text[i++];
        }
    }
    return result;
}

void skipWhiteBeforeParen(ArgumentSource& source) {
    if (!source.isStream()) return;
    while (source.peek() == ' ' || source.peek() == '\t' || source.peek() == kLineEnd) source.take();
}

// A comment inside the arguments, its "/" taken: "//" to the line end, "/*" to "*/".
void skipComment(ArgumentSource& source) {
    if (source.take() == '/') {
        while (source.peek() != kLineEnd && source.peek() != kEndOfInput) source.take();
        return;
    }
    while (source.peek() != kEndOfInput) {
        if (source.take() == '*' && source.peek() == '/') {
            source.take();
            return;
        }
    }
}

bool contains(const std::vector<uint16_t>& names, uint16_t name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::vector<uint16_t> Preprocessor::macrosBeingExpanded() const {
    std::vector<uint16_t> names;
    for (const std::string& text : reader_.macrosBeingExpanded())
        names.push_back(static_cast<uint16_t>(std::stoul(text)));
    return names;
}

void Preprocessor::PushMacroExpansion(uint16_t name) {
    SourceReader& reader = reader_;
    Diagnostics& diagnostics = diagnostics_;
    StreamSource source(reader);
    const std::vector<uint16_t> active = macrosBeingExpanded();
    std::string text;
    const uint8_t code = ExpandMacro(name, text, source, active);
    if (code != code::NoErrors) diagnostics.ReportError(code, report::AtScannedToken);
    if (reader.pendingText().size() + text.size() > kMaxExpansionLength) {
        diagnostics.ReportError(code::DefineExpansionTooLarge, report::AtScannedToken);
        return;
    }
    if (contains(active, name)) {
        diagnostics.ReportError(code::MacroRecursive, report::AtScannedToken);
        return;
    }
    reader.PushMacroText(text, std::to_string(name));
}

std::string Preprocessor::ReplaceMacrosInText(const std::string& text) {
    std::string result = text;
    const uint8_t code = replaceInText(result, false, macrosBeingExpanded());
    if (code == code::NoErrors) return result;
    report(code);
    return {};
}

uint8_t Preprocessor::ExpandMacro(uint16_t name, std::string& text, ArgumentSource& source,
                                  const std::vector<uint16_t>& active) {
    const SourceReader& reader = reader_;
    text.clear();
    if (name == predefined::File) {
        std::string path;
        for (char c : reader.fileName(reader.currentFile())) {
            path += c;
            if (c == '\\') path += c;
        }
        text = "\"" + path + "\"";
        return code::NoErrors;
    }
    if (name == predefined::Line) {
        text = std::to_string(reader.fileLine());
        return code::NoErrors;
    }
    if (name == predefined::Getenv) {
        skipWhiteBeforeParen(source);
        if (source.peek() == '(') return expandGetenv(source, text);
    }
    const DefineEntry* entry = findEntry(name);
    if (!entry) return code::NoErrors;
    if (entry->text.empty() || entry->text.front() != '(') {
        text = entry->text;
        return code::NoErrors;
    }
    const size_t close = entry->text.find(')');
    if (close == std::string::npos) return code::DefineSyntaxError;
    const std::vector<std::string> parameters = splitParameters(entry->text.substr(1, close - 1));
    skipWhiteBeforeParen(source);
    if (source.peek() != '(') return code::MacroRequiresParameters;
    source.take();
    std::vector<std::string> arguments;
    if (const uint8_t code = readArguments(source, parameters.size(), arguments); code != code::NoErrors) return code;
    return substituteParameters(entry->text.substr(close + 1), parameters, arguments, active, text);
}

// After "(": arguments up to "," or ")" outside quotes and parentheses, trimmed; comments become a
// blank and line ends a blank. Missing arguments are empty; more arguments than parameters are
// error 5; the end of input is error 7.
uint8_t Preprocessor::readArguments(ArgumentSource& source, size_t parameterCount,
                                    std::vector<std::string>& arguments) const {
    for (;;) {
        std::string argument;
        int nesting = 0;
        unsigned char quote = 0;
        for (;;) {
            const unsigned char c = source.peek();
            if (c == kEndOfInput) return code::EndOfFileInDefine;
            if (quote == 0 && nesting == 0 && (c == ',' || c == ')')) break;
            if (quote == 0 && c == '/') {
                source.take();
                if (source.peek() == '/' || source.peek() == '*') {
                    skipComment(source);
                    argument += ' ';
                } else {
                    argument += '/';
                }
                continue;
            }
            source.take();
            if (quote != 0) {
                if (c == '\\' && source.peek() != kEndOfInput && source.peek() != kLineEnd) {
                    argument += static_cast<char>(c);
                    argument += static_cast<char>(source.take());
                    continue;
                }
                if (c == quote || c == kLineEnd) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '(') {
                ++nesting;
            } else if (c == ')') {
                --nesting;
            }
            argument += c == kLineEnd ? ' ' : static_cast<char>(c);
        }
        arguments.push_back(TrimBlanks(argument));
        if (source.take() == ')') break;
        if (arguments.size() >= parameterCount) return code::DefineSyntaxError;
    }
    if (parameterCount == 0 && arguments.size() == 1 && arguments[0].empty()) arguments.clear();
    if (arguments.size() > parameterCount) return code::DefineSyntaxError;
    arguments.resize(parameterCount);
    return code::NoErrors;
}

uint8_t Preprocessor::substituteParameters(const std::string& body, const std::vector<std::string>& parameters,
                                           const std::vector<std::string>& arguments,
                                           const std::vector<uint16_t>& active, std::string& text) {
    std::vector<std::optional<std::string>> expanded(arguments.size());
    size_t i = 0;
    while (i < body.size()) {
        const unsigned char c = static_cast<unsigned char>(body[i]);
        if (c == '"' || c == '\'') {
            const size_t end = quotedEnd(body, i);
            text += body.substr(i, end - i);
            i = end;
            continue;
        }
        if (!IsNameChar(c)) {
            text += static_cast<char>(c);
            ++i;
            continue;
        }
        size_t end = i;
        while (end < body.size() && IsNameChar(static_cast<unsigned char>(body[end]))) ++end;
        const std::string word = body.substr(i, end - i);
        const auto found = IsDigit(c) ? parameters.end() : std::find(parameters.begin(), parameters.end(), word);
        if (found == parameters.end()) {
            text += word;
        } else {
            const auto k = static_cast<size_t>(found - parameters.begin());
            if (i >= 1 && body[i - 1] == '#' && !(i >= 2 && body[i - 2] == '#')) {
                text.pop_back();
                text += stringify(arguments[k]);
            } else if (nextToPaste(body, i, end)) {
                text += arguments[k];
            } else {
                if (!expanded[k]) {
                    std::string argument = arguments[k];
                    if (const uint8_t code = replaceInText(argument, true, active); code != code::NoErrors) return code;
                    expanded[k] = argument;
                }
                text += *expanded[k];
            }
        }
        i = end;
        if (text.size() > kMaxExpansionLength) return code::DefineExpansionTooLarge;
    }
    text = removePasteOperators(text);
    return code::NoErrors;
}

// Replaces the macros of a text and of their replacements. An argument (pre-expansion) keeps quoted
// text, names of macros being expanded and function-like names without "(" as they are; a directive
// line replaces names inside quotes too and reports a macro met inside its own replacement as 116.
uint8_t Preprocessor::replaceInText(std::string& text, bool preExpansion, std::vector<uint16_t> active) {
    const UserNames& names = userNames_;
    std::vector<ActiveMacro> replaced;  // macros whose replacement text is still ahead
    size_t position = 0;
    while (position < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[position]);
        if (preExpansion && (c == '"' || c == '\'')) {
            position = quotedEnd(text, position);
            continue;
        }
        if (!IsNameChar(c)) {
            ++position;
            continue;
        }
        size_t end = position;
        while (end < text.size() && IsNameChar(static_cast<unsigned char>(text[end]))) ++end;
        std::erase_if(replaced, [position](const ActiveMacro& m) { return m.end <= position; });
        const uint16_t number =
            IsDigit(c) ? 0 : names.FindUserId(false, text.substr(position, std::min(end - position, kMaxNameLength)));
        if (number == 0 || !isMacro(number)) {
            position = end;
            continue;
        }
        std::vector<uint16_t> inside = active;
        for (const ActiveMacro& m : replaced) inside.push_back(m.name);
        if (contains(inside, number)) {
            if (!preExpansion) return code::MacroRecursive;
            position = end;
            continue;
        }
        if (preExpansion && isFunctionLike(number) && (end >= text.size() || text[end] != '(')) {
            position = end;
            continue;
        }
        TextSource source(text, end);
        std::string replacement;
        if (const uint8_t code = ExpandMacro(number, replacement, source, inside); code != code::NoErrors) return code;
        const size_t consumed = source.position();
        for (ActiveMacro& m : replaced) m.end = std::max(m.end, consumed) - (consumed - position) + replacement.size();
        replaced.push_back({number, position + replacement.size()});
        text.replace(position, consumed - position, replacement);
        if (text.size() > kMaxExpansionLength) return code::DefineExpansionTooLarge;
    }
    return code::NoErrors;
}

// GETENV("name"): the name in double quotes (error 21 without them, 3 for a control character in
// it), then ")" (error 26 without it).
uint8_t Preprocessor::expandGetenv(ArgumentSource& source, std::string& text) const {
    source.take();
    while (source.peek() == ' ' || source.peek() == '\t' || (source.isStream() && source.peek() == kLineEnd))
        source.take();
    if (source.peek() != '"') return code::MustBeConstant;
    source.take();
    std::string name;
    while (source.peek() != '"') {
        if (source.peek() < 0x20) return code::StringTooLong;
        name += static_cast<char>(source.take());
    }
    source.take();
    while (source.peek() == ' ' || source.peek() == '\t') source.take();
    if (source.peek() != ')') return code::ExpectingCommaOrParen;
    source.take();
    if (environment_ == nullptr) return code::InternalError;
    text = environment_->GetEnvValue(zul::UpperCaseAscii(name));
    return code::NoErrors;
}

}  // namespace zul::compiler
