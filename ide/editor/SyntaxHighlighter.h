// Colours the lines of a syntax editor's document from LineSpans.
//
// In: each line's text (from Qt), the editor's comment regions, its colour pairs and the flashed
// bracket pair. Out: the character formats of the line, and as the line's state whether its end
// lies in a block comment, so Qt goes on to the next lines exactly while that state changes. A line
// is coloured from its own text and the regions alone; it never reads another line.
#pragma once

#include "CommentRegions.h"
#include "EditorOptions.h"

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include <array>

namespace zul {

class SyntaxHighlighter : public QSyntaxHighlighter {
public:
    SyntaxHighlighter(const CommentRegions& regions, QObject* parent);

    void setColors(const ColorPairs& pairs);
    // The flashed brackets; positions with line 0 are none.
    void setBraceFlash(TextPosition first, TextPosition second);

protected:
    void highlightBlock(const QString& text) override;

private:
    const CommentRegions& regions_;
    std::array<QTextCharFormat, kColorElementCount> formats_;
    TextPosition brace1_, brace2_;
};

}  // namespace zul
