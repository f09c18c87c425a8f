// The directives that change compile settings: #case, #opt, #list, #nolist, #error,
// #ignore_warnings, #type, #priority, the interrupt directives and #cdebug.
//
// In: the rest of the directive line. Out: the setting changed for the rest of the compile, or an
// error reported at the directive (4, 21, 28, 38, 90).
#include "Diagnostics.h"
#include "Directives.h"
#include "DirectiveWords.h"
#include "ErrorTable.h"
#include "InterruptSources.h"
#include "Preprocessor.h"
#include "Scanner.h"
#include "SelectedPart.h"
#include "SourceReader.h"
#include "UserNames.h"

#include "AsciiCase.h"

#include <charconv>

namespace zul::compiler {

namespace {

// A whole decimal number (an optional "-" and digits) that fits 32 bits.
bool parseDecimal(const std::string& text, int64_t& value) {
    const char* last = text.data() + text.size();
    auto [end, error] = std::from_chars(text.data(), last, value, 10);
    return !text.empty() && error == std::errc() && end == last && value >= INT32_MIN && value <= INT32_MAX;
}

}  // namespace

// The compile becomes case-sensitive. The names known before the source began (after the command-
// line defines) and GETENV are turned to lower case, except names that begin with "_".
void Directives::HandleCaseDirective() {
    ignoreRestOfLine();
    UserNames& names = tables_.userNames;
    names.setCaseSensitive(true);
    for (size_t n = names.namesAfterDefines() + 1; n <= names.namesBeforeSource(); ++n)
        if (names.GetUserIdName(static_cast<uint16_t>(n)).front() != '_') names.LowerCaseName(static_cast<uint16_t>(n));
    names.LowerCaseName(predefined::Getenv);
}

void Directives::HandleOptDirective() {
    const std::string text = TrimBlanks(ReadDirectiveText(true));
    int64_t level = 0;
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || !parseDecimal(text, level) ||
        level > UINT16_MAX)
        return reportDirective(code::InvalidDirective);
    optimizationLevel_ = static_cast<uint16_t>(level);
    optimizationLevelSet_ = true;
}

// #list and #nolist: the marker "X1" or "X0" on the line record, and the list flag.
void Directives::HandleListDirective(bool on) {
    ignoreRestOfLine();
    SourceReader& reader = tables_.reader;
    reader.AppendLineMarker(on ? "X1" : "X0");
    reader.setListFlag(on ? ' ' : 'N');
}

// #error: the text after the directive name, macros replaced, is the whole message.
void Directives::HandleErrorDirective() {
    tables_.diagnostics.SetErrorContext(TrimBlanks(ReadDirectiveText(true)));
    reportDirective(code::ErrorDirective);
}

// #ignore_warnings: NONE, ALL, or warning numbers 200 to 299 separated by ",". Each directive
// replaces the set of the one before.
void Directives::HandleIgnoreWarningsDirective() {
    Diagnostics& diagnostics = tables_.diagnostics;
    const std::string text = zul::UpperCaseAscii(TrimBlanks(ReadDirectiveText(true)));
    diagnostics.ClearIgnoredWarnings();
    if (text.empty() || text == "NONE") return;
    if (text == "ALL") {
        for (int n = 200; n <= 299; ++n) diagnostics.IgnoreWarning(n);
        return;
    }
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        const std::string item =
            TrimBlanks(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        int64_t number = 0;
        if (!parseDecimal(item, number)) return reportDirective(code::MustBeConstant);
        if (number < 200 || number > 299) {
            diagnostics.SetErrorContext(item + " is not 200..299");
            return reportDirective(code::ConstantOutOfRange);
        }
        diagnostics.IgnoreWarning(static_cast<int>(number));
        if (comma == std::string::npos) return;
        start = comma + 1;
    }
}

// #type: "&!=*INT" (the address of anything is a pointer to its own type), or items NAME=size for
// SHORT, INT and LONG with the sizes 1, 8, 16 and 32. The items before an error take effect.
void Directives::HandleTypeDirective() {
    std::string text = zul::UpperCaseAscii(ReadDirectiveText(true));
    const size_t first = text.find_first_not_of(' ');
    text.erase(0, first == std::string::npos ? text.size() : first);
    if (text == "&!=*INT") {
        addressOfBytePointer_ = false;
        return;
    }
    struct Size {
        const char* text;
        uint8_t code;
    };
    static const Size kSizes[] = {{"1", 12}, {"8", 13}, {"16", 14}, {"32", 15}};
    TypeCodes codes = tables_.scanner.typeCodes();
    uint8_t error = code::NoErrors;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(" ,\t", start);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(start, end - start);
        start = end + 1;
        if (item.empty()) continue;
        const size_t equals = item.find('=');
        if (equals == std::string::npos) {
            error = code::ExpectingEquals;
            continue;
        }
        const std::string name = item.substr(0, equals);
        const std::string size = item.substr(equals + 1);
        uint8_t* target = name == "SHORT"  ? &codes.shortCode
                          : name == "INT"  ? &codes.intCode
                          : name == "LONG" ? &codes.longCode
                                           : nullptr;
        if (!target) {
            error = code::UnknownType;
            continue;
        }
        const Size* found = nullptr;
        for (const Size& s : kSizes)
            if (size == s.text) found = &s;
        if (!found) {
            error = code::MustBeConstant;
            continue;
        }
        if (error == code::NoErrors) *target = found->code;
    }
    tables_.scanner.SetTypeCodes(codes);
    if (error != code::NoErrors) reportDirective(error);
}

void Directives::HandlePriorityDirective() {
    std::string text = zul::UpperCaseAscii(ReadDirectiveText(false));
    if (tables_.interrupts.ParsePriorityList(text, tables_.part.GetInterruptSet()))
        reportDirective(code::InvalidDirective);
}

// #int_xxx [FAST | NOCLEAR]: token 93 with the position of the source the part has.
void Directives::HandleInterruptDirective(const std::string& name) {
    InterruptSources& interrupts = tables_.interrupts;
    const uint8_t position = interrupts.FindInterrupt(name, tables_.part.GetInterruptSet());
    const std::string option = zul::UpperCaseAscii(TrimBlanks(ReadDirectiveText(false)));
    if (position == kNoInterrupt) return reportDirective(code::InvalidDirective);
    uint8_t options = 0;
    if (option == "FAST")
        options = interrupt_option::Fast;
    else if (option == "NOCLEAR")
        options = interrupt_option::NoClear;
    else if (!option.empty())
        return reportDirective(code::InvalidDirective);
    interrupts.SetInterruptOptions(position, options);
    tables_.scanner.SetLookAhead(token::Interrupt, position);
}

// #cdebug + digit: token 90 with the digit as its value ("9" gives 8).
void Directives::HandleCdebugDirective(const std::string& name) {
    const char digit = name.size() > 6 ? name[6] : '0';
    const uint32_t value = digit == '9' ? 8 : (digit >= '0' && digit <= '8' ? uint32_t(digit - '0') : 0);
    tables_.scanner.SetLookAhead(token::Cdebug, value);
}

}  // namespace zul::compiler
