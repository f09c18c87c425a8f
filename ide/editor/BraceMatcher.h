// The partner of a parenthesis, square bracket or curly brace in C source text.
//
// In: the text, the position of a bracket and the lines the search may read. Out: the position of
// its partner, or nothing. An opening bracket searches forward, a closing one backward; brackets
// inside double-quoted strings, block comments, "//" comments and character literals do not count.
// Going backward, a partner after "//" on its line is passed over, and a bracket that itself lies
// after "//" has no partner.
#pragma once

#include "TextLines.h"

#include <optional>

namespace zul {

bool isBracket(QChar c);

// The bracket column the caret stands on: the character at the caret column, or when that is no
// bracket the one before it; nothing when neither is a bracket.
std::optional<int> BracketColumnAtCaret(QStringView line, int caretColumn);

class BraceMatcher {
public:
    // Searches from the bracket at `from`; reads only lines firstLine..lastLine.
    static std::optional<TextPosition> FindPartner(const TextLines& text, TextPosition from, int firstLine,
                                                   int lastLine);
};

}  // namespace zul
