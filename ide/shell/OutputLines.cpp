/*
 * Takes apart lines of the error and find lists by their punctuation and converts compiler columns
 * to editor columns. ErrorLinePosition and FindResultPosition cut out the position field with
 * fieldBeforeColon and let positionOfField read its numbers, while the MPLAB form has its own
 * path. ErrorMessageName works on a message text and its result can be looked up in the source
 * line by NameColumns. Every function depends on its arguments alone, and a line that does not fit
 * gives an empty result rather than a guessed position.
 */
#include "OutputLines.h"

#include <algorithm>

namespace zul {

namespace {

// A line that starts with a dot must have its quote at index 4, right after three dots and a
// blank, so other text beginning with a dot is not followed.
bool followedStart(const QString& line) {
    if (line.isEmpty()) return false;
    const QChar first = line[0];
    if (first == QLatin1Char('.')) return line.size() > 4 && line[4] == QLatin1Char('"');
    return first == QLatin1Char('*') || first == QLatin1Char('-') || first == QLatin1Char('>');
}

// The whole text must be a number: "12)" fails, which is why callers drop the closing parenthesis
// before they pass a field on.
std::optional<int> number(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok) return std::nullopt;
    return value;
}

// "12" or "12(5,9": the field before the first ":" of `rest` (from its last blank before that ":").
std::optional<SourcePosition> positionOfField(const QString& field) {
    SourcePosition p;
    const int open = field.indexOf(QLatin1Char('('));
    if (open < 0) {
        const auto line = number(field);
        if (!line) return std::nullopt;
        p.line = *line;
        return p;
    }
    const int comma = field.indexOf(QLatin1Char(','), open);
    if (comma < 0) return std::nullopt;
    const auto line = number(field.left(open));
    const auto first = number(field.mid(open + 1, comma - open - 1));
    const auto last = number(field.mid(comma + 1));
    if (!line || !first || !last) return std::nullopt;
    p.line = *line;
    p.firstColumn = *first;
    p.lastColumn = *last;
    return p;
}

// The text between the last blank before the first ":" of `rest` and that ":".
std::optional<QString> fieldBeforeColon(const QString& rest) {
    const int colon = rest.indexOf(QLatin1Char(':'));
    if (colon < 0) return std::nullopt;
    const int blank = rest.lastIndexOf(QLatin1Char(' '), colon);
    if (blank < 0) return std::nullopt;
    return rest.mid(blank + 1, colon - blank - 1);
}

int utf8Bytes(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// Error[12]   <file> <line> : <message>, the form of error format 1 for every severity.
std::optional<SourcePosition> mplabPosition(const QString& line) {
    const int close = line.indexOf(QLatin1Char(']'));
    if (close < 0) return std::nullopt;
    const QString rest = line.mid(close + 1);
    const int separator = rest.indexOf(QLatin1String(" : "));
    if (separator < 0) return std::nullopt;
    const QString head = rest.left(separator).trimmed();
    const int blank = head.lastIndexOf(QLatin1Char(' '));
    if (blank < 0) return std::nullopt;
    const auto number = positionOfField(head.mid(blank + 1));
    // A first column of 0 or more means the field had a column pair, which this form does not
    // carry.
    if (!number || number->firstColumn >= 0) return std::nullopt;
    SourcePosition p = *number;
    p.file = head.left(blank).trimmed();
    p.message = rest.mid(separator + 3);
    if (p.file.isEmpty()) return std::nullopt;
    return p;
}

// Limited to ASCII because isLetterOrNumber() alone would also accept accented and other
// non-English letters.
bool isNameCharacter(QChar c) { return c == QLatin1Char('_') || (c.unicode() < 0x80 && c.isLetterOrNumber()); }

}  // namespace

std::optional<SourcePosition> ErrorLinePosition(const QString& line) {
    if (line.startsWith(QLatin1String("Error["))) return mplabPosition(line);
    if (!followedStart(line)) return std::nullopt;
    const int open = line.indexOf(QLatin1Char('"'));
    const int close = open < 0 ? -1 : line.indexOf(QLatin1Char('"'), open + 1);
    if (close < 0) return std::nullopt;
    // The search starts after the closing quote, so a colon or blank in the file name cannot be
    // mistaken for the end of the position.
    const auto field = fieldBeforeColon(line.mid(close + 1));
    if (!field) return std::nullopt;
    QString text = *field;
    if (text.contains(QLatin1Char('('))) {
        if (!text.endsWith(QLatin1Char(')'))) return std::nullopt;
        text.chop(1);
    }
    auto position = positionOfField(text);
    if (position) {
        position->file = line.mid(open + 1, close - open - 1);
        const QString rest = line.mid(close + 1);
        position->message = rest.mid(rest.indexOf(QLatin1Char(':')) + 1).trimmed();
    }
    return position;
}

QString ErrorMessageName(const QString& message) {
    int end = int(message.size());
    while (end > 0 && message[end - 1] == QLatin1Char(' ')) --end;
    int start = end;
    while (start > 0 && isNameCharacter(message[start - 1])) --start;
    // In "Undefined identifier   count" the name runs from 23 to 28 with blanks at 21 and 22, so
    // "count" is returned. Without the two-blank rule the last word of an ordinary sentence would
    // pass for a name.
    if (start == end || start < 2 || message[start].isDigit()) return {};
    if (message[start - 1] != QLatin1Char(' ') || message[start - 2] != QLatin1Char(' ')) return {};
    return message.mid(start, end - start);
}

std::optional<std::pair<int, int>> NameColumns(const QString& lineText, const QString& name, int near) {
    if (name.isEmpty()) return std::nullopt;
    std::optional<int> before, after;  // 0-based places of whole-word occurrences
    for (int at = int(lineText.indexOf(name)); at >= 0; at = int(lineText.indexOf(name, at + 1))) {
        const int end = at + int(name.size());
        if ((at > 0 && isNameCharacter(lineText[at - 1])) || (end < lineText.size() && isNameCharacter(lineText[end])))
            continue;
        // before is overwritten by each later hit, after keeps the first one. For "count" in "x =
        // count + count;" the hits are at 4 and 12; with near 10 the first wins and the columns
        // are 5 and 10.
        if (at + 1 <= near)
            before = at;
        else if (!after)
            after = at;
    }
    const std::optional<int> at = before ? before : after;
    if (!at) return std::nullopt;
    return std::pair<int, int>{*at + 1, *at + 1 + int(name.size())};
}

std::optional<SourcePosition> FindResultPosition(const QString& text) {
    if (!followedStart(text)) return std::nullopt;
    const int at = text.indexOf(QLatin1String("\" Line "));
    if (at < 0) return std::nullopt;
    // Skipping 5 characters lands on the "e" of "Line", which keeps the blank before the number
    // that fieldBeforeColon needs.
    const auto field = fieldBeforeColon(text.mid(at + 5));
    if (!field || !field->endsWith(QLatin1Char(')'))) return std::nullopt;
    auto position = positionOfField(field->chopped(1));
    if (!position || position->firstColumn < 0) return std::nullopt;
    return position;
}

// The digits are looked for after the word "Error", so "*** Error 12" and the old form's "Error
// #12" both give 1012, and the line number before the latter is passed over.
std::optional<int> MessageHelpNumber(const QString& line) {
    if (line.isEmpty()) return std::nullopt;
    const QChar first = line[0];
    if (first != QLatin1Char('*') && first != QLatin1Char('-') && first != QLatin1Char('>')) return std::nullopt;
    const int error = line.indexOf(QLatin1String("Error"));
    if (error < 0) return std::nullopt;
    int i = error;
    while (i < line.size() && !line[i].isDigit()) ++i;
    int end = i;
    while (end < line.size() && line[end].isDigit()) ++end;
    const auto n = number(line.mid(i, end - i));
    if (!n) return std::nullopt;
    return *n + 1000;
}

// Walks the line adding up what each character costs the compiler. For a tab, "é" and "=" in UTF-8
// the costs are 0, 2 and 1, so column 2 is the "=" at editor column 3, and column 1, inside the
// "é", gives 2.
int CharacterColumnOfCompilerColumn(const QString& lineText, int column, bool utf8) {
    int counted = 0;  // compiler columns before the character at `i`: its own column
    int i = 0;
    while (i < lineText.size()) {
        char32_t c = lineText[i].unicode();
        int length = 1;
        // A surrogate pair is one character to the compiler but two QChars here, so its bytes are
        // counted once and i moves by 2.
        if (lineText[i].isHighSurrogate() && i + 1 < lineText.size() && lineText[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(lineText[i], lineText[i + 1]);
            length = 2;
        }
        const int units = c < 0x20 ? 0 : utf8 ? utf8Bytes(c) : 1;
        // Characters that cost nothing are never the answer: with a leading tab, column 0 is the
        // character after the tab.
        if (units > 0 && column < counted + units) return i + 1;
        counted += units;
        i += length;
    }
    // In "abc" column 5 lies 2 past the counted 3, so the result is 3 + 1 + 2 = 6.
    return int(lineText.size()) + 1 + std::max(0, column - counted);
}

}  // namespace zul
