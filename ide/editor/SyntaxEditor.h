// The IDE's one editor control: a plain-text editor with C syntax colouring, a gutter, bracket
// flashing, indentation commands, text drag and drop and the debugger's line markers.
//
// In: a file (or text), the editor options, key presses, mouse input, drops and the debugger's
// markers. Out: the edited text written back byte for byte, the caret and selection, and the
// requests it makes: user commands 256/257 (signal), breakpoint toggles (DebuggerLink).
//
// The text lives in a TextDocument (a compact line store with the undo history); the control
// draws only the lines on the screen, each coloured from its own text and the comment regions
// when it is drawn, so nothing is kept per line or per character. The comment regions are scanned
// as far as the screen needs and the rest in short slices while the program is idle, so a big
// file shows at once and typing "/*" far above the screen costs no more than the screen. On top
// of that the control adds what the IDE needs: the five editor types, the gutter (breakpoint disc
// and current-line arrow, bookmarks 0-9, "%5d" line numbers) and right-margin line, the key
// tables, and the engines that work on its lines (LineSpans, BraceMatcher, Indenter), which see
// the text only as TextLines. Every character occupies one cell of the width of "H"; a tab reaches
// to the next tab stop.
#pragma once

#include "CodeFlags.h"
#include "CommentRegions.h"
#include "EditorKeyTables.h"
#include "EditorOptions.h"
#include "Indenter.h"
#include "SourceFile.h"
#include "TextCursor.h"
#include "TextDocument.h"

#include <QAbstractScrollArea>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

class QMimeData;

namespace zul {

class DebuggerLink;

enum class EditorType {
    NormalEditor = 0,
    SyntaxColoringEditor = 1,
    DiffFileViewer = 2,
    TextEditor = 3,
    AdvancedViewer = 4
};

class SyntaxEditor : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit SyntaxEditor(QWidget* parent = nullptr);
    ~SyntaxEditor() override;

    // --- Files --------------------------------------------------------------------------------
    bool LoadFile(const QString& path, QString* errorText = nullptr);
    // Writes the text to fileName() (through a temporary file; a ".bak" copy when makeBackup()).
    bool SaveFile(QString* errorText = nullptr);
    bool SaveFileAs(const QString& path, QString* errorText = nullptr);
    // The bytes SaveFile would write; nothing when a character cannot be stored.
    std::optional<QByteArray> FileBytes(QString* errorText = nullptr) const;
    const QString& fileName() const { return fileName_; }
    void setFileName(const QString& path) { fileName_ = path; }
    bool makeBackup() const { return makeBackup_; }
    void setMakeBackup(bool on) { makeBackup_ = on; }
    TextEncoding encoding() const { return encoding_; }
    // On: LoadFile reads the file in code page 437 instead of finding UTF-8 or Latin-1 from its bytes.
    void setCodePage437(bool on) { codePage437_ = on; }
    LineEnd usualLineEnd() const { return document_->usualLineEnd(); }

    // --- Text ---------------------------------------------------------------------------------
    // Replaces the whole text: no undo step, not modified, the caret at the start.
    void setPlainText(const QString& text);
    QString toPlainText() const { return document_->toPlainText(); }
    // Puts the text in place of the selection (one undo step), the caret behind it.
    void insertPlainText(const QString& text);
    TextDocument* document() const { return document_.get(); }
    bool isReadOnly() const { return readOnly_; }
    void setReadOnly(bool on);
    bool overwriteMode() const { return overwrite_; }
    void setOverwriteMode(bool on);

    // --- Caret, selection and search ----------------------------------------------------------
    TextCursor textCursor() const { return TextCursor(document_.get(), anchor_, position_); }
    // Takes the cursor's anchor and position (clamped into the text) and shows the caret.
    void setTextCursor(const TextCursor& cursor);
    void moveCursor(TextCursor::MoveOperation operation, TextCursor::MoveMode mode = TextCursor::MoveAnchor);
    // The caret position nearest to a point of the viewport.
    TextCursor cursorForPosition(const QPoint& viewportPos) const;
    // The caret's rectangle at a cursor's position, in viewport coordinates.
    QRect cursorRect(const TextCursor& cursor) const;
    QRect cursorRect() const { return cursorRect(textCursor()); }
    void ensureCursorVisible();
    // The next place of `text` from the cursor (from its selection's end; going backward, the
    // last place that starts before its selection's start), searched line by line; a null
    // cursor when there is none.
    TextCursor find(const QString& text, const TextCursor& from, bool backward, bool matchCase) const;

