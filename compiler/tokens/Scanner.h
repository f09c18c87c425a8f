// The scanner: characters to tokens, with one token of look-ahead.
//
// In: the characters of the source reader. Out: tokens (a kind and a 32-bit value) for the parser,
// with the width of an integer constant, the fraction digits of a number and the text of the last
// string literal beside them; and the source positions that diagnostics report: the token being
// scanned, the error position and the token last taken. "#" starts a directive, which the directive
// dispatcher carries out at once; a macro name pushes its replacement into the reader and is scanned
// again as text. Identifiers are interned in the user-name table; keywords follow the #type settings.
#pragma once

#include "SourcePosition.h"
#include "Token.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zul::compiler {

class Diagnostics;
class DirectiveHandler;
class Preprocessor;
class SourceReader;
class Target;
class UserNames;

// The name of a token kind in the compiler-debug log: the keyword in upper case, the operator's
// text, "Id", "Number:", "String:", "Eof", "Error", "Nothing", or "? Unknown token".
std::string TokenKindName(uint8_t kind);

// The type codes that #type gives short, int and long: 12 one bit, 13 eight, 14 sixteen, 15 32 bits.
// Until then they keep the token kinds 11, 9 and 10 of their keywords.
struct TypeCodes {
    uint8_t shortCode = 11;
    uint8_t intCode = 9;
    uint8_t longCode = 10;
};

class Scanner {
public:
    Scanner(const Target& target, SourceReader& reader, Diagnostics& diagnostics, UserNames& userNames,
            Preprocessor& preprocessor);
    // The directives a "#" is handed to, made after the scanner from the later tables.
    void setDirectiveHandler(DirectiveHandler& directives) { directives_ = &directives; }

    // Compile set-up: the look-ahead token becomes "nothing"; positions, modes and type settings reset.
    void Reset();

    // The look-ahead token becomes the current one; status = 147, or its value for an error token;
    // then the next look-ahead token is scanned.
    void GetToken(uint8_t& kind, uint32_t& value, uint8_t& status);
    // For the parsers: takes the look-ahead token and returns its kind; a scanning error becomes
    // `status` unless that already holds an error.
    uint8_t TakeToken(uint32_t& value, uint8_t& status);
    uint8_t PeekTokenKind() const { return lookAheadKind_; }
    uint32_t PeekTokenValue() const { return lookAheadValue_; }
    uint8_t lastTakenKind() const { return lastTakenKind_; }
    void SetLookAhead(uint8_t kind, uint32_t value = 0);
    void ScanToken();

    // The width of the last integer constant: 8, 16 or 32; 0 for a floating constant.
    uint8_t ConstantTokenWidth() const { return width_; }
    uint8_t GetFractionDigitCount() const { return fractionDigits_; }
    const std::string& GetLastStringLiteral() const { return lastStringLiteral_; }

    // Returns true and sets the look-ahead kind when the name is a keyword.
    bool LookupKeyword(const std::string& name);
    // The scanner's and #define's entry into the user-name table. Returns whether a name was created
    // (or an ordinary name became a #define name). A macro met without the define flag is expanded.
    bool RegisterName(const std::string& name, bool defineFlag, bool createFlag);

    // Between #asm and #endasm: "W", "F" and "ASIS" are constants, "." never starts a fraction and
    // ";" starts a comment.
    void SetAssemblerMode(bool on) { assemblerMode_ = on; }
    bool assemblerMode() const { return assemblerMode_; }
    void SetTypeCodes(const TypeCodes& codes) { typeCodes_ = codes; }
    const TypeCodes& typeCodes() const { return typeCodes_; }

    void BeginTokenPosition();
    void SaveAndBeginTokenPosition();
    void EndTokenPosition();
    const SourcePosition& currentPosition() const { return current_; }
    const SourcePosition& errorPosition() const { return error_; }
    const SourcePosition& lastTakenPosition() const { return lastTaken_; }
    void setErrorPositionToCurrent() { error_ = current_; }
    void setErrorPositionToLastTaken() { error_ = lastTaken_; }
    // 1 + the global line index of the error position; 1 + that of the token last taken.
    uint16_t CurrentLineIndex() const { return static_cast<uint16_t>(1 + error_.globalLine); }
    uint16_t TokenLineIndex() const { return static_cast<uint16_t>(1 + lastTaken_.globalLine); }

    // Everything about the tokens, kept while a #if line is scanned in the middle of another token.
    struct TokenState {
        uint8_t kind, lastTakenKind, width, fractionDigits;
        uint32_t value;
        std::string lastStringLiteral;
        SourcePosition current, error, lastTaken;
        bool positionOpen;
    };
    TokenState SaveTokenState() const;
    void RestoreTokenState(const TokenState& state);

private:
    bool scanStep();
    void scanIdentifier(unsigned char first);
    void scanDefinedOperator();
    bool scanAssemblerWord(const std::string& name);
    bool scanOperator(unsigned char c);
    void skipBlockComment();
    void skipLineComment();
    void scanBackslash();
    void scanError(uint8_t code, const std::string& context);

    // Literals (ScannerLiterals.cpp).
    void scanNumber(unsigned char first);
    void scanFloat(const std::string& digits);
    void scanIntegerSuffixes(uint64_t value);
    void scanCharacterConstant();
    void scanStringLiteral();
    // The character an escape stands for, the backslash already read; nothing for a line end.
    std::optional<unsigned char> readEscape();
    void numberError(uint8_t code, const std::string& context);

    const Target& target_;
    // The reader of the source text the literals are read from.
    SourceReader& reader_;
    Diagnostics& diagnostics_;
    UserNames& userNames_;
    Preprocessor& preprocessor_;
    DirectiveHandler* directives_ = nullptr;
    uint8_t lookAheadKind_ = 1;
    uint32_t lookAheadValue_ = 0;
    uint8_t width_ = 0;
    uint8_t fractionDigits_ = 0;
    std::string lastStringLiteral_;
    uint8_t lastTakenKind_ = 1;
    SourcePosition current_;
    SourcePosition error_;
    SourcePosition lastTaken_;
    bool positionOpen_ = false;
    bool assemblerMode_ = false;
    TypeCodes typeCodes_;
};

}  // namespace zul::compiler
