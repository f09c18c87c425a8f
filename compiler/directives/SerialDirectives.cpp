// #hexcomment and #serialize: lines for the HEX file's comment list.
//
// In: the directive line. Out: one entry in the HEX comment list: a #hexcomment text as written
// (macros replaced), or a serial-number request: character 30, the identifier number of a constant
// table, a blank and the option parts; or character 31, "BURNTIME ", the data-EEPROM range and the
// option parts. The constant table of ID= is marked as serialized. Errors (40, 49, 86, 9, 91) are
// reported at the directive and add nothing.
#include "Diagnostics.h"
#include "Directives.h"
#include "DirectiveWords.h"
#include "ErrorTable.h"
#include "IdentifierTable.h"
#include "SourceReader.h"
#include "UserNames.h"

#include "AsciiCase.h"

#include <cstdio>
#include <map>

namespace zul::compiler {

namespace {

constexpr char kTableRequest = 30;
constexpr char kEepromRequest = 31;

// A #serialize problem: its code and the text shown after the message.
struct SerializeError {
    uint8_t code;
    std::string name;
};

// The option values by upper-cased name; the quoted ones keep their double quotes.
using Options = std::map<std::string, std::string>;

bool isQuotedOption(const std::string& name) {
    return name == "FILE" || name == "LISTFILE" || name == "NEXT" || name == "PROMPT" || name == "LOG";
}

bool isPlainOption(const std::string& name) {
    return name == "ID" || name == "DATAEE" || name == "STRING" || name == "BINARY";
}

std::optional<SerializeError> readOptions(const std::string& text, Options& options) {
    for (const std::string& raw : SplitOutsideQuotes(text, ',')) {
        const std::string item = TrimBlanks(raw);
        const size_t equals = item.find('=');
        const std::string name = zul::UpperCaseAscii(TrimBlanks(item.substr(0, equals)));
        const std::string value =
            equals == std::string::npos ? "" : zul::UpperCaseAscii(TrimBlanks(item.substr(equals + 1)));
        if (equals == std::string::npos || (!isQuotedOption(name) && !isPlainOption(name)))
            return SerializeError{code::OptionInvalid, "\"" + name + "\""};
        if (isQuotedOption(name) && (value.size() < 2 || value.front() != '"' || value.back() != '"'))
            return SerializeError{code::OptionInvalid, "Expecting \""};
        options[name] = value;
    }
    return std::nullopt;
}

std::string hex3(uint32_t value) {
    char text[12];
    std::snprintf(text, sizeof text, "%03X", value);
    return text;
}

// NEXT=, NEXTFILE= (the FILE option), LISTFILE= and PROMPT=, each followed by a blank.
std::string optionParts(const Options& options) {
    static const std::pair<const char*, const char*> kParts[] = {
        {"NEXT", "NEXT="}, {"FILE", "NEXTFILE="}, {"LISTFILE", "LISTFILE="}, {"PROMPT", "PROMPT="}};
    std::string parts;
    for (const auto& [name, label] : kParts)
        if (options.count(name)) parts += label + options.at(name) + " ";
    return parts;
}

std::string logPart(const Options& options) { return options.count("LOG") ? "LOG=" + options.at("LOG") + " " : ""; }

// The data-EEPROM range: start and end address in hexadecimal, then STRING or BINARY.
std::optional<SerializeError> eepromRange(const Options& options, std::string& range) {
    const std::optional<uint32_t> start = DecimalOrHexNumber(options.at("DATAEE"));
    if (!start) return SerializeError{code::OptionInvalid, "\"DATAEE=" + options.at("DATAEE") + "\""};
    uint32_t end = *start;
    std::string kind = " BINARY ";
    for (const char* length : {"STRING", "BINARY"}) {
        if (!options.count(length)) continue;
        const std::optional<uint32_t> count = DecimalOrHexNumber(options.at(length));
        if (!count || *count == 0)
            return SerializeError{code::OptionInvalid, "\"" + std::string(length) + "=" + options.at(length) + "\""};
        end = *start + *count - 1;
        kind = " " + std::string(length) + " ";
        break;
    }
    range = hex3(*start) + "," + hex3(end) + kind;
    return std::nullopt;
}

}  // namespace

// The text after the directive name, macros replaced.
void Directives::HandleHexcommentDirective() { hexComments_.push_back(TrimBlanks(ReadDirectiveText(true))); }

void Directives::HandleSerializeDirective() {
    SourceReader& reader = tables_.reader;
    Diagnostics& diagnostics = tables_.diagnostics;
    std::string text = ReadDirectiveText(false, ')');
    if (reader.PeekChar() == ')') {
        reader.ReadChar();
        text += ')';
    }
    const bool restOfLineEmpty = TrimBlanks(ReadDirectiveText(false)).empty();
    auto fail = [&](const SerializeError& error) {
        diagnostics.SetErrorName(error.name);
        diagnostics.ReportDirectiveError(error.code, report::AtErrorPosition);
    };
    text = TrimBlanks(text);
    if (text.empty() || text.front() != '(') return fail({code::ExpectingOpenParen, ""});
    if (text.size() < 2 || text.back() != ')') return fail({code::ExpectingCloseParen, ""});
    if (!restOfLineEmpty) return fail({code::ExtraCharacters, ""});

    Options options;
    if (auto error = readOptions(text.substr(1, text.size() - 2), options)) return fail(*error);
    const bool hasId = options.count("ID") != 0;
    const bool hasEeprom = options.count("DATAEE") != 0;
    const int fileOptions = int(options.count("FILE") + options.count("LISTFILE") + options.count("NEXT"));
    if ((fileOptions > 0 || options.count("PROMPT")) && !hasId && !hasEeprom)
        return fail({code::OptionInvalid, "A ID=xxx is required"});
    if (fileOptions > 1 || (hasId && hasEeprom)) return fail({code::OptionInvalid, "Incompatible options"});

    std::string entry;
    if (hasId) {
        // The constant table is marked as serialized (the attribute bit of volatile).
        IdentifierTable& identifiers = tables_.identifiers;
        const uint16_t name = tables_.userNames.FindUserId(false, options.at("ID"));
        const uint16_t id = name == 0 ? 0 : identifiers.FindIdentifierAnyScope(name);
        if (id == 0) return fail({code::UndefinedIdentifier, options.at("ID")});
        identifiers.SetIdAttribute(id_attr::Vol, id);
        entry = kTableRequest + std::to_string(id) + " " + optionParts(options);
    } else {
        entry = std::string(1, kEepromRequest) + "BURNTIME ";
        if (hasEeprom) {
            std::string range;
            if (auto error = eepromRange(options, range)) return fail(*error);
            entry += range + "EEPROM " + optionParts(options);
        }
    }
    hexComments_.push_back(entry + logPart(options));
}

}  // namespace zul::compiler
