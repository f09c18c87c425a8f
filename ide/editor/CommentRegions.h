// The block comments of a C text, kept up to date while the text is edited.
//
// In: the text (TextLines) and, after each edit, which lines changed. Out: the list of comment
// regions in text order, never overlapping, and the column ranges of the regions on one line.
//
// A region runs from the "/" of its "/*" to the "/" of its "*/". The scan knows strings (a double
// quote not escaped by a backslash starts or ends one), character literals and "//" comments, so a
// "/*" inside them starts nothing. A comment still open at the end of the text ends on the last line
// at column length + 2.
//
// Upkeep after an edit rescans from the first changed line until the comment state at the start of
// a line behind the edit equals the one the old list had there; the regions after that point only
// move by the change in the line count. The list therefore always equals a full rescan, whatever
// made the edit (typing, cut, paste, undo, drop), and finding the regions of a line reads no text.
#pragma once

#include "TextLines.h"

#include <vector>

namespace zul {

struct CommentRegion {
    int startLine = 0;
    int startCol = 0;
    int endLine = 0;
    int endCol = 0;
    bool operator==(const CommentRegion&) const = default;
};

// The lines whose regions were scanned again by an update, both ends included.
struct LineRange {
    int first = 0;
    int last = 0;
};

class CommentRegions {
public:
    // Empties the list and builds it from the whole text.
    void rescanAll(const TextLines& text);
    void clear();

    // Lines first..last of `text` replace lines first..last - lineDelta of the text the list was
    // built for (lineDelta: the change in the line count). Returns the lines scanned again.
    LineRange linesChanged(const TextLines& text, int first, int last, int lineDelta);

    const std::vector<CommentRegion>& regions() const { return regions_; }

    // The column ranges of the regions that cover the line, in order: from the start column (1 when
    // the region began on an earlier line) to the end column (lineLength when it goes on).
    std::vector<ColumnRange> regionsOnLine(int line, int lineLength) const;
    // The first region covering the line, or nullptr.
    const CommentRegion* firstRegionOnLine(int line) const;
    // True when the end of the line lies inside a comment.
    bool inCommentAtLineEnd(int line) const;

private:
    // Index of the first region whose end line is at or after `line`. Consecutive lines (drawing
    // runs top to bottom) are answered from the last answer without a search.
    size_t firstEndingAtOrAfter(int line) const;

    std::vector<CommentRegion> regions_;
    mutable int cacheLine_ = 0;
    mutable size_t cacheIndex_ = 0;
};

// The regions of a text by a full scan.
std::vector<CommentRegion> ScanCommentRegions(const TextLines& text);

}  // namespace zul
