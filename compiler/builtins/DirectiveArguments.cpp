// The directive-argument scanner of the #use parsers.
#include "DirectiveArguments.h"

#include "Ecerror.h"
#include "ErrorTable.h"
#include "IdentifierTable.h"
#include "UserNames.h"

#include <cctype>
#include <limits>

namespace zul::compiler {

namespace {

// Reads option text from the front: a scan cuts one upper-cased word off the caller's string, and
// the number and time parsers convert it, leaving the string at what follows. Callers therefore
// parse options in written order and check for leftovers last. Times are counted in units of 100
// ns, so one microsecond is 10 units. Problems are thrown as Ecerror, with the text already partly
// consumed.
constexpr uint32_t kUnitsPerSecond = 10000000;
constexpr uint32_t kUnitsPerMillisecond = 10000;
constexpr uint32_t kUnitsPerMicrosecond = 10;
constexpr uint32_t kNanosecondsPerUnit = 100;

// The word as a number: decimal, or hexadecimal after "$" ("0X" is read as "$").
uint32_t convertNumber(std::string word) {
    if (word.empty()) throw Ecerror(code::UseValueOutOfRange, "Expecting Number");
    if (word.size() > 2 && word.compare(0, 2, "0X") == 0) word = "$" + word.substr(2);
    const bool hex = word[0] == '$';
    const std::string digits = hex ? word.substr(1) : word;
    uint64_t value = 0;
    bool valid = !digits.empty();
    for (char c : digits) {
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                          : hex && c >= 'A' && c <= 'F'               ? c - 'A' + 10
                                                                      : -1;
        if (digit < 0) {
            valid = false;
            break;
        }
        value = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
        // Tested after each digit, so the 64-bit value stays far from wrapping however long the
        // word is.
        if (value > std::numeric_limits<uint32_t>::max()) {
            valid = false;
            break;
        }
    }
    if (!valid) throw Ecerror(code::UseValueOutOfRange, "Not a number: " + word);
    return static_cast<uint32_t>(value);
}

}  // namespace

std::optional<char> ScanWordUntil(std::string& text, const std::string& delimiters, std::string& word) {
    word.clear();
    for (size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        // Compared before upper-casing, so a caller wanting both cases of a letter must list both.
        if (delimiters.find(c) != std::string::npos) {
            text.erase(0, k + 1);
            return c;
        }
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // Running out of text is no failure: the word holds all that was left.
    text.clear();
    return std::nullopt;
}

uint32_t ParseNumberArg(std::string& text, const std::string& delimiters) {
    std::string word;
    ScanWordUntil(text, delimiters, word);
    return convertNumber(word);
}

uint32_t ParseTimeArg(std::string& text) {
    std::string word;
    const std::optional<char> delimiter = ScanWordUntil(text, "SsMmUuNn,)", word);
    const uint32_t value = convertNumber(word);
    if (!delimiter) return value;
    const char unit = static_cast<char>(std::toupper(static_cast<unsigned char>(*delimiter)));
    // The scan stopped on the unit's first letter, so the S of MS, US or NS is still at the front
    // of the text.
    if (unit == 'M' || unit == 'U' || unit == 'N') {
        if (text.empty() || std::toupper(static_cast<unsigned char>(text[0])) != 'S')
            throw Ecerror(code::UseValueOutOfRange, "Expect S,MS,US or NS");
        text.erase(0, 1);
    }
    uint64_t scaled = value;
    switch (unit) {
    case 'S':
        scaled *= kUnitsPerSecond;
        break;
    case 'U':
        scaled *= kUnitsPerMicrosecond;
        break;
    case 'N':
        // Whole units only: 250NS gives 2, and less than 100 ns gives 0.
        scaled /= kNanosecondsPerUnit;
        break;
    default:
        scaled *= kUnitsPerMillisecond;
        break;  // M, or no unit before "," or ")"
    }
    // After a unit the separator is still unread; without one the scan already took it. Dropping
    // it here leaves "10MS,X" and "10,X" both at "X".
    if (unit != ',' && unit != ')' && !text.empty() && (text[0] == ',' || text[0] == ')')) text.erase(0, 1);
    return static_cast<uint32_t>(scaled);
}

void CheckArgsConsumed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first != std::string::npos) throw Ecerror(code::ExtraCharacters, "\"" + text.substr(first) + "\"");
}

void DefineStreamName(UserNames& names, IdentifierTable& identifiers, const std::string& name, uint16_t stream) {
    uint16_t number = names.FindUserId(false, name);
    // Number 0 means the name is not yet known; a known name keeps its number.
    if (number == 0) number = names.InternUserId(name);
    uint8_t status = code::NoErrors;
    identifiers.DeclareNamedConstant(number, stream, status);
    if (status != code::NoErrors) throw Ecerror(status);
}

}  // namespace zul::compiler
