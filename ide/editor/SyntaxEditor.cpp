#include "SyntaxEditor.h"

#include "BraceMatcher.h"
#include "CSourceChars.h"
#include "DebuggerLink.h"
#include "QtColors.h"
#include "SyntaxHighlighter.h"

#include <QApplication>
#include <QDrag>
#include <QFontDatabase>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBlock>

namespace zul {

// ---------------------------------------------------------------------------------------------
// The document as TextLines, and the line end a line keeps when it is not the file's usual one.

class SyntaxEditor::DocumentLines : public TextLines {
public:
    explicit DocumentLines(QTextDocument* document) : document_(document) {}
    int lineCount() const override { return document_->blockCount(); }
    QString line(int n) const override { return document_->findBlockByNumber(n - 1).text(); }

private:
    QTextDocument* document_;
};

namespace {

struct LineEndData : QTextBlockUserData {
    explicit LineEndData(LineEnd e) : end(e) {}
    LineEnd end;
};

QString paragraphsToLines(QString text) {
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

QString normalizeLineBreaks(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

bool isBracketText(const QString& text) { return text.size() == 1 && isBracket(text[0]); }

// 15 x 15 glyphs of the margin: the current line (a yellow arrow with a black outline) and a
// breakpoint (a red disc). On a breakpoint's line the arrow is drawn smaller, inside the disc, so that
// both marks show.
void drawCurrentLineGlyph(QPainter& p, int x, int y, bool onBreakpoint) {
    // The arrow on a grid of 12 x 12 units (inset: 6 x 6 units from the glyph's centre).
    const double unit = onBreakpoint ? 0.6 : 1.0;
    const double cx = x + 7.5, cy = y + 7.5;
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
    p.setPen(QColor(0, 0, 128));
    p.setBrush(QColor(128, 255, 255));
    p.drawRect(x, y, 10, 12);
    QFont small = font;
    small.setPixelSize(9);
    p.setFont(small);
    p.drawText(QRect(x, y, 11, 13), Qt::AlignCenter, QString::number(n));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The left margin, painted by the editor.

class SyntaxEditor::Gutter : public QWidget {
public:
    explicit Gutter(SyntaxEditor* editor) : QWidget(editor), editor_(editor) {}

protected:
    void paintEvent(QPaintEvent* event) override { editor_->paintGutter(event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { editor_->gutterDoubleClicked(event); }

private:
    SyntaxEditor* editor_;
};

// ---------------------------------------------------------------------------------------------

SyntaxEditor::SyntaxEditor(QWidget* parent)
    : QPlainTextEdit(parent), lines_(std::make_unique<DocumentLines>(document())) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    document()->setDocumentMargin(0);
    // The comment regions follow every change before the highlighter (connected later) colours.
    connect(document(), &QTextDocument::contentsChange, this, &SyntaxEditor::documentChanged);
    highlighter_ = new SyntaxHighlighter(regions_, this);
    gutter_ = new Gutter(this);
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        if (dy)
            gutter_->scroll(0, dy);
        else
            gutter_->update(0, rect.y(), gutter_->width(), rect.height());
    });
    connect(this, &QPlainTextEdit::blockCountChanged, gutter_, qOverload<>(&QWidget::update));
    flashTimer_.setSingleShot(true);
    flashTimer_.setInterval(kBraceFlashMs);
    connect(&flashTimer_, &QTimer::timeout, this, &SyntaxEditor::ClearBraceHighlight);
    dragRunner_ = [this](QMimeData* data) {
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        return drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    };
    setEditorFont(EditorFont(EditorFontSetting()));
    SetColors(ColorSet().GetColorPairs());
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    updateMargins();
}

SyntaxEditor::~SyntaxEditor() = default;

// --- Files ---------------------------------------------------------------------------------------

bool SyntaxEditor::LoadFile(const QString& path, QString* errorText) {
    const auto bytes = ReadSourceFile(path, errorText);
    if (!bytes) return false;
    const DecodedText decoded = DecodeSourceBytes(*bytes);
    encoding_ = decoded.encoding;
    byteOrderMark_ = decoded.byteOrderMark;
    usualLineEnd_ = decoded.usualLineEnd;
    setPlainText(decoded.lines.join(QLatin1Char('\n')));
    int index = 0;
    for (QTextBlock block = document()->begin(); block.isValid() && size_t(index) < decoded.lineEnds.size();
         block = block.next(), ++index) {
        const LineEnd end = decoded.lineEnds[size_t(index)];
        if (end != LineEnd::None && end != usualLineEnd_) block.setUserData(new LineEndData(end));
    }
    fileName_ = path;
    document()->setModified(false);
    updateDiffMarks();
    return true;
}

std::optional<QByteArray> SyntaxEditor::FileBytes(QString* errorText) const {
    QStringList lines;
    std::vector<LineEnd> ends;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        lines.append(block.text());
        LineEnd end = LineEnd::None;
        if (block.next().isValid()) {
            const auto* data = static_cast<const LineEndData*>(block.userData());
            end = data ? data->end : usualLineEnd_;
        }
        ends.push_back(end);
    }
    return EncodeSourceText(lines, ends, encoding_, byteOrderMark_, errorText);
}

bool SyntaxEditor::SaveFile(QString* errorText) {
    if (fileName_.isEmpty()) {
        if (errorText) *errorText = QStringLiteral("The editor has no file name.");
        return false;
    }
    const auto bytes = FileBytes(errorText);
    if (!bytes || !SaveSourceFile(fileName_, *bytes, makeBackup_, errorText)) return false;
    document()->setModified(false);
    return true;
}

bool SyntaxEditor::SaveFileAs(const QString& path, QString* errorText) {
    const QString previous = fileName_;
    fileName_ = path;
    if (SaveFile(errorText)) return true;
    fileName_ = previous;
    return false;
}

// --- Lines -----------------------------------------------------------------------------------------

int SyntaxEditor::lineCount() const { return document()->blockCount(); }

QString SyntaxEditor::lineText(int line) const { return lines_->line(line); }

const TextLines& SyntaxEditor::lines() const { return *lines_; }

TextPosition SyntaxEditor::positionOf(int documentPosition) const {
    const QTextBlock block = document()->findBlock(documentPosition);
    return {block.blockNumber() + 1, documentPosition - block.position() + 1};
}

QTextCursor SyntaxEditor::cursorAt(TextPosition position) const {
    QTextCursor cursor(document());
    if (position.line > lineCount()) {
        cursor.movePosition(QTextCursor::End);
        return cursor;
    }
    const QTextBlock block = document()->findBlockByNumber(std::max(1, position.line) - 1);
    cursor.setPosition(block.position() + std::clamp(position.column - 1, 0, block.length() - 1));
    return cursor;
}

TextPosition SyntaxEditor::caretPosition() const { return positionOf(textCursor().position()); }

int SyntaxEditor::caretDisplayColumn() const {
    const TextPosition caret = caretPosition();
    return displayWidth(lineText(caret.line), caret.column - 1, tabs_.tabSize) + 1;
}

void SyntaxEditor::setCaretPosition(TextPosition position) { setTextCursor(cursorAt(position)); }

void SyntaxEditor::setSelection(TextPosition anchor, TextPosition caret) {
    QTextCursor cursor = cursorAt(anchor);
    cursor.setPosition(cursorAt(caret).position(), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

TextPosition SyntaxEditor::selectionStart() const { return positionOf(textCursor().selectionStart()); }

TextPosition SyntaxEditor::selectionEnd() const { return positionOf(textCursor().selectionEnd()); }

// --- Comment regions ---------------------------------------------------------------------------------

void SyntaxEditor::documentChanged(int position, int charsRemoved, int charsAdded) {
    const int count = lineCount();
    if (type_ == EditorType::SyntaxColoringEditor) {
        const auto lineAt = [this](int pos) {
            const QTextBlock block = document()->findBlock(pos);
            return block.isValid() ? block.blockNumber() + 1 : lineCount();
        };
        regions_.linesChanged(*lines_, lineAt(position), lineAt(position + charsAdded), count - lineCountBefore_);
    }
    lineCountBefore_ = count;
    if (flashActive_) {
        // Any change of the text ends the flash; the bracket lines are coloured again afterwards.
        flashActive_ = false;
        flashTimer_.stop();
        highlighter_->setBraceFlash({}, {});
        QMetaObject::invokeMethod(this, &SyntaxEditor::refreshFlashLines, Qt::QueuedConnection);
    }
}

void SyntaxEditor::RescanComments() {
    regions_.rescanAll(*lines_);
    lineCountBefore_ = lineCount();
    if (highlighter_->document()) highlighter_->rehighlight();
}

// --- Types and options -------------------------------------------------------------------------------

void SyntaxEditor::SetEditorType(EditorType type) {
    if (type_ == EditorType::TextEditor) return;
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    const bool wasSyntax = type_ == EditorType::SyntaxColoringEditor;
    const bool syntax = type == EditorType::SyntaxColoringEditor;
    const bool viewer = type == EditorType::DiffFileViewer || type == EditorType::AdvancedViewer;
    type_ = type;
    setReadOnly(viewer);
    if (viewer) setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (syntax) {
        if (!wasSyntax) regions_.rescanAll(*lines_);
        lineCountBefore_ = lineCount();
        if (highlighter_->document() != document()) highlighter_->setDocument(document());
        setAcceptDrops(true);
        viewport()->setAcceptDrops(true);
    } else {
        if (highlighter_->document()) highlighter_->setDocument(nullptr);
        if (wasSyntax) regions_.clear();
    }
    updateDiffMarks();
    viewport()->update();
    gutter_->update();
}

QFont SyntaxEditor::EditorFont(const EditorFontSetting& setting) {
    const QString family = QString::fromStdString(setting.name);
    const bool systemFixed = (family.compare(QLatin1String("Fixedsys"), Qt::CaseInsensitive) == 0 ||
                              family.compare(QLatin1String("Terminal"), Qt::CaseInsensitive) == 0) &&
                             !QFontDatabase::hasFamily(family);
    QFont font = systemFixed ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont(family);
    font.setPointSize(setting.size > 0 ? setting.size : 9);
    font.setFixedPitch(true);
    font.setStyleHint(QFont::Monospace);
    font.setBold(setting.bold);
    font.setItalic(setting.italic);
    font.setUnderline(setting.underline);
    return font;
}

void SyntaxEditor::setEditorFont(const QFont& font) {
    setFont(font);
    setTabs(tabs_);
    updateMargins();
}

void SyntaxEditor::setTabs(const TabSettings& tabs) {
    tabs_ = tabs;
    tabs_.tabSize = std::clamp(tabs_.tabSize, 1, 255);
    setTabStopDistance(QFontMetricsF(font()).horizontalAdvance(QLatin1Char(' ')) * tabs_.tabSize);
}

void SyntaxEditor::SetColors(const ColorPairs& pairs) {
    colors_ = pairs;
    QPalette p = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, ToQColor(pairs[0].background));
        p.setColor(group, QPalette::Text, ToQColor(pairs[0].foreground));
        p.setColor(group, QPalette::Highlight, ToQColor(pairs[1].background));
        p.setColor(group, QPalette::HighlightedText, ToQColor(pairs[1].foreground));
    }
    setPalette(p);
    highlighter_->setColors(pairs);
    if (highlighter_->document()) highlighter_->rehighlight();
    updateDiffMarks();
    gutter_->update();
}

void SyntaxEditor::ApplyEditorOptions(const EditorOptions& options) {
    setVerticalScrollBarPolicy(options.verticalScrollBar ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(options.horizontalScrollBar ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setEditorFont(EditorFont(options.font));
    setTabs(options.tabs());
    autoIndent_ = options.autoIndent;
    autoPositionBrace_ = options.autoPositionBrace;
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
    if (showLineNumbers_) SetLeftMargin(leftMargin_ + LineNumberWidth() - 4);
    keyMap_.setWordStarFirst(options.wordStarKeys);
}

// --- Gutter --------------------------------------------------------------------------------------------

int SyntaxEditor::characterWidth() const { return QFontMetrics(font()).horizontalAdvance(QLatin1Char('H')); }

int SyntaxEditor::LineNumberWidth() const { return showLineNumbers_ ? 5 * characterWidth() + 5 : 0; }

void SyntaxEditor::SetShowNewMargin(bool on) {
    showNewMargin_ = on || debug_;
    if (!showNewMargin_) SetLeftMargin(0);
    gutter_->update();
}

void SyntaxEditor::SetShowLineNumbers(bool on) {
    showLineNumbers_ = on;
    gutter_->update();
}

void SyntaxEditor::SetLeftMargin(int pixels) {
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
    const int x = leftMargin_ + characterWidth() * rightMargin_ - horizontalScrollBar()->value();
    return x < leftMargin_ ? -1 : x;
}

void SyntaxEditor::updateMargins() {
    setViewportMargins(leftMargin_, 0, 0, 0);
    const QRect cr = contentsRect();
    gutter_->setGeometry(cr.left(), cr.top(), leftMargin_, cr.height());
    gutter_->update();
}

void SyntaxEditor::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    updateMargins();
}

void SyntaxEditor::paintGutter(QPaintEvent* event) {
    QPainter p(gutter_);
    const QRect clip = event->rect();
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
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF bounds = blockBoundingGeometry(block).translated(contentOffset());
        const int top = int(bounds.top());
        const int height = int(bounds.height());
        if (top > clip.bottom()) break;
        if (top + height < clip.top()) continue;
        const int line = block.blockNumber() + 1;
        if (showLineNumbers_) {
            p.setFont(font());
            p.setPen(Qt::black);
            p.drawText(QRect(cellX + 2, top, w - 2, height), Qt::AlignLeft | Qt::AlignVCenter,
                       QString::asprintf("%5d", line));
        }
        for (int n = 0; n < 10; ++n)
            if (markerLine(n) == line && cellX >= 12) drawBookmarkGlyph(p, 1, top + (height - 13) / 2, n, font());
        if (flags) {
            const int x = m - w - 20;
            const int y = top + (height - 15) / 2;
            const bool flagged = flags_.IsFlagged(line);
            if (flagged) drawBreakpointGlyph(p, x, y);
            if (flags_.currentLine == line) drawCurrentLineGlyph(p, x, y, flagged);
        }
    }
}

void SyntaxEditor::gutterDoubleClicked(QMouseEvent* event) {
    if (sample_) return;
    selectLineAt(QPoint(0, int(event->position().y())), event->modifiers() & Qt::ShiftModifier);
    if (debugger_ && debugger_->IsDebugging()) debugger_->ToggleBreakAt(fileName_, caretPosition().line);
}

void SyntaxEditor::paintEvent(QPaintEvent* event) {
    QPlainTextEdit::paintEvent(event);
    QPainter p(viewport());
    if (showRightMargin_ && RightMarginX() > 0) {
        const int x = RightMarginX() - leftMargin_;
        p.setPen(ButtonFaceColor());
        p.drawLine(x, 0, x, viewport()->height());
    }
    if (!dropCaret_.isNull()) p.fillRect(cursorRect(dropCaret_).adjusted(0, 0, 1, 0), ToQColor(colors_[0].foreground));
}

// --- Debugger markers and bookmarks ---------------------------------------------------------------------

void SyntaxEditor::SetDebug(bool on) {
    if (on == debug_) return;
    debug_ = on;
    SetShowNewMargin(true);
    updateDiffMarks();
}

void SyntaxEditor::SetCurrentLine(int line) {
    if (line == flags_.currentLine) return;
    flags_.currentLine = line;
    updateDiffMarks();
    gutter_->update();
    viewport()->update();
}

void SyntaxEditor::SetLineFlag(int line, bool on) {
    flags_.SetFlag(line, on);
    gutter_->update();
}

void SyntaxEditor::ClearLineFlags() {
    flags_.ClearFlags();
    gutter_->update();
}

void SyntaxEditor::ToggleMarker(int n) {
    markers_.Toggle(n, textCursor());
    gutter_->update();
}

void SyntaxEditor::GotoMarker(int n) { markers_.GoTo(n, *this); }

int SyntaxEditor::markerLine(int n) const { return markers_.Line(n); }

// --- Navigation ------------------------------------------------------------------------------------------

int SyntaxEditor::topLine() const { return firstVisibleBlock().blockNumber() + 1; }

int SyntaxEditor::visibleRows() const {
    const qreal rowHeight = blockBoundingRect(firstVisibleBlock()).height();
    const int height = rowHeight > 0 ? int(rowHeight) : QFontMetrics(font()).height();
    return std::max(1, viewport()->height() / std::max(1, height));
}

void SyntaxEditor::setTopLine(int line) { verticalScrollBar()->setValue(line - 1); }

void SyntaxEditor::GotoLine(int line, bool focus, bool select) {
    if (line < 1 || line > lineCount()) return;
    const int n = std::max(1, visibleRows() - 1);
    const int top = topLine();
    const bool offScreen = line < top || line > top + n;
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
    if (to < 0 || to > length + 1) to = length + 1;
    setSelection({line, from}, {line, to});
}

void SyntaxEditor::MatchBracket(bool select) {
    const TextPosition caret = caretPosition();
    const auto column = BracketColumnAtCaret(lineText(caret.line), caret.column);
    if (!column) return;
    const TextPosition bracket{caret.line, *column};
    const auto partner = BraceMatcher::FindPartner(*lines_, bracket, 1, lineCount());
    if (!partner) return;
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
    const int first = topLine();
    const int last = std::min(lineCount(), first + visibleRows() - 1);
    const auto partner = BraceMatcher::FindPartner(*lines_, bracket, first, last);
    if (!partner) return;
    SetBraceHighlight(true, bracket, *partner);
    flashTimer_.start();
}

void SyntaxEditor::ClearBraceHighlight() {
    if (!flashActive_) return;
    flashActive_ = false;
    flashTimer_.stop();
    highlighter_->setBraceFlash({}, {});
    refreshFlashLines();
}

void SyntaxEditor::SetBraceHighlight(bool active, TextPosition first, TextPosition second) {
    if (flashActive_) ClearBraceHighlight();
    if (!active) return;
    flashActive_ = true;
    flash1_ = first;
    flash2_ = second;
    flashCursor1_ = cursorAt(first);
    flashCursor2_ = cursorAt(second);
    highlighter_->setBraceFlash(first, second);
    refreshFlashLines();
}

void SyntaxEditor::refreshFlashLines() {
    if (!highlighter_->document()) return;
    for (const QTextCursor& c : {flashCursor1_, flashCursor2_})
        if (!c.isNull()) highlighter_->rehighlightBlock(c.block());
}

void SyntaxEditor::flashAfterCaretMove(bool click) {
    if (type_ != EditorType::SyntaxColoringEditor || !(highlightBrackets_ || click)) return;
    const TextPosition caret = caretPosition();
    if (const auto column = BracketColumnAtCaret(lineText(caret.line), caret.column))
        HighlightBracePair({caret.line, *column});
}

// --- Sample editor and file-compare marks --------------------------------------------------------------------

void SyntaxEditor::setSampleEditor(bool on, int selectedLine) {
    sample_ = on;
    sampleSelectedLine_ = selectedLine;
    setFocusPolicy(on ? Qt::NoFocus : Qt::StrongFocus);
    updateDiffMarks();
}

void SyntaxEditor::updateDiffMarks() {
    QList<QTextEdit::ExtraSelection> marks;
    auto markLine = [&](const QTextBlock& block, const QColor& foreground, const QColor& background) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(block);  // no selection: the whole row, text included
        if (foreground.isValid()) mark.format.setForeground(foreground);
        mark.format.setBackground(background);
        mark.format.setProperty(QTextFormat::FullWidthSelection, true);
        marks.append(mark);
    };
    if (type_ == EditorType::DiffFileViewer) {
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
            const DiffLineKind kind = DiffLineKindOf(block.text());
            if (kind != DiffLineKind::Plain) markLine(block, Qt::white, QColor::fromRgb(DiffLineFill(kind, false)));
        }
    }
    // The line where the debugged program stands: its row on a band of the text's own colours mixed
    // with yellow, so the syntax colours stay readable on light and dark backgrounds alike.
    if (debug_ && !sample_ && flags_.currentLine > 0 && flags_.currentLine <= lineCount())
        markLine(document()->findBlockByNumber(flags_.currentLine - 1), QColor(),
                 CurrentLineBackground(ToQColor(colors_[0].background)));
    if (sample_ && sampleSelectedLine_ > 0 && sampleSelectedLine_ <= lineCount())
        markLine(document()->findBlockByNumber(sampleSelectedLine_ - 1), ToQColor(colors_[1].foreground),
                 ToQColor(colors_[1].background));
    setExtraSelections(marks);
}

// --- Keys ------------------------------------------------------------------------------------------------

bool SyntaxEditor::canEdit() const { return !isReadOnly(); }

void SyntaxEditor::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
        QPlainTextEdit::keyPressEvent(event);
        return;
    default:
        break;
    }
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
        if (secondKey) {
            event->accept();
            return;
        }
        break;
    }
    const QString text = event->text();
    if (!text.isEmpty() && text[0].isPrint() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        typeCharacter(event);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// clang-format off
void SyntaxEditor::runAction(const EditorAction& action, Qt::KeyboardModifiers modifiers) {
    // Every command works on the text cursor itself: none goes through the platform's key bindings,
    // which differ between platforms (Backspace has none under X11 and the offscreen platform).
    using C = EditorCommand;
    using Op = QTextCursor::MoveOperation;
    struct Move {
        C command;
        Op operation;  // NoMove: a page up (-1) or down (+1)
        int page;
        QTextCursor::MoveMode mode;
    };
    constexpr auto kMove = QTextCursor::MoveAnchor;
    constexpr auto kExtend = QTextCursor::KeepAnchor;
    static const Move moves[] = {
        {C::Left, Op::Left, 0, kMove},            {C::Right, Op::Right, 0, kMove},
        {C::Up, Op::Up, 0, kMove},                {C::Down, Op::Down, 0, kMove},
        {C::WordLeft, Op::WordLeft, 0, kMove},    {C::WordRight, Op::WordRight, 0, kMove},
        {C::Home, Op::StartOfLine, 0, kMove},     {C::End, Op::EndOfLine, 0, kMove},
        {C::PrevPage, Op::NoMove, -1, kMove},     {C::NextPage, Op::NoMove, 1, kMove},
        {C::FirstPage, Op::Start, 0, kMove},      {C::LastPage, Op::End, 0, kMove},
        {C::ExtendLeft, Op::Left, 0, kExtend},    {C::ExtendRight, Op::Right, 0, kExtend},
        {C::ExtendUp, Op::Up, 0, kExtend},        {C::ExtendDown, Op::Down, 0, kExtend},
        {C::ExtendWordLeft, Op::WordLeft, 0, kExtend}, {C::ExtendWordRight, Op::WordRight, 0, kExtend},
        {C::ExtendHome, Op::StartOfLine, 0, kExtend},  {C::ExtendEnd, Op::EndOfLine, 0, kExtend},
        {C::ExtendPrevPage, Op::NoMove, -1, kExtend},  {C::ExtendNextPage, Op::NoMove, 1, kExtend},
        {C::ExtendFirstPage, Op::Start, 0, kExtend},   {C::ExtendLastPage, Op::End, 0, kExtend},
    };
    QTextCursor cursor = textCursor();
    for (const Move& m : moves) {
        if (m.command != action.command) continue;
        if (m.page != 0) {
            // A page is the rows on screen less one; the text scrolls with the caret.
            const int rows = std::max(1, visibleRows() - 1);
            cursor.movePosition(m.page < 0 ? Op::Up : Op::Down, m.mode, rows);
            verticalScrollBar()->setValue(verticalScrollBar()->value() + m.page * rows);
        } else {
            cursor.movePosition(m.operation, m.mode);
        }
        setTextCursor(cursor);
        ensureCursorVisible();
        flashAfterCaretMove();
        return;
    }
    const auto edited = [this](QTextCursor& c) {
        setTextCursor(c);
        ensureCursorVisible();
    };
    switch (action.command) {
        case C::TopOfPage:
        case C::BotOfPage: {
            const int rowHeight = QFontMetrics(font()).height();
            const int y = action.command == C::TopOfPage ? rowHeight / 2 : viewport()->height() - rowHeight / 2;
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
            if (!cursor.hasSelection()) cursor.movePosition(Op::NextWord, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            edited(cursor);
            return;
        case C::DelBol:
        case C::DelEol:
        case C::DelLine:
            if (!canEdit()) return;
            cursor.clearSelection();
            if (action.command == C::DelLine) {
                cursor.movePosition(QTextCursor::StartOfBlock);
                if (!cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor))
                    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            } else {
                cursor.movePosition(action.command == C::DelBol ? QTextCursor::StartOfBlock : QTextCursor::EndOfBlock,
                                    QTextCursor::KeepAnchor);
            }
            cursor.removeSelectedText();
            setTextCursor(cursor);
            return;
        case C::NewLine: insertNewLine(); return;
        case C::Tab:
            if (!canEdit()) return;
            if (cursor.hasSelection()) {
                IndentBlock(modifiers & Qt::ShiftModifier);
            } else if (modifiers & Qt::ShiftModifier) {
                const TextPosition caret = caretPosition();
                const QString line = lineText(caret.line);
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
    QTextCursor cursor = textCursor();
    if (tabs_.type == TabType::Tabs) {
        cursor.insertText(QStringLiteral("\t"));
    } else {
        const int column = caretDisplayColumn();
        cursor.insertText(QString(tabs_.tabSize - (column - 1) % tabs_.tabSize, QLatin1Char(' ')));
    }
    setTextCursor(cursor);
}

void SyntaxEditor::insertNewLine() {
    if (!canEdit()) return;
    QTextCursor cursor = textCursor();
    QString indent;
    if (autoIndent_) {
        const QString line = cursor.block().text();
        const int caret = cursor.positionInBlock();
        for (int k = 0; k < caret && k < line.size() && (line[k] == u' ' || line[k] == u'\t'); ++k) indent += line[k];
    }
    cursor.insertText(QLatin1Char('\n') + indent);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void SyntaxEditor::typeCharacter(QKeyEvent* event) {
    if (!canEdit()) return;
    const QString text = event->text();
    if (text == QLatin1String("}") && autoPositionBrace_) {
        // The '}' and its move under the line of its '{' are one undo step.
        QTextCursor cursor = textCursor();
        cursor.beginEditBlock();
        if (overwriteMode() && !cursor.hasSelection() && !cursor.atBlockEnd()) cursor.deleteChar();
        cursor.insertText(text);
        const TextPosition brace = positionOf(cursor.position() - 1);
        if (const auto moved = Indenter::AutoPositionCloseBrace(*lines_, brace, tabs_)) {
            cursor.movePosition(QTextCursor::StartOfBlock);
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            cursor.insertText(moved->text);
            cursor.setPosition(cursor.block().position() + moved->caretColumn - 1);
        }
        cursor.endEditBlock();
        setTextCursor(cursor);
    } else {
        QPlainTextEdit::keyPressEvent(event);
    }
    if (type_ == EditorType::SyntaxColoringEditor && highlightBrackets_ && isBracketText(text))
        HighlightBracePair(positionOf(textCursor().position() - 1));
}

void SyntaxEditor::applyLineEdits(const std::vector<LineEdit>& edits, QTextCursor& cursor) {
    for (const LineEdit& edit : edits) {
        const QTextBlock block = document()->findBlockByNumber(edit.line - 1);
        cursor.setPosition(block.position());
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        cursor.insertText(edit.text);
    }
}

void SyntaxEditor::IndentBlock(bool unindent) {
    if (!canEdit() || !textCursor().hasSelection()) return;
    const TextPosition start = selectionStart();
    TextPosition end = selectionEnd();
    if (end.column == 1 && end.line > start.line) --end.line;
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    applyLineEdits(Indenter::IndentBlock(*lines_, start.line, end.line, unindent, tabs_), cursor);
    cursor.endEditBlock();
    setSelection({start.line, 1}, {end.line + 1, 1});
}

void SyntaxEditor::FormatSelection() {
    if (!canEdit() || !textCursor().hasSelection()) return;
    const TextPosition anchor = positionOf(textCursor().anchor());
    const TextPosition caret = caretPosition();
    const TextPosition start = selectionStart();
    TextPosition end = selectionEnd();
    if (end.column == 1 && end.line > start.line) --end.line;
    CommentRegions scanned;
    const CommentRegions* regions = &regions_;
    if (type_ != EditorType::SyntaxColoringEditor) {
        scanned.rescanAll(*lines_);
        regions = &scanned;
    }
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    applyLineEdits(Indenter::FormatSelection(*lines_, *regions, start.line, end.line, tabs_.tabSize), cursor);
    cursor.endEditBlock();
    setSelection(anchor, caret);
}

// --- Mouse --------------------------------------------------------------------------------------------------

bool SyntaxEditor::isPointerOverSelection(const QPoint& viewportPos) const {
    const QTextCursor selection = textCursor();
    if (!selection.hasSelection() || !viewport()->rect().contains(viewportPos)) return false;
    const int p = cursorForPosition(viewportPos).position();
    const int start = selection.selectionStart();
    const int end = selection.selectionEnd();
    // An end at column 1 (whole lines selected) is outside the selection.
    if (p == end && document()->findBlock(end).position() == end) return false;
    return p >= start && p <= end;
}

void SyntaxEditor::mousePressEvent(QMouseEvent* event) {
    if (sample_) return;
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton && isPointerOverSelection(pos)) {
        startTextDrag(pos);
        return;
    }
    // Qt's own text drag stays off: a press never starts it on a selection.
    if (!(event->modifiers() & Qt::ShiftModifier) && textCursor().hasSelection()) {
        QTextCursor cursor = textCursor();
        cursor.clearSelection();
        setTextCursor(cursor);
    }
    QPlainTextEdit::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) flashAfterCaretMove(true);
}

void SyntaxEditor::mouseMoveEvent(QMouseEvent* event) {
    if (sample_) return;
    if (event->buttons() == Qt::NoButton)
        viewport()->setCursor(isPointerOverSelection(event->position().toPoint()) ? Qt::ArrowCursor : Qt::IBeamCursor);
    QPlainTextEdit::mouseMoveEvent(event);
}

void SyntaxEditor::mouseReleaseEvent(QMouseEvent* event) {
    if (sample_) return;
    QPlainTextEdit::mouseReleaseEvent(event);
}

void SyntaxEditor::mouseDoubleClickEvent(QMouseEvent* event) {
    if (sample_) return;
    selectWordAt(event->position().toPoint(), event->modifiers() & Qt::ShiftModifier);
}

void SyntaxEditor::selectWordAt(const QPoint& viewportPos, bool extend) {
    const QTextCursor hit = cursorForPosition(viewportPos);
    const QTextBlock block = hit.block();
    const QString text = block.text();
    if (text.isEmpty()) return;
    int i = std::min(hit.positionInBlock() + 1, int(text.size())) - 1;
    while (i > 0 && isWordDelimiter(text[i])) --i;
    while (i > 0 && !isWordDelimiter(text[i - 1])) --i;
    int end = i;
    while (end < text.size() && !isWordDelimiter(text[end])) ++end;
    int start = block.position() + i;
    int stop = block.position() + end;
    QTextCursor cursor = textCursor();
    if (extend && cursor.hasSelection()) {
        const bool anchorFirst = cursor.anchor() <= cursor.position();
        start = std::min(start, cursor.selectionStart());
        stop = std::max(stop, cursor.selectionEnd());
        if (!anchorFirst) std::swap(start, stop);
    }
    cursor.setPosition(start);
    cursor.setPosition(stop, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void SyntaxEditor::selectLineAt(const QPoint& viewportPos, bool extend) {
    const int line = cursorForPosition(QPoint(0, viewportPos.y())).blockNumber() + 1;
    QTextCursor cursor = textCursor();
    const int start = cursorAt({line, 1}).position();
    const int stop = cursorAt({line + 1, 1}).position();
    if (extend && cursor.hasSelection()) {
        cursor.setPosition(std::min(start, cursor.selectionStart()));
        cursor.setPosition(std::max(stop, cursor.selectionEnd()), QTextCursor::KeepAnchor);
    } else {
        cursor.setPosition(stop);
        cursor.setPosition(start, QTextCursor::KeepAnchor);
    }
    setTextCursor(cursor);
}

// --- Clipboard and drag and drop ----------------------------------------------------------------------------

QString SyntaxEditor::selectedTextForTransfer() const {
    QString text = paragraphsToLines(textCursor().selectedText());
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
    QTextCursor cursor = textCursor();
    cursor.insertText(normalizeLineBreaks(source->text()));
    setTextCursor(cursor);
    ensureCursorVisible();
}

Qt::DropAction SyntaxEditor::dropActionFor(Qt::KeyboardModifiers modifiers) const {
    return modifiers & Qt::ControlModifier ? Qt::CopyAction : Qt::MoveAction;
}

void SyntaxEditor::startTextDrag(const QPoint& viewportPos) {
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
        textCursor().removeSelectedText();
    }
    dragStartedHere_ = false;
}

void SyntaxEditor::dragEnterEvent(QDragEnterEvent* event) {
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
    const int rowHeight = QFontMetrics(font()).height();
    if (pos.y() < rowHeight)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - 1);
    else if (pos.y() > viewport()->height() - rowHeight)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + 1);
    dropCaret_ = cursorForPosition(pos);
    viewport()->update();
}

void SyntaxEditor::dragLeaveEvent(QDragLeaveEvent* event) {
    dragStartedHere_ = false;
    dropCaret_ = QTextCursor();
    viewport()->update();
    event->accept();
}

void SyntaxEditor::dropEvent(QDropEvent* event) {
    dropCaret_ = QTextCursor();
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
    const QTextCursor selection = textCursor();
    int start = at;
    // Moving one's own text: the removal and the insertion are one undo step.
    const bool ownMove = dragStartedHere_ && selection.hasSelection() && action == Qt::MoveAction;
    const int selStart = selection.selectionStart();
    const int selEnd = selection.selectionEnd();
    QTextCursor cursor(document());
    auto removeDragged = [&] {
        cursor.setPosition(selStart);
        cursor.setPosition(selEnd, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    };
    cursor.beginEditBlock();
    if (ownMove && at < selStart) removeDragged();
    cursor.setPosition(at);
    cursor.insertText(text);
    int end = cursor.position();
    if (ownMove && at > selStart) {
        removeDragged();
        start -= selEnd - selStart;
        end -= selEnd - selStart;
    }
    cursor.endEditBlock();
    // An end at column 1 becomes the end of the line before.
    if (end > start && document()->findBlock(end).position() == end) --end;
    QTextCursor inserted(document());
    inserted.setPosition(start);
    inserted.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(inserted);
    event->setDropAction(action);
    event->accept();
}

}  // namespace zul
