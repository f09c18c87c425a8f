#include "CommentRegions.h"

#include "CSourceChars.h"

#include <algorithm>

namespace zul {

namespace {

// The index of a "/*" at or after `from` that lies outside strings and character literals and
// before any "//"; -1 when there is none. Strings do not go on past the end of the line.
qsizetype findCommentStartOutsideStrings(QStringView text, qsizetype from) {
    // Most lines hold no "/" at all: nothing to walk.
    if (text.indexOf(u'/', from) < 0) return -1;
    CodeWalker walker(text, from);
    while (walker.next()) {
        const qsizetype k = walker.index();
        if (walker.kind() != CodeWalker::Kind::Code || text[k] != u'/' || k + 1 >= text.size()) continue;
        if (text[k + 1] == u'*') return k;
        if (text[k + 1] == u'/') return -1;
    }
    return -1;
}

// Scans one line from the state (in a comment: `open`), appending the regions it closes.
void scanLine(QStringView text, int line, bool& inComment, CommentRegion& open, std::vector<CommentRegion>& out) {
    qsizetype k = 0;
    for (;;) {
        if (!inComment) {
            const qsizetype start = findCommentStartOutsideStrings(text, k);
            if (start < 0) return;
            open = CommentRegion{line, int(start) + 1, INT_MAX, 0};
            inComment = true;
            k = start + 2;
        }
        const qsizetype end = text.indexOf(u"*/", k);
        if (end < 0) return;
        open.endLine = line;
        open.endCol = int(end) + 2;
        out.push_back(open);
        inComment = false;
        k = end + 2;
    }
}

// Index of the first region ending at or after `line` in a sorted list.
size_t lowerBoundByEnd(const std::vector<CommentRegion>& list, int line) {
    return size_t(
        std::partition_point(list.begin(), list.end(), [line](const CommentRegion& r) { return r.endLine < line; }) -
        list.begin());
}

}  // namespace

std::vector<CommentRegion> ScanCommentRegions(const TextLines& text) {
    CommentRegions regions;
    regions.rescanAll(text);
    return regions.regions();
}

void CommentRegions::rescanAll(const TextLines& text) {
    reset();
    completeScan(text);
}

void CommentRegions::reset() {
    regions_.clear();
    stale_.clear();
    staleFirst_ = 0;
    staleValid_ = false;
    complete_ = false;
    scanned_ = 0;
    inComment_ = false;
    dirtyEnd_ = 0;
    cacheLine_ = 0;
}

void CommentRegions::clear() {
    reset();
    complete_ = true;
}

void CommentRegions::moveStale(int first, int oldLast, int lineDelta) {
    // Regions that end inside the edit no longer matter (the scan cannot stop before the edit's
    // end); the others end behind it. A start inside the edit only has to stay before its end.
    // In place: the list keeps its memory from edit to edit.
    size_t out = 0;
    for (size_t k = staleFirst_; k < stale_.size(); ++k) {
        CommentRegion r = stale_[k];
        if (r.endLine <= oldLast) continue;
        r.endLine += lineDelta;
        r.startLine = r.startLine > oldLast ? r.startLine + lineDelta : std::min(r.startLine, first);
        stale_[out++] = r;
    }
    stale_.resize(out);
    staleFirst_ = 0;
}

void CommentRegions::linesChanged(const TextLines& text, int first, int last, int lineDelta) {
    const int count = text.lineCount();
    first = std::clamp(first, 1, count);
    last = std::clamp(last, first, count);
    const int oldLast = last - lineDelta;
    cacheLine_ = 0;
    if (complete_) {
        // The whole old list becomes the one the scan compares with.
        const size_t head = lowerBoundByEnd(regions_, first);
        stale_.assign(regions_.begin() + ptrdiff_t(head), regions_.end());
        staleFirst_ = 0;
        staleValid_ = true;
        regions_.resize(head);
        inComment_ = !stale_.empty() && stale_.front().startLine < first;
        if (inComment_) open_ = {stale_.front().startLine, stale_.front().startCol, INT_MAX, 0};
        moveStale(first, oldLast, lineDelta);
        complete_ = false;
        scanned_ = first - 1;
        dirtyEnd_ = last;
        return;
    }
    // A scan is under way. The old list (when there is one) is moved past the edit; the scan can
    // stop only behind everything it has not compared yet.
    int dirtyEnd = dirtyEnd_ > oldLast ? dirtyEnd_ + lineDelta : dirtyEnd_;
    if (first <= scanned_) {
        // The known lines from `first` on are scanned again.
        dirtyEnd = std::max(dirtyEnd, scanned_ > oldLast ? scanned_ + lineDelta : scanned_);
        const size_t head = lowerBoundByEnd(regions_, first);
        const bool reopen = head < regions_.size() && regions_[head].startLine < first;
        const CommentRegion crossing = reopen ? regions_[head] : CommentRegion{};
        regions_.resize(head);
        if (reopen) {
            inComment_ = true;
            open_ = {crossing.startLine, crossing.startCol, INT_MAX, 0};
        } else if (inComment_ && open_.startLine >= first) {
            inComment_ = false;
        }
        scanned_ = first - 1;
    }
    if (staleValid_) moveStale(first, oldLast, lineDelta);
    dirtyEnd_ = std::max(dirtyEnd, last);
}

void CommentRegions::finish(const TextLines& text) {
    if (inComment_) {
        const int lastLine = text.lineCount();
        open_.endLine = lastLine;
        open_.endCol = int(text.line(lastLine).size()) + 2;
        regions_.push_back(open_);
        inComment_ = false;
    }
    stale_.clear();
    staleFirst_ = 0;
    staleValid_ = false;
    complete_ = true;
    cacheLine_ = 0;
}

bool CommentRegions::scanNextLine(const TextLines& text) {
    if (complete_) return false;
    const int line = scanned_ + 1;
    if (line > text.lineCount()) {
        finish(text);
        return false;
    }
    if (staleValid_ && line > dirtyEnd_) {
        // At the start of this line: the same state as the old list, so the rest is the old list.
        while (staleFirst_ < stale_.size() && stale_[staleFirst_].endLine < line) ++staleFirst_;
        const bool staleInComment = staleFirst_ < stale_.size() && stale_[staleFirst_].startLine < line;
        if (staleInComment == inComment_) {
            size_t rest = staleFirst_;
            if (inComment_) {
                open_.endLine = stale_[rest].endLine;
                open_.endCol = stale_[rest].endCol;
                regions_.push_back(open_);
                inComment_ = false;
                ++rest;
            }
            regions_.insert(regions_.end(), stale_.begin() + ptrdiff_t(rest), stale_.end());
            stale_.clear();
            staleFirst_ = 0;
            staleValid_ = false;
            complete_ = true;
            cacheLine_ = 0;
            return false;
        }
    }
    QString scratch;
    const size_t before = regions_.size();
    scanLine(text.lineView(line, scratch), line, inComment_, open_, regions_);
    if (regions_.size() != before) cacheLine_ = 0;
    scanned_ = line;
    // A comment still open on the last line ends there: the list is complete.
    if (line == text.lineCount()) {
        finish(text);
        return false;
    }
    return true;
}

void CommentRegions::scanTo(const TextLines& text, int line) {
    while (!complete_ && scanned_ < line && scanNextLine(text)) {}
}

bool CommentRegions::scanSome(const TextLines& text, int lines) {
    for (int i = 0; i < lines && scanNextLine(text); ++i) {}
    return complete_;
}

size_t CommentRegions::firstEndingAtOrAfter(int line) const {
    if (cacheLine_ != 0 && (line == cacheLine_ || line == cacheLine_ + 1)) {
        size_t k = cacheIndex_;
        while (k < regions_.size() && regions_[k].endLine < line) ++k;
        cacheIndex_ = k;
    } else {
        cacheIndex_ = lowerBoundByEnd(regions_, line);
    }
    cacheLine_ = line;
    return cacheIndex_;
}

std::vector<ColumnRange> CommentRegions::regionsOnLine(int line, int lineLength) const {
    std::vector<ColumnRange> ranges;
    auto add = [&](const CommentRegion& r) {
        ranges.push_back({r.startLine == line ? r.startCol : 1, r.endLine == line ? r.endCol : lineLength});
    };
    for (size_t k = firstEndingAtOrAfter(line); k < regions_.size() && regions_[k].startLine <= line; ++k)
        add(regions_[k]);
    if (!complete_ && inComment_ && open_.startLine <= line) add(open_);
    return ranges;
}

const CommentRegion* CommentRegions::firstRegionOnLine(int line) const {
    const size_t k = firstEndingAtOrAfter(line);
    if (k < regions_.size() && regions_[k].startLine <= line) return &regions_[k];
    if (!complete_ && inComment_ && open_.startLine <= line) return &open_;
    return nullptr;
}

bool CommentRegions::inCommentAtLineEnd(int line) const {
    const size_t k = lowerBoundByEnd(regions_, line + 1);
    if (k < regions_.size() && regions_[k].startLine <= line) return true;
    return !complete_ && inComment_ && open_.startLine <= line;
}

}  // namespace zul
