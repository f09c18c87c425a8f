// The text the editor engines read and change: numbered lines of characters.
//
// In: nothing. Out: the number of lines and the characters of line n (1-based, without its line
// end). A text always has at least one line. The editor's document, a list of strings (tests,
// benchmarks) and the printer's pages all give their text through this interface.
#pragma once

#include <QString>
#include <QStringList>

namespace zul {

class TextLines {
public:
    virtual ~TextLines() = default;
    virtual int lineCount() const = 0;
    // The characters of line n, 1 <= n <= lineCount().
    virtual QString line(int n) const = 0;
    // The same without a copy where the text allows it: a view of line n that stays valid until
    // the text changes or `scratch` is used again.
    virtual QStringView lineView(int n, QString& scratch) const {
        scratch = line(n);
        return scratch;
    }
};

// A text held as a list of lines.
class StringLines : public TextLines {
public:
    StringLines() : lines_{QString()} {}
    explicit StringLines(QStringList lines) : lines_(std::move(lines)) {
        if (lines_.isEmpty()) lines_.append(QString());
    }
    // Splits at LF.
    static StringLines fromText(const QString& text) { return StringLines(text.split(QLatin1Char('\n'))); }

    int lineCount() const override { return int(lines_.size()); }
    QString line(int n) const override { return lines_.at(n - 1); }
    void setLine(int n, const QString& text) { lines_[n - 1] = text; }
    QStringList& lines() { return lines_; }
    QString text() const { return lines_.join(QLatin1Char('\n')); }

private:
    QStringList lines_;
};

// A position in a text: 1-based line and column (the column counts characters).
struct TextPosition {
    int line = 0;
    int column = 0;
    bool operator==(const TextPosition&) const = default;
};

// A range of columns on one line, both ends included.
struct ColumnRange {
    int from = 0;
    int to = 0;
    bool operator==(const ColumnRange&) const = default;
};

}  // namespace zul
