/*
 * Works out new line texts and leaves applying them to the caller; the commands on line ranges
 * return edits only for lines that differ. Shifting looks at one line at a time, and brace
 * alignment at the line of the partner brace. Re-indenting runs a Formatter, which reads the
 * selected lines once, in order, and follows the nesting by recursion. Its readNextLine leaves the
 * current line in member fields that emitLine and the tests on line endings read, so after a
 * nested call returns they describe the last line that call read.
 */
#include "Indenter.h"

#include "BraceMatcher.h"
#include "CSourceChars.h"

namespace zul {

namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

// A negative count gives an empty string: a "case" line at level 0 with base 0 and tab size 3 asks
// for -3 blanks.
QString blanks(int n) { return QString(std::max(0, n), u' '); }

// Re-indenting selected lines: the state of one run over the selection.
class Formatter {
public:
    Formatter(const TextLines& text, const CommentRegions& regions, int first, int last, int tabSize)
        : text_(text), regions_(regions), next_(first), last_(last), tabSize_(std::max(1, tabSize)) {
        // Level 0 of the run lines up with this line, even if it opens a block itself. A line of
        // blanks counts as non-empty here; with no such line above, the base stays 0.
        for (int line = first - 1; line >= 1; --line) {
            if (!text_.line(line).isEmpty()) {
                baseIndent_ = leadingWhitespaceWidth(text_.line(line), tabSize_);
                break;
            }
        }
    }

    std::vector<LineEdit> run() {
        formatBlock(0);
        return std::move(edits_);
    }

private:
    enum class Token { None, Colon, Hash, Case, Asm, EndAsm, Word };

    // Reads the next line that does not start in a block comment; false past the last line.
    bool readNextLine() {
        for (;;) {
            if (next_ > last_) return false;
            const CommentRegion* region = regions_.firstRegionOnLine(next_);
            // A line that begins inside a comment gets no edit, and braces after the comment's end
            // on that line are not counted either.
            if (region && (region->startLine < next_ || region->startCol == 1)) {
                ++next_;
                continue;
            }
            line_ = next_++;
            const QString raw = text_.line(line_);
            qsizetype k = 0;
            while (k < raw.size() && raw[k].unicode() <= 32) ++k;
            current_ = raw.mid(k);
            original_ = raw;
            // The content ends at the "/" of a "//" comment, else at the last character that is
            // not white space.
            const qsizetype comment = lineCommentIndex(current_);
            // Keeping one slash makes the line end in "/", which isOpenStatement takes as
            // finished: "a = b // x" has the content "a = b /", length 7.
            contentLength_ = comment >= 0 ? int(comment) + 1 : int(current_.size());
            while (contentLength_ > 0 && isBlank(current_[contentLength_ - 1])) --contentLength_;
            effectiveLength_ = contentLength_;
            // Inside a continued directive the final backslash is not part of the statement, so
            // the tests for open statements and braces look at what stands before it.
            if (continuation_ && effectiveLength_ > 0 && current_[effectiveLength_ - 1] == u'\\') {
                --effectiveLength_;
                while (effectiveLength_ > 0 && isBlank(current_[effectiveLength_ - 1])) --effectiveLength_;
            }
            return true;
        }
    }

    // The token that starts at or after `pos` (0-based); pos moves behind it.
    Token readToken(int& pos) const {
        while (pos < effectiveLength_ && isBlank(current_[pos])) ++pos;
        if (pos >= effectiveLength_) return Token::None;
        const QChar c = current_[pos];
        if (c == u':') {
            ++pos;
            return Token::Colon;
        }
        if (c == u'#') {
            ++pos;
            return Token::Hash;
        }
        // Other characters, digits among them, give None without moving pos, so the next read
        // gives None again.
        if (!(c.isLetter() || c == u'_')) return Token::None;
        const int start = pos;
        while (pos < effectiveLength_ && (current_[pos].isLetterOrNumber() || current_[pos] == u'_')) ++pos;
        const QStringView word = QStringView(current_).mid(start, pos - start);
        if (word.compare(u"case", Qt::CaseInsensitive) == 0) return Token::Case;
        if (word.compare(u"asm", Qt::CaseInsensitive) == 0) return Token::Asm;
        if (word.compare(u"endasm", Qt::CaseInsensitive) == 0) return Token::EndAsm;
        return Token::Word;
    }

    void emitLine(int level) {
        int base = baseIndent_;
        // A closing brace belongs to the level outside its block: read by formatBlock(1), it is
        // written at level 0.
        if (current_.startsWith(u'}') && level > 0) {
            --level;
        } else {
            int pos = 0;
            const Token first = readToken(pos);
            const Token second = readToken(pos);
            if (first == Token::Hash && second == Token::Asm) {
                asm_ = true;
            } else if (first == Token::Hash && second == Token::EndAsm) {
                asm_ = false;
            } else if (first == Token::Case && second == Token::Word && readToken(pos) == Token::Colon) {
                --level;
            } else if (first == Token::Word && second == Token::Colon) {
                // Both parts must be zero, since the base indent alone would still move a label
                // such as "done:" away from column 1.
                level = 0;
                base = 0;
            }
        }
        const QString text = blanks(base + level * tabSize_) + current_;
        if (text != original_) edits_.push_back({line_, text});
    }

    QChar charAt(int length) const { return length > 0 ? current_[length - 1] : QChar(); }

    bool endsWithBackslash() const { return charAt(contentLength_) == u'\\'; }

