/*
 * Classifies the characters of a C source line and converts between character and display columns.
 * CodeWalker::next sorts characters one at a time, asking charLiteralLength how far a literal
 * reaches, and lineCommentIndex relies on that sorting to ignore slashes that are not code. The
 * column functions share one tab-stop rule.
 */
#include "CSourceChars.h"

namespace zul {

// clang-format off
bool isWordDelimiter(QChar c) {
    switch (c.unicode()) {
        case '\t': case '\r': case '\n': case ' ':
        case '\'': case ',': case '.': case '/': case '?': case ';': case ':': case '`': case '"':
        case '<': case '>': case '[': case ']': case '{': case '}': case '-': case '=': case '\\':
        case '+': case '|': case '(': case ')': case '%': case '@': case '&': case '^': case '$':
        case '!': case '~': case '*':
            return true;
        default:
            return false;
    }
}
// clang-format on

qsizetype charLiteralLength(QStringView text, qsizetype i) {
    const qsizetype n = text.size();
    // The shortest literal takes three characters, so this bound also covers the reads at i + 1
    // and i + 2.
    if (i + 2 >= n || text[i] != u'\'') return 0;
    // For '\'' at i = 0 the search starts at 3, past the escaped quote at 2, and returns 4.
    if (text[i + 1] == u'\\') {
        // '\n', '\'', '\x41', '\101': the escaped character, then up to the closing quote.
        for (qsizetype k = i + 3; k < n; ++k)
            if (text[k] == u'\'') return k - i + 1;
        return 0;
    }
    if (text[i + 1] != u'\'' && text[i + 2] == u'\'') return 3;
    return 0;
}

bool CodeWalker::next() {
    if (next_ >= text_.size()) return false;
    index_ = next_++;
    const QChar c = text_[index_];
    // States already under way are tested before new openings, so the double quote in '"' stays
    // part of the literal and starts no string.
    if (literalLeft_ > 0) {
        --literalLeft_;
        kind_ = Kind::Literal;
    } else if (inString_) {
        kind_ = Kind::String;
        if (escaped_)
            escaped_ = false;
        else if (c == u'\\')
            escaped_ = true;
        else if (c == u'"')
            inString_ = false;
    } else if (escaped_) {
        escaped_ = false;
        kind_ = Kind::Escaped;
    } else if (c == u'"') {
        inString_ = true;
        kind_ = Kind::String;
    } else if (const qsizetype length = c == u'\'' ? charLiteralLength(text_, index_) : 0) {
        // The opening quote is reported by this call; for 'x' that leaves two characters to report
        // as Literal.
        literalLeft_ = length - 1;
        kind_ = Kind::Literal;
    } else {
        escaped_ = c == u'\\';
        kind_ = Kind::Code;
    }
    return true;
}

qsizetype lineCommentIndex(QStringView text) {
    CodeWalker walker(text);
    while (walker.next()) {
        const qsizetype k = walker.index();
        if (walker.kind() != CodeWalker::Kind::Code || text[k] != u'/' || k + 1 >= text.size()) continue;
        if (text[k + 1] == u'/') return k;
        if (text[k + 1] == u'*') {
            const qsizetype end = text.indexOf(u"*/", k + 2);
            if (end < 0) return -1;
            walker.skipTo(end + 2);
        }
    }
    return -1;
}

int displayWidth(QStringView text, qsizetype chars, int tabSize) {
    // Keeps the division below away from zero.
    if (tabSize < 1) tabSize = 1;
    int width = 0;
    for (qsizetype k = 0; k < chars && k < text.size(); ++k)
        width = text[k] == u'\t' ? (width / tabSize + 1) * tabSize : width + 1;
    // Columns past the text end count one each.
    if (chars > text.size()) width += int(chars - text.size());
    return width;
}

int leadingWhitespaceWidth(QStringView text, int tabSize) {
    qsizetype k = 0;
    while (k < text.size() && (text[k] == u' ' || text[k] == u'\t')) ++k;
    return displayWidth(text, k, tabSize);
}

int charColumnAtDisplay(QStringView text, int display, int tabSize) {
    if (tabSize < 1) tabSize = 1;
    int width = 0;
    for (qsizetype k = 0; k < text.size(); ++k) {
        const int next = text[k] == u'\t' ? (width / tabSize + 1) * tabSize : width + 1;
        // With tab size 4, the tab in "a\tb" covers display columns 2 to 4, so display 3 gives
        // character column 2.
        if (next >= display) return int(k) + 1;
        width = next;
    }
    return int(text.size()) + 1;
}

}  // namespace zul
