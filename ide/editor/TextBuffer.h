// The characters of an editor's text, stored compactly as lines.
//
// In: a text whose lines are joined by "\n" (whole, or piece by piece through a Builder), then
// replacements of a range of positions by a text. Out: the lines (TextLines), the conversion
// between positions and (line, column), ranges of the text.
//
// The lines live in chunks of about 16,000 characters: each chunk is one string holding its lines
// joined by "\n" plus the offsets at which its lines start; between two chunks lies one line
// break that is not stored. A text costs 2 bytes a character and 4 bytes a line, whatever its
// size. Finding a line or a position is a binary search over the chunks; a replacement rewrites
// only the chunks it touches.
//
// A position counts the characters before it, each line break being one, so a text of length n
// has the positions 0..n; line n starts at lineStart(n).
#pragma once

#include "TextLines.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace zul {

// Lines of a TextBuffer held as one string.
struct TextChunk {
    QString text;             // its lines joined by "\n"
    std::vector<int> starts;  // the offset of each line in text; starts[0] = 0
    static TextChunk of(QString text);
    int lineCount() const { return int(starts.size()); }
    QStringView lineView(size_t i) const {
        const int start = starts[i];
        const int end = i + 1 < starts.size() ? starts[i + 1] - 1 : int(text.size());
        return QStringView(text).mid(start, end - start);
    }
};

class TextBuffer : public TextLines {
public:
    TextBuffer();
    explicit TextBuffer(QStringView text);

    // Collects a text piece by piece (each piece may end inside a line) without holding it whole.
    class Builder {
    public:
        void append(QStringView piece);
        TextBuffer finish();

    private:
        void cut(bool all);
        std::vector<TextChunk> chunks_;
        QString pending_;
        qsizetype cutAt_ = 0;  // pending_ is cut into chunks when it reaches this size
    };

    void setText(QStringView text);

    int lineCount() const override;
    QString line(int n) const override;
    // Line n without a copy; valid until the next change.
    QStringView lineView(int n) const;
    QStringView lineView(int n, QString&) const override { return lineView(n); }
    int lineLength(int n) const;
    // Characters of the text, line breaks included.
    int length() const { return length_; }
    // The position of the first character of line n (1 <= n <= lineCount()).
    int lineStart(int n) const;
    // Line and column (both 1-based) of a position, which is clamped to 0..length().
    TextPosition positionOf(int position) const;
    // The position of a line and column; both are clamped into the text.
    int position(TextPosition at) const;
    // The characters from..to (clamped), line breaks as "\n".
    QString text(int from, int to) const;
    QString toString() const;
    // The number of characters of the longest line when the text was set (kept for scroll ranges).
    int widestLineAtLoad() const { return widest_; }

    // What a replacement did: `removed` characters at `position` gave way to `added` characters;
    // lines firstLine..firstLine + linesRemoved of the old text became lines
    // firstLine..firstLine + linesAdded of the new one.
    struct Change {
        int position = 0;
        int removed = 0;
        int added = 0;
        int firstLine = 1;
        int linesRemoved = 0;
        int linesAdded = 0;
    };
    // Replaces the characters from..to (clamped) by `text`, whose "\n" break lines.
    Change replace(int from, int to, QStringView text);

    // Calls f(line view) for every line in order; for saving and searching without copies.
    template <class F>
    void forEachLine(F f) const;

private:
    friend class Builder;
    struct Located {
        size_t chunk;
        int offset;  // in the chunk's string
    };
    void updateIndex() const;
    size_t chunkOfLine(int n) const;  // n 1-based
    size_t chunkOfPosition(int position) const;
    void rebuildChunks(size_t first, size_t last, QString&& text);

    std::vector<TextChunk> chunks_;
    // Per chunk: the index of its first line (0-based) and its first position; valid before
    // indexValidTo_.
    mutable std::vector<int> firstLine_;
    mutable std::vector<int> firstPosition_;
    mutable size_t indexValidTo_ = 0;
    mutable size_t lastChunk_ = 0;  // the chunk of the last lookup, tried first
    int lineCount_ = 1;
    int length_ = 0;
    int widest_ = 0;
};

template <class F>
void TextBuffer::forEachLine(F f) const {
    for (const TextChunk& chunk : chunks_)
        for (size_t i = 0; i < chunk.starts.size(); ++i) f(chunk.lineView(i));
}

}  // namespace zul
