// The literals of the scanner: integer and floating constants, character constants and string
// literals with their escapes.
//
// In: the first character of the literal (already read) and the reader's characters after it. Out:
// the look-ahead token: kind 42 with the value and its width (8, 16 or 32 bits), kind 43 with the
// target float, or kind 44 with the text kept as the last string literal. An integer constant that
// does not fit 32 bits is error 90: no digit is ever dropped or left over for the next token.
#include "CharacterClass.h"
#include "ErrorTable.h"
#include "PicFloat.h"
#include "Scanner.h"
#include "SourceReader.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace zul::compiler {

namespace {

constexpr uint64_t kLargest32 = 0xFFFFFFFF;
const char* const kFloatRange = "Real must be 1.5E-45 to 3.4E38";

// The value of c as a digit of the base, or -1.
int digitValue(unsigned char c, unsigned base) {
    int value = -1;
    if (IsDigit(c))
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value >= 0 && static_cast<unsigned>(value) < base ? value : -1;
}

bool isOneOf(unsigned char c, char upper) { return c == upper || c == upper - 'A' + 'a'; }

}  // namespace

// After an error the rest of the malformed number goes too, so it does not come back as a token.
void Scanner::numberError(uint8_t code, const std::string& context) {
    SourceReader& reader = reader_;
    while (IsNameChar(reader.PeekChar())) reader.ReadCharT();
    scanError(code, context);
}

void Scanner::scanNumber(unsigned char first) {
    SourceReader& reader = reader_;
    fractionDigits_ = 0;
    const unsigned char next = reader.PeekChar();
    unsigned base = 10;
    if (first == '0' && (isOneOf(next, 'X') || isOneOf(next, 'B'))) {
        base = isOneOf(next, 'X') ? 16 : 2;
        reader.ReadChar();
    } else if (first == '0' && next != '.') {
        base = 8;
    }

    std::string text(1, static_cast<char>(first));
    if (base != 10) text.clear();
    uint64_t value = base == 8 ? 0 : (first == '.' ? 0 : static_cast<uint64_t>(first - '0'));
    bool tooLarge = false;
    while (digitValue(reader.PeekChar(), base) >= 0) {
        const unsigned char digit = reader.ReadCharT();
        if (first == '.') ++fractionDigits_;
        text += static_cast<char>(digit);
        value = value * base + static_cast<unsigned>(digitValue(digit, base));
        if (value > kLargest32) {
            tooLarge = true;
            value = kLargest32;
        }
    }
    if ((base == 16 || base == 2) && text.empty()) return numberError(code::NumericExpressionExpected, "");
    if (base == 8 && (reader.PeekChar() == '8' || reader.PeekChar() == '9'))
        return numberError(code::NumericExpressionExpected, "");

    bool floating = first == '.';
    if (base == 10 && !assemblerMode_ && (first == '.' || reader.PeekChar() == '.')) {
        floating = true;
        if (first != '.') text += static_cast<char>(reader.ReadChar());
        while (IsDigit(reader.PeekChar())) {
            text += static_cast<char>(reader.ReadCharT());
            ++fractionDigits_;
        }
    }
    if (base == 10 && isOneOf(reader.PeekChar(), 'E')) {
        floating = true;
        text += static_cast<char>(reader.ReadChar());
        if (reader.PeekChar() == '+' || reader.PeekChar() == '-') text += static_cast<char>(reader.ReadChar());
        if (!IsDigit(reader.PeekChar())) return numberError(code::NumericExpressionExpected, "");
        while (IsDigit(reader.PeekChar())) text += static_cast<char>(reader.ReadCharT());
    }
    if (isOneOf(reader.PeekChar(), 'F')) {
        reader.ReadChar();
        if (!floating) text = std::to_string(value);
        floating = true;
    }
    if (floating) return scanFloat(text);
    if (tooLarge) return numberError(code::ConstantOutOfRange, "");
    scanIntegerSuffixes(value);
}

void Scanner::scanFloat(const std::string& digits) {
    SourceReader& reader = reader_;
    if (isOneOf(reader.PeekChar(), 'F') || isOneOf(reader.PeekChar(), 'L')) reader.ReadChar();
    double value = 0;
    const std::string text = digits.front() == '.' ? "0" + digits : digits;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    const float single = static_cast<float>(value);
    if (error != std::errc() || !std::isfinite(single) || (value != 0 && single == 0))
        return scanError(code::ConstantOutOfRange, kFloatRange);
    lookAheadKind_ = token::FloatConstant;
    lookAheadValue_ = FloatToPicFloat(value);
    width_ = 0;
}

