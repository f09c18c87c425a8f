// The word at a column of a line, and the file a #include line names: what the editor pop-up menu,
// help and the debugger's value hints take from the caret's line.
//
// In: a line's text and a 1-based column (the caret sits before the character of that column).
// Out: the word of identifier characters (A-Z, a-z, 0-9, "_") around the caret with a "#" in front
// belonging to it, extended over the blanks and the next word after "#use" ("#use delay"), with its
// first and last column; nothing for no word, or for a word starting with a digit when digits are
// not allowed. The include file is the text between "<" and ">", else between the first two '"'.
#pragma once

#include <QString>

#include <optional>

namespace zul {

struct WordAtColumn {
    QString word;
    int first = 0;  // 1-based columns of the word's first and last character
    int last = 0;
    bool operator==(const WordAtColumn&) const = default;
};

std::optional<WordAtColumn> GetWordAt(const QString& text, int column, bool digitsAllowed);

// GetWordAtCaret: the caret line's text, at most 256 characters of it, and the word at the caret
// with digits allowed.
struct WordAtCaret {
    QString lineText;
    std::optional<WordAtColumn> word;
};
WordAtCaret GetWordAtCaret(const QString& lineText, int caretColumn);

std::optional<QString> IncludeFileOf(const QString& line);

}  // namespace zul
