/*
 * Stores the text in chunks and answers lookups through a per-chunk index of first lines and first
 * positions. A Builder cuts incoming text into chunks, and replace rewrites the chunks an edit
 * touches and marks the index stale from there on. The lookups, const ones included, bring the
 * index up to date first, then find the chunk, then the line inside it. Since the break between
 * two chunks is not stored, code that counts or copies across chunks has to add it back.
 */
#include "TextBuffer.h"

#include <algorithm>

namespace zul {

namespace {

// A chunk is cut at a line break near this many characters; a longer line stays whole.
constexpr int kChunkTarget = 16 * 1024;
// A chunk left smaller than this by an edit is joined with its neighbour.
constexpr int kChunkMin = 1024;

// Cuts `text` into chunks at line breaks near kChunkTarget; the breaks between chunks are not kept.
void cutChunks(QStringView text, std::vector<TextChunk>& out) {
    while (text.size() > kChunkTarget) {
        // With a break in range the cut falls on the last one before the target, so the chunk
        // stays below it; without one, the next break after the target ends the chunk.
        qsizetype cut = text.left(kChunkTarget).lastIndexOf(u'\n');
        if (cut < 0) cut = text.indexOf(u'\n', kChunkTarget);
        if (cut < 0) break;
        out.push_back(TextChunk::of(text.left(cut).toString()));
        text = text.mid(cut + 1);
    }
    out.push_back(TextChunk::of(text.toString()));
}

int widestOf(const std::vector<TextChunk>& chunks) {
    int widest = 0;
    for (const TextChunk& chunk : chunks)
        for (size_t i = 0; i < chunk.starts.size(); ++i) widest = std::max(widest, int(chunk.lineView(i).size()));
    return widest;
}

}  // namespace

TextChunk TextChunk::of(QString text) {
    TextChunk chunk;
    chunk.starts.push_back(0);
    const QStringView view(text);
    // Each further line starts one past a break: "ab\ncd" gives starts 0 and 3, and a text ending
    // in a break gets a last, empty line.
    for (qsizetype k = view.indexOf(u'\n'); k >= 0; k = view.indexOf(u'\n', k + 1)) chunk.starts.push_back(int(k + 1));
    chunk.starts.shrink_to_fit();
    chunk.text = std::move(text);
    return chunk;
}

// --- Builder ----------------------------------------------------------------------------------------------

void TextBuffer::Builder::append(QStringView piece) {
    pending_ += piece;
    if (pending_.size() < std::max<qsizetype>(cutAt_, 4 * kChunkTarget)) return;
    cut(false);
    // A very long line stays in pending_: cutting again only when it has doubled keeps that linear.
    cutAt_ = 2 * pending_.size();
}

void TextBuffer::Builder::cut(bool all) {
    // Keeps the last (possibly unfinished) line in pending_ unless `all`.
    qsizetype keepFrom = all ? pending_.size() : pending_.lastIndexOf(u'\n');
    // Without a break the pending text is one unfinished line and must not be cut.
    if (keepFrom < 0) return;
    std::vector<TextChunk> cut;
    cutChunks(QStringView(pending_).left(keepFrom), cut);
    if (all) {
        chunks_.insert(chunks_.end(), std::make_move_iterator(cut.begin()), std::make_move_iterator(cut.end()));
        pending_.clear();
        return;
    }
    // The last chunk cut may still grow with the lines that follow: it goes back to pending_.
    QString rest = std::move(cut.back().text);
    cut.pop_back();
    chunks_.insert(chunks_.end(), std::make_move_iterator(cut.begin()), std::make_move_iterator(cut.end()));
    // keepFrom is the index of the last break, so that break is carried over too and still
    // separates the kept chunk from the unfinished line.
    rest += QStringView(pending_).mid(keepFrom);
    pending_ = std::move(rest);
}

TextBuffer TextBuffer::Builder::finish() {
    cut(true);
    TextBuffer buffer;
    if (!chunks_.empty()) buffer.chunks_ = std::move(chunks_);
    chunks_.clear();
    buffer.lineCount_ = 0;
    // Each chunk adds its size plus one for a break behind it, but the last has none, hence the
    // start at -1: chunks of 10 and 5 characters give -1 + 11 + 6 = 16.
    buffer.length_ = -1;
    for (const TextChunk& chunk : buffer.chunks_) {
        buffer.lineCount_ += chunk.lineCount();
        buffer.length_ += int(chunk.text.size()) + 1;
    }
    buffer.widest_ = widestOf(buffer.chunks_);
    buffer.indexValidTo_ = 0;
    return buffer;
}

// --- TextBuffer -----------------------------------------------------------------------------------------

TextBuffer::TextBuffer() : chunks_{TextChunk::of(QString())} {}

TextBuffer::TextBuffer(QStringView text) : TextBuffer() { setText(text); }

void TextBuffer::setText(QStringView text) {
    Builder builder;
    builder.append(text);
    *this = builder.finish();
}

void TextBuffer::updateIndex() const {
    const size_t count = chunks_.size();
    firstLine_.resize(count);
    firstPosition_.resize(count);
    if (indexValidTo_ == 0 && count > 0) {
        firstLine_[0] = 0;
        firstPosition_[0] = 0;
        indexValidTo_ = 1;
    }
    // Entries below indexValidTo_ are kept, and each later one follows from its predecessor, so an
    // edit near the end costs little here.
    for (size_t c = indexValidTo_; c < count; ++c) {
        firstLine_[c] = firstLine_[c - 1] + chunks_[c - 1].lineCount();
        firstPosition_[c] = firstPosition_[c - 1] + int(chunks_[c - 1].text.size()) + 1;
    }
    indexValidTo_ = count;
    if (lastChunk_ >= count) lastChunk_ = 0;
}

size_t TextBuffer::chunkOfLine(int n) const {
    updateIndex();
    const int index = n - 1;
    const size_t last = lastChunk_;
    if (firstLine_[last] <= index && index < firstLine_[last] + chunks_[last].lineCount()) return last;
    const auto it = std::upper_bound(firstLine_.begin(), firstLine_.end(), index);
    lastChunk_ = size_t(it - firstLine_.begin()) - 1;
    return lastChunk_;
}

size_t TextBuffer::chunkOfPosition(int position) const {
    updateIndex();
    const size_t last = lastChunk_;
    // The end of a chunk's string counts as inside it: that is the position before the unstored
    // break, and the next chunk starts one further.
    if (firstPosition_[last] <= position && position <= firstPosition_[last] + int(chunks_[last].text.size()))
        return last;
    const auto it = std::upper_bound(firstPosition_.begin(), firstPosition_.end(), position);
    lastChunk_ = size_t(it - firstPosition_.begin()) - 1;
    return lastChunk_;
}

int TextBuffer::lineCount() const { return lineCount_; }

QStringView TextBuffer::lineView(int n) const {
    if (n < 1 || n > lineCount_) return {};
    const size_t c = chunkOfLine(n);
    return chunks_[c].lineView(size_t(n - 1 - firstLine_[c]));
}

QString TextBuffer::line(int n) const { return lineView(n).toString(); }

int TextBuffer::lineLength(int n) const { return int(lineView(n).size()); }

int TextBuffer::lineStart(int n) const {
    n = std::clamp(n, 1, lineCount_);
    const size_t c = chunkOfLine(n);
    return firstPosition_[c] + chunks_[c].starts[size_t(n - 1 - firstLine_[c])];
}

TextPosition TextBuffer::positionOf(int position) const {
    position = std::clamp(position, 0, length_);
    const size_t c = chunkOfPosition(position);
    const int offset = position - firstPosition_[c];
    const auto& starts = chunks_[c].starts;
    // With starts 0 and 3, offset 2 gives i = 0 and column 3, still on the first line because the
    // break itself sits at offset 2.
    const size_t i = size_t(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin()) - 1;
    return {firstLine_[c] + int(i) + 1, offset - starts[i] + 1};
}

int TextBuffer::position(TextPosition at) const {
    const int line = std::clamp(at.line, 1, lineCount_);
    // Column length + 1 is allowed: it is the place behind the last character, before the break.
    return lineStart(line) + std::clamp(at.column, 1, lineLength(line) + 1) - 1;
}

QString TextBuffer::text(int from, int to) const {
    from = std::clamp(from, 0, length_);
    to = std::clamp(to, from, length_);
    QString out;
    out.reserve(to - from);
    size_t c = chunkOfPosition(from);
    int offset = from - firstPosition_[c];
    int left = to - from;
    while (left > 0) {
        const QStringView piece = QStringView(chunks_[c].text).mid(offset, left);
        out += piece;
        left -= int(piece.size());
        // Characters still due mean the piece ran to the end of its chunk, so the unstored break
        // comes next.
        if (left > 0) {
            out += u'\n';
            --left;
            ++c;
            offset = 0;
        }
    }
    return out;
}

QString TextBuffer::toString() const { return text(0, length_); }

void TextBuffer::rebuildChunks(size_t first, size_t last, QString&& text) {
    std::vector<TextChunk> pieces;
    if (text.size() <= kChunkTarget)
        pieces.push_back(TextChunk::of(std::move(text)));
    else
        cutChunks(text, pieces);
    chunks_.erase(chunks_.begin() + ptrdiff_t(first), chunks_.begin() + ptrdiff_t(last) + 1);
    chunks_.insert(chunks_.begin() + ptrdiff_t(first), std::make_move_iterator(pieces.begin()),
                   std::make_move_iterator(pieces.end()));
    // Chunks before first kept their lines and positions; from first on, the sums must be made
    // again.
    indexValidTo_ = std::min(indexValidTo_, first);
    lastChunk_ = first;
}

TextBuffer::Change TextBuffer::replace(int from, int to, QStringView text) {
    from = std::clamp(from, 0, length_);
    to = std::clamp(to, from, length_);
    Change change;
    change.position = from;
    change.removed = to - from;
    change.added = int(text.size());
    const TextPosition start = positionOf(from);
    change.firstLine = start.line;
    change.linesRemoved = positionOf(to).line - start.line;
    change.linesAdded = int(text.count(u'\n'));

    size_t a = chunkOfPosition(from);
    const int offsetA = from - firstPosition_[a];
    size_t b = chunkOfPosition(to);
    const int offsetB = to - firstPosition_[b];
    QString combined;
    combined.reserve(offsetA + text.size() + chunks_[b].text.size() - offsetB + 1);
    combined += QStringView(chunks_[a].text).left(offsetA);
    combined += text;
    combined += QStringView(chunks_[b].text).mid(offsetB);
    // A chunk that an edit leaves small joins its neighbour, so deleting cannot leave many tiny ones.
    if (combined.size() < kChunkMin && chunks_.size() > b - a + 1) {
        if (b + 1 < chunks_.size()) {
            // The break between the chunks was implied; inside one string it has to be written
            // out. Moving b on makes rebuildChunks drop the neighbour as well.
            combined += u'\n';
            combined += chunks_[++b].text;
        } else {
            combined.prepend(chunks_[--a].text + u'\n');
        }
    }
    rebuildChunks(a, b, std::move(combined));
    // Joining or cutting chunks does not alter these totals, as a break counts the same stored or
    // not.
    lineCount_ += change.linesAdded - change.linesRemoved;
    length_ += change.added - change.removed;
    return change;
}

}  // namespace zul
