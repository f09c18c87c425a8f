// The IDE's one editor control: a plain-text editor with C syntax colouring, a gutter, bracket
// flashing, indentation commands, text drag and drop and the debugger's line markers.
//
// In: a file (or text), the editor options, key presses, mouse input, drops and the debugger's
// markers. Out: the edited text written back byte for byte, the caret and selection, and the
// requests it makes: user commands 256/257 (signal), breakpoint toggles (DebuggerLink).
//
// Qt's QPlainTextEdit gives caret, selection, undo with edit blocks, scrolling and search; this
// class adds what the IDE needs on top: the five editor types, the gutter (breakpoint disc and
// current-line arrow, bookmarks 0-9, "%5d" line numbers) and right-margin line, the key tables,
// the comment regions kept in step with every change of the document, and the engines that work on
// its lines (LineSpans, BraceMatcher, Indenter). The engines see the document only as TextLines.
#pragma once

#include "CodeFlags.h"
#include "CommentRegions.h"
#include "EditorKeyTables.h"
#include "EditorOptions.h"
#include "SourceFile.h"
#include "TextBookmarks.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>

#include <array>
#include <functional>

class QMimeData;

namespace zul {

class DebuggerLink;
class SyntaxHighlighter;

enum class EditorType {
    NormalEditor = 0,
    SyntaxColoringEditor = 1,
    DiffFileViewer = 2,
    TextEditor = 3,
    AdvancedViewer = 4
};

class SyntaxEditor : public QPlainTextEdit {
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
    LineEnd usualLineEnd() const { return usualLineEnd_; }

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
    QTextCursor cursorAt(TextPosition position) const;
    TextPosition positionOf(int documentPosition) const;

    // --- Types and options --------------------------------------------------------------------
    EditorType editorType() const { return type_; }
    // A TextEditor never changes type; every other type can be set.
    void SetEditorType(EditorType type);
    void ApplyEditorOptions(const EditorOptions& options);
    void SetColors(const ColorPairs& pairs);
    const ColorPairs& colors() const { return colors_; }
    // The editor font: a missing "Fixedsys" or "Terminal" becomes the system's fixed font.
    static QFont EditorFont(const EditorFontSetting& setting);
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
    const CommentRegions& commentRegions() const { return regions_; }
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

signals:
    void userCommand(int command);

protected:
    void keyPressEvent(QKeyEvent* event) override;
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
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    class DocumentLines;
    class Gutter;

    void documentChanged(int position, int charsRemoved, int charsAdded);
    void updateMargins();
    void applyLineEdits(const std::vector<LineEdit>& edits, QTextCursor& cursor);
    // Flashes the bracket at or before the caret: after caret keys with HighlightBrackets on, and
    // after every click.
    void flashAfterCaretMove(bool click = false);
    void refreshFlashLines();
    bool canEdit() const;
    void insertTab();
    void insertNewLine();
    void typeCharacter(QKeyEvent* event);
    void selectWordAt(const QPoint& viewportPos, bool extend);
    void selectLineAt(const QPoint& viewportPos, bool extend);
    bool isPointerOverSelection(const QPoint& viewportPos) const;
    void startTextDrag(const QPoint& viewportPos);
    Qt::DropAction dropActionFor(Qt::KeyboardModifiers modifiers) const;
    void updateDiffMarks();

    EditorType type_ = EditorType::NormalEditor;
    QString fileName_;
    bool makeBackup_ = true;
    TextEncoding encoding_ = TextEncoding::Utf8;
    bool codePage437_ = false;
    bool byteOrderMark_ = false;
    LineEnd usualLineEnd_ = LineEnd::Lf;

    std::unique_ptr<DocumentLines> lines_;
    CommentRegions regions_;
    int lineCountBefore_ = 1;
    SyntaxHighlighter* highlighter_ = nullptr;
    Gutter* gutter_ = nullptr;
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
    TextBookmarks markers_;

    bool flashActive_ = false;
    QTextCursor flashCursor1_, flashCursor2_;
    TextPosition flash1_, flash2_;
    QTimer flashTimer_;

    bool sample_ = false;
    int sampleSelectedLine_ = 0;

    DragRunner dragRunner_;
    bool dragStartedHere_ = false;
    bool droppedHere_ = false;
    QPoint dragCancelPos_{-1, -1};
    QTextCursor dropCaret_;
};

}  // namespace zul
