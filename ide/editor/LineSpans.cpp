/*
 * Splits a line into coloured column ranges in two passes. LineSpans first walks from left to
 * right, giving comment regions their colour and passing the code between them to colorCodeSpan,
 * which carries the string state from one stretch to the next. The brackets and the selection are
 * then laid over the finished spans by overlay. Both passes build their result through SpanList,
 * so neighbouring ranges of one element come out as a single span.
 */
#include "LineSpans.h"

#include "CSourceChars.h"

#include <algorithm>
#include <array>

namespace zul {

namespace {

// IsKeyword searches this table by halving, so it must stay sorted character by character; that is
// why INT16 and INT32 come before INT8.
constexpr std::array<const char*, 39> kKeywords = {
    "AUTO",   "BREAK",  "CASE",   "CHAR",    "CONST",    "CONTINUE", "DEFAULT",  "DO",       "DOUBLE", "ELSE",
    "ENTRY",  "ENUM",   "EXTERN", "FLOAT",   "FOR",      "GOTO",     "IF",       "INLINE",   "INT",    "INT1",
    "INT16",  "INT32",  "INT8",   "LONG",    "REGISTER", "RETURN",   "SEPARATE", "SHORT",    "SIGNED", "SIZEOF",
    "STATIC", "STRUCT", "SWITCH", "TYPEDEF", "UNION",    "UNSIGNED", "VOID",     "VOLATILE", "WHILE",
};

// Builds the spans in column order, merging neighbours of one element.
class SpanList {
public:
    void add(int from, int to, ColorElement element) {
        // Callers pass empty ranges freely, for instance when a keyword starts exactly at the
        // pending column.
        if (to < from) return;
        if (!spans_.empty() && spans_.back().element == element && spans_.back().to + 1 == from) {
            spans_.back().to = to;
            return;
        }
        spans_.push_back({from, to, element});
    }
    std::vector<LineSpan>& spans() { return spans_; }

private:
    std::vector<LineSpan> spans_;
};

// Colours the code columns from..to (1-based): strings, "//" comments, "#" words and keywords.
// Returns false when a "//" comment took the rest of the line.
bool colorCodeSpan(QStringView text, int from, int to, bool& inString, SpanList& out) {
    int pending = from;     // first column not yet added
    int tokenStart = from;  // first column of the current word
    // Closes the word that ends at tokenEnd. A plain word adds nothing and stays pending, so it
    // joins the Font text around it. With pending at 1 and "int" in columns 5 to 7, this adds Font
    // 1..4 and Keywords 5..7, and pending becomes 8.
    auto endToken = [&](int tokenEnd) {
        if (tokenEnd < tokenStart) return;
        const QStringView word = text.mid(tokenStart - 1, tokenEnd - tokenStart + 1);
        ColorElement element = ColorElement::Font;
        if (word.startsWith(u'#'))
            element = ColorElement::Preprocessors;
        else if (word.size() >= 2 && IsKeyword(word))
            element = ColorElement::Keywords;
        if (element == ColorElement::Font) return;
        out.add(pending, tokenStart - 1, ColorElement::Font);
        out.add(tokenStart, tokenEnd, element);
        pending = tokenEnd + 1;
    };
    // The view is cut at the last column but starts at column 1, so walker indexes are line
    // indexes and column = index + 1.
    CodeWalker walker(text.left(to), from - 1, inString);
    while (walker.next()) {
        const int col = int(walker.index()) + 1;
        const QChar c = walker.character();
        const auto kind = walker.kind();
        // Characters in quotes never form words; they stay pending and are added as Font later.
        if (kind == CodeWalker::Kind::String || kind == CodeWalker::Kind::Literal) {
            endToken(col - 1);
            tokenStart = col + 1;
            continue;
        }
        if (kind == CodeWalker::Kind::Code && c == u'/' && col < int(text.size()) && text[col] == u'/') {
            endToken(col - 1);
            out.add(pending, col - 1, ColorElement::Font);
            // Runs to the end of the line, not just to the end of this stretch, so the caller must
            // add nothing after a false result.
            out.add(col, int(text.size()), ColorElement::Comments);
            return false;
        }
        if (isWordDelimiter(c)) {
            endToken(col - 1);
            tokenStart = col + 1;
        }
    }
    inString = walker.inString();
    endToken(to);
    out.add(pending, to, ColorElement::Font);
    return true;
}

// Lays `mark` over the spans for columns from..to.
void overlay(std::vector<LineSpan>& spans, int from, int to, ColorElement mark) {
    std::vector<LineSpan> result;
    for (const LineSpan& s : spans) {
        if (s.to < from || s.from > to) {
            result.push_back(s);
            continue;
        }
        // A span is cut into up to three pieces: 1..10 under a mark at 4..6 becomes 1..3, the
        // marked 4..6, and 7..10.
        if (s.from < from) result.push_back({s.from, from - 1, s.element});
        result.push_back({std::max(s.from, from), std::min(s.to, to), mark});
        if (s.to > to) result.push_back({to + 1, s.to, s.element});
    }
    SpanList merged;
    for (const LineSpan& s : result) merged.add(s.from, s.to, s.element);
    spans = std::move(merged.spans());
}

}  // namespace

bool IsKeyword(QStringView word) {
    // The longest keyword in the table has 8 characters, so this limit excludes none of them.
    if (word.size() >= 11 || word.isEmpty()) return false;
    int low = 0;
    int high = int(kKeywords.size()) - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const int order = word.compare(QLatin1StringView(kKeywords[middle]), Qt::CaseInsensitive);
        if (order == 0) return true;
        if (order < 0)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return false;
}

std::vector<LineSpan> LineSpans(QStringView text, const std::vector<ColumnRange>& regions, const LineMarks& marks) {
    const int length = int(text.size());
    SpanList out;
    bool inString = false;
    int col = 1;
    bool open = true;  // false once a "//" comment took the rest of the line
    for (const ColumnRange& region : regions) {
        const int from = std::max(region.from, col);
        // A region may reach past the end of the line, so it is cut to the line's length.
        const int to = std::min(region.to, length);
        if (from > length) break;
        if (!colorCodeSpan(text, col, from - 1, inString, out)) {
            open = false;
            break;
        }
        out.add(from, to, ColorElement::Comments);
        col = to + 1;
    }
    if (open && col <= length) colorCodeSpan(text, col, length, inString, out);

    std::vector<LineSpan>& spans = out.spans();
    const int selFrom = std::max(1, marks.selection.from);
    const int selTo = std::min(length, marks.selection.to);
    for (int brace : {marks.brace1, marks.brace2}) {
        // A bracket inside the selection is left out, as the selection is laid over it anyway.
        if (brace >= 1 && brace <= length && !(brace >= selFrom && brace <= selTo))
            overlay(spans, brace, brace, ColorElement::BraceMatching);
    }
    if (selFrom <= selTo) overlay(spans, selFrom, selTo, ColorElement::Selection);
    // spans is a reference into out, so a plain return would copy the vector.
    return std::move(spans);
}

DiffLineKind DiffLineKindOf(QStringView text) {
    if (text.startsWith(u'D')) return DiffLineKind::Deleted;
    if (text.startsWith(u'I')) return DiffLineKind::Inserted;
    return DiffLineKind::Plain;
}

// Plain returns 0, which is also the value of black, so the kind has to be tested before the
// result is used as a fill.
unsigned DiffLineFill(DiffLineKind kind, bool printing) {
    switch (kind) {
    case DiffLineKind::Deleted:
        return printing ? 0xFF8080 : 0xFF0000;
    case DiffLineKind::Inserted:
        return printing ? 0x00B000 : 0x008000;
    case DiffLineKind::Plain:
        break;
    }
    return 0;
}

}  // namespace zul