    // --- Lines --------------------------------------------------------------------------------
    int lineCount() const;
    QString lineText(int line) const;
    const TextLines& lines() const;
    TextPosition caretPosition() const;  // line and character column
    int caretDisplayColumn() const;      // the column with tabs expanded
    void setCaretPosition(TextPosition position);
    void setSelection(TextPosition anchor, TextPosition caret);
    TextPosition selectionStart() const;
    TextPosition selectionEnd() const;
    TextCursor cursorAt(TextPosition position) const;
    TextPosition positionOf(int documentPosition) const;

    // --- Types and options --------------------------------------------------------------------
    EditorType editorType() const { return type_; }
    // A TextEditor never changes type; every other type can be set.
    void SetEditorType(EditorType type);
    void ApplyEditorOptions(const EditorOptions& options);
    void SetColors(const ColorPairs& pairs);
    const ColorPairs& colors() const { return colors_; }
    // The editor font: a missing "Fixedsys" or "Terminal" becomes the system's fixed font; always
    // a fixed-pitch face (FixedPitchFont).
    static QFont EditorFont(const EditorFontSetting& setting);
    // The font itself when its face is fixed pitch; else the same font (size, weight, style) in a
    // fixed-pitch family: a known monospace family, the system's fixed font, any installed one.
    static QFont FixedPitchFont(const QFont& font);
    void setEditorFont(const QFont& font);
    const TabSettings& tabs() const { return tabs_; }
    void setTabs(const TabSettings& tabs);
    bool autoIndent() const { return autoIndent_; }
    void setAutoIndent(bool on) { autoIndent_ = on; }
    bool autoPositionBrace() const { return autoPositionBrace_; }
    void setAutoPositionBrace(bool on) { autoPositionBrace_ = on; }
    bool highlightBrackets() const { return highlightBrackets_; }
    void setHighlightBrackets(bool on) { highlightBrackets_ = on; }
    EditorKeyMap& keyMap() { return keyMap_; }

    // --- Gutter -------------------------------------------------------------------------------
    bool showNewMargin() const { return showNewMargin_; }
    void SetShowNewMargin(bool on);
    bool showLineNumbers() const { return showLineNumbers_; }
    void SetShowLineNumbers(bool on);
    // The left margin in pixels is value + 4; leftMargin() reads it back.
    void SetLeftMargin(int pixels);
    int leftMargin() const { return leftMargin_; }
    bool showRightMargin() const { return showRightMargin_; }
    void setShowRightMargin(bool on);
    int rightMargin() const { return rightMargin_; }
    void setRightMargin(int column);
    int LineNumberWidth() const;
    // The x of the right-margin line inside the editor's frame, -1 when it lies left of the text.
    int RightMarginX() const;
    int characterWidth() const;

    // --- Debugger markers ---------------------------------------------------------------------
    bool debug() const { return debug_; }
    void SetDebug(bool on);
    void SetCurrentLine(int line);
    int GetCurrentLine() const { return flags_.currentLine; }
    void SetLineFlag(int line, bool on);
    void ClearLineFlags();
    const CodeFlags& codeFlags() const { return flags_; }
    void setDebuggerLink(DebuggerLink* link) { debugger_ = link; }

    // --- Bookmarks ----------------------------------------------------------------------------
    // Sets bookmark n (0..9) at the caret, or clears it when it is set.
    void ToggleMarker(int n);
    void GotoMarker(int n);
    // The line of bookmark n, 0 when it is not set.
    int markerLine(int n) const;

