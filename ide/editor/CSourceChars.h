// Character rules of C source text shared by the editor engines.
//
// In: one line of text (and a tab size where display columns are asked for). Out: word delimiters,
// the length of a character literal, where a "//" comment starts, and the display columns of a line
// whose tab characters reach to the next tab stop.
#pragma once

#include <QStringView>

namespace zul {

// The editor's word delimiters: tab, CR, LF, blank and ' , . / ? ; : ` " < > [ ] { } - = \ + | ( ) %
// @ & ^ $ ! ~ *. "#" and "_" are word characters, so "#include" is one word.
bool isWordDelimiter(QChar c);

// The length of the character literal that starts at index i ('x', or '\' followed by an escape and
// the closing quote on the same line), 0 when no literal starts there. A quote or bracket between
// single quotes is a character, never the start of a string or a bracket.
qsizetype charLiteralLength(QStringView text, qsizetype i);

// Steps through the characters of one line and tells code from strings (quotes included) and
// character literals. A backslash outside a string is code and escapes the next character; inside
// a string it keeps the next character (a quote too) in the string. Strings end at the line end.
class CodeWalker {
public:
    enum class Kind { Code, Escaped, String, Literal };

    explicit CodeWalker(QStringView text, qsizetype from = 0, bool inString = false)
        : text_(text), next_(from), inString_(inString) {}

    // Moves to the next character; false past the end of the line.
    bool next();
    qsizetype index() const { return index_; }
    QChar character() const { return text_[index_]; }
    Kind kind() const { return kind_; }
    bool inString() const { return inString_; }
    // Goes on at `index`, outside any string.
    void skipTo(qsizetype index) {
        next_ = index;
        inString_ = false;
        escaped_ = false;
        literalLeft_ = 0;
    }

private:
    QStringView text_;
    qsizetype next_;
    qsizetype index_ = -1;
    bool inString_;
    bool escaped_ = false;
    qsizetype literalLeft_ = 0;
    Kind kind_ = Kind::Code;
};

// The index of the first "//" that lies outside strings, character literals and block comments
// opened on this line; -1 when there is none.
qsizetype lineCommentIndex(QStringView text);

// Display columns: a tab character reaches to the next multiple of tabSize.
// The display width of the first `chars` characters of text.
int displayWidth(QStringView text, qsizetype chars, int tabSize);
// The display width of the blanks and tabs that start the text.
int leadingWhitespaceWidth(QStringView text, int tabSize);
// The character column (1-based) that shows at display column `display`, or the one whose tab covers
// it; at most text length + 1.
int charColumnAtDisplay(QStringView text, int display, int tabSize);

}  // namespace zul
