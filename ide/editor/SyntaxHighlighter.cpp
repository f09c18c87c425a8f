/*
 * Applies the spans computed for one line as Qt character formats, looked up in a table indexed by
 * colour element. Setting colours or flashed brackets only stores them; a line shows them once Qt
 * runs highlightBlock for it again.
 */
#include "SyntaxHighlighter.h"

#include "LineSpans.h"
#include "QtColors.h"

namespace zul {

SyntaxHighlighter::SyntaxHighlighter(const CommentRegions& regions, QObject* parent)
    : QSyntaxHighlighter(parent), regions_(regions) {
    setColors(ColorSet().GetColorPairs());
}

void SyntaxHighlighter::setColors(const ColorPairs& pairs) {
    for (int element = 0; element < kColorElementCount; ++element) {
        QTextCharFormat format;
        format.setForeground(ToQColor(pairs[size_t(element)].foreground));
        format.setBackground(ToQColor(pairs[size_t(element)].background));
        formats_[size_t(element)] = format;
    }
}

void SyntaxHighlighter::setBraceFlash(TextPosition first, TextPosition second) {
    brace1_ = first;
    brace2_ = second;
}

void SyntaxHighlighter::highlightBlock(const QString& text) {
    const int line = currentBlock().blockNumber() + 1;
    LineMarks marks;
    if (brace1_.line == line) marks.brace1 = brace1_.column;
    if (brace2_.line == line) marks.brace2 = brace2_.column;
    for (const LineSpan& span : LineSpans(text, regions_.regionsOnLine(line, int(text.size())), marks)) {
        // Font spans get no format. A span's ends are 1-based and both included, while setFormat
        // wants a 0-based start and a length: 3 to 5 becomes start 2, length 3.
        if (span.element != ColorElement::Font)
            setFormat(span.from - 1, span.to - span.from + 1, formats_[size_t(span.element)]);
    }
    setCurrentBlockState(regions_.inCommentAtLineEnd(line) ? 1 : 0);
}

}  // namespace zul