    // --- Navigation and commands --------------------------------------------------------------
    void GotoLine(int line, bool focus, bool select);
    void SelectInLine(int line, int from, int to);
    // The first line shown and the number of whole rows the window shows.
    int topLine() const;
    int visibleRows() const;
    void setTopLine(int line);
    void MatchBracket(bool select);
    void IndentBlock(bool unindent);
    void FormatSelection();
    void runAction(const EditorAction& action, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // --- Comment regions and bracket flash ----------------------------------------------------
    // The whole list (scanned to the end first when it is not yet).
    const CommentRegions& commentRegions() const;
    // Scans the regions again from the top, the screen first.
    void RescanComments();
    // Flashes the bracket at the position and its partner when it is on the screen (400 ms).
    void HighlightBracePair(TextPosition bracket);
    void ClearBraceHighlight();
    // Sets the flash without the timer (the sample editor).
    void SetBraceHighlight(bool active, TextPosition first, TextPosition second);
    bool braceHighlightActive() const { return flashActive_; }
    std::pair<TextPosition, TextPosition> braceHighlight() const { return {flash1_, flash2_}; }
    static constexpr int kBraceFlashMs = 400;

    // --- Sample editor of the Editor Properties dialog ----------------------------------------
    void setSampleEditor(bool on, int selectedLine);
    bool sampleEditor() const { return sample_; }

    // --- Drag and drop ------------------------------------------------------------------------
    // Runs a drag of `data` offering copy and move and returns the action the target took
    // (Qt::IgnoreAction when it was cancelled). The default runs a QDrag; tests put in their own.
    using DragRunner = std::function<Qt::DropAction(QMimeData* data)>;
    void setDragRunner(DragRunner runner) { dragRunner_ = std::move(runner); }
    // The selected text as a drag or the clipboard offers it (whole lines without the last break).
    QString selectedTextForTransfer() const;

    // Paints the left margin; called by the gutter widget.
    void paintGutter(QPaintEvent* event);
    void gutterDoubleClicked(QMouseEvent* event);

public slots:
    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void selectAll();

signals:
    void userCommand(int command);
    void cursorPositionChanged();
    void selectionChanged();
    void textChanged();
    void modificationChanged(bool modified);
    void undoAvailable(bool available);
    void redoAvailable(bool available);
    void copyAvailable(bool available);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    QMimeData* createMimeDataFromSelection() const;
    void insertFromMimeData(const QMimeData* source);

private:
    class Gutter;

    void documentChanged(const TextBuffer::Change& change);
    void documentReset();
    // Scans comment regions in a short slice and comes back while they are not complete.
    void scanInBackground();
    void updateMargins();
    void updateMetrics();
    void updateScrollBars();
    // Takes a caret and anchor (clamped) and tells about the changes; keepColumn keeps the column
    // that up and down moves aim at.
    void setCaret(int anchor, int position, bool keepColumn = false);
    void moveVertically(int lines, bool extend);
    void typeText(const QString& text);
    int charColumnAtX(int line, int x) const;
    int xOfPosition(int position) const;
    void paintLine(QPainter& p, int line, int y, const QRect& clip);
    void autoScroll();
    void applyLineEdits(const std::vector<LineEdit>& edits, TextCursor& cursor);
    // Flashes the bracket at or before the caret: after caret keys with HighlightBrackets on, and
    // after every click.
    void flashAfterCaretMove(bool click = false);
    bool canEdit() const;
    void insertTab();
    void insertNewLine();
    void typeCharacter(QKeyEvent* event);
    void selectWordAt(const QPoint& viewportPos, bool extend);
    void selectLineAt(const QPoint& viewportPos, bool extend);
    bool isPointerOverSelection(const QPoint& viewportPos) const;
    void startTextDrag(const QPoint& viewportPos);
    Qt::DropAction dropActionFor(Qt::KeyboardModifiers modifiers) const;

    EditorType type_ = EditorType::NormalEditor;
    QString fileName_;
    bool makeBackup_ = true;
    TextEncoding encoding_ = TextEncoding::Utf8;
    bool codePage437_ = false;
    bool byteOrderMark_ = false;

    std::unique_ptr<TextDocument> document_;
    int anchor_ = 0;
    int position_ = 0;
    int wantedColumn_ = -1;  // the display column up and down moves keep, -1 for the caret's own
    bool readOnly_ = false;
    bool overwrite_ = false;
    mutable CommentRegions regions_;
    QTimer scanTimer_;
    Gutter* gutter_ = nullptr;
    int lineHeight_ = 1;
    int ascent_ = 0;
    int charWidth_ = 1;
    bool cellsEqual_ = true;  // every Latin-1 character is one cell wide in the font
    int widestColumns_ = 0;   // the widest line seen, in display columns (horizontal scroll range)
    QTimer caretTimer_;
    bool caretShown_ = true;
    QTimer autoScrollTimer_;
    bool mouseSelecting_ = false;
    ColorPairs colors_;
    TabSettings tabs_;
    bool autoIndent_ = true;
    bool autoPositionBrace_ = false;
    bool highlightBrackets_ = true;
    EditorKeyMap keyMap_;

    bool showNewMargin_ = true;
    bool showLineNumbers_ = false;
    bool showRightMargin_ = false;
    int leftMargin_ = 4;
    int rightMargin_ = 80;
    bool debug_ = false;
    CodeFlags flags_;
    DebuggerLink* debugger_ = nullptr;
    std::array<int, 10> markers_;  // bookmark positions, -1 for none

    bool flashActive_ = false;
    TextPosition flash1_, flash2_;
    QTimer flashTimer_;

    bool sample_ = false;
    int sampleSelectedLine_ = 0;

    DragRunner dragRunner_;
    bool dragStartedHere_ = false;
    bool droppedHere_ = false;
    QPoint dragCancelPos_{-1, -1};
    int dropCaret_ = -1;
};

}  // namespace zul
