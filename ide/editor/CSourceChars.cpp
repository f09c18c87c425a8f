#include "CSourceChars.h"

namespace zul {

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

qsizetype charLiteralLength(QStringView text, qsizetype i) {
    const qsizetype n = text.size();
    if (i + 2 >= n || text[i] != u'\'') return 0;
    if (text[i + 1] == u'\\') {
        // '\n', '\'', '\x41', '\101': the escaped character, then up to the closing quote.
        for (qsizetype k = i + 3; k < n; ++k)
            if (text[k] == u'\'') return k - i + 1;
        return 0;
    }
    if (text[i + 1] != u'\'' && text[i + 2] == u'\'') return 3;
    return 0;
}

qsizetype lineCommentIndex(QStringView text) {
    const qsizetype n = text.size();
    bool inString = false;
    bool escaped = false;
    for (qsizetype k = 0; k < n; ++k) {
        const QChar c = text[k];
        if (escaped) {
            escaped = false;
        } else if (c == u'\\') {
            escaped = true;
        } else if (inString) {
            if (c == u'"') inString = false;
        } else if (c == u'"') {
            inString = true;
        } else if (c == u'\'') {
            if (qsizetype len = charLiteralLength(text, k)) k += len - 1;
        } else if (c == u'/' && k + 1 < n) {
            if (text[k + 1] == u'/') return k;
            if (text[k + 1] == u'*') {
                const qsizetype end = text.indexOf(u"*/", k + 2);
                if (end < 0) return -1;
                k = end + 1;
            }
        }
    }
    return -1;
}

int displayWidth(QStringView text, qsizetype chars, int tabSize) {
    if (tabSize < 1) tabSize = 1;
    int width = 0;
    for (qsizetype k = 0; k < chars && k < text.size(); ++k)
        width = text[k] == u'\t' ? (width / tabSize + 1) * tabSize : width + 1;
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
        if (next >= display) return int(k) + 1;
        width = next;
    }
    return int(text.size()) + 1;
}

}  // namespace zul
