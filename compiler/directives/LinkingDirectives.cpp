// The linking directives: #import, #export and #build.
//
// In: the parenthesized directive text, macros replaced. Out: the build-control record (#export's
// output file, export mode and symbol list; #build's reset and interrupt addresses and program
// memory range), or errors reported at the directive: 13, 40, 43, 49, 120, 121, 122. The record keeps
// what was set before an error. #import with the keyword COFF hands the object to the COFF import;
// without it, once its options and file check out, it reports error 122 (no object linker here).
#include "Diagnostics.h"
#include "Directives.h"
#include "DirectiveWords.h"
#include "ErrorTable.h"
#include "FilePaths.h"
#include "ObjectImport.h"
#include "ProgramMemory.h"
#include "SelectedPart.h"
#include "SourceReader.h"
#include "Target.h"

#include "AsciiCase.h"

#include <filesystem>
#include <optional>

namespace zul::compiler {

namespace {

std::string keyOf(const std::vector<DirectiveWord>& words) {
    return words.empty() ? std::string() : zul::UpperCaseAscii(words[0].text);
}

// The names after "ONLY=" or "EXCEPT=", without their double quotes.
std::vector<std::string> namesOf(const std::vector<DirectiveWord>& words) {
    std::vector<std::string> names;
    for (size_t i = 1; i < words.size(); ++i) names.push_back(Unquoted(words[i].text));
    return names;
}

// The value of an item "KEY=value" as written: everything after the first "=".
std::string valueOf(const std::string& item) {
    const size_t equals = item.find('=');
    return equals == std::string::npos ? std::string() : Unquoted(TrimBlanks(item.substr(equals + 1)));
}

// NONE (-1), a decimal number, or "0x" and hexadecimal digits.
std::optional<int64_t> buildNumber(const std::string& word) {
    if (zul::UpperCaseAscii(word) == "NONE") return -1;
    if (const std::optional<uint32_t> value = DecimalOrHexNumber(word)) return *value;
    return std::nullopt;
}

}  // namespace

// "(" + items + ")": the items split at "," outside double quotes; `closed` tells whether the ")"
// was there. Reports 49 when it is missing and the directive needs it at once, 40 when the text does
// not begin with "(" or holds nothing more, and 91 when anything follows the ")".
bool Directives::readLinkerItems(std::vector<std::string>& items, bool closeParenFirst, bool& closed) {
    SourceReader& reader = tables_.reader;
    std::string text = ReadDirectiveText(true, ')');
    closed = reader.PeekChar() == ')';
    if (closed) reader.ReadChar();
    const bool restOfLineEmpty = TrimBlanks(ReadDirectiveText(false)).empty();
    text = TrimBlanks(text);
    uint8_t error = code::NoErrors;
    if (!closed && closeParenFirst)
        error = code::ExpectingCloseParen;
    else if (text.size() < 2 || text.front() != '(')
        error = code::ExpectingOpenParen;
    else if (!restOfLineEmpty)
        error = code::ExtraCharacters;
    if (error != code::NoErrors) {
        reportDirective(error);
        return false;
    }
    items.clear();
    for (const std::string& item : SplitOutsideQuotes(text.substr(1), ','))
        if (!TrimBlanks(item).empty()) items.push_back(TrimBlanks(item));
    return true;
}

void Directives::HandleImportDirective() {
    Diagnostics& diagnostics = tables_.diagnostics;
    std::vector<std::string> items;
    bool closed = false;
    if (!readLinkerItems(items, true, closed)) return;
    std::string file;
    bool listGiven = false;
    bool coff = false;
    for (const std::string& item : items) {
        const std::vector<DirectiveWord> words = SplitWords(item, "+,=");
        const std::string key = keyOf(words);
        if (key == "FILE") {
            file = valueOf(item);
        } else if (key == "ONLY" || key == "EXCEPT") {
            if (listGiven) return reportDirective(code::LinkerOptionIncompatible);
            listGiven = true;
        } else if (key == "DUPLICATES") {
            const std::string how = words.size() > 1 ? zul::UpperCaseAscii(words[1].text) : "";
            if (how != "IGNORE" && how != "OVERRIDE" && how != "RENAME" && how != "ERROR")
                return reportDirective(code::UnknownLinkerKeyword);
        } else if (key == "COFF") {
            coff = true;
        } else {
            return reportDirective(code::UnknownLinkerKeyword);
        }
    }
    std::string path = file;
    if (file.empty() || !tables_.reader.ResolveIncludeFile(path, '"') || !IsExistingFile(path) ||
        std::filesystem::file_size(path) == 0) {
        diagnostics.SetRequestText("D" + file);
        return reportDirective(code::FileCannotBeOpened);
    }
    if (!coff || objectImport_ == nullptr) return reportDirective(code::LinkerFunctionNotAvailable);
    objectImport_->ImportCoffFile(path, file);
}

void Directives::HandleExportDirective() {
    BUILD_CONTROL_RECORD& build = tables_.buildControl;
    build.exportMode = 1;
    std::vector<std::string> items;
    bool closed = false;
    if (!readLinkerItems(items, true, closed)) return;
    if (build.buildGiven) return reportDirective(code::LinkerOptionIncompatible);
    for (const std::string& item : items) {
        const std::vector<DirectiveWord> words = SplitWords(item, "+,=");
        const std::string key = keyOf(words);
        if (key == "FILE") {
            build.file = valueOf(item);
        } else if (key == "ONLY" || key == "EXCEPT") {
            if (build.symbolListMode != 2) return reportDirective(code::LinkerOptionIncompatible);
            build.symbolListMode = key == "ONLY" ? 0 : 1;
            build.symbolList = namesOf(words);
        } else if (key == "COFF") {
            build.exportMode = 2;
        } else if (key == "HEX") {
            build.exportMode = 0;
        } else {
            return reportDirective(code::UnknownLinkerKeyword);
        }
    }
}

// Numbers are byte addresses; the PIC18 build keeps word addresses (halved, toward zero). A number
// followed by "+" or "-" is added to or diminished by the next one. A word that is no number is
// error 43.
void Directives::HandleBuildDirective() {
    BUILD_CONTROL_RECORD& build = tables_.buildControl;
    build.buildGiven = 1;
    std::vector<std::string> items;
    bool closed = false;
    if (!readLinkerItems(items, false, closed)) return;
    if (!build.file.empty()) return reportDirective(code::LinkerOptionIncompatible);
    const bool byteAddresses = tables_.target.constants().programAddressesInBytes;
    bool memoryRangeGiven = false;
    for (const std::string& item : items) {
        const std::vector<DirectiveWord> words = SplitWords(item, "+,=-:");
        size_t next = 1;
        // The number that starts at words[next], with the numbers added or taken off after it.
        auto number = [&](int64_t& value) {
            value = 0;
            char sign = '+';
            do {
                if (next >= words.size()) return false;
                const std::optional<int64_t> term = buildNumber(words[next].text);
                if (!term) {
                    tables_.diagnostics.SetErrorName(words[next].text);
                    return false;
                }
                value += sign == '-' ? -*term : *term;
                sign = words[next].separator;
                ++next;
            } while (sign == '+' || sign == '-');
            if (byteAddresses && value != -1) value /= 2;
            return true;
        };
        const std::string key = keyOf(words);
        int64_t first = 0, second = 0;
        if (key == "RESET" || key == "INTERRUPT" || key == "UPPER") {
            if (!number(first)) return reportDirective(code::NumericExpressionExpected);
            if (key == "RESET")
                build.resetAddress = static_cast<uint32_t>(first);
            else if (key == "INTERRUPT")
                build.interruptAddress = static_cast<uint32_t>(first);
            else {
                build.memoryStart = static_cast<uint32_t>(first) << 16;
                build.memoryEnd = build.memoryStart + 0xFFFF;
                memoryRangeGiven = true;
            }
        } else if (key == "MEMORY") {
            if (!number(first) || !number(second)) return reportDirective(code::NumericExpressionExpected);
            build.memoryStart = static_cast<uint32_t>(first);
            build.memoryEnd = static_cast<uint32_t>(second);
            memoryRangeGiven = true;
        } else {
            return reportDirective(code::UnknownLinkerKeyword);
        }
    }
    if (!closed) return reportDirective(code::ExpectingCloseParen);
    // A memory range sets the program-memory segments up again for it.
    if (memoryRangeGiven) tables_.programMemory.InitCodeImages();
}

}  // namespace zul::compiler
