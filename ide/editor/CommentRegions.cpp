#include "CommentRegions.h"

#include "CSourceChars.h"

#include <algorithm>

namespace zul {

namespace {

// The index of a "/*" at or after `from` that lies outside strings and character literals and
// before any "//"; -1 when there is none. Strings do not go on past the end of the line.
qsizetype findCommentStartOutsideStrings(QStringView text, qsizetype from) {
    CodeWalker walker(text, from);
    while (walker.next()) {
        const qsizetype k = walker.index();
        if (walker.kind() != CodeWalker::Kind::Code || text[k] != u'/' || k + 1 >= text.size()) continue;
        if (text[k + 1] == u'*') return k;
        if (text[k + 1] == u'/') return -1;
    }
    return -1;
}

// The scan of one line, carrying the open region from line to line.
struct LineScanner {
    bool inComment = false;
    CommentRegion open;

    void scan(QStringView text, int line, std::vector<CommentRegion>& out) {
        qsizetype k = 0;
        for (;;) {
            if (!inComment) {
                const qsizetype start = findCommentStartOutsideStrings(text, k);
                if (start < 0) return;
                open = CommentRegion{line, int(start) + 1, 0, 0};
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

    void finish(const TextLines& text, std::vector<CommentRegion>& out) {
        if (!inComment) return;
        const int last = text.lineCount();
        open.endLine = last;
        open.endCol = int(text.line(last).size()) + 2;
        out.push_back(open);
        inComment = false;
    }
};

// Index of the first region ending at or after `line` in a sorted list.
size_t lowerBoundByEnd(const std::vector<CommentRegion>& list, int line) {
    return size_t(
        std::partition_point(list.begin(), list.end(), [line](const CommentRegion& r) { return r.endLine < line; }) -
        list.begin());
}

CommentRegion shifted(CommentRegion r, int lines) {
    r.startLine += lines;
    r.endLine += lines;
    return r;
}

}  // namespace

std::vector<CommentRegion> ScanCommentRegions(const TextLines& text) {
    std::vector<CommentRegion> out;
    LineScanner scanner;
    const int count = text.lineCount();
    for (int line = 1; line <= count; ++line) scanner.scan(text.line(line), line, out);
    scanner.finish(text, out);
    return out;
}

void CommentRegions::rescanAll(const TextLines& text) {
    regions_ = ScanCommentRegions(text);
    cacheLine_ = 0;
}

void CommentRegions::clear() {
    regions_.clear();
    cacheLine_ = 0;
}

LineRange CommentRegions::linesChanged(const TextLines& text, int first, int last, int lineDelta) {
    const int count = text.lineCount();
    first = std::clamp(first, 1, count);
    last = std::clamp(last, first, count);
    std::vector<CommentRegion> old = std::move(regions_);
    regions_.clear();
    regions_.reserve(old.size() + 1);
    cacheLine_ = 0;

    // Regions that end before the first changed line stay; one that runs into it is still open.
    LineScanner scanner;
    const size_t head = lowerBoundByEnd(old, first);
    regions_.assign(old.begin(), old.begin() + ptrdiff_t(head));
    if (head < old.size() && old[head].startLine < first) {
        scanner.inComment = true;
        scanner.open = old[head];
    }

    for (int line = first; line <= count; ++line) {
        scanner.scan(text.line(line), line, regions_);
        if (line < last || line == count) continue;
        // At the start of the next line: compare with the old list at the same (old) line.
        const int oldLine = line + 1 - lineDelta;
        const size_t k = lowerBoundByEnd(old, oldLine);
        const bool oldInComment = k < old.size() && old[k].startLine < oldLine;
        if (oldInComment != scanner.inComment) continue;
        size_t rest = k;
        if (scanner.inComment) {
            scanner.open.endLine = old[k].endLine + lineDelta;
            scanner.open.endCol = old[k].endCol;
            regions_.push_back(scanner.open);
            rest = k + 1;
        }
        for (size_t i = rest; i < old.size(); ++i) regions_.push_back(shifted(old[i], lineDelta));
        return {first, line};
    }
    scanner.finish(text, regions_);
    return {first, count};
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
    for (size_t k = firstEndingAtOrAfter(line); k < regions_.size() && regions_[k].startLine <= line; ++k) {
        const CommentRegion& r = regions_[k];
        ranges.push_back({r.startLine == line ? r.startCol : 1, r.endLine == line ? r.endCol : lineLength});
    }
    return ranges;
}

const CommentRegion* CommentRegions::firstRegionOnLine(int line) const {
    const size_t k = firstEndingAtOrAfter(line);
    return k < regions_.size() && regions_[k].startLine <= line ? &regions_[k] : nullptr;
}

bool CommentRegions::inCommentAtLineEnd(int line) const {
    const size_t k = lowerBoundByEnd(regions_, line + 1);
    return k < regions_.size() && regions_[k].startLine <= line;
}

}  // namespace zul