    bool isOpenStatement() const {
        if (current_.isEmpty() || effectiveLength_ <= 0 || asm_ || current_.startsWith(u'#')) return false;
        // The comma is in this list so that the lines of an initializer or argument list stay at
        // one level.
        if (QStringView(u",;:{}/").contains(charAt(effectiveLength_))) return false;
        // On the last selected line the answer changes nothing, because formatStatement then finds
        // no line to read.
        if (next_ > last_) return true;
        const QString following = text_.line(next_);
        qsizetype k = 0;
        while (k < following.size() && following[k].unicode() <= 32) ++k;
        return k >= following.size() || following[k] != u'}';
    }

    bool isContinuedDirective() const { return current_.startsWith(u'#') && endsWithBackslash(); }

    // '{' minus '}' up to the effective length, outside strings and character literals.
    int braceBalance() const {
        int balance = 0;
        for (CodeWalker walker(QStringView(current_).left(effectiveLength_)); walker.next();) {
            if (walker.kind() != CodeWalker::Kind::Code) continue;
            if (walker.character() == u'{')
                ++balance;
            else if (walker.character() == u'}')
                --balance;
        }
        return balance;
    }

    // Handles lines at one nesting level until a line closes the block or the selection ends. An
    // opening line recurses one level deeper, and the call returns after the matching closing line
    // has been written. At level 0 a surplus "}" does not end the run, so the lines behind it are
    // still formatted.
    void formatBlock(int level) {
        while (readNextLine()) {
            emitLine(level);
            if (isOpenStatement()) {
                formatStatement(level + 1);
                // The current line may now be one that formatStatement read; without a final
                // backslash it was the directive's last line, so this level ends.
                if (continuation_ && !endsWithBackslash()) return;
            } else if (isContinuedDirective()) {
                continuation_ = true;
                formatBlock(level + 1);
                continuation_ = false;
            } else {
                if (continuation_ && !endsWithBackslash()) return;
                // "} else {" balances to 0: the line itself moves one level left, and the loop
                // goes on at the same level for the else branch.
                const int balance = braceBalance();
                if (balance > 0)
                    formatBlock(level + 1);
                else if (balance < 0 && level > 0)
                    return;
            }
        }
    }

    // Writes what follows an open statement. A "{" goes back under the statement, with its body at
    // this level; other lines go one level deeper for as long as they stay open. With tab size 3,
    // "if (a)", "if (b)", "x = 1;" on three lines get 0, 3 and 6 blanks.
    void formatStatement(int level) {
        if (!readNextLine()) return;
        if (current_.startsWith(u'{')) {
            emitLine(level - 1);
            formatBlock(level);
        } else {
            emitLine(level);
            if (isOpenStatement()) formatStatement(level + 1);
        }
    }

    const TextLines& text_;
    const CommentRegions& regions_;
    int next_;
    int last_;
    int tabSize_;
    int baseIndent_ = 0;
    bool asm_ = false;
    // True while the lines of a "#" directive continued by backslashes are being read.
    bool continuation_ = false;
    int line_ = 0;
    QString current_;
    QString original_;
    int contentLength_ = 0;
    // Equals contentLength_ except in a continued directive, where the final backslash and the
    // blanks before it are left out.
    int effectiveLength_ = 0;
    std::vector<LineEdit> edits_;
};

}  // namespace

QString Indenter::UnindentLine(const QString& line, int tabSize) {
    if (line.startsWith(u'\t')) return line.mid(1);
    // Stops at the first character that is not a blank: with tab size 3, two blanks followed by a
    // tab lose only the blanks.
    qsizetype k = 0;
    while (k < line.size() && k < tabSize && line[k] == u' ') ++k;
    return line.mid(k);
}

std::vector<LineEdit> Indenter::IndentBlock(const TextLines& text, int first, int last, bool unindent,
                                            const TabSettings& tabs) {
    std::vector<LineEdit> edits;
    const QString step = tabs.type == TabType::Tabs ? QString(u'\t') : blanks(tabs.tabSize);
    for (int line = first; line <= last && line <= text.lineCount(); ++line) {
        const QString old = text.line(line);
        const QString changed = unindent ? UnindentLine(old, tabs.tabSize) : step + old;
        if (changed != old) edits.push_back({line, changed});
    }
    return edits;
}

std::optional<Indenter::CloseBrace> Indenter::AutoPositionCloseBrace(const TextLines& text, TextPosition brace,
                                                                     const TabSettings& tabs) {
    if (brace.line < 1 || brace.line > text.lineCount()) return std::nullopt;
    const QString line = text.line(brace.line);
    if (brace.column < 1 || brace.column > line.size() || line[brace.column - 1] != u'}') return std::nullopt;
    // Code in front of the brace means it was typed at the end of a statement line, whose indent
    // must stay.
    for (int k = 0; k < brace.column - 1; ++k)
        if (!isBlank(line[k])) return std::nullopt;
    const auto partner = BraceMatcher::FindPartner(text, brace, 1, text.lineCount());
    if (!partner) return std::nullopt;
    const int width = leadingWhitespaceWidth(text.line(partner->line), tabs.tabSize);
    QString indent;
    // Width 8 with tab size 3 gives two tabs and two blanks. The test for a positive tab size also
    // guards the division.
    if (tabs.type == TabType::Tabs && tabs.tabSize > 0)
        indent = QString(width / tabs.tabSize, u'\t') + blanks(width % tabs.tabSize);
    else
        indent = blanks(width);
    // The caret column counts characters, not display width: after an indent of 4 characters the
    // brace is in column 5 and the caret in column 6. Text behind the brace is kept.
    return CloseBrace{indent + line.mid(brace.column - 1), int(indent.size()) + 2};
}

std::vector<LineEdit> Indenter::FormatSelection(const TextLines& text, const CommentRegions& regions, int first,
                                                int last, int tabSize) {
    if (first < 1 || last < first) return {};
    return Formatter(text, regions, first, std::min(last, text.lineCount()), tabSize).run();
}

}  // namespace zul
