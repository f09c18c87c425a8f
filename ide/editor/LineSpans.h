// How one line of C source is coloured: the same spans draw the editor's lines and printed pages.
//
// In: the line's characters, the column ranges of the comment regions on it (CommentRegions) and the
// marks drawn over the text (selection, the two flashed brackets). Out: column ranges, in order and
// without gaps from column 1 to the line's end, each with the colour element that draws it.
//
// Block comments come from the regions; a "//" outside strings and character literals colours the
// rest of the line; a word that begins with "#" is a preprocessor word; one of the 39 keywords
// (compared without case, under 11 characters) a keyword; strings and everything else take the Font
// pair. The selection is drawn over all of it, and the flashed brackets over what is not selected.
#pragma once

#include "TextLines.h"

#include <QStringView>
#include <vector>

namespace zul {

// The colour elements of the editor colour set, in their fixed order.
enum class ColorElement { Font = 0, Selection = 1, Comments = 2, Keywords = 3, Preprocessors = 4, BraceMatching = 5 };
constexpr int kColorElementCount = 6;

struct LineSpan {
    int from = 0;  // first column
    int to = 0;    // last column
    ColorElement element = ColorElement::Font;
    bool operator==(const LineSpan&) const = default;
};

struct LineMarks {
    ColumnRange selection{0, -1};  // the selected columns of this line; empty when to < from
    int brace1 = 0;                // columns of flashed brackets on this line, 0 for none
    int brace2 = 0;
};

// True for the 39 keywords (AUTO ... WHILE, INT1, INT8, INT16, INT32, ENTRY, INLINE, SEPARATE),
// compared without regard to case; a word of 11 or more characters is none.
bool IsKeyword(QStringView word);

std::vector<LineSpan> LineSpans(QStringView text, const std::vector<ColumnRange>& regions, const LineMarks& marks = {});

// The fill of a line of a file-compare result: a line starting with "D" (deleted) is red, one
// starting with "I" (inserted) green, on the screen or lighter on paper; others keep the Font pair.
enum class DiffLineKind { Plain, Deleted, Inserted };
DiffLineKind DiffLineKindOf(QStringView text);
// The fill colour as 0xRRGGBB.
unsigned DiffLineFill(DiffLineKind kind, bool printing);

}  // namespace zul
