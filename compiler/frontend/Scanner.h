// The scanner: characters to tokens, with one token of look-ahead.
//
// In: the characters of the source reader. Out: tokens (a kind and a 32-bit value) for the parser,
// and the source positions that diagnostics report: the token being scanned, the error position and
// the token last taken. "#" starts a directive, which the directive dispatcher carries out at once.
// Identifiers are interned in the user-name table; keywords follow the #type settings.
//
// Built so far: white space, comments, line continuation, directives, identifiers and keywords,
// operators and punctuation, the end of input. Numbers, character and string literals, macro
// expansion and the assembler words come with the preprocessor.
#pragma once

#include "frontend/SourcePosition.h"
#include "frontend/Token.h"

#include <cstdint>
#include <string>

namespace zul::compiler {

class CompileSession;

class Scanner {
public:
    explicit Scanner(CompileSession& session);

    // Compile set-up: the look-ahead token becomes "nothing"; positions and type settings reset.
    void Reset();

    // The look-ahead token becomes the current one; status = 147, or its value for an error token;
    // then the next look-ahead token is scanned.
    void GetToken(uint8_t& kind, uint32_t& value, uint8_t& status);
    uint8_t PeekTokenKind() const { return lookAheadKind_; }
    uint32_t PeekTokenValue() const { return lookAheadValue_; }
    uint8_t lastTakenKind() const { return lastTakenKind_; }
    void SetLookAhead(uint8_t kind, uint32_t value = 0);
    void ScanToken();

    // Returns true and sets the look-ahead kind when the name is a keyword.
    bool LookupKeyword(const std::string& name);
    // The scanner's and #define's entry into the user-name table. Returns whether a name was created
    // (or an ordinary name became a #define name).
    bool RegisterName(const std::string& name, bool defineFlag, bool createFlag);

    void BeginTokenPosition();
    void SaveAndBeginTokenPosition();
    void EndTokenPosition();
    const SourcePosition& currentPosition() const { return current_; }
    const SourcePosition& errorPosition() const { return error_; }
    const SourcePosition& lastTakenPosition() const { return lastTaken_; }
    void setErrorPositionToCurrent() { error_ = current_; }

private:
    bool scanStep();
    void scanIdentifier(unsigned char first);
    bool scanOperator(unsigned char c);
    void skipBlockComment();
    void skipLineComment();
    void scanBackslash();
    void scanError(uint8_t code, const std::string& context);
    void notBuiltYet(const char* what);

    CompileSession& session_;
    uint8_t lookAheadKind_ = 1;
    uint32_t lookAheadValue_ = 0;
    uint8_t lastTakenKind_ = 1;
    SourcePosition current_;
    SourcePosition error_;
    SourcePosition lastTaken_;
    bool positionOpen_ = false;
    // The token kinds that int, long and short stand for (#type).
    uint8_t intKind_ = 9;
    uint8_t longKind_ = 10;
    uint8_t shortKind_ = 11;
};

}  // namespace zul::compiler
