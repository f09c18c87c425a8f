#include "BraceMatcher.h"

#include "CSourceChars.h"

#include <vector>

namespace zul {

namespace {

constexpr char16_t kLineBreak = u'\r';  // what a reader yields when it crosses to another line
constexpr char16_t kNeutral = u' ';     // what it yields for a character of a character literal

QChar partnerOf(QChar c) {
    switch (c.unicode()) {
    case '(':
        return u')';
    case ')':
        return u'(';
    case '[':
        return u']';
    case ']':
        return u'[';
    case '{':
        return u'}';
    case '}':
        return u'{';
    default:
        return QChar();
    }
}

// One line as the readers see it: characters of character literals are neutral, and going backward
// so is everything from a "//" comment on.
struct ReaderLine {
    QString text;
    std::vector<bool> neutral;

    void load(const QString& line, bool backward) {
        text = line;
        neutral.assign(size_t(text.size()), false);
        for (CodeWalker walker(text); walker.next();)
            if (walker.kind() == CodeWalker::Kind::Literal) neutral[size_t(walker.index())] = true;
        if (!backward) return;
        if (const qsizetype comment = lineCommentIndex(text); comment >= 0)
            for (qsizetype i = comment; i < text.size(); ++i) neutral[size_t(i)] = true;
    }
    QChar at(int column) const { return neutral[size_t(column - 1)] ? QChar(kNeutral) : text[column - 1]; }
};

class Search {
public:
    Search(const TextLines& text, TextPosition from, int limit, bool backward)
        : text_(text), line_(from.line), column_(from.column), limit_(limit), backward_(backward) {
        current_.load(text_.line(line_), backward_);
    }

    // A bracket in a character literal (or, going backward, after "//") has no partner.
    bool startsNeutral() const { return current_.neutral[size_t(column_ - 1)]; }

    // The next character in reading order; false when the reader has passed its limit.
    bool read(QChar& c) {
        if (backward_) {
            if (column_ > 1) {
                c = current_.at(--column_);
                return true;
            }
            if (line_ <= limit_) return false;
            current_.load(text_.line(--line_), true);
            column_ = int(current_.text.size()) + 1;
            c = kLineBreak;
            return true;
        }
        if (column_ < int(current_.text.size())) {
            c = current_.at(++column_);
            return true;
        }
        if (line_ >= limit_) return false;
        current_.load(text_.line(++line_), false);
        column_ = 0;
        c = kLineBreak;
        return true;
    }
    void unread() { unread_ = true; }

    std::optional<TextPosition> run(QChar bracket) {
        const QChar partner = partnerOf(bracket);
        bool slash = false;    // the last character read was a "/" outside a string
        bool escaped = false;  // forward: the last character was an unescaped backslash
        QChar c;
        while (next(c)) {
            if (c == bracket) {
                ++depth_;
            } else if (c == partner) {
                if (depth_ == 0) return TextPosition{line_, column_};
                --depth_;
            } else if (c == u'"' && (backward_ || !escaped)) {
                backward_ ? skipStringBackward() : skipStringForward();
                c = kNeutral;
            } else if (c == u'*' && slash) {
                if (!skipBlockComment()) return std::nullopt;
                c = kNeutral;
            } else if (c == u'/' && slash && !backward_) {
                if (line_ >= limit_) return std::nullopt;
                column_ = int(current_.text.size());  // the rest of the line is a comment
                c = kNeutral;
            }
            slash = c == u'/';
            escaped = !backward_ && c == u'\\' && !escaped;
        }
        return std::nullopt;
    }

private:
    bool next(QChar& c) {
        if (unread_) {
            unread_ = false;
            c = last_;
            return true;
        }
        if (!read(c)) return false;
        last_ = c;
        return true;
    }

    // Reads up to a "*" followed by "/" in reading order.
    bool skipBlockComment() {
        bool star = false;
        QChar c;
        while (next(c)) {
            if (star && c == u'/') return true;
            star = c == u'*';
        }
        return false;
    }

    // Up to and including the closing quote, or to an unescaped line end.
    void skipStringForward() {
        bool escaped = false;
        QChar c;
        while (next(c)) {
            if (escaped)
                escaped = false;
            else if (c == u'\\')
                escaped = true;
            else if (c == u'"' || c == kLineBreak)
                return;
        }
    }

    // Reading backward from a closing quote: the quote was escaped when a backslash precedes it;
    // otherwise up to a quote or line start whose preceding character is no backslash, which is
    // given back to the search.
    void skipStringBackward() {
        QChar c;
        if (!next(c) || c == u'\\') return;
        for (;;) {
            if (c == u'"' || c == kLineBreak) {
                QChar before;
                if (!next(before)) return;
                if (before != u'\\') {
                    unread();
                    return;
                }
            }
            if (!next(c)) return;
        }
    }

    const TextLines& text_;
    ReaderLine current_;
    int line_;
    int column_;
    int limit_;
    bool backward_;
    int depth_ = 0;
    bool unread_ = false;
    QChar last_;
};

}  // namespace

bool isBracket(QChar c) { return !partnerOf(c).isNull(); }

std::optional<int> BracketColumnAtCaret(QStringView line, int caretColumn) {
    if (caretColumn >= 1 && caretColumn <= line.size() && isBracket(line[caretColumn - 1])) return caretColumn;
    const int before = std::max(1, caretColumn - 1);
    if (before <= line.size() && isBracket(line[before - 1])) return before;
    return std::nullopt;
}

std::optional<TextPosition> BraceMatcher::FindPartner(const TextLines& text, TextPosition from, int firstLine,
                                                      int lastLine) {
    if (from.line < 1 || from.line > text.lineCount()) return std::nullopt;
    const QString line = text.line(from.line);
    if (from.column < 1 || from.column > line.size()) return std::nullopt;
    const QChar bracket = line[from.column - 1];
    if (!isBracket(bracket)) return std::nullopt;
    const bool backward = bracket == u')' || bracket == u']' || bracket == u'}';
    Search search(text, from, backward ? firstLine : lastLine, backward);
    if (search.startsNeutral()) return std::nullopt;
    return search.run(bracket);
}

}  // namespace zul
