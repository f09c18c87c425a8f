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
// The scan runs from the top and is resumable: lines 1..scannedLines() are known, and a caller asks
// for more only as far as it needs them (the lines on the screen: scanTo) or in small slices while
// nothing else waits (scanSome), so a big text is coloured on the screen at once and the rest of
// its list comes later. An edit takes the scan back to its first changed line; the scan then stops
// at the first line behind the edit where the comment state equals the one the old list had there,
// and takes the old list's regions from there, moved by the change in the line count. The list,
// once complete, therefore always equals a full rescan, whatever made the edit (typing, cut, paste,
// undo, drop), and finding the regions of a known line reads no text.
#pragma once

#include "TextLines.h"

#include <climits>
#include <vector>

namespace zul {

struct CommentRegion {
    int startLine = 0;
    int startCol = 0;
    int endLine = 0;
    int endCol = 0;
    bool operator==(const CommentRegion&) const = default;
};

class CommentRegions {
public:
    // Empties the list and builds it from the whole text.
    void rescanAll(const TextLines& text);
    // Forgets the list: the text is scanned again from its first line as lines are asked for.
    void reset();
    // No regions and nothing to scan (a text that is not coloured).
    void clear();

    // Lines first..last of `text` replace lines first..last - lineDelta of the text the list was
    // built for (lineDelta: the change in the line count). The lines from `first` on are known
    // again once scanned.
    void linesChanged(const TextLines& text, int first, int last, int lineDelta);

    // Scans until lines 1..line are known (all of them for INT_MAX).
    void scanTo(const TextLines& text, int line);
    void completeScan(const TextLines& text) { scanTo(text, INT_MAX); }
    // Scans at most `lines` more lines; true when the whole list is known.
    bool scanSome(const TextLines& text, int lines);
    bool complete() const { return complete_; }
    // Lines 1..scannedLines() are known.
    int scannedLines() const { return complete_ ? INT_MAX : scanned_; }

    // The whole list once complete (rescanAll, completeScan); before that the regions that end on
    // known lines.
    const std::vector<CommentRegion>& regions() const { return regions_; }

    // For a known line: the column ranges of the regions that cover it, in order: from the start
    // column (1 when the region began on an earlier line) to the end column (lineLength when it
    // goes on).
    std::vector<ColumnRange> regionsOnLine(int line, int lineLength) const;
    // The first region covering a known line, or nullptr. A region whose end is not known yet
    // ends at line INT_MAX.
    const CommentRegion* firstRegionOnLine(int line) const;
    // True when the end of a known line lies inside a comment.
    bool inCommentAtLineEnd(int line) const;

private:
    // Index of the first region whose end line is at or after `line`. Consecutive lines (drawing
    // runs top to bottom) are answered from the last answer without a search.
    size_t firstEndingAtOrAfter(int line) const;
    // Scans line scanned_ + 1 (or takes the old list from there); false when the list is complete.
    bool scanNextLine(const TextLines& text);
    void finish(const TextLines& text);
    // Moves the old list past an edit of old lines first..oldLast that became first..last.
    void moveStale(int first, int oldLast, int lineDelta);

    std::vector<CommentRegion> regions_;
    bool complete_ = true;
    int scanned_ = 0;
    // The scanner at the start of line scanned_ + 1: inside the comment `open_` (its end unknown,
    // endLine INT_MAX) or not.
    bool inComment_ = false;
    CommentRegion open_;
    // The old list behind the scan, from staleFirst_ on, in today's line numbers. Its comment state
    // at the start of a line after dirtyEnd_ is what a scan of the old text found there; before
    // that it may be wrong.
    std::vector<CommentRegion> stale_;
    size_t staleFirst_ = 0;
    bool staleValid_ = false;
    int dirtyEnd_ = 0;
    mutable int cacheLine_ = 0;
    mutable size_t cacheIndex_ = 0;
};

// The regions of a text by a full scan.
std::vector<CommentRegion> ScanCommentRegions(const TextLines& text);

}  // namespace zul
