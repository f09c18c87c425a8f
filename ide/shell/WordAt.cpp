/*
 * Finds the word around a column by walking outwards from the caret over ASCII letters, digits and
 * underscores, and picks the file name out of an include line by searching for its delimiters.
 * GetWordAtCaret cuts the line first and then relies on GetWordAt.
 */
#include "WordAt.h"

#include <algorithm>

namespace zul {

namespace {

bool isIdentifierChar(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
}

}  // namespace

std::optional<WordAtColumn> GetWordAt(const QString& text, int column, bool digitsAllowed) {
    if (text.isEmpty()) return std::nullopt;
    const int length = int(text.size());
    // A column of 0 or one past the line's end is clamped, so the scans below stay inside the
    // text.
    const int caret = std::clamp(column - 1, 0, length);  // index of the character after the caret
    int start = caret;
    while (start > 0 && isIdentifierChar(text[start - 1])) --start;
    if (start > 0 && text[start - 1] == u'#') --start;
    int end = caret;
    while (end < length && isIdentifierChar(text[end])) ++end;
    // In "#use delay" with column 3 the word is first "#use"; skipping the blank and taking
    // "delay" moves end from 4 to 10.
    if (text.mid(start, end - start).toUpper().startsWith(QLatin1String("#USE"))) {
        int next = end;
        while (next < length && (text[next] == u' ' || text[next] == u'\t')) ++next;
        int stop = next;
        while (stop < length && isIdentifierChar(text[stop])) ++stop;
        if (stop > next) end = stop;
    }
    const QString word = text.mid(start, end - start);
    if (word.isEmpty() || (!digitsAllowed && word[0].isDigit())) return std::nullopt;
    // end is exclusive and 0-based, which equals the 1-based last column.
    return WordAtColumn{word, start + 1, end};
}

WordAtCaret GetWordAtCaret(const QString& lineText, int caretColumn) {
    WordAtCaret result;
    result.lineText = lineText.left(256);
    result.word = GetWordAt(result.lineText, caretColumn, true);
    return result;
}

std::optional<QString> IncludeFileOf(const QString& line) {
    if (!line.toUpper().contains(QLatin1String("#INCLUDE"))) return std::nullopt;
    QString name;
    const int angle = int(line.indexOf(u'<'));
    if (angle >= 0) {
        // An unclosed "<" gives nothing, even if quotes follow.
        const int close = int(line.indexOf(u'>', angle + 1));
        if (close < 0) return std::nullopt;
        name = line.mid(angle + 1, close - angle - 1);
    } else {
        const int quote = int(line.indexOf(u'"'));
        const int close = quote < 0 ? -1 : int(line.indexOf(u'"', quote + 1));
        if (close < 0) return std::nullopt;
        name = line.mid(quote + 1, close - quote - 1);
    }
    if (name.isEmpty()) return std::nullopt;
    return name;
}

}  // namespace zul