// Suffixes, any case: an optional U, then an optional L and an optional U after it. With L a value
// below 0x100 is a 16-bit constant.
void Scanner::scanIntegerSuffixes(uint64_t value) {
    SourceReader& reader = reader_;
    lookAheadKind_ = token::IntegerConstant;
    lookAheadValue_ = static_cast<uint32_t>(value);
    width_ = value < 0x100 ? 8 : (value < 0x10000 ? 16 : 32);
    if (isOneOf(reader.PeekChar(), 'U')) reader.ReadChar();
    if (isOneOf(reader.PeekChar(), 'L')) {
        reader.ReadChar();
        if (width_ == 8) width_ = 16;
        if (isOneOf(reader.PeekChar(), 'U')) reader.ReadChar();
    }
}

std::optional<unsigned char> Scanner::readEscape() {
    SourceReader& reader = reader_;
    const unsigned char c = reader.ReadCharT();
    switch (c) {
    case 'n':
        return 10;
    case 'r':
        return 13;
    case 't':
        return 9;
    case 'a':
        return 7;
    case 'b':
        return 8;
    case 'f':
        return 12;
    case 'v':
        return 11;
    case kLineEnd:
        if (reader.PeekChar() == kLineEnd) reader.ReadChar();
        return std::nullopt;
    default:
        break;
    }
    if (isOneOf(c, 'X')) {
        unsigned value = 0;
        for (int n = 0; n < 2 && digitValue(reader.PeekChar(), 16) >= 0; ++n)
            value = value * 16 + static_cast<unsigned>(digitValue(reader.ReadCharT(), 16));
        return static_cast<unsigned char>(value);
    }
    if (c >= '0' && c <= '7') {
        unsigned value = c - '0';
        for (int n = 0; n < 2 && digitValue(reader.PeekChar(), 8) >= 0; ++n)
            value = value * 8 + static_cast<unsigned>(digitValue(reader.ReadCharT(), 8));
        return static_cast<unsigned char>(value & 0xFF);
    }
    return c;  // a backslash, quotes, "?" and any other character stand for themselves
}

void Scanner::scanCharacterConstant() {
    SourceReader& reader = reader_;
    unsigned char c = reader.ReadCharT();
    if (c == kLineEnd || c == kEndOfInput) return scanError(code::CharacterConstantIncorrect, "");
    if (c == '\\') {
        const std::optional<unsigned char> escaped = readEscape();
        c = escaped ? *escaped : reader.ReadCharT();
    }
    if (reader.PeekChar() != '\'') {
        // The rest of the constant up to its closing quote on this line goes with the error.
        while (reader.PeekChar() != '\'' && reader.PeekChar() != kLineEnd && reader.PeekChar() != kEndOfInput)
            reader.ReadChar();
        if (reader.PeekChar() == '\'') reader.ReadChar();
        return scanError(code::CharacterConstantIncorrect, "");
    }
    reader.ReadChar();
    lookAheadKind_ = token::IntegerConstant;
    lookAheadValue_ = c;
    width_ = 8;
}

// Characters up to the closing double quote (or the end of input); white space and line ends after
// it are passed over, and a further double quote continues the same literal. A literal that follows
// a string literal the parser has just taken is added to that one's text.
void Scanner::scanStringLiteral() {
    SourceReader& reader = reader_;
    std::string text;
    for (;;) {
        const unsigned char c = reader.PeekChar();
        if (c == kEndOfInput) break;
        reader.ReadCharT();
        if (c == '\\') {
            if (const std::optional<unsigned char> escaped = readEscape()) text += static_cast<char>(*escaped);
            continue;
        }
        if (c != '"') {
            text += static_cast<char>(c);
            continue;
        }
        while (reader.PeekChar() == ' ' || reader.PeekChar() == '\t' || reader.PeekChar() == kLineEnd)
            reader.ReadChar();
        if (reader.PeekChar() != '"') break;
        reader.ReadChar();
    }
    if (lastTakenKind_ == token::StringLiteral) {
        lastStringLiteral_ += text;
        lookAheadKind_ = token::Nothing;
        return;
    }
    lastStringLiteral_ = text;
    lookAheadKind_ = token::StringLiteral;
    lookAheadValue_ = 0;
}

}  // namespace zul::compiler
