/*
 * Shows and edits a text in a scroll area that paints its lines itself from the document's buffer.
 * Keys, mouse, clipboard and drops become edits through a TextCursor; the document's signals then
 * lead to documentChanged or documentReset, which bring caret, bookmarks, comment regions and
 * scroll range in line with the new text. Caret and selection are two document offsets, anchor_
 * and position_, while lines and columns passed around are 1-based. Comment regions are scanned as
 * far as a paint needs and the rest in short timer slices. Vertical scrolling counts lines,
 * horizontal scrolling pixels.
 */
#include "SyntaxEditor.h"

#include "BraceMatcher.h"
#include "CSourceChars.h"
#include "DebuggerLink.h"
#include "LineSpans.h"
#include "QtColors.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <climits>

namespace zul {

namespace {

// Replaces one character by one, so the length and the offsets in the text stay as they are.
QString paragraphsToLines(QString text) {
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

// The pairs go first; otherwise the CR and the LF of one pair would become two line breaks.
// "a\r\nb\rc" gives "a\nb\nc".
QString normalizeLineBreaks(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

bool isBracketText(const QString& text) { return text.size() == 1 && isBracket(text[0]); }

// Where a position goes when the text changes: behind the new text when the change covered it or
// was made at it, moved by the change when it lies behind it.
int adjusted(int position, const TextBuffer::Change& change) {
    // Example: at 10, 3 characters are replaced by 5. Position 8 stays, 10 to 13 all go to 15, and
    // 20 goes to 22.
    if (position < change.position) return position;
    if (position > change.position + change.removed) return position + change.added - change.removed;
    return change.position + change.added;
}

// The display columns (0-based) at which the characters of a line start, and its end.
std::vector<int> displayColumns(QStringView text, int tabSize) {
    // One entry more than there are characters, so that the end of the last one can be looked up
    // too. "a\tb" with tab size 4 gives 0, 1, 4, 5.
    std::vector<int> columns(size_t(text.size()) + 1);
    int width = 0;
    for (qsizetype k = 0; k < text.size(); ++k) {
        columns[size_t(k)] = width;
        width = text[k] == u'\t' ? (width / tabSize + 1) * tabSize : width + 1;
    }
    columns.back() = width;
    return columns;
}

// The character index (0-based) whose left edge lies nearest to `display` (in columns).
int indexNearestDisplay(QStringView text, double display, int tabSize) {
    // The middle of a character decides. In "a\tb" with tab size 4 the tab covers columns 1 to 4
    // with its middle at 2.5: 2 gives index 1, 3 gives index 2. Anything behind the text gives its
    // length.
    int width = 0;
    for (qsizetype k = 0; k < text.size(); ++k) {
        const int next = text[k] == u'\t' ? (width / tabSize + 1) * tabSize : width + 1;
        if (display < (width + next) / 2.0) return int(k);
        width = next;
    }
    return int(text.size());
}

// 15 x 15 glyphs of the margin: the current line (a yellow arrow with a black outline) and a
// breakpoint (a red disc). On a breakpoint's line the arrow is drawn smaller, inside the disc, so that
// both marks show.
void drawCurrentLineGlyph(QPainter& p, int x, int y, bool onBreakpoint) {
    // The arrow on a grid of 12 x 12 units (inset: 6 x 6 units from the glyph's centre).
    const double unit = onBreakpoint ? 0.6 : 1.0;
    const double cx = x + 7.5, cy = y + 7.5;
    // Grid point (6.5, 6.5) falls on the glyph's centre, so scaling by `unit` shrinks the arrow
    // towards it. At 0.6 the tip lies 3.6 pixels from the centre, well inside the disc of 13
    // pixels.
    const auto at = [&](double ux, double uy) { return QPointF(cx + (ux - 6.5) * unit, cy + (uy - 6.5) * unit); };
    QPainterPath arrow;
    arrow.moveTo(at(0.5, 3.5));
    arrow.lineTo(at(6.5, 3.5));
    arrow.lineTo(at(6.5, 0.5));
    arrow.lineTo(at(12.5, 6.5));
    arrow.lineTo(at(6.5, 12.5));
    arrow.lineTo(at(6.5, 9.5));
    arrow.lineTo(at(0.5, 9.5));
    arrow.closeSubpath();
    p.save();
    // Only the scaled arrow has corners off the pixel grid and needs smoothing; the full-size one
    // stays crisp.
    p.setRenderHint(QPainter::Antialiasing, onBreakpoint);
    p.setPen(Qt::black);
    p.setBrush(QColor(255, 255, 0));
    p.drawPath(arrow);
    p.restore();
}

void drawBreakpointGlyph(QPainter& p, int x, int y) {
    p.setPen(QColor(128, 0, 0));
    p.setBrush(QColor(255, 0, 0));
    p.drawEllipse(x + 1, y + 1, 13, 13);
}

void drawBookmarkGlyph(QPainter& p, int x, int y, int n, const QFont& font) {
    // Pen, brush and font stay changed on the painter. paintGutter copes with this by setting font
    // and pen again for each line number.
    p.setPen(QColor(0, 0, 128));
    p.setBrush(QColor(128, 255, 255));
    p.drawRect(x, y, 10, 12);
    QFont small = font;
    small.setPixelSize(9);
    p.setFont(small);
    p.drawText(QRect(x, y, 11, 13), Qt::AlignCenter, QString::number(n));
}

// How long one slice of the background scan of comment regions may take: a key typed meanwhile
// waits at most this long.
constexpr qint64 kScanSliceNs = 4'000'000;

}  // namespace

// ---------------------------------------------------------------------------------------------
// The left margin, painted by the editor.

class SyntaxEditor::Gutter : public QWidget {
public:
    // A child of the editor and not of the viewport, so it keeps its place beside the text when
    // the view scrolls. It has no state of its own; painting and double clicks go to the editor.
    explicit Gutter(SyntaxEditor* editor) : QWidget(editor), editor_(editor) {}

protected:
    void paintEvent(QPaintEvent* event) override { editor_->paintGutter(event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { editor_->gutterDoubleClicked(event); }

private:
    SyntaxEditor* editor_;
};

// ---------------------------------------------------------------------------------------------

SyntaxEditor::SyntaxEditor(QWidget* parent) : QAbstractScrollArea(parent), document_(std::make_unique<TextDocument>()) {
    // A bookmark is a document offset, and -1 means that it is not set.
    markers_.fill(-1);
    // Whatever must follow the text is updated in these two slots and not at the places that edit.
    // New state that holds offsets or lines has to be handled there as well.
    connect(document_.get(), &TextDocument::changed, this, &SyntaxEditor::documentChanged);
    connect(document_.get(), &TextDocument::textReset, this, &SyntaxEditor::documentReset);
    connect(document_.get(), &TextDocument::modificationChanged, this, &SyntaxEditor::modificationChanged);
    connect(document_.get(), &TextDocument::undoAvailable, this, &SyntaxEditor::undoAvailable);
    connect(document_.get(), &TextDocument::redoAvailable, this, &SyntaxEditor::redoAvailable);
    // Must exist before setEditorFont below, which reaches updateMargins and gives the gutter its
    // geometry.
    gutter_ = new Gutter(this);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(true);
    // Tells Qt not to clear the background first. paintEvent must therefore fill its whole clip
    // rectangle, or old pixels would remain.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setSingleStep(1);
    flashTimer_.setSingleShot(true);
    flashTimer_.setInterval(kBraceFlashMs);
    connect(&flashTimer_, &QTimer::timeout, this, &SyntaxEditor::ClearBraceHighlight);
    scanTimer_.setSingleShot(true);
    // An interval of 0 fires as soon as the event loop has handled what is waiting. The timer is
    // single shot, so scanInBackground starts it again for each further slice.
    scanTimer_.setInterval(0);
    connect(&scanTimer_, &QTimer::timeout, this, &SyntaxEditor::scanInBackground);
    // The flash time is a full cycle of on and off, so half of it is one phase: 1060 ms gives 530
    // ms.
    caretTimer_.setInterval(std::max(100, QApplication::cursorFlashTime() / 2));
    connect(&caretTimer_, &QTimer::timeout, this, [this] {
        caretShown_ = !caretShown_;
        // Repaints a whole cell and not just the one-pixel bar, because the overwrite caret is
        // charWidth_ wide.
        viewport()->update(cursorRect().adjusted(-1, 0, charWidth_ + 1, 0));
    });
    autoScrollTimer_.setInterval(50);
    connect(&autoScrollTimer_, &QTimer::timeout, this, &SyntaxEditor::autoScroll);
    // Returns only when the drag has ended, and a drop on this editor runs dropEvent in the
    // meantime. startTextDrag depends on this order. The QDrag takes over the data.
    dragRunner_ = [this](QMimeData* data) {
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        return drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    };
    // The font comes before anything that needs geometry: it sets lineHeight_ and charWidth_, by
    // which the row and column calculations divide.
    setEditorFont(EditorFont(EditorFontSetting()));
    SetColors(ColorSet().GetColorPairs());
    // Drops stay off until SetEditorType chooses the syntax colouring editor.
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    updateMargins();
}

SyntaxEditor::~SyntaxEditor() = default;

// --- Files ---------------------------------------------------------------------------------------

bool SyntaxEditor::LoadFile(const QString& path, QString* errorText) {
    // A file that cannot be read leaves text, encoding and file name as they were.
    auto bytes = ReadSourceFile(path, errorText);
    if (!bytes) return false;
    LoadedText loaded = codePage437_ ? LoadCodePage437Text(*bytes) : LoadSourceText(*bytes);
    // The text has been decoded by now; dropping the raw bytes here avoids holding a big file
    // twice while the document takes it over.
    bytes.reset();
    encoding_ = loaded.encoding;
    byteOrderMark_ = loaded.byteOrderMark;
    document_->setText(std::move(loaded.text), loaded.usualLineEnd, std::move(loaded.otherLineEnds));
    fileName_ = path;
    return true;
}

std::optional<QByteArray> SyntaxEditor::FileBytes(QString* errorText) const {
    return EncodeSourceBuffer(document_->buffer(), document_->usualLineEnd(), document_->otherLineEnds(), encoding_,
                              byteOrderMark_, errorText);
}

bool SyntaxEditor::SaveFile(QString* errorText) {
    if (fileName_.isEmpty()) {
        if (errorText) *errorText = QStringLiteral("The editor has no file name.");
        return false;
    }
    // The whole text is encoded before the file is touched, so a character the encoding lacks ends
    // the save with the old file intact. The modified mark is cleared only after a successful
    // write.
    const auto bytes = FileBytes(errorText);
    if (!bytes || !SaveSourceFile(fileName_, *bytes, makeBackup_, errorText)) return false;
    document_->setModified(false);
    return true;
}

bool SyntaxEditor::SaveFileAs(const QString& path, QString* errorText) {
    // SaveFile writes to fileName_, so the new name has to be in place before the call; after a
    // failure the editor goes back to the old one.
    const QString previous = fileName_;
    fileName_ = path;
    if (SaveFile(errorText)) return true;
    fileName_ = previous;
    return false;
}

// --- Text --------------------------------------------------------------------------------------------

void SyntaxEditor::setPlainText(const QString& text) {
    // The new text takes over the usual line end of the previous one and starts without
    // exceptions, so a save writes that end behind each line but the last.
    document_->setText(TextBuffer(text), document_->usualLineEnd(), {});
}

void SyntaxEditor::insertPlainText(const QString& text) {
    TextCursor cursor = textCursor();
    // There is no canEdit() test here, unlike in insertFromMimeData: a program can insert text
    // into a read-only editor this way.
    cursor.insertText(normalizeLineBreaks(text));
    setTextCursor(cursor);
}

void SyntaxEditor::setReadOnly(bool on) {
    readOnly_ = on;
    // Without this an input method could still open its composition window over a text that takes
    // no input.
    setAttribute(Qt::WA_InputMethodEnabled, !on);
    viewport()->update();
}

void SyntaxEditor::setOverwriteMode(bool on) {
    overwrite_ = on;
    viewport()->update();
}

void SyntaxEditor::documentReset() {
    // Offsets into the old text mean nothing in the new one, so caret, bookmarks, drop mark and
    // bracket flash are all dropped here.
    anchor_ = position_ = 0;
    wantedColumn_ = -1;
    markers_.fill(-1);
    flashActive_ = false;
    flashTimer_.stop();
    dropCaret_ = -1;
    // A first value for the horizontal range; painting and caret moves raise it when they meet
    // something wider.
    widestColumns_ = document_->buffer().widestLineAtLoad();
    if (type_ == EditorType::SyntaxColoringEditor) {
        regions_.reset();
        scanTimer_.start();
    }
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
    gutter_->update();
    emit textChanged();
    emit cursorPositionChanged();
}

void SyntaxEditor::documentChanged(const TextBuffer::Change& change) {
    // Kept to decide at the end which signals to send. They are emitted last, so that a slot which
    // asks the editor finds caret, bookmarks and regions already up to date.
    const int oldAnchor = anchor_, oldPosition = position_;
    anchor_ = adjusted(anchor_, change);
    position_ = adjusted(position_, change);
    for (int& marker : markers_)
        if (marker >= 0) marker = adjusted(marker, change);
    if (dropCaret_ >= 0) dropCaret_ = adjusted(dropCaret_, change);
    if (type_ == EditorType::SyntaxColoringEditor) {
        // The repaint scans what the screen shows, then the rest goes on in the background.
        regions_.linesChanged(document_->buffer(), change.firstLine, change.firstLine + change.linesAdded,
                              change.linesAdded - change.linesRemoved);
    }
    // The changed lines may be wider than any before (their tabs and the lines of a big paste are
    // measured when they are drawn).
    const TextBuffer& text = document_->buffer();
    for (int line = change.firstLine; line <= change.firstLine + std::min(change.linesAdded, 64); ++line)
        widestColumns_ = std::max(widestColumns_, text.lineLength(line));
    // Any change of the text ends the flash.
    flashActive_ = false;
    flashTimer_.stop();
    // The vertical range depends on the number of lines, so an edit within one line can skip this.
    if (change.linesAdded != change.linesRemoved) updateScrollBars();
    viewport()->update();
    gutter_->update();
    emit textChanged();
    if (position_ != oldPosition) emit cursorPositionChanged();
    if (anchor_ != oldAnchor || position_ != oldPosition) emit selectionChanged();
}

void SyntaxEditor::scanInBackground() {
    if (type_ != EditorType::SyntaxColoringEditor || regions_.complete()) return;
    QElapsedTimer slice;
    slice.start();
    // The clock is read between portions of 2000, so a slice can overrun by at most one portion.
    // Starting the timer and returning lets waiting keys and paints run before the scan goes on.
    while (!regions_.scanSome(document_->buffer(), 2000))
        if (slice.nsecsElapsed() > kScanSliceNs) {
            scanTimer_.start();
            return;
        }
}

const CommentRegions& SyntaxEditor::commentRegions() const {
    // Finishes the scan in one go, which takes a while on a big file that was just opened; in
    // return the caller never sees half-known regions.
    regions_.completeScan(document_->buffer());
    return regions_;
}

void SyntaxEditor::RescanComments() {
    if (type_ != EditorType::SyntaxColoringEditor) return;
    regions_.reset();
    scanTimer_.start();
    viewport()->update();
}

// --- Lines -----------------------------------------------------------------------------------------

int SyntaxEditor::lineCount() const { return document_->lineCount(); }

QString SyntaxEditor::lineText(int line) const { return document_->buffer().line(line); }

const TextLines& SyntaxEditor::lines() const { return document_->buffer(); }

TextPosition SyntaxEditor::positionOf(int documentPosition) const {
    return document_->buffer().positionOf(documentPosition);
}

TextCursor SyntaxEditor::cursorAt(TextPosition position) const {
    // A line behind the last one means the end of the text. GotoLine, IndentBlock and selectLineAt
    // pass line + 1 without a check and so get the whole last line.
    if (position.line > lineCount()) return TextCursor(document_.get(), document_->length());
    return TextCursor(document_.get(), document_->buffer().position({std::max(1, position.line), position.column}));
}

TextPosition SyntaxEditor::caretPosition() const { return positionOf(position_); }

int SyntaxEditor::caretDisplayColumn() const {
    const TextPosition caret = caretPosition();
    // Behind one leading tab of size 4 the caret is at column 2 and at display column 5.
    return displayWidth(lineText(caret.line), caret.column - 1, tabs_.tabSize) + 1;
}

void SyntaxEditor::setCaretPosition(TextPosition position) { setTextCursor(cursorAt(position)); }

void SyntaxEditor::setSelection(TextPosition anchor, TextPosition caret) {
    // Both ends pass through cursorAt, so lines outside the text are limited here and callers need
    // no check.
    setCaret(cursorAt(anchor).position(), cursorAt(caret).position());
    ensureCursorVisible();
}

TextPosition SyntaxEditor::selectionStart() const { return positionOf(std::min(anchor_, position_)); }

TextPosition SyntaxEditor::selectionEnd() const { return positionOf(std::max(anchor_, position_)); }

// --- Caret -----------------------------------------------------------------------------------------

void SyntaxEditor::setCaret(int anchor, int position, bool keepColumn) {
    const int length = document_->length();
    anchor = std::clamp(anchor, 0, length);
    position = std::clamp(position, 0, length);
    // Any move other than one up or down forgets the column that moveVertically tries to return
    // to.
    if (!keepColumn) wantedColumn_ = -1;
    // The caret is shown and its blink phase restarted at each move, so it does not vanish while a
    // key repeats.
    caretShown_ = true;
    if (hasFocus()) caretTimer_.start();
    // After an edit documentChanged has usually moved the caret here already. Returning now sends
    // no second signal and, for typed text, does not reach breakUndoMerge, so letters typed in a
    // row can stay one undo step.
    if (anchor == anchor_ && position == position_) {
        viewport()->update();
        return;
    }
    const bool hadSelection = anchor_ != position_;
    const bool moved = position != position_;
    // Also true when an old selection goes away, not just when a new one appears.
    const bool selectionMoved = hadSelection || anchor != position;
    anchor_ = anchor;
    position_ = position;
    // A real move of the caret ends the run of typing: what is typed next becomes an undo step of
    // its own.
    document_->breakUndoMerge();
    viewport()->update();
    if (moved) emit cursorPositionChanged();
    if (selectionMoved) emit selectionChanged();
    // Sent when a selection appears or disappears, not when it merely grows or shrinks.
    if (hadSelection != (anchor_ != position_)) emit copyAvailable(anchor_ != position_);
}

void SyntaxEditor::setTextCursor(const TextCursor& cursor) {
    setCaret(cursor.anchor(), cursor.position());
    ensureCursorVisible();
}

void SyntaxEditor::moveCursor(TextCursor::MoveOperation operation, TextCursor::MoveMode mode) {
    TextCursor cursor = textCursor();
    cursor.movePosition(operation, mode);
    setTextCursor(cursor);
}

int SyntaxEditor::xOfPosition(int position) const {
    // The result is in viewport pixels and may be negative or beyond the right edge when the view
    // is scrolled.
    const TextPosition at = positionOf(position);
    return displayWidth(document_->buffer().lineView(at.line), at.column - 1, tabs_.tabSize) * charWidth_ -
           horizontalScrollBar()->value();
}

int SyntaxEditor::charColumnAtX(int line, int x) const {
    // The reverse of xOfPosition: the scroll offset is added before pixels become columns, and the
    // 0-based index becomes a 1-based column.
    const double display = double(x + horizontalScrollBar()->value()) / charWidth_;
    return indexNearestDisplay(document_->buffer().lineView(line), display, tabs_.tabSize) + 1;
}

TextCursor SyntaxEditor::cursorForPosition(const QPoint& viewportPos) const {
    // Division rounds towards zero, so y = -1 would count as row 0 and dragging above the text
    // would never reach a higher line. With rows of 16 pixels, -1 to -16 give row -1 and -17 gives
    // -2.
    const int row = viewportPos.y() < 0 ? -1 - (-viewportPos.y() - 1) / lineHeight_ : viewportPos.y() / lineHeight_;
    const int line = std::clamp(topLine() + row, 1, lineCount());
    return cursorAt({line, charColumnAtX(line, viewportPos.x())});
}

QRect SyntaxEditor::cursorRect(const TextCursor& cursor) const {
    const int line = positionOf(cursor.position()).line;
    return QRect(xOfPosition(cursor.position()), (line - topLine()) * lineHeight_, 1, lineHeight_);
}

void SyntaxEditor::ensureCursorVisible() {
    const TextPosition caret = caretPosition();
    const int top = topLine();
    const int rows = visibleRows();
    if (caret.line < top)
        setTopLine(caret.line);
    else if (caret.line > top + rows - 1)
        setTopLine(caret.line - rows + 1);
    const int column = displayWidth(document_->buffer().lineView(caret.line), caret.column - 1, tabs_.tabSize);
    // The caret may stand one cell behind the widest line known. The range has to grow first,
    // because the scroll bar limits setValue below to its current range.
    if (column + 1 > widestColumns_) {
        widestColumns_ = column + 1;
        updateScrollBars();
    }
    QScrollBar* bar = horizontalScrollBar();
    const int x = column * charWidth_;
    const int width = viewport()->width();
    if (x < bar->value())
        bar->setValue(x);
    else if (x + charWidth_ > bar->value() + width)
        bar->setValue(x + charWidth_ - width);
}

TextCursor SyntaxEditor::find(const QString& text, const TextCursor& from, bool backward, bool matchCase) const {
    if (text.isEmpty()) return {};
    const TextBuffer& buffer = document_->buffer();
    const Qt::CaseSensitivity sensitivity = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Non-breaking spaces count as plain ones, so a search for a space finds both; the swap is one
    // for one, so indexes still fit the buffer. The search looks at one line at a time: a text
    // with a line break in it is not found.
    auto lineText = [&](int line) {
        QString s = buffer.line(line);
        s.replace(QChar::Nbsp, u' ');
        return s;
    };
    auto hit = [&](int line, qsizetype index) {
        const int start = buffer.lineStart(line) + int(index);
        return TextCursor(document_.get(), start, start + int(text.size()));
    };
    if (!backward) {
        // The search starts behind the selection, so repeating it moves on from the last hit. The
        // column applies to the first line alone; the loop sets it to 0 for the others.
        const TextPosition at = positionOf(from.isNull() ? 0 : from.selectionEnd());
        qsizetype offset = at.column - 1;
        for (int line = at.line; line <= buffer.lineCount(); ++line, offset = 0)
            if (const qsizetype index = lineText(line).indexOf(text, offset, sensitivity); index >= 0)
                return hit(line, index);
        return {};
    }
    // Backward: a place that starts before the cursor, the nearest first.
    const int start = from.isNull() ? document_->length() : from.selectionStart();
    if (start <= 0) return {};
    // start - 1 is the last place where a hit may begin. With a selection that starts at offset
    // 10, a hit at 9 counts even if it reaches into the selection.
    const TextPosition at = positionOf(start - 1);
    qsizetype offset = at.column - 1;
    // The place before the cursor can be a line break, whose column lies behind the last
    // character. On an empty line this gives -1, which the loop skips, since lastIndexOf would
    // count a negative start from the end.
    if (offset >= buffer.lineLength(at.line)) offset = buffer.lineLength(at.line) - 1;
    for (int line = at.line; line >= 1; --line) {
        const QString s = lineText(line);
        if (line != at.line) offset = s.size() - 1;
        if (offset >= 0)
            if (const qsizetype index = s.lastIndexOf(text, offset, sensitivity); index >= 0) return hit(line, index);
    }
    return {};
}

// --- Types and options -------------------------------------------------------------------------------

void SyntaxEditor::SetEditorType(EditorType type) {
    // An editor of type TextEditor keeps that type whatever is asked for later.
    if (type_ == EditorType::TextEditor) return;
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    const bool wasSyntax = type_ == EditorType::SyntaxColoringEditor;
    const bool syntax = type == EditorType::SyntaxColoringEditor;
    const bool viewer = type == EditorType::DiffFileViewer || type == EditorType::AdvancedViewer;
    type_ = type;
    setReadOnly(viewer);
    if (syntax) {
        // ApplyEditorOptions comes here at each change of the options; an editor that was already
        // colouring keeps the regions it has scanned.
        if (!wasSyntax) {
            // Scanned from the top as far as the screen needs, the rest while the program is idle.
            regions_.reset();
            scanTimer_.start();
        }
        setAcceptDrops(true);
        viewport()->setAcceptDrops(true);
    } else if (wasSyntax) {
        // The other types do not colour the text, so the regions are given up and a slice still
        // waiting is called off.
        regions_.clear();
        scanTimer_.stop();
    }
    viewport()->update();
    gutter_->update();
}

QFont SyntaxEditor::EditorFont(const EditorFontSetting& setting) {
    const QString family = QString::fromStdString(setting.name);
    // Fixedsys and Terminal are Windows fonts. Where they are not installed, the system's fixed
    // font stands in, rather than whatever Qt would substitute for an unknown name.
    const bool systemFixed = (family.compare(QLatin1String("Fixedsys"), Qt::CaseInsensitive) == 0 ||
                              family.compare(QLatin1String("Terminal"), Qt::CaseInsensitive) == 0) &&
                             !QFontDatabase::hasFamily(family);
    QFont font = systemFixed ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont(family);
    // A size of 0 or less would not be a valid point size and becomes 9.
    font.setPointSize(setting.size > 0 ? setting.size : 9);
    font.setFixedPitch(true);
    font.setStyleHint(QFont::Monospace);
    font.setBold(setting.bold);
    font.setItalic(setting.italic);
    font.setUnderline(setting.underline);
    // The system's fixed font is not fixed pitch on every platform, nor is every name in the settings.
    return FixedPitchFont(font);
}

QFont SyntaxEditor::FixedPitchFont(const QFont& font) {
    // QFontInfo describes the font that is really used, so a family that is missing and was
    // replaced by a proportional one is noticed too.
    if (QFontInfo(font).fixedPitch()) return font;
    const auto inFamily = [&font](const QString& family) {
        QFont candidate(font);
        // Replaces the whole family list but keeps size, weight and the other properties of the
        // wanted font.
        candidate.setFamilies({family});
        return candidate;
    };
    const QStringList known = {
        QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
        QStringLiteral("Noto Sans Mono"),   QStringLiteral("Noto Mono"),
        QStringLiteral("Ubuntu Mono"),      QStringLiteral("Courier New"),
        QStringLiteral("Nimbus Mono PS"),   QStringLiteral("FreeMono"),
        QStringLiteral("monospace"),        QFontDatabase::systemFont(QFontDatabase::FixedFont).family()};
    for (const QString& family : known)
        if (const QFont candidate = inFamily(family); QFontInfo(candidate).fixedPitch()) return candidate;
    // The last resort: any installed fixed-pitch family.
    for (const QString& family : QFontDatabase::families())
        if (QFontDatabase::isFixedPitch(family)) return inFamily(family);
    // With no fixed-pitch font at all the given one is used. updateMetrics then finds unequal
    // cells, and paintLine places each character on its own.
    return font;
}

void SyntaxEditor::setEditorFont(const QFont& font) {
    // Setting a font equal to the present one sends no FontChange event, so the metrics are worked
    // out here and not left to changeEvent.
    setFont(font);
    updateMetrics();
    updateMargins();
}

void SyntaxEditor::updateMetrics() {
    const QFontMetrics metrics(font());
    // At least 1 here and for charWidth_ below, because both are divisors later on.
    lineHeight_ = std::max(1, metrics.height());
    ascent_ = metrics.ascent();
    charWidth_ = std::max(1, metrics.horizontalAdvance(QLatin1Char('H')));
    // Glyphs are drawn in cells of charWidth_: letter spacing makes a fractional advance whole.
    QFont drawn = font();
    // If an H is 7.8 pixels wide and charWidth_ is 8, each character gets 0.2 pixels of spacing.
    // Without it a long run would drift away from the columns that caret and selection use.
    drawn.setLetterSpacing(QFont::AbsoluteSpacing, charWidth_ - QFontMetricsF(font()).horizontalAdvance(u'H'));
    viewport()->setFont(drawn);
    const QFontMetricsF cells(drawn);
    // Tells paintLine whether a run of ASCII may be drawn with one call. A single printable
    // character whose advance is off by 0.01 pixels or more turns that off.
    cellsEqual_ = true;
    for (char16_t c = 0x20; c < 0x7F && cellsEqual_; ++c)
        cellsEqual_ = std::abs(cells.horizontalAdvance(QChar(c)) - charWidth_) < 0.01;
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(charWidth_);
    updateScrollBars();
    viewport()->update();
}

void SyntaxEditor::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    // Catches a font that reaches the widget without setEditorFont, for example from its parent.
    if (event->type() == QEvent::FontChange) updateMetrics();
}

void SyntaxEditor::setTabs(const TabSettings& tabs) {
    tabs_ = tabs;
    // The tab size is a divisor in all column calculations, so it must never be 0.
    tabs_.tabSize = std::clamp(tabs_.tabSize, 1, 255);
    viewport()->update();
}

void SyntaxEditor::SetColors(const ColorPairs& pairs) {
    colors_ = pairs;
    QPalette p = viewport()->palette();
    // All three groups get the same colours, so the text looks alike whether or not its window is
    // active.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, ToQColor(pairs[0].background));
        p.setColor(group, QPalette::Window, ToQColor(pairs[0].background));
        p.setColor(group, QPalette::Text, ToQColor(pairs[0].foreground));
        p.setColor(group, QPalette::Highlight, ToQColor(pairs[1].background));
        p.setColor(group, QPalette::HighlightedText, ToQColor(pairs[1].foreground));
    }
    viewport()->setPalette(p);
    viewport()->update();
    gutter_->update();
}

void SyntaxEditor::ApplyEditorOptions(const EditorOptions& options) {
    setVerticalScrollBarPolicy(options.verticalScrollBar ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(options.horizontalScrollBar ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setEditorFont(EditorFont(options.font));
    setTabs(options.tabs());
    autoIndent_ = options.autoIndent;
    autoPositionBrace_ = options.autoPositionBrace;
    // The highlighting option switches between these two types only; viewers and text editors keep
    // theirs.
    if (type_ == EditorType::NormalEditor || type_ == EditorType::SyntaxColoringEditor) {
        SetEditorType(options.syntaxHighlighting ? EditorType::SyntaxColoringEditor : EditorType::NormalEditor);
        highlightBrackets_ = options.autoHighlightBrackets;
    }
    SetColors(options.colors.GetColorPairs());
    SetShowLineNumbers(options.lineNumbers);
    SetShowNewMargin(options.leftMarginVisible);
    if (showNewMargin_) SetLeftMargin(options.leftMarginWidth);
    setShowRightMargin(options.rightMarginVisible);
    if (showRightMargin_) setRightMargin(options.rightMargin);
    // SetLeftMargin adds 4 pixels again, hence the -4. Width 20 gives leftMargin_ 24; with numbers
    // 45 wide, 65 is passed and 69 results. The margin was set afresh above, so applying options
    // again does not add the numbers twice.
    if (showLineNumbers_) SetLeftMargin(leftMargin_ + LineNumberWidth() - 4);
    keyMap_.setWordStarFirst(options.wordStarKeys);
}

// --- Gutter and geometry --------------------------------------------------------------------------------

int SyntaxEditor::characterWidth() const { return charWidth_; }

// Room for the five places that paintGutter prints with "%5d", and five pixels around them.
int SyntaxEditor::LineNumberWidth() const { return showLineNumbers_ ? 5 * characterWidth() + 5 : 0; }

void SyntaxEditor::SetShowNewMargin(bool on) {
    // While debugging the margin stays visible whatever is asked, because the breakpoints and the
    // current line are marked there.
    showNewMargin_ = on || debug_;
    if (!showNewMargin_) SetLeftMargin(0);
    gutter_->update();
}

void SyntaxEditor::SetShowLineNumbers(bool on) {
    showLineNumbers_ = on;
    gutter_->update();
}

void SyntaxEditor::SetLeftMargin(int pixels) {
    // The 4 pixels are a strip in the text's background colour between margin and text. They stay
    // even when the margin itself has width 0.
    leftMargin_ = std::max(0, pixels) + 4;
    updateMargins();
}

void SyntaxEditor::setShowRightMargin(bool on) {
    showRightMargin_ = on;
    viewport()->update();
}

void SyntaxEditor::setRightMargin(int column) {
    rightMargin_ = column;
    viewport()->update();
}

int SyntaxEditor::RightMarginX() const {
    // Measured from the editor's left edge, margin included, so paintEvent takes leftMargin_ off
    // again. -1 means that the line is scrolled out to the left.
    const int x = leftMargin_ + characterWidth() * rightMargin_ - horizontalScrollBar()->value();
    return x < leftMargin_ ? -1 : x;
}

void SyntaxEditor::updateMargins() {
    setViewportMargins(leftMargin_, 0, 0, 0);
    // The viewport margins only keep the space free; nothing lays out the gutter, so its rectangle
    // has to be set by hand each time the size or the margin changes.
    const QRect cr = contentsRect();
    gutter_->setGeometry(cr.left(), cr.top(), leftMargin_, cr.height());
    gutter_->update();
}

void SyntaxEditor::updateScrollBars() {
    QScrollBar* vertical = verticalScrollBar();
    const int rows = visibleRows();
    vertical->setPageStep(rows);
    // The scroll value is the number of lines above the view. 100 lines with 30 rows give 0 to 70,
    // so the top line runs from 1 to 71.
    vertical->setRange(0, std::max(0, lineCount() - rows));
    QScrollBar* horizontal = horizontalScrollBar();
    const int width = viewport()->width();
    horizontal->setPageStep(width);
    // Worked out in 64 bits, as a line of many millions of characters times the cell width would
    // overflow an int. The limit of half INT_MAX leaves room for adding a pixel position to the
    // scroll value.
    const qint64 range = qint64(widestColumns_ + 1) * charWidth_ - width;
    horizontal->setRange(0, int(std::clamp<qint64>(range, 0, INT_MAX / 2)));
}

void SyntaxEditor::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateMargins();
    updateScrollBars();
}

bool SyntaxEditor::viewportEvent(QEvent* event) {
    // A scroll bar that comes or goes changes the rows on the screen.
    if (event->type() == QEvent::Resize) updateScrollBars();
    return QAbstractScrollArea::viewportEvent(event);
}

void SyntaxEditor::scrollContentsBy(int, int) {
    // No pixels are shifted: both parts are painted again from the new scroll values. The gutter
    // lies outside the viewport and so needs a call of its own.
    viewport()->update();
    gutter_->update();
}

void SyntaxEditor::paintGutter(QPaintEvent* event) {
    QPainter p(gutter_);
    const QRect clip = event->rect();
    // From the left: the margin with its marks, the line numbers, then 4 pixels in the text's
    // colour. With m = 69 and w = 45 these are pixels 0 to 19, 20 to 64 and 65 to 68.
    const int m = leftMargin_;
    const int w = LineNumberWidth();
    const QColor control = ToQColor(colors_[0].background);
    const QColor face = ButtonFaceColor();
    p.fillRect(QRect(0, clip.top(), std::max(0, m - w - 4), clip.height()), showNewMargin_ ? face : control);
    p.fillRect(QRect(m - 4, clip.top(), 4, clip.height()), control);
    const int cellX = m - w - 4;
    if (showLineNumbers_) {
        p.fillRect(QRect(cellX, clip.top(), w, clip.height()), face);
        p.setPen(face.darker(150));
        p.drawLine(cellX, clip.top(), cellX, clip.bottom());
        p.setPen(face.lighter(130));
        p.drawLine(cellX + 1, clip.top(), cellX + 1, clip.bottom());
    }
    const bool flags = showNewMargin_ && debug_ && m > 3;
    const int top = topLine();
    const int height = lineHeight_;
    // Starts at the first line inside the clip, so repainting a small part does not walk through
    // the whole screen.
    for (int line = top + clip.top() / height; line <= lineCount(); ++line) {
        const int y = (line - top) * height;
        if (y > clip.bottom()) break;
        if (showLineNumbers_) {
            p.setFont(font());
            p.setPen(Qt::black);
            p.drawText(QRect(cellX + 2, y, w - 2, height), Qt::AlignLeft | Qt::AlignVCenter,
                       QString::asprintf("%5d", line));
        }
        for (int n = 0; n < 10; ++n)
            if (markerLine(n) == line && cellX >= 12) drawBookmarkGlyph(p, 1, y + (height - 13) / 2, n, font());
        if (flags) {
            // The glyph's box of 15 pixels begins 16 pixels left of the line numbers.
            const int x = m - w - 20;
            const int glyphY = y + (height - 15) / 2;
            const bool flagged = flags_.IsFlagged(line);
            // The disc goes first, so that the small arrow lies on top of it.
            if (flagged) drawBreakpointGlyph(p, x, glyphY);
            if (flags_.currentLine == line) drawCurrentLineGlyph(p, x, glyphY, flagged);
        }
    }
}

void SyntaxEditor::gutterDoubleClicked(QMouseEvent* event) {
    if (sample_) return;
    // A plain double click leaves the caret at the start of the clicked line, and the breakpoint
    // below is set at the caret's line.
    selectLineAt(QPoint(0, int(event->position().y())), event->modifiers() & Qt::ShiftModifier);
    if (debugger_ && debugger_->IsDebugging()) debugger_->ToggleBreakAt(fileName_, caretPosition().line);
}

// --- Painting ------------------------------------------------------------------------------------------

void SyntaxEditor::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    const QRect clip = event->rect();
    p.fillRect(clip, ToQColor(colors_[0].background));
    const int top = topLine();
    const int firstRow = std::max(0, clip.top() / lineHeight_);
    // The row may be visible in part only; visibleRows, in contrast, counts whole rows.
    const int lastRow = clip.bottom() / lineHeight_;
    const int lastLine = std::min(lineCount(), top + lastRow);
    // The comment regions are known at least as far as the screen reaches.
    if (type_ == EditorType::SyntaxColoringEditor) {
        // Must come before paintLine asks for the regions of a line. After a jump to the end of a
        // big file this paint scans the lines before it as well; otherwise the timer takes over
        // what is left.
        regions_.scanTo(document_->buffer(), lastLine);
        if (!regions_.complete()) scanTimer_.start();
    }
    for (int line = top + firstRow; line <= lastLine; ++line) paintLine(p, line, (line - top) * lineHeight_, clip);
    if (showRightMargin_ && RightMarginX() > 0) {
        const int x = RightMarginX() - leftMargin_;
        p.setPen(ButtonFaceColor());
        p.drawLine(x, 0, x, viewport()->height());
    }
    const QColor ink = ToQColor(colors_[0].foreground);
    // The drop mark is two pixels wide to tell it from the caret, which may be visible at the same
    // time.
    if (dropCaret_ >= 0) p.fillRect(cursorRect(TextCursor(document_.get(), dropCaret_)).adjusted(0, 0, 1, 0), ink);
    if (hasFocus() && caretShown_ && !sample_) {
        const QRect caret = cursorRect();
        if (overwrite_) {
            // XOR with white inverts the cell, so the character under the overwrite caret stays
            // readable in any colours.
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            p.fillRect(QRect(caret.left(), caret.top(), charWidth_, caret.height()), Qt::white);
        } else {
            p.fillRect(caret, ink);
        }
    }
}

void SyntaxEditor::paintLine(QPainter& p, int line, int y, const QRect& clip) {
    const TextBuffer& buffer = document_->buffer();
    const QStringView whole = buffer.lineView(line);
    const int lineStart = buffer.lineStart(line);
    const int scroll = horizontalScrollBar()->value();
    // The line is measured and coloured as far as the clip reaches, and one word further so that a
    // word cut at the edge keeps its colour: a line of megabytes costs no more than the screen.
    const int lastVisible = (clip.right() + scroll) / charWidth_ + 1;
    qsizetype limit = 0;
    for (int width = 0; limit < whole.size() && width <= lastVisible; ++limit)
        width = whole[limit] == u'\t' ? (width / tabs_.tabSize + 1) * tabs_.tabSize : width + 1;
    for (int more = 0; limit < whole.size() && more < 64 && !isWordDelimiter(whole[limit]); ++more) ++limit;
    const QStringView text = whole.left(limit);
    const bool cut = limit < whole.size();
    const int length = int(text.size());
    const std::vector<int> columns = displayColumns(text, tabs_.tabSize);
    // Behind the cut the line is not measured, but a character takes at least one column, so the
    // number of characters is a lower bound of its width.
    if (const int width = std::max(columns.back(), int(whole.size())); width > widestColumns_) {
        // A line wider than any seen so far widens the horizontal scroll range (after this paint).
        widestColumns_ = width;
        QMetaObject::invokeMethod(this, &SyntaxEditor::updateScrollBars, Qt::QueuedConnection);
    }
    auto xOf = [&](int index) { return columns[size_t(index)] * charWidth_ - scroll; };

    // The selected columns of this line, and whether its line break is selected too.
    int selFrom = 0, selTo = -1;
    bool breakSelected = false;
    // From here on the selection is given as 1-based columns with both ends included; selTo below
    // selFrom means that no character of this line is selected.
    const int selStart = std::min(anchor_, position_), selEnd = std::max(anchor_, position_);
    if (sample_ && sampleSelectedLine_ == line) {
        selFrom = 1;
        selTo = length;
        breakSelected = true;
    } else if (selStart != selEnd && selStart <= lineStart + whole.size() && selEnd > lineStart) {
        // Example: the line starts at offset 100 and has 10 characters, the selection is 103 to
        // 115. That gives columns 4 to 10, and the line break is selected because 115 lies beyond
        // 110.
        selFrom = std::max(selStart, lineStart) - lineStart + 1;
        selTo = std::min(selEnd, lineStart + length) - lineStart;
        breakSelected = selEnd > lineStart + whole.size() && !cut;
    }

    std::vector<LineSpan> spans;
    const QColor fontBackground = ToQColor(colors_[0].background);
    QColor lineFill = fontBackground;
    bool diffLine = false;
    if (debug_ && !sample_ && line == flags_.currentLine) {
        // The line where the debugged program stands: its row on a band of the text's own colours
        // mixed with yellow, so the syntax colours stay readable on light and dark backgrounds alike.
        lineFill = CurrentLineBackground(fontBackground);
        p.fillRect(QRect(0, y, viewport()->width(), lineHeight_), lineFill);
    }
    if (type_ == EditorType::SyntaxColoringEditor) {
        // Selection and bracket marks go into the span calculation, so each span comes back with a
        // single final colour element.
        LineMarks marks;
        marks.selection = {selFrom, selTo};
        if (flashActive_ && flash1_.line == line) marks.brace1 = flash1_.column;
        if (flashActive_ && flash2_.line == line) marks.brace2 = flash2_.column;
        spans = LineSpans(text, regions_.regionsOnLine(line, int(whole.size())), marks);
    } else {
        // The kind is read from the text of the line itself. A coloured line gets its fill across
        // the whole row first, and the text is drawn over it.
        if (type_ == EditorType::DiffFileViewer) {
            if (const DiffLineKind kind = DiffLineKindOf(text); kind != DiffLineKind::Plain) {
                lineFill = QColor::fromRgb(DiffLineFill(kind, false));
                diffLine = true;
                p.fillRect(QRect(0, y, viewport()->width(), lineHeight_), lineFill);
            }
        }
        // Drops empty ranges, so a selection that begins at column 1 or reaches the end of the
        // line needs no case of its own.
        auto add = [&](int from, int to, ColorElement element) {
            if (from <= to) spans.push_back({from, to, element});
        };
        if (selFrom <= selTo) {
            add(1, selFrom - 1, ColorElement::Font);
            add(selFrom, selTo, ColorElement::Selection);
            add(selTo + 1, length, ColorElement::Font);
        } else {
            add(1, length, ColorElement::Font);
        }
    }

    // Only the characters inside the clip rectangle are drawn.
    const int firstVisible = std::max(0, clip.left() + scroll) / charWidth_;
    // The columns ascend, which allows a binary search for the first character that starts at or
    // behind a display column.
    auto firstIndexAt = [&](int display) {
        return int(std::lower_bound(columns.begin(), columns.end() - 1, display) - columns.begin());
    };
    // One character further left is included, because a wide one such as a tab may begin outside
    // the clip and reach into it.
    const int from = std::max(0, firstIndexAt(firstVisible) - 1);
    const int to = std::min(length, firstIndexAt(lastVisible) + 1);
    for (const LineSpan& span : spans) {
        const int a = std::max(span.from - 1, from), b = std::min(span.to, to);  // indexes a..b-1
        if (a >= b) continue;
        const ColorPair& pair = colors_[size_t(span.element)];
        QColor ink = ToQColor(pair.foreground);
        const QColor background = ToQColor(pair.background);
        // A span fills its background only if that differs from the normal text's, or for
        // selection and brackets. Otherwise the band of the current line or of a diff line,
        // painted before, would be covered.
        if (diffLine && span.element == ColorElement::Font)
            ink = Qt::white;
        else if (background != fontBackground || span.element == ColorElement::Selection ||
                 span.element == ColorElement::BraceMatching)
            p.fillRect(QRect(xOf(a), y, xOf(b) - xOf(a), lineHeight_), background);
        p.setPen(ink);
        // A run of one-cell characters is drawn at once, anything else character by character.
        QString run;
        int runStart = a;
        // Draws the characters collected so far at the cell of the first one and notes where the
        // next run begins. It must run before anything that breaks the row of equal cells.
        auto flush = [&](int next) {
            if (!run.isEmpty()) p.drawText(QPoint(xOf(runStart), y + ascent_), run);
            run.clear();
            runStart = next;
        };
        for (int k = a; k < b; ++k) {
            const QChar c = text[k];
            // Tabs and control characters draw nothing, but their cells stay free since the next
            // run starts at its own column.
            if (c == u'\t' || c.unicode() < 0x20) {
                flush(k + 1);
            } else if (cellsEqual_ && c.unicode() < 0x7F) {
                run += c;
            } else {
                flush(k);
                // Both halves must be drawn in one call to give one glyph. The pair still fills
                // two columns, as displayColumns counts each half, so the next character starts
                // two cells further on.
                const bool pair = c.isHighSurrogate() && k + 1 < b && text[k + 1].isLowSurrogate();
                p.drawText(QPoint(xOf(k), y + ascent_), text.mid(k, pair ? 2 : 1).toString());
                k += pair ? 1 : 0;
                runStart = k + 1;
            }
        }
        flush(b);
    }
    // A selected line break is shown by filling the row from the end of the text to the right
    // edge, which also makes a selected empty line visible.
    if (breakSelected) {
        const int x = xOf(length);
        p.fillRect(QRect(x, y, std::max(0, viewport()->width() - x), lineHeight_), ToQColor(colors_[1].background));
    }
}

// --- Debugger markers and bookmarks ---------------------------------------------------------------------

void SyntaxEditor::SetDebug(bool on) {
    if (on == debug_) return;
    debug_ = on;
    SetShowNewMargin(true);
    viewport()->update();
}

void SyntaxEditor::SetCurrentLine(int line) {
    if (line == flags_.currentLine) return;
    flags_.currentLine = line;
    gutter_->update();
    viewport()->update();
}

void SyntaxEditor::SetLineFlag(int line, bool on) {
    flags_.SetFlag(line, on);
    // A line flag shows only in the margin, so the text needs no repaint; the current line, with
    // its band, repaints both.
    gutter_->update();
}

void SyntaxEditor::ClearLineFlags() {
    flags_.ClearFlags();
    gutter_->update();
}

void SyntaxEditor::ToggleMarker(int n) {
    if (n < 0 || n > 9) return;
    // A set bookmark is removed wherever the caret is. Storing the offset and not the line lets
    // documentChanged carry it along with the text.
    markers_[size_t(n)] = markers_[size_t(n)] >= 0 ? -1 : position_;
    gutter_->update();
}

void SyntaxEditor::GotoMarker(int n) {
    if (n >= 0 && n <= 9 && markers_[size_t(n)] >= 0) setTextCursor(TextCursor(document_.get(), markers_[size_t(n)]));
}

int SyntaxEditor::markerLine(int n) const {
    // 0 stands for "not set" and for a number out of range; line numbers start at 1, so it cannot
    // be mistaken for one.
    if (n < 0 || n > 9 || markers_[size_t(n)] < 0) return 0;
    return positionOf(markers_[size_t(n)]).line;
}

// --- Navigation ------------------------------------------------------------------------------------------

int SyntaxEditor::topLine() const { return verticalScrollBar()->value() + 1; }

// Counts whole rows only, and at least one, so that paging and scrolling also move in a very low
// window.
int SyntaxEditor::visibleRows() const { return std::max(1, viewport()->height() / lineHeight_); }

void SyntaxEditor::setTopLine(int line) { verticalScrollBar()->setValue(line - 1); }

void SyntaxEditor::GotoLine(int line, bool focus, bool select) {
    if (line < 1 || line > lineCount()) return;
    const int n = std::max(1, visibleRows() - 1);
    // Read before the caret moves, because moving it scrolls the view and the line would then
    // always seem visible.
    const int top = topLine();
    const bool offScreen = line < top || line > top + n;
    // The anchor goes to the start of the next line and the caret to the start of this one, so the
    // line is selected with its break and the view stays at its beginning.
    if (select)
        setSelection({line + 1, 1}, {line, 1});
    else
        setCaretPosition({line, 1});
    if (offScreen) setTopLine(std::max(1, line - n / 2));
    if (focus) setFocus();
}

void SyntaxEditor::SelectInLine(int line, int from, int to) {
    if (line < 1 || line > lineCount()) return;
    const int length = int(lineText(line).size());
    if (from < 1) from = 1;
    // A negative `to`, or one beyond the line, means up to its end; column length + 1 is the place
    // behind the last character.
    if (to < 0 || to > length + 1) to = length + 1;
    setSelection({line, from}, {line, to});
}

void SyntaxEditor::MatchBracket(bool select) {
    const TextPosition caret = caretPosition();
    // The bracket is looked for beside the caret, its partner in the whole text, unlike in
    // HighlightBracePair, which searches the screen.
    const auto column = BracketColumnAtCaret(lineText(caret.line), caret.column);
    if (!column) return;
    const TextPosition bracket{caret.line, *column};
    const auto partner = BraceMatcher::FindPartner(lines(), bracket, 1, lineCount());
    if (!partner) return;
    // The direction decides on which side the ends lie, so that both brackets are inside the
    // selection. In "f(a)" from the '(' the columns 2 to 5 select "(a)"; from the ')' the same
    // text is selected with the caret at the front.
    const bool forward =
        partner->line > bracket.line || (partner->line == bracket.line && partner->column > bracket.column);
    if (!select)
        setCaretPosition(*partner);
    else if (forward)
        setSelection(bracket, {partner->line, partner->column + 1});
    else
        setSelection({bracket.line, bracket.column + 1}, *partner);
}

// --- Bracket flash -------------------------------------------------------------------------------------------

void SyntaxEditor::HighlightBracePair(TextPosition bracket) {
    if (type_ != EditorType::SyntaxColoringEditor) return;
    if (flashActive_) ClearBraceHighlight();
    // The search is limited to the visible rows: it stays quick in a big file, and a partner
    // outside the screen could not be seen flashing anyway.
    const int first = topLine();
    const int last = std::min(lineCount(), first + visibleRows() - 1);
    const auto partner = BraceMatcher::FindPartner(lines(), bracket, first, last);
    if (!partner) return;
    SetBraceHighlight(true, bracket, *partner);
    // Started last, since ending an earlier flash stops this timer.
    flashTimer_.start();
}

void SyntaxEditor::ClearBraceHighlight() {
    if (!flashActive_) return;
    flashActive_ = false;
    flashTimer_.stop();
    viewport()->update();
}

void SyntaxEditor::SetBraceHighlight(bool active, TextPosition first, TextPosition second) {
    if (flashActive_) ClearBraceHighlight();
    if (!active) return;
    // The two places are lines and columns that do not move with the text, which is why
    // documentChanged ends the flash at any edit.
    flashActive_ = true;
    flash1_ = first;
    flash2_ = second;
    viewport()->update();
}

void SyntaxEditor::flashAfterCaretMove(bool click) {
    // A mouse click shows the pair even when the option is off; moves by key do so only when it is
    // on.
    if (type_ != EditorType::SyntaxColoringEditor || !(highlightBrackets_ || click)) return;
    const TextPosition caret = caretPosition();
    if (const auto column = BracketColumnAtCaret(lineText(caret.line), caret.column))
        HighlightBracePair({caret.line, *column});
}

// --- Sample editor -------------------------------------------------------------------------------------------

void SyntaxEditor::setSampleEditor(bool on, int selectedLine) {
    // A sample takes no focus, ignores the mouse and paints the given line as selected without a
    // real selection behind it.
    sample_ = on;
    sampleSelectedLine_ = selectedLine;
    setFocusPolicy(on ? Qt::NoFocus : Qt::StrongFocus);
    viewport()->update();
}

// --- Keys ------------------------------------------------------------------------------------------------

bool SyntaxEditor::canEdit() const { return !isReadOnly(); }

namespace {

// The keys a text box keeps when the window has a shortcut on them too (as Qt's own text boxes do).
bool isCommonTextEditShortcut(const QKeyEvent* key) {
    // With no modifier, Shift or the keypad, plain typing and the basic editing keys count; with
    // others, the system's standard editing shortcuts below.
    const Qt::KeyboardModifiers modifiers = key->modifiers();
    if (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier || modifiers == Qt::KeypadModifier) {
        // In Qt's numbering the keys below Key_Escape are the printable characters.
        if (key->key() < Qt::Key_Escape) return true;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Delete:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Backspace:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Tab:
            return true;
        default:
            return false;
        }
    }
    for (QKeySequence::StandardKey standard :
         {QKeySequence::Copy, QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Redo, QKeySequence::Undo,
          QKeySequence::MoveToNextWord, QKeySequence::MoveToPreviousWord, QKeySequence::MoveToStartOfDocument,
          QKeySequence::MoveToEndOfDocument, QKeySequence::SelectNextWord, QKeySequence::SelectPreviousWord,
          QKeySequence::SelectStartOfLine, QKeySequence::SelectEndOfLine, QKeySequence::SelectStartOfBlock,
          QKeySequence::SelectEndOfBlock, QKeySequence::SelectStartOfDocument, QKeySequence::SelectEndOfDocument,
          QKeySequence::SelectAll})
        if (key->matches(standard)) return true;
    return false;
}

}  // namespace

bool SyntaxEditor::event(QEvent* event) {
    // Accepting a ShortcutOverride makes Qt send the key here as a normal press and not trigger
    // the window's shortcut. A read-only editor leaves the key to the window.
    if (event->type() == QEvent::ShortcutOverride && canEdit() &&
        isCommonTextEditShortcut(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QAbstractScrollArea::event(event);
}

bool SyntaxEditor::focusNextPrevChild(bool next) {
    // Tab is a key of the text, not a move to the next control.
    if (canEdit()) return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void SyntaxEditor::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    caretShown_ = true;
    caretTimer_.start();
    viewport()->update();
}

void SyntaxEditor::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    caretTimer_.stop();
    viewport()->update();
}

void SyntaxEditor::keyPressEvent(QKeyEvent* event) {
    // A modifier pressed alone must not reach keyMap_: between the two keys of a command it would
    // count as the second one.
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
        event->ignore();
        return;
    default:
        break;
    }
    // Has to be read before press(), which may end the waiting for a second key.
    const bool secondKey = keyMap_.pendingPrefix();
    EditorAction action;
    switch (keyMap_.press(NormalizeKey(event->key(), event->modifiers()), action)) {
    case EditorKeyMap::Result::Prefix:
        event->accept();
        return;
    case EditorKeyMap::Result::Command:
        runAction(action, event->modifiers());
        event->accept();
        return;
    case EditorKeyMap::Result::Unbound:
        // A second key that completes no command is swallowed; otherwise the failed command would
        // type a letter into the text.
        if (secondKey) {
            event->accept();
            return;
        }
        break;
    }
    const QString text = event->text();
    // Reached only for keys without a command. With Ctrl, Alt or Meta held, the key is not taken
    // as text.
    if (!text.isEmpty() && text[0].isPrint() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        typeCharacter(event);
        event->accept();
        return;
    }
    // The system's own shortcut still works when the key map has no command for it.
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        event->accept();
        return;
    }
    event->ignore();
}

void SyntaxEditor::inputMethodEvent(QInputMethodEvent* event) {
    // Only text the input method has finished goes in; the composition in progress is not
    // inserted.
    if (canEdit() && !event->commitString().isEmpty()) typeText(event->commitString());
    event->accept();
}

QVariant SyntaxEditor::inputMethodQuery(Qt::InputMethodQuery query) const {
    const TextPosition caret = caretPosition();
    switch (query) {
    case Qt::ImEnabled:
        return canEdit();
    case Qt::ImCursorRectangle:
        return cursorRect();
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        // Positions are 0-based within the caret's line, because that line is what
        // ImSurroundingText reports.
        return caret.column - 1;
    case Qt::ImAnchorPosition:
        // An anchor on another line has no position within the reported text, so the caret's own
        // is given, which reads as no selection.
        return positionOf(anchor_).line == caret.line ? positionOf(anchor_).column - 1 : caret.column - 1;
    case Qt::ImSurroundingText:
        return lineText(caret.line);
    case Qt::ImCurrentSelection:
        return textCursor().selectedText();
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void SyntaxEditor::moveVertically(int lines, bool extend) {
    const TextPosition caret = caretPosition();
    const TextBuffer& buffer = document_->buffer();
    // The column is remembered at the first move up or down and kept through the following ones.
    // From display column 40, across a line of 10 characters, the caret returns to 40 on the next
    // long line.
    if (wantedColumn_ < 0) wantedColumn_ = displayWidth(buffer.lineView(caret.line), caret.column - 1, tabs_.tabSize);
    const int target = std::clamp(caret.line + lines, 1, lineCount());
    int position;
    if (target == caret.line && lines != 0)
        position = lines < 0 ? 0 : document_->length();  // no line further: to the start or the end
    else
        position =
            buffer.lineStart(target) + indexNearestDisplay(buffer.lineView(target), wantedColumn_, tabs_.tabSize);
    // `true` keeps the remembered column, which setCaret would otherwise forget.
    setCaret(extend ? anchor_ : position, position, true);
}

// clang-format off
void SyntaxEditor::runAction(const EditorAction& action, Qt::KeyboardModifiers modifiers) {
    using C = EditorCommand;
    using Op = TextCursor::MoveOperation;
    // One row per command that moves the caret. A new movement needs just a new row, provided that
    // an operation or a vertical step describes it.
    struct Move {
        C command;
        Op operation;  // NoMove: a line up (-1) or down (+1), or a page up (-2) or down (+2)
        int vertical;
        TextCursor::MoveMode mode;
    };
    constexpr auto kMove = TextCursor::MoveAnchor;
    constexpr auto kExtend = TextCursor::KeepAnchor;
    static const Move moves[] = {
        {C::Left, Op::Left, 0, kMove},            {C::Right, Op::Right, 0, kMove},
        {C::Up, Op::NoMove, -1, kMove},           {C::Down, Op::NoMove, 1, kMove},
        {C::WordLeft, Op::WordLeft, 0, kMove},    {C::WordRight, Op::WordRight, 0, kMove},
        {C::Home, Op::StartOfLine, 0, kMove},     {C::End, Op::EndOfLine, 0, kMove},
        {C::PrevPage, Op::NoMove, -2, kMove},     {C::NextPage, Op::NoMove, 2, kMove},
        {C::FirstPage, Op::Start, 0, kMove},      {C::LastPage, Op::End, 0, kMove},
        {C::ExtendLeft, Op::Left, 0, kExtend},    {C::ExtendRight, Op::Right, 0, kExtend},
        {C::ExtendUp, Op::NoMove, -1, kExtend},   {C::ExtendDown, Op::NoMove, 1, kExtend},
        {C::ExtendWordLeft, Op::WordLeft, 0, kExtend}, {C::ExtendWordRight, Op::WordRight, 0, kExtend},
        {C::ExtendHome, Op::StartOfLine, 0, kExtend},  {C::ExtendEnd, Op::EndOfLine, 0, kExtend},
        {C::ExtendPrevPage, Op::NoMove, -2, kExtend},  {C::ExtendNextPage, Op::NoMove, 2, kExtend},
        {C::ExtendFirstPage, Op::Start, 0, kExtend},   {C::ExtendLastPage, Op::End, 0, kExtend},
    };
    TextCursor cursor = textCursor();
    // A command found in the table is finished inside the loop; the others fall through to the
    // switch below.
    for (const Move& m : moves) {
        if (m.command != action.command) continue;
        if (m.vertical == -1 || m.vertical == 1) {
            moveVertically(m.vertical, m.mode == kExtend);
        } else if (m.vertical != 0) {
            // A page is the rows on screen less one; the text scrolls with the caret.
            const int rows = std::max(1, visibleRows() - 1);
            const int direction = m.vertical < 0 ? -1 : 1;
            const TextPosition caret = caretPosition();
            const int target = std::clamp(caret.line + direction * rows, 1, lineCount());
            if (target != caret.line) moveVertically(target - caret.line, m.mode == kExtend);
            verticalScrollBar()->setValue(verticalScrollBar()->value() + direction * rows);
        } else {
            cursor.movePosition(m.operation, m.mode);
            // Called without keepColumn, so a move sideways sets a new column for later moves up
            // and down.
            setCaret(cursor.anchor(), cursor.position());
        }
        ensureCursorVisible();
        flashAfterCaretMove();
        return;
    }
    const auto edited = [this](TextCursor& c) {
        setTextCursor(c);
    };
    switch (action.command) {
        case C::TopOfPage:
        case C::BotOfPage: {
            // Aims at the middle of the first or last row and keeps the caret's x, so the caret
            // stays in about the same column.
            const int y = action.command == C::TopOfPage ? lineHeight_ / 2 : viewport()->height() - lineHeight_ / 2;
            setTextCursor(cursorForPosition(QPoint(cursorRect().center().x(), y)));
            flashAfterCaretMove();
            return;
        }
        case C::ScrollUp: verticalScrollBar()->setValue(verticalScrollBar()->value() - 1); return;
        case C::ScrollDown: verticalScrollBar()->setValue(verticalScrollBar()->value() + 1); return;
        case C::Back:  // the character before the caret, or the selection
            if (!canEdit()) return;
            cursor.deletePreviousChar();
            edited(cursor);
            return;
        case C::Del:  // the character at the caret, or the selection
            if (!canEdit()) return;
            cursor.deleteChar();
            edited(cursor);
            return;
        case C::DelWord:  // up to the start of the next word, or the selection
            if (!canEdit()) return;
            if (!cursor.hasSelection()) cursor.movePosition(Op::NextWord, TextCursor::KeepAnchor);
            cursor.removeSelectedText();
            edited(cursor);
            return;
        case C::DelBol:
        case C::DelEol:
        case C::DelLine:
            if (!canEdit()) return;
            // These three work from the caret and ignore a selection, unlike the other delete
            // commands above.
            cursor.clearSelection();
            if (action.command == C::DelLine) {
                cursor.movePosition(Op::StartOfBlock);
                // The last line has no line after it, so only its text is deleted and the break
                // before it stays.
                if (!cursor.movePosition(Op::NextBlock, TextCursor::KeepAnchor))
                    cursor.movePosition(Op::EndOfBlock, TextCursor::KeepAnchor);
            } else {
                cursor.movePosition(action.command == C::DelBol ? Op::StartOfBlock : Op::EndOfBlock,
                                    TextCursor::KeepAnchor);
            }
            cursor.removeSelectedText();
            edited(cursor);
            return;
        case C::NewLine: insertNewLine(); return;
        case C::Tab:
            if (!canEdit()) return;
            if (cursor.hasSelection()) {
                IndentBlock(modifiers & Qt::ShiftModifier);
            } else if (modifiers & Qt::ShiftModifier) {
                const TextPosition caret = caretPosition();
                const QString line = lineText(caret.line);
                // Shift and Tab without a selection move the caret one tab size to the left and
                // change no text: from display column 9 with size 4 to column 5, and never below
                // 1.
                const int target = std::max(1, caretDisplayColumn() - tabs_.tabSize);
                setCaretPosition({caret.line, charColumnAtDisplay(line, target, tabs_.tabSize)});
            } else {
                insertTab();
            }
            return;
        case C::Undo: undo(); return;
        case C::Redo: redo(); return;
        case C::Cut: cut(); return;
        case C::Copy: copy(); return;
        case C::Paste: paste(); return;
        case C::InsertToggle: setOverwriteMode(!overwriteMode()); return;
        case C::SetMarker: ToggleMarker(action.argument); return;
        case C::GotoMarker: GotoMarker(action.argument); return;
        case C::User: emit userCommand(action.argument); return;
        default: return;
    }
}
// clang-format on

void SyntaxEditor::insertTab() {
    TextCursor cursor = textCursor();
    if (tabs_.type == TabType::Tabs) {
        cursor.insertText(u"\t");
    } else {
        // Fills up to the next tab stop. At display column 6 with size 4 that is 3 spaces, to
        // column 9; at a stop, such as column 5, it is 4.
        const int column = caretDisplayColumn();
        cursor.insertText(QString(tabs_.tabSize - (column - 1) % tabs_.tabSize, QLatin1Char(' ')));
    }
    setTextCursor(cursor);
}

void SyntaxEditor::insertNewLine() {
    if (!canEdit()) return;
    TextCursor cursor = textCursor();
    QString indent;
    // Copies the leading blanks only as far as the caret. With the caret behind 2 of 8 spaces the
    // new line gets 2, and the 6 behind the caret move down with the rest.
    if (autoIndent_) {
        const QString line = cursor.block().text();
        const int caret = cursor.positionInBlock();
        for (int k = 0; k < caret && k < line.size() && (line[k] == u' ' || line[k] == u'\t'); ++k) indent += line[k];
    }
    cursor.insertText(QLatin1Char('\n') + indent);
    setTextCursor(cursor);
}

void SyntaxEditor::typeText(const QString& text) {
    TextCursor cursor = textCursor();
    if (overwrite_ && !cursor.hasSelection()) {
        // Typing over: the characters behind the caret, not beyond the line's end.
        const TextPosition at = positionOf(cursor.position());
        // At the end of the line this is 0, so the text is simply inserted and the line break is
        // never typed over.
        const int over = std::min<int>(int(text.size()), document_->buffer().lineLength(at.line) - (at.column - 1));
        if (over > 0) cursor.setPosition(cursor.position() + over, TextCursor::KeepAnchor);
    }
    // The kind lets the document join characters typed in a row into one undo step, until setCaret
    // breaks the run.
    cursor.insertText(text, TextDocument::EditKind::Typing);
    setTextCursor(cursor);
}

void SyntaxEditor::typeCharacter(QKeyEvent* event) {
    if (!canEdit()) return;
    const QString text = event->text();
    if (text == QLatin1String("}") && autoPositionBrace_) {
        // The '}' and its move under the line of its '{' are one undo step.
        TextCursor cursor = textCursor();
        cursor.beginEditBlock();
        if (overwrite_ && !cursor.hasSelection() && !cursor.atBlockEnd()) cursor.deleteChar();
        cursor.insertText(text);
        // The cursor stands behind the inserted '}', so the brace itself is one position back.
        const TextPosition brace = positionOf(cursor.position() - 1);
        if (const auto moved = Indenter::AutoPositionCloseBrace(lines(), brace, tabs_)) {
            // The whole line is replaced by its re-indented text; afterwards the caret is set from
            // a 1-based column, hence the - 1.
            cursor.movePosition(TextCursor::StartOfBlock);
            cursor.movePosition(TextCursor::EndOfBlock, TextCursor::KeepAnchor);
            cursor.insertText(moved->text);
            cursor.setPosition(cursor.block().position() + moved->caretColumn - 1);
        }
        cursor.endEditBlock();
        setTextCursor(cursor);
    } else {
        typeText(text);
    }
    // Runs after the caret has been set, so the character before position_ is the bracket just
    // typed, even if its line was moved.
    if (type_ == EditorType::SyntaxColoringEditor && highlightBrackets_ && isBracketText(text))
        HighlightBracePair(positionOf(position_ - 1));
}

void SyntaxEditor::applyLineEdits(const std::vector<LineEdit>& edits, TextCursor& cursor) {
    const TextBuffer& buffer = document_->buffer();
    for (const LineEdit& edit : edits) {
        // The start is looked up anew for each edit, since earlier ones change the offsets of the
        // lines below. The line numbers hold only as long as no edit's text contains a line break.
        const int start = buffer.lineStart(edit.line);
        cursor.setPosition(start);
        cursor.setPosition(start + buffer.lineLength(edit.line), TextCursor::KeepAnchor);
        cursor.insertText(edit.text);
    }
}

void SyntaxEditor::IndentBlock(bool unindent) {
    if (!canEdit() || anchor_ == position_) return;
    const TextPosition start = selectionStart();
    TextPosition end = selectionEnd();
    if (end.column == 1 && end.line > start.line) --end.line;
    // A cursor of its own does the edits, with the edit block making them one undo step; the caret
    // is set once at the end.
    TextCursor cursor(document_.get());
    cursor.beginEditBlock();
    applyLineEdits(Indenter::IndentBlock(lines(), start.line, end.line, unindent, tabs_), cursor);
    cursor.endEditBlock();
    // Selects the whole lines, so that pressing Tab again shifts the same block once more.
    setSelection({start.line, 1}, {end.line + 1, 1});
}

void SyntaxEditor::FormatSelection() {
    if (!canEdit() || anchor_ == position_) return;
    // Kept as lines and columns, because the new indents shift the offsets; lines are neither
    // added nor removed, so the places can be set again afterwards.
    const TextPosition anchor = positionOf(anchor_);
    const TextPosition caret = caretPosition();
    const TextPosition start = selectionStart();
    TextPosition end = selectionEnd();
    if (end.column == 1 && end.line > start.line) --end.line;
    // Formatting needs the comments of the whole text. A colouring editor finishes its own scan;
    // the other types keep no regions and scan into this local object.
    CommentRegions scanned;
    const CommentRegions* regions = &regions_;
    if (type_ == EditorType::SyntaxColoringEditor) {
        regions_.completeScan(lines());
    } else {
        scanned.rescanAll(lines());
        regions = &scanned;
    }
    TextCursor cursor(document_.get());
    cursor.beginEditBlock();
    applyLineEdits(Indenter::FormatSelection(lines(), *regions, start.line, end.line, tabs_.tabSize), cursor);
    cursor.endEditBlock();
    // Anchor and caret go back in their own roles, so a selection made upwards keeps its
    // direction.
    setSelection(anchor, caret);
}

// --- Undo and the clipboard ---------------------------------------------------------------------------------

void SyntaxEditor::undo() {
    // A negative result means that there is nothing to undo. Otherwise it is the place of the
    // change, where the caret goes without a selection; redo works the same way.
    const int position = document_->undo();
    if (position < 0) return;
    setCaret(position, position);
    ensureCursorVisible();
}

void SyntaxEditor::redo() {
    const int position = document_->redo();
    if (position < 0) return;
    setCaret(position, position);
    ensureCursorVisible();
}

void SyntaxEditor::copy() {
    // Without a selection the clipboard keeps what it holds.
    if (anchor_ == position_) return;
    QApplication::clipboard()->setMimeData(createMimeDataFromSelection());
}

void SyntaxEditor::cut() {
    if (anchor_ == position_) return;
    copy();
    // Comes after the copy, so in a read-only editor Cut still fills the clipboard and just
    // removes nothing.
    if (!canEdit()) return;
    TextCursor cursor = textCursor();
    cursor.removeSelectedText();
    setTextCursor(cursor);
}

void SyntaxEditor::paste() {
    if (!canEdit()) return;
    if (const QMimeData* data = QApplication::clipboard()->mimeData()) insertFromMimeData(data);
}

// Does not call ensureCursorVisible, so the view stays where it was.
void SyntaxEditor::selectAll() { setCaret(0, document_->length()); }

// --- Mouse --------------------------------------------------------------------------------------------------

bool SyntaxEditor::isPointerOverSelection(const QPoint& viewportPos) const {
    if (anchor_ == position_ || !viewport()->rect().contains(viewportPos)) return false;
    const int p = cursorForPosition(viewportPos).position();
    const int start = std::min(anchor_, position_);
    const int end = std::max(anchor_, position_);
    // An end at column 1 (whole lines selected) is outside the selection.
    if (p == end && positionOf(end).column == 1) return false;
    return p >= start && p <= end;
}

void SyntaxEditor::mousePressEvent(QMouseEvent* event) {
    if (sample_) return;
    const QPoint pos = event->position().toPoint();
    // A simple click inside the selection comes here too: with no drop the drag is ignored, and
    // startTextDrag then sets the caret.
    if (event->button() == Qt::LeftButton && isPointerOverSelection(pos)) {
        startTextDrag(pos);
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    // The caret goes to the nearest character edge. With Shift the old anchor stays and the
    // selection runs from there.
    const int at = cursorForPosition(pos).position();
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    setCaret(extend ? anchor_ : at, at);
    ensureCursorVisible();
    mouseSelecting_ = true;
    flashAfterCaretMove(true);
}

void SyntaxEditor::mouseMoveEvent(QMouseEvent* event) {
    if (sample_) return;
    const QPoint pos = event->position().toPoint();
    if (event->buttons() == Qt::NoButton) {
        // The arrow tells that pressing here would drag the selected text and not set the caret.
        viewport()->setCursor(isPointerOverSelection(pos) ? Qt::ArrowCursor : Qt::IBeamCursor);
        return;
    }
    if (!mouseSelecting_ || !(event->buttons() & Qt::LeftButton)) return;
    setCaret(anchor_, cursorForPosition(pos).position());
    // A pointer resting outside sends no further move events, so the timer goes on scrolling and
    // extending the selection until it returns.
    if (viewport()->rect().contains(pos))
        autoScrollTimer_.stop();
    else if (!autoScrollTimer_.isActive())
        autoScrollTimer_.start();
    ensureCursorVisible();
}

void SyntaxEditor::autoScroll() {
    // Asks for the real state of the button, since a release outside the window might not have
    // been reported here.
    if (!mouseSelecting_ || !(QApplication::mouseButtons() & Qt::LeftButton)) {
        autoScrollTimer_.stop();
        return;
    }
    // No event brings a position along, so the pointer is asked for directly.
    const QPoint pos = viewport()->mapFromGlobal(QCursor::pos());
    if (pos.y() < 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - 1);
    else if (pos.y() > viewport()->height())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + 1);
    setCaret(anchor_, cursorForPosition(pos).position());
}

void SyntaxEditor::mouseReleaseEvent(QMouseEvent* event) {
    if (sample_) return;
    if (event->button() == Qt::LeftButton) {
        mouseSelecting_ = false;
        autoScrollTimer_.stop();
    }
}

void SyntaxEditor::mouseDoubleClickEvent(QMouseEvent* event) {
    if (sample_) return;
    selectWordAt(event->position().toPoint(), event->modifiers() & Qt::ShiftModifier);
}

void SyntaxEditor::selectWordAt(const QPoint& viewportPos, bool extend) {
    const TextCursor hit = cursorForPosition(viewportPos);
    const TextCursor::Block block = hit.block();
    const QString text = block.text();
    if (text.isEmpty()) return;
    // Takes the character at the pointer, or the last one if it is behind the text, then goes back
    // over delimiters to a word and to its start. In "foo bar" with index 3, the space, this
    // selects "foo".
    int i = std::min(hit.positionInBlock() + 1, int(text.size())) - 1;
    while (i > 0 && isWordDelimiter(text[i])) --i;
    while (i > 0 && !isWordDelimiter(text[i - 1])) --i;
    int end = i;
    while (end < text.size() && !isWordDelimiter(text[end])) ++end;
    int start = block.position() + i;
    int stop = block.position() + end;
    // Joins the word and the old selection and keeps the direction. With anchor 20, caret 10 and a
    // word at 2 to 5, the anchor stays at 20 and the caret goes to 2.
    if (extend && anchor_ != position_) {
        const bool anchorFirst = anchor_ <= position_;
        start = std::min(start, std::min(anchor_, position_));
        stop = std::max(stop, std::max(anchor_, position_));
        if (!anchorFirst) std::swap(start, stop);
    }
    setCaret(start, stop);
    // The press before the double click began a selection by mouse; ending it here keeps a small
    // movement before the release from changing the selected word.
    mouseSelecting_ = false;
}

void SyntaxEditor::selectLineAt(const QPoint& viewportPos, bool extend) {
    const int line = cursorForPosition(QPoint(0, viewportPos.y())).blockNumber() + 1;
    const int start = cursorAt({line, 1}).position();
    // The start of the next line takes in the line break; behind the last line cursorAt gives the
    // end of the text.
    const int stop = cursorAt({line + 1, 1}).position();
    if (extend && anchor_ != position_)
        setCaret(std::min(start, std::min(anchor_, position_)), std::max(stop, std::max(anchor_, position_)));
    else
        setCaret(stop, start);
}

// --- Clipboard and drag and drop ----------------------------------------------------------------------------

QString SyntaxEditor::selectedTextForTransfer() const {
    QString text = paragraphsToLines(textCursor().selectedText());
    // One line break at the end is left out of dragged text; createMimeDataFromSelection keeps it
    // for the clipboard.
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    return text;
}

QMimeData* SyntaxEditor::createMimeDataFromSelection() const {
    auto* data = new QMimeData;
    data->setText(paragraphsToLines(textCursor().selectedText()));
    return data;
}

void SyntaxEditor::insertFromMimeData(const QMimeData* source) {
    if (!source->hasText() || !canEdit()) return;
    TextCursor cursor = textCursor();
    cursor.insertText(normalizeLineBreaks(source->text()));
    setTextCursor(cursor);
}

Qt::DropAction SyntaxEditor::dropActionFor(Qt::KeyboardModifiers modifiers) const {
    // Ctrl alone decides between copy and move, so the cursor during the drag and the final drop
    // agree.
    return modifiers & Qt::ControlModifier ? Qt::CopyAction : Qt::MoveAction;
}

void SyntaxEditor::startTextDrag(const QPoint& viewportPos) {
    // These three tell dropEvent that the text comes from here, and tell this method afterwards
    // what the drop did. They must be set before the drag runs; (-1, -1) means that no place was
    // noted.
    dragStartedHere_ = true;
    droppedHere_ = false;
    dragCancelPos_ = QPoint(-1, -1);
    auto* data = new QMimeData;
    data->setText(selectedTextForTransfer());
    const Qt::DropAction result = dragRunner_(data);
    if (result == Qt::IgnoreAction) {
        // Cancelled (or released on the selection): the caret goes where the pointer is.
        const QPoint at = dragCancelPos_.x() >= 0 ? dragCancelPos_ : viewport()->mapFromGlobal(QCursor::pos());
        setTextCursor(cursorForPosition(viewport()->rect().contains(at) ? at : viewportPos));
    } else if (!droppedHere_ && result == Qt::MoveAction && canEdit()) {
        // The text was moved to another place outside this editor, so it is removed here. A drop
        // on this editor sets droppedHere_ and does its removal itself.
        TextCursor cursor = textCursor();
        cursor.removeSelectedText();
        setTextCursor(cursor);
    }
    dragStartedHere_ = false;
}

void SyntaxEditor::dragEnterEvent(QDragEnterEvent* event) {
    // Text is taken only by the two editing types, and only while they are not read-only.
    const bool accepts = (type_ == EditorType::NormalEditor || type_ == EditorType::SyntaxColoringEditor) &&
                         canEdit() && event->mimeData()->hasText();
    if (!accepts) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    event->setDropAction(dropActionFor(event->modifiers()));
    event->accept();
}

void SyntaxEditor::dragMoveEvent(QDragMoveEvent* event) {
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    event->setDropAction(dropActionFor(event->modifiers()));
    event->accept();
    const QPoint pos = event->position().toPoint();
    // Near the upper or lower edge each move event scrolls by one line, so a place outside the
    // screen can be reached.
    if (pos.y() < lineHeight_)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - 1);
    else if (pos.y() > viewport()->height() - lineHeight_)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + 1);
    // The place of the drop is kept apart from the caret: the selection must stay as it is until
    // the drop really happens.
    dropCaret_ = cursorForPosition(pos).position();
    viewport()->update();
}

void SyntaxEditor::dragLeaveEvent(QDragLeaveEvent* event) {
    dragStartedHere_ = false;
    dropCaret_ = -1;
    viewport()->update();
    event->accept();
}

void SyntaxEditor::dropEvent(QDropEvent* event) {
    dropCaret_ = -1;
    viewport()->update();
    const QPoint pos = event->position().toPoint();
    if (!event->mimeData()->hasText() || !canEdit()) {
        event->ignore();
        return;
    }
    if (dragStartedHere_ && isPointerOverSelection(pos)) {
        // Released on the dragged text itself: no drop, the caret goes there.
        dragCancelPos_ = pos;
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    droppedHere_ = true;
    const Qt::DropAction action = dropActionFor(event->modifiers());
    const QString text = normalizeLineBreaks(event->mimeData()->text());
    const int at = cursorForPosition(pos).position();
    int start = at;
    // Moving one's own text: the removal and the insertion are one undo step.
    const bool ownMove = dragStartedHere_ && anchor_ != position_ && action == Qt::MoveAction;
    // Saved now because each edit below moves anchor_ and position_ through documentChanged.
    const int selStart = std::min(anchor_, position_);
    const int selEnd = std::max(anchor_, position_);
    TextCursor cursor(document_.get());
    auto removeDragged = [&] {
        cursor.setPosition(selStart);
        cursor.setPosition(selEnd, TextCursor::KeepAnchor);
        cursor.removeSelectedText();
    };
    cursor.beginEditBlock();
    // A target before the selection is not affected by the removal, so that can go first.
    // Inserting first would shift the text that is to be removed.
    if (ownMove && at < selStart) removeDragged();
    cursor.setPosition(at);
    cursor.insertText(text);
    int end = cursor.position();
    // A target behind the selection needs the opposite order, then a correction. With 2 to 5
    // selected and 3 characters dropped at 9, they lie at 9 to 12 and, after the removal, at 6 to
    // 9.
    if (ownMove && at > selStart) {
        removeDragged();
        start -= selEnd - selStart;
        end -= selEnd - selStart;
    }
    cursor.endEditBlock();
    // An end at column 1 becomes the end of the line before.
    if (end > start && positionOf(end).column == 1) --end;
    // Leaves the dropped text selected, so it can be dragged on at once.
    setCaret(start, end);
    ensureCursorVisible();
    // Becomes the result of the drag at its source. If that is this editor, droppedHere_ keeps
    // startTextDrag from removing the text a second time.
    event->setDropAction(action);
    event->accept();
}

}  // namespace zul
