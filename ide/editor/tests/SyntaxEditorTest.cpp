/*
 * Drives SyntaxEditor windows with simulated keys and clicks and checks the text, caret, undo
 * state, saved bytes and drawn pixels. Pixel checks let the editor paint, take a grab, turn a line
 * and column range into a rectangle and look for a colour in it. The comment regions the editor
 * keeps are compared with a full scan after edits. The key-table test prepares a fixed state for
 * each binding, presses its keys and checks the outcome. Lines and columns count from 1, with the
 * caret standing before the column it names.
 */
#include "DebuggerLink.h"
#include "EngineTestSupport.h"
#include "EditorTestSupport.h"
#include "QtColors.h"
#include "TempFolder.h"

#include <QAction>
#include <QClipboard>
#include <QFontInfo>
#include <QSignalSpy>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <random>

using namespace zul;
using namespace zul::testing;

namespace {

// A shown syntax-colouring editor with the test font.
struct EditorWindow {
    SyntaxEditor editor;

    // Options and text are set before the window is shown, and ShowEditor waits until it is
    // exposed and active. Tests can therefore send keys and take grabs at once.
    explicit EditorWindow(const QString& text, EditorOptions options = TestEditorOptions()) {
        editor.resize(640, 420);
        editor.ApplyEditorOptions(options);
        editor.setPlainText(text);
        ShowEditor(editor);
    }
    QString text() const { return editor.toPlainText(); }
};

}  // namespace

TEST(SyntaxEditor, KeywordsCommentsAndPreprocessorWordsAreDrawnInTheSchemeColours) {
    EditorWindow w(QStringLiteral("int x;\n/* comment */\n#include <a.h>\nvalue"));
    const QImage image = SaveGrab(w.editor, QStringLiteral("editor-default-scheme"));
    const QColor white(255, 255, 255);
    const struct {
        int line, from, to;
        QColor ink;
    } cases[] = {
        {1, 1, 3, QColor(0, 0, 255)},       // int: Keywords
        {2, 4, 10, QColor(128, 128, 128)},  // comment: Comments
        {3, 1, 8, QColor(0, 128, 0)},       // #include: Preprocessors
        {3, 10, 14, QColor(0, 0, 0)},       // <a.h>: Font
        {4, 1, 5, QColor(0, 0, 0)},
    };
    for (const auto& c : cases) {
        // Ink returns the pixel farthest from the background, which is the glyph's full colour and
        // not one of its smoothed edges. Near then allows a difference of 40, summed over red,
        // green and blue.
        const QColor ink = Ink(image, CharacterRect(w.editor, c.line, c.from, c.to), white);
        EXPECT_TRUE(Near(ink, c.ink)) << "line " << c.line << ": " << Describe(ink) << " wanted " << Describe(c.ink);
    }

    // Another scheme: the Font background fills the text area and keywords change colour.
    EditorOptions twilight = TestEditorOptions();
    // Loading a scheme changes this options object alone; the window takes the colours over when
    // the options are applied again.
    twilight.colors.LoadScheme(2);
    w.editor.ApplyEditorOptions(twilight);
    QTest::qWait(20);
    const QImage dark = SaveGrab(w.editor, QStringLiteral("editor-twilight-scheme"));
    const QRect keyword = CharacterRect(w.editor, 1, 1, 3);
    // Strokes cover the smaller part of a character's rectangle, so more than half of it must show
    // the new background. The ink is then sought against black, because Ink needs the colour that
    // really lies behind the text.
    EXPECT_GT(Share(dark, keyword, QColor(0, 0, 0)), 0.5);
    EXPECT_TRUE(Near(Ink(dark, keyword, QColor(0, 0, 0)), QColor(0, 255, 255)));
}

TEST(SyntaxEditor, TheBracketFlashShowsAndIsGoneAfter400Ms) {
    EditorWindow w(QStringLiteral("x = f(a, (b));\n"));
    // Thirteen steps from column 1 end at column 14, just after the outer ')' in column 13. Its
    // partner is the '(' in column 6.
    w.editor.setCaretPosition({1, 1});
    for (int i = 0; i < 13; ++i) QTest::keyClick(&w.editor, Qt::Key_Right);  // the caret just after "b)"
    ASSERT_TRUE(w.editor.braceHighlightActive());
    EXPECT_EQ(w.editor.braceHighlight().first, (TextPosition{1, 13}));
    EXPECT_EQ(w.editor.braceHighlight().second, (TextPosition{1, 6}));
    const QColor green(0, 255, 0);
    QImage image = SaveGrab(w.editor, QStringLiteral("editor-brace-flash"));
    EXPECT_GT(Share(image, CharacterRect(w.editor, 1, 6, 6), green), 0.3);
    EXPECT_GT(Share(image, CharacterRect(w.editor, 1, 13, 13), green), 0.3);
    // Columns 7 to 12 hold the inner pair at 10 and 12, which the caret passed on its way. A flash
    // left over from that pair would show here as green.
    EXPECT_EQ(Share(image, CharacterRect(w.editor, 1, 7, 12), green), 0.0);
    // The extra 150 ms give the timer and the repaint time to run on a slow machine.
    QTest::qWait(SyntaxEditor::kBraceFlashMs + 150);
    EXPECT_FALSE(w.editor.braceHighlightActive());
    image = w.editor.grab().toImage();
    EXPECT_EQ(Share(image, CharacterRect(w.editor, 1, 6, 6), green), 0.0);

    // A click just after the last ')' of f(a, (b)) flashes it and the first '('.
    w.editor.setPlainText(QStringLiteral("f(a, (b))"));
    // The text has nine characters, so column 10 is the caret place after the last one. The click
    // goes three pixels further right, so that it lands on this side of the ')'.
    const QRect end = w.editor.cursorRect(w.editor.cursorAt({1, 10}));
    QTest::mouseClick(w.editor.viewport(), Qt::LeftButton, {}, end.center() + QPoint(3, 0));
    ASSERT_TRUE(w.editor.braceHighlightActive());
    EXPECT_EQ(w.editor.braceHighlight().first, (TextPosition{1, 9}));
    EXPECT_EQ(w.editor.braceHighlight().second, (TextPosition{1, 2}));

    // A typed bracket flashes with its partner; a partner below the screen does not flash.
    w.editor.setPlainText(QStringLiteral("{ (a"));
    // Column 5 is the end of "{ (a". The typed ')' lands there and pairs with the '(' in column 3,
    // leaving the unclosed '{' aside.
    w.editor.setCaretPosition({1, 5});
    QTest::keyClick(&w.editor, ')');
    EXPECT_TRUE(w.editor.braceHighlightActive());
    EXPECT_EQ(w.editor.braceHighlight().second, (TextPosition{1, 3}));
    QString lines = QStringLiteral("{\n");
    for (int i = 0; i < 100; ++i) lines += QStringLiteral("x;\n");
    w.editor.setPlainText(lines + QStringLiteral("}"));
    w.editor.setCaretPosition({1, 2});
    QTest::keyClick(&w.editor, Qt::Key_Left);
    EXPECT_FALSE(w.editor.braceHighlightActive());
    w.editor.MatchBracket(false);
    EXPECT_EQ(w.editor.caretPosition(), (TextPosition{102, 1}));
}

TEST(SyntaxEditor, TabShiftTabCloseBraceAndIndentSelectionGiveTheTextsAndOneUndoRestores) {
    const QString lines = QStringLiteral("line1\nline2\nline3\nline4\nline5\nline6");
    EditorWindow w(lines);
    w.editor.setSelection({3, 4}, {6, 1});
    QTest::keyClick(&w.editor, Qt::Key_Tab);
    EXPECT_EQ(w.text(), QStringLiteral("line1\nline2\n   line3\n   line4\n   line5\nline6"));
    EXPECT_EQ(w.editor.selectionStart(), (TextPosition{3, 1}));
    EXPECT_EQ(w.editor.selectionEnd(), (TextPosition{6, 1}));
    QTest::keyClick(&w.editor, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(w.text(), lines);
    // Each block change is one undo step however many lines it touched: the first undo takes back
    // the Shift+Tab, the second the Tab.
    QTest::keyClick(&w.editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.text(), QStringLiteral("line1\nline2\n   line3\n   line4\n   line5\nline6"));
    QTest::keyClick(&w.editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.text(), lines);

    // Shift+Tab without a selection moves the caret back one tab stop and changes no text.
    EditorOptions tab4 = TestEditorOptions();
    tab4.tabSize = 4;
    w.editor.ApplyEditorOptions(tab4);
    // With a tab size of 4 the stops are at columns 1, 5, 9 and so on, so the stop before column 3
    // is column 1.
    w.editor.setCaretPosition({1, 3});
    QTest::keyClick(&w.editor, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(w.editor.caretPosition(), (TextPosition{1, 1}));
    EXPECT_EQ(w.text(), lines);

    // '}' after white space goes under the line of its '{'.
    w.editor.ApplyEditorOptions(TestEditorOptions());
    w.editor.setPlainText(QStringLiteral("  if (x) {\n    y;\n    "));
    // The caret stands after four blanks. The typed brace moves to the two blanks of the "  if"
    // line, which puts it in column 3 and the caret in column 4.
    w.editor.setCaretPosition({3, 5});
    QTest::keyClick(&w.editor, '}');
    EXPECT_EQ(w.editor.lineText(3), QStringLiteral("  }"));
    EXPECT_EQ(w.editor.caretPosition(), (TextPosition{3, 4}));
    // Typing the brace and moving it are undone together, so one undo brings back the four blanks
    // and not "    }".
    w.editor.undo();
    EXPECT_EQ(w.editor.lineText(3), QStringLiteral("    "));
    // Column 7 is after "    y;". With code before it the brace stays where it was typed.
    w.editor.setCaretPosition({2, 7});
    QTest::keyClick(&w.editor, '}');
    EXPECT_EQ(w.editor.lineText(2), QStringLiteral("    y;}"));

    // Alt+F8, the main window's "Indent selection", re-indents the selected lines.
    QAction indent(QStringLiteral("&Indent selection"));
    // This action plays the part of the menu entry. It is added to the editor because a shortcut
    // works only through an action that belongs to a widget in the active window.
    indent.setShortcut(QKeySequence(Qt::ALT | Qt::Key_F8));
    QObject::connect(&indent, &QAction::triggered, &w.editor, &SyntaxEditor::FormatSelection);
    w.editor.addAction(&indent);
    const QString statement = QStringLiteral("if (x)\ny = 1;\nz = 2;");
    w.editor.setPlainText(statement);
    // All three lines are selected. The line after the if goes one step in, and the next statement
    // returns to the base, so a single line of the text changes.
    w.editor.selectAll();
    QTest::keyClick(&w.editor, Qt::Key_F8, Qt::AltModifier);
    EXPECT_EQ(w.text(), QStringLiteral("if (x)\n   y = 1;\nz = 2;"));
    w.editor.undo();
    EXPECT_EQ(w.text(), statement);
}

TEST(SyntaxEditor, RegionsEqualAFullRescanAfterEveryKindOfEdit) {
    EditorWindow w(QStringLiteral("int a; /* one\n two */ int b;\nchar *s = \"/*\";\n/* three */\nint c;"));
    // The editor's own regions must equal those of a fresh scan of the current lines. A failed
    // ASSERT leaves just the lambda, so the test carries on and the text passed in tells which
    // step went wrong.
    auto check = [&](const char* what) {
        ASSERT_EQ(RegionsText(w.editor.commentRegions().regions()), RegionsText(ScanCommentRegions(w.editor.lines())))
            << what;
    };
    check("load");
    w.editor.setSelection({1, 12}, {2, 8});  // the Edit menu's cut: no key command
    w.editor.cut();
    check("cut");
    w.editor.setCaretPosition({3, 1});
    w.editor.paste();
    check("paste");
    w.editor.undo();
    check("undo");
    w.editor.redo();
    check("redo");
    QTest::keyClicks(&w.editor, QStringLiteral("/*"));
    check("typing");

    // The fixed seed makes every run perform the same 300 edits, so a failure can be repeated.
    std::mt19937 random(7);
    // These characters open, close, quote, escape or break lines, so nearly each random edit can
    // change where a comment begins or ends.
    const QString alphabet = QStringLiteral("/*\"\n a'\\");
    for (int step = 0; step < 300; ++step) {
        TextCursor cursor(w.editor.document());
        const int size = w.editor.document()->length();
        // The remainder runs from 0 to size, so an edit can also fall at the very end of the text.
        cursor.setPosition(int(random() % unsigned(size + 1)));
        switch (random() % 4) {
        case 0:
            cursor.insertText(QString(alphabet[int(random() % unsigned(alphabet.size()))]));
            break;
        case 1:
            // The selection takes up to eight characters, held back at the document's end. This
            // case changes the document through a cursor of its own, while the next one goes
            // through the editor's cut.
            cursor.setPosition(std::min(size, cursor.position() + int(random() % 9)), TextCursor::KeepAnchor);
            cursor.removeSelectedText();
            break;
        case 2:
            cursor.setPosition(std::min(size, cursor.position() + int(random() % 9)), TextCursor::KeepAnchor);
            w.editor.setTextCursor(cursor);
            w.editor.cut();
            break;
        default:
            w.editor.undo();
            break;
        }
        check("random edit");
    }
}

TEST(SyntaxEditor, OpeningAndSavingWithoutEditsKeepsEveryByte) {
    TempFolder folder;
    QByteArray controls;
    // The 32 control characters include zero, CR and LF, so this content breaks into lines of its
    // own as well.
    for (int c = 0; c < 32; ++c) controls += char(c);
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"crlf.c", "int a;\r\nint b;\r\n"},
        {"lf.c", "int a;\n/* x */\n"},
        {"cr.c", "int a;\rint b;"},
        {"mixed.c", "a\r\nb\nc\rd\r\n"},
        {"tabs.c", "\tint\ta;\t\n"},
        {"controls.c", controls + "\n" + controls},
        {"utf8.c", "// caf\xC3\xA9 \xE2\x82\xAC\n"},
        {"latin1.c", "// caf\xE9 \xA0\xFF\n"},
        {"bom.c", "\xEF\xBB\xBFint a;\n"},
    };
    // One editor loads all the files in turn, so the line ends, encoding or byte-order mark of one
    // file must not carry over to the next.
    SyntaxEditor editor;
    editor.SetEditorType(EditorType::SyntaxColoringEditor);
    for (const auto& f : files) {
        const QString path = QString::fromStdString(folder.writeFile(f.name, f.bytes.toStdString()));
        QString error;
        ASSERT_TRUE(editor.LoadFile(path, &error)) << error.toStdString();
        ASSERT_TRUE(editor.SaveFile(&error)) << f.name << ": " << error.toStdString();
        EXPECT_EQ(QByteArray::fromStdString(readFile(path.toStdString())), f.bytes) << f.name;
        // The backup holds what was on disk before the save. As nothing was edited, it equals the
        // file as first written.
        EXPECT_EQ(QByteArray::fromStdString(readFile(path.toStdString() + ".bak")), f.bytes) << f.name;
    }

    // An edit keeps the other lines' ends; a new line takes the file's usual end.
    const QString path = QString::fromStdString(folder.writeFile("edit.c", "a\r\nb\nc"));
    ASSERT_TRUE(editor.LoadFile(path));
    editor.setCaretPosition({3, 2});
    QTest::keyClick(&editor, Qt::Key_Return);
    QTest::keyClick(&editor, 'd');
    ASSERT_TRUE(editor.SaveFile());
    // One CR LF and one LF tie, so CR LF counts as the usual end and is given to the "c" line. The
    // new last line "d" has none, as "c" had before.
    EXPECT_EQ(readFile(path.toStdString()), "a\r\nb\nc\r\nd");

    // Copying keeps control characters.
    editor.setPlainText(QString::fromLatin1(QByteArray("a\x01\x02\tb\x7F", 6)));
    editor.selectAll();
    editor.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromLatin1(QByteArray("a\x01\x02\tb\x7F", 6)));
}

TEST(SyntaxEditor, GotoLineAndSelectInLineIgnoreLinesOutsideTheText) {
    QString text;
    for (int i = 1; i <= 500; ++i) text += QStringLiteral("line %1\n").arg(i);
    EditorWindow w(text.left(text.indexOf(QStringLiteral("line 31"))));
    w.editor.setCaretPosition({5, 2});
    w.editor.GotoLine(100, true, true);
    EXPECT_EQ(w.editor.caretPosition(), (TextPosition{5, 2}));
    w.editor.SelectInLine(40, 1, 3);
    EXPECT_FALSE(w.editor.textCursor().hasSelection());

    w.editor.setPlainText(text);
    w.editor.GotoLine(100, true, true);
    EXPECT_EQ(w.editor.caretPosition(), (TextPosition{100, 1}));
    EXPECT_EQ(w.editor.positionOf(w.editor.textCursor().anchor()), (TextPosition{101, 1}));
    const int rows = w.editor.visibleRows();
    // The line is placed in the middle of the window. With 21 rows, for example, the top line
    // would be 100 - 10 = 90.
    EXPECT_EQ(w.editor.topLine(), 100 - (rows - 1) / 2);
    w.editor.SelectInLine(7, 3, -1);
    EXPECT_EQ(w.editor.textCursor().selectedText(), QStringLiteral("ne 7"));
    // A start before column 1 is taken as 1, and the end column is not included: columns 1 and 2
    // give "li".
    w.editor.SelectInLine(7, -5, 3);
    EXPECT_EQ(w.editor.textCursor().selectedText(), QStringLiteral("li"));
}

TEST(SyntaxEditor, TheEditorFontIsAlwaysFixedPitch) {
    // The faces below must be what the cases take them for.
    ASSERT_FALSE(QFontInfo(QFont(QStringLiteral("DejaVu Sans"))).fixedPitch());
    ASSERT_TRUE(QFontInfo(QFont(QStringLiteral("DejaVu Sans Mono"))).fixedPitch());

    // A face that is not fixed pitch gives way to one that is, keeping size and style; a fixed one stays.
    QFont proportional(QStringLiteral("DejaVu Sans"), 14);
    proportional.setBold(true);
    proportional.setItalic(true);
    const QFont fixed = SyntaxEditor::FixedPitchFont(proportional);
    EXPECT_TRUE(QFontInfo(fixed).fixedPitch()) << QFontInfo(fixed).family().toStdString();
    EXPECT_EQ(fixed.pointSize(), 14);
    EXPECT_TRUE(fixed.bold());
    EXPECT_TRUE(fixed.italic());
    const QFont mono(QStringLiteral("DejaVu Sans Mono"), 11);
    // A fixed-pitch font comes back equal to the one passed in, with no change to its other
    // settings.
    EXPECT_EQ(SyntaxEditor::FixedPitchFont(mono), mono);

    const struct {
        const char* name;
        const char* family;  // the face it must keep, or none
    } cases[] = {
        {"DejaVu Sans", nullptr}, {"DejaVu Serif", nullptr}, {"Fixedsys", nullptr},
        {"Terminal", nullptr},    {"No Such Face", nullptr}, {"DejaVu Sans Mono", "DejaVu Sans Mono"},
    };
    for (const auto& c : cases) {
        // The three flags are italic, bold and underline in that order. Italic on and bold off
        // lets the check below notice when the two are swapped.
        const QFont font = SyntaxEditor::EditorFont({c.name, 12, true, false, true});
        const QFontInfo info(font);
        EXPECT_TRUE(info.fixedPitch()) << c.name << " gave " << info.family().toStdString();
        // For the other names just the fixed pitch is checked, since the substitute depends on the
        // fonts installed.
        if (c.family) {
            EXPECT_EQ(info.family().toStdString(), c.family);
        }
        EXPECT_EQ(font.pointSize(), 12) << c.name;
        EXPECT_TRUE(font.italic() && !font.bold() && font.underline()) << c.name;
    }

    // The editor's options naming a proportional face.
    EditorOptions options = TestEditorOptions();
    options.font.name = "DejaVu Sans";
    EditorWindow w(QStringLiteral("int a;"), options);
    EXPECT_TRUE(QFontInfo(w.editor.font()).fixedPitch()) << QFontInfo(w.editor.font()).family().toStdString();
}

TEST(SyntaxEditor, TypesMarginsAndDebuggerMarkers) {
    SyntaxEditor text;
    text.SetEditorType(EditorType::TextEditor);
    // The first type set is kept, so this second call changes nothing and the plain text editor
    // goes on refusing drops.
    text.SetEditorType(EditorType::SyntaxColoringEditor);
    EXPECT_EQ(text.editorType(), EditorType::TextEditor);
    EXPECT_FALSE(text.viewport()->acceptDrops());

    EditorWindow w(QStringLiteral("a\nb\nc\nd\ne\nf\ng\nh"));
    EXPECT_TRUE(w.editor.viewport()->acceptDrops());
    // The default margin of 25 pixels plus the 4 that remain when the margin is hidden, as checked
    // further down.
    EXPECT_EQ(w.editor.leftMargin(), 29);
    w.editor.SetLineFlag(7, true);
    w.editor.SetLineFlag(3, true);
    w.editor.SetLineFlag(7, true);
    EXPECT_EQ(w.editor.codeFlags().lines(), (std::vector<int>{3, 7}));
    w.editor.SetCurrentLine(5);
    EXPECT_EQ(w.editor.GetCurrentLine(), 5);

    // Margin and line numbers off: a 4-pixel margin; line numbers alone: 4 + their width.
    EditorOptions options = TestEditorOptions();
    options.leftMarginVisible = false;
    w.editor.ApplyEditorOptions(options);
    EXPECT_EQ(w.editor.leftMargin(), 4);
    options.lineNumbers = true;
    w.editor.ApplyEditorOptions(options);
    EXPECT_EQ(w.editor.leftMargin(), 4 + w.editor.LineNumberWidth());
    // Room for five digits and 5 pixels more, whatever the number of lines in the text.
    EXPECT_EQ(w.editor.LineNumberWidth(), 5 * w.editor.characterWidth() + 5);
    // Debug shows the margin even when the options hide it; ending it does not hide it again.
    options.lineNumbers = false;
    w.editor.ApplyEditorOptions(options);
    w.editor.SetDebug(true);
    EXPECT_TRUE(w.editor.showNewMargin());
    w.editor.SetDebug(false);
    EXPECT_TRUE(w.editor.showNewMargin());

    // The gutter draws the breakpoint disc, the current-line arrow and the line numbers.
    options.leftMarginVisible = true;
    options.lineNumbers = true;
    options.rightMarginVisible = true;
    options.rightMargin = 20;
    w.editor.ApplyEditorOptions(options);
    w.editor.SetDebug(true);
    QTest::qWait(20);
    const QImage image = SaveGrab(w.editor, QStringLiteral("editor-gutter"));
    const int w5 = w.editor.LineNumberWidth();
    // Breakpoint and current-line marks sit in a column that begins 20 pixels to the left of the
    // line numbers.
    const int glyphX = w.editor.leftMargin() - w5 - 20;
    auto row = [&](int line) { return CharacterRect(w.editor, line, 1, 1); };
    // The 7 by 7 pixels lie inside the disc, so its smoothed rim does not lower the share. The
    // arrow's sample is smaller still, because its shape narrows to a point.
    const QRect disc(glyphX + 4, row(3).center().y() - 3, 7, 7);
    const QRect arrow(glyphX + 3, row(5).center().y() - 1, 6, 3);
    EXPECT_GT(Share(image, disc, QColor(255, 0, 0)), 0.8);
    EXPECT_GT(Share(image, arrow, QColor(255, 255, 0)), 0.5);
    // The digits are sought against the button face colour, since Ink finds the pixel farthest
    // from the background it is told.
    const QRect number(w.editor.leftMargin() - w5 - 4, row(8).top(), w5, row(8).height());
    EXPECT_TRUE(Near(Ink(image, number, ButtonFaceColor()), QColor(0, 0, 0), 90));
    const int marginX = w.editor.RightMarginX();
    EXPECT_EQ(marginX, w.editor.leftMargin() + 20 * w.editor.characterWidth());
    // The margin's position does not include the editor's frame, but the grab does, so the frame's
    // width is added before a pixel is read.
    const int frame = w.editor.contentsRect().left();
    EXPECT_TRUE(Near(QColor(image.pixel(frame + marginX, 5)), ButtonFaceColor(), 10));
    // The right margin is a line one pixel wide: the very next pixel already has the background
    // colour.
    EXPECT_TRUE(Near(QColor(image.pixel(frame + marginX + 1, 5)), QColor(255, 255, 255), 10));
}

// Halted at a breakpoint: the margin shows the red disc with the arrow inside it, and the current line
// lies on a yellowish band that keeps the text's colours; other lines and the end of debugging show
// no band.
TEST(SyntaxEditor, TheCurrentLineAtABreakpointShowsDiscArrowAndBand) {
    EditorWindow w(QStringLiteral("int a;\nb = 1;\nc = 2;\nfunc(b);\ne = 3;"));
    w.editor.SetDebug(true);
    w.editor.SetLineFlag(4, true);
    w.editor.SetLineFlag(2, true);
    w.editor.SetCurrentLine(4);
    QTest::qWait(20);
    const QImage image = SaveGrab(w.editor, QStringLiteral("editor-current-at-breakpoint"));
    // The glyph's left edge in the grab (past the editor's frame) and the current line's centre.
    const int glyphX = w.editor.contentsRect().left() + w.editor.leftMargin() - w.editor.LineNumberWidth() - 20;
    auto row = [&](int line) { return CharacterRect(w.editor, line, 1, 1); };
    const int cy = row(4).center().y();
    const QColor red(255, 0, 0), yellow(255, 255, 0);
    // The arrow covers the middle of the disc, so red is looked for at the rim. With three pixels
    // in the sample, a share above 0.6 means that at least two of them match.
    EXPECT_GT(Share(image, QRect(glyphX + 2, cy - 1, 1, 3), red), 0.6) << "the disc's left rim";
    EXPECT_GT(Share(image, QRect(glyphX + 6, cy - 5, 3, 1), red), 0.6) << "the disc's top rim";
    EXPECT_GT(Share(image, QRect(glyphX + 6, cy, 3, 1), yellow), 0.6) << "the arrow inside";
    EXPECT_GT(Share(image, QRect(glyphX + 4, row(2).center().y() - 3, 7, 7), red), 0.8) << "a breakpoint alone";

    const int right = w.editor.viewport()->mapTo(&w.editor, QPoint(w.editor.viewport()->width() - 3, 0)).x();
    auto rowEnd = [&](const QImage& grab, int line, const QColor& colour) {
        // A strip 20 pixels wide near the right edge lies beyond the end of the text, so glyphs do
        // not disturb the share. Two pixels are left out at the top and bottom to keep clear of
        // the neighbouring rows.
        const QRect r = row(line);
        return Share(grab, QRect(right - 20, r.top() + 2, 20, r.height() - 4), colour);
    };
    const QColor white(255, 255, 255), band = CurrentLineBackground(white);
    // The value equals white mixed with two fifths of yellow: blue falls to 255 * 0.6 = 153. The
    // same mix on black gives 255 * 0.4 = 102 for red and green, as checked near the end.
    EXPECT_TRUE(Near(band, QColor(255, 255, 153), 3)) << Describe(band);
    EXPECT_GT(rowEnd(image, 4, band), 0.9) << "the current line's band";
    EXPECT_GT(rowEnd(image, 2, white), 0.9) << "a breakpoint's line keeps the background";
    EXPECT_GT(rowEnd(image, 5, white), 0.9);
    EXPECT_TRUE(Near(Ink(image, CharacterRect(w.editor, 4, 1, 4), band), QColor(0, 0, 0)))
        << "the text keeps its colour";

    w.editor.SetCurrentLine(0);
    QTest::qWait(20);
    EXPECT_GT(rowEnd(SaveGrab(w.editor, QStringLiteral("editor-no-current-line")), 4, white), 0.9);
    // The current line is set again before debugging ends, which shows that the band needs both: a
    // current line and debugging switched on.
    w.editor.SetCurrentLine(4);
    w.editor.SetDebug(false);
    QTest::qWait(20);
    EXPECT_GT(rowEnd(w.editor.grab().toImage(), 4, white), 0.9) << "no band once debugging ends";

    // Dark text backgrounds get a dark band.
    EXPECT_TRUE(Near(CurrentLineBackground(QColor(0, 0, 0)), QColor(102, 102, 0), 3));
    // Text colours that would not read are darkened on light backgrounds and lightened on dark ones.
    const QColor tip(255, 255, 220);
    EXPECT_GE(ContrastRatio(ReadableTextColor(QColor(48, 140, 198), tip), tip), 4.5);
    // A colour with enough contrast comes back unchanged. The same dark blue does not have it on
    // black, so the next check expects a changed one.
    EXPECT_EQ(ReadableTextColor(QColor(0, 0, 128), tip), QColor(0, 0, 128)) << "readable already";
    EXPECT_GE(ContrastRatio(ReadableTextColor(QColor(0, 0, 128), QColor(0, 0, 0)), QColor(0, 0, 0)), 4.5);
}

TEST(SyntaxEditor, AFileCompareViewerFillsDeletedAndInsertedLines) {
    EditorWindow w(QStringLiteral("  same\nD gone\nI new\n  same"));
    w.editor.SetEditorType(EditorType::DiffFileViewer);
    EXPECT_TRUE(w.editor.isReadOnly());
    QTest::qWait(20);
    const QImage image = SaveGrab(w.editor, QStringLiteral("editor-diff-viewer"));
    const int right = w.editor.viewport()->mapTo(&w.editor, QPoint(w.editor.viewport()->width() - 3, 0)).x();
    auto rowEnd = [&](int line) {
        const QRect r = CharacterRect(w.editor, line, 1, 1);
        // The strip lies past the end of the text, so the shares show that the fill covers the
        // whole row and not just the characters.
        return QRect(right - 20, r.top() + 2, 20, r.height() - 4);
    };
    EXPECT_GT(Share(image, rowEnd(2), QColor(255, 0, 0)), 0.9);
    EXPECT_GT(Share(image, rowEnd(3), QColor(0, 128, 0)), 0.9);
    EXPECT_GT(Share(image, rowEnd(1), QColor(255, 255, 255)), 0.9);
    // The text of a filled line is drawn in white. Columns 3 to 6 hold "gone", and the ink is
    // measured against the red fill.
    EXPECT_TRUE(Near(Ink(image, CharacterRect(w.editor, 2, 3, 6), QColor(255, 0, 0)), QColor(255, 255, 255)));
}

TEST(SyntaxEditor, DoubleClicksSelectWordsOrLinesAndToggleBreakpointsWhileDebugging) {
    // Takes the debugger's place: the test switches debugging on itself, and each request for a
    // breakpoint is recorded by its line.
    struct FakeDebugger : DebuggerLink {
        bool debugging = false;
        std::vector<int> toggled;
        bool IsDebugging() const override { return debugging; }
        void ToggleBreakAt(const QString&, int line) override { toggled.push_back(line); }
    } debugger;
    EditorWindow w(QStringLiteral("int counter = x;\n#include <a.h>\nthird line"));
    // The editor keeps a pointer to the link. The debugger is declared before the window, so it is
    // destroyed after it.
    w.editor.setDebuggerLink(&debugger);
    auto pointAt = [&](int line, int column) {
        // Two pixels to the right of the caret place puts the click on the character of that
        // column and not on the border with the one before.
        return w.editor.cursorRect(w.editor.cursorAt({line, column})).center() + QPoint(2, 0);
    };
    QTest::mouseDClick(w.editor.viewport(), Qt::LeftButton, {}, pointAt(1, 7));
    EXPECT_EQ(w.editor.textCursor().selectedText(), QStringLiteral("counter"));
    // The '#' belongs to the word, although the click is on a letter.
    QTest::mouseDClick(w.editor.viewport(), Qt::LeftButton, {}, pointAt(2, 3));
    EXPECT_EQ(w.editor.textCursor().selectedText(), QStringLiteral("#include"));

    QWidget* gutter = w.editor.childAt(2, pointAt(3, 1).y());
    ASSERT_NE(gutter, nullptr);
    // A mouse event needs the widget's own coordinates, so the point goes from the viewport to the
    // editor here and from the editor to the gutter in the call.
    const QPoint inGutter(2, w.editor.viewport()->mapTo(&w.editor, pointAt(3, 1)).y());
    QTest::mouseDClick(gutter, Qt::LeftButton, {}, gutter->mapFrom(&w.editor, inGutter));
    EXPECT_EQ(w.editor.textCursor().selectedText(), QStringLiteral("third line"));
    // While no debugging is under way, a double click in the gutter selects the line and leaves
    // breakpoints alone.
    EXPECT_TRUE(debugger.toggled.empty());
    debugger.debugging = true;
    QTest::mouseDClick(gutter, Qt::LeftButton, {}, gutter->mapFrom(&w.editor, inGutter));
    EXPECT_EQ(debugger.toggled, (std::vector<int>{3}));
}

TEST(SyntaxEditor, MatchBracketMovesOrSelectsAndWordStarKeysRunUserCommands) {
    EditorWindow w(QStringLiteral("void f()\n{\n   x;\n}\n"));
    w.editor.setCaretPosition({2, 1});
    w.editor.MatchBracket(true);
    // Both brackets are part of the selection. Qt puts U+2029 where a line break is selected, so
    // the expected text has that in place of a line feed.
    EXPECT_EQ(w.editor.textCursor().selectedText(), QStringLiteral("{\u2029   x;\u2029}"));
    // The caret starts after the '}' and ends before the '{', so going to the partner and back
    // covers both brackets.
    w.editor.setCaretPosition({4, 2});
    w.editor.MatchBracket(false);
    EXPECT_EQ(w.editor.caretPosition(), (TextPosition{2, 1}));

    QSignalSpy commands(&w.editor, &SyntaxEditor::userCommand);
    QTest::keyClick(&w.editor, Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(&w.editor, Qt::Key_R);
    QTest::keyClick(&w.editor, Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(&w.editor, Qt::Key_W, Qt::ControlModifier);
    ASSERT_EQ(commands.size(), 2);
    EXPECT_EQ(commands[0][0].toInt(), 256);
    EXPECT_EQ(commands[1][0].toInt(), 257);
    // R after Ctrl+K is an ordinary letter key. The unchanged text shows that it was taken as part
    // of the sequence and not typed as well.
    EXPECT_EQ(w.text(), QStringLiteral("void f()\n{\n   x;\n}\n"));

    // Bookmarks follow the text.
    w.editor.setCaretPosition({3, 4});
    QTest::keyClick(&w.editor, Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.editor.markerLine(3), 3);
    w.editor.setCaretPosition({1, 1});
    QTest::keyClick(&w.editor, Qt::Key_Return);
    EXPECT_EQ(w.editor.markerLine(3), 4);
    QTest::keyClick(&w.editor, Qt::Key_3, Qt::ControlModifier);
    // The bookmark brings back the column as well as the line.
    EXPECT_EQ(w.editor.caretPosition(), (TextPosition{4, 4}));
}

namespace {

// What one editor command must do, seen from the key that runs it: the starting state is line 40,
// caret before column 7 ("L40 al|pha beta gamma") of 80 such lines, with line 30 at the top.
constexpr TextPosition kStart{40, 7};

QString numberedLine(int n) { return QStringLiteral("L%1 alpha beta gamma").arg(n, 2, 10, QLatin1Char('0')); }

QString numberedText() {
    QStringList lines;
    for (int n = 1; n <= 80; ++n) lines << numberedLine(n);
    return lines.join(QLatin1Char('\n'));
}

// What was true just before the key was pressed, for commands whose result is relative to it. The
// editor is held by reference and must outlive the record.
struct KeyRun {
    SyntaxEditor& editor;
    int topBefore = 0;
    QString line40Before;
};

// The caret a move command leaves, or nullopt for the page moves (checked by direction).
// clang-format off
std::optional<TextPosition> movedCaret(EditorCommand command) {
    using C = EditorCommand;
    switch (command) {
        case C::Left: case C::ExtendLeft: return TextPosition{40, 6};
        case C::Right: case C::ExtendRight: return TextPosition{40, 8};
        case C::Up: case C::ExtendUp: return TextPosition{39, 7};
        case C::Down: case C::ExtendDown: return TextPosition{41, 7};
        case C::WordLeft: case C::ExtendWordLeft: return TextPosition{40, 5};
        case C::WordRight: case C::ExtendWordRight: return TextPosition{40, 11};
        case C::Home: case C::ExtendHome: return TextPosition{40, 1};
        case C::End: case C::ExtendEnd: return TextPosition{40, 21};
        case C::FirstPage: case C::ExtendFirstPage: return TextPosition{1, 1};
        case C::LastPage: case C::ExtendLastPage: return TextPosition{80, 21};
        default: return std::nullopt;
    }
}
// clang-format on

bool isExtend(EditorCommand command) {
    using C = EditorCommand;
    switch (command) {
    case C::ExtendLeft:
    case C::ExtendRight:
    case C::ExtendUp:
    case C::ExtendDown:
    case C::ExtendWordLeft:
    case C::ExtendWordRight:
    case C::ExtendHome:
    case C::ExtendEnd:
    case C::ExtendPrevPage:
    case C::ExtendNextPage:
    case C::ExtendFirstPage:
    case C::ExtendLastPage:
        return true;
    default:
        return false;
    }
}

// Sets up what the command needs before its key is pressed.
void prepare(SyntaxEditor& editor, const EditorAction& action) {
    using C = EditorCommand;
    // Commands that need nothing special fall through to the default and start from the common
    // state.
    switch (action.command) {
    case C::Undo:
        // Undo needs a change to take back, so an X goes in first and the key must bring the
        // original text back.
        editor.textCursor().insertText(QStringLiteral("X"));
        break;
    case C::Redo:
        editor.textCursor().insertText(QStringLiteral("X"));
        // The X is inserted and undone again, which leaves it waiting for Redo: the key then gives
        // "alXpha".
        editor.undo();
        break;
    case C::Cut:
    case C::Copy:
        // Columns 5 up to 10, the last not included, are the word alpha.
        editor.setSelection({40, 5}, {40, 10});
        break;
    case C::Paste:
        QApplication::clipboard()->setText(QStringLiteral("XYZ"));
        break;
    case C::GotoMarker:
        // The bookmark is set far from the starting line, and the caret then returns there, so
        // that the key has to make a real jump.
        editor.setCaretPosition({10, 3});
        editor.ToggleMarker(action.argument);
        editor.setCaretPosition(kStart);
        break;
    default:
        break;
    }
}

// Checks the state after the key against what the command must do.
// clang-format off
void expectDone(const KeyRun& run, const EditorAction& action, Qt::KeyboardModifiers modifiers,
                const std::vector<int>& userCommands) {
    using C = EditorCommand;
    SyntaxEditor& e = run.editor;
    const TextPosition caret = e.caretPosition();
    const QString line40 = e.lineText(40);
    const bool selected = e.textCursor().hasSelection();
    // Commands with a known target are checked completely here: caret, selection and unchanged
    // text. Page moves give nullopt and go on to the switch, since their distance depends on the
    // window's height.
    if (const auto moved = movedCaret(action.command)) {
        EXPECT_EQ(caret, *moved);
        EXPECT_EQ(selected, isExtend(action.command));
        if (isExtend(action.command)) {
            // An extended selection grows from the old caret, which is its end when moving back
            // and its start when moving forward.
            EXPECT_TRUE(e.selectionStart() == kStart || e.selectionEnd() == kStart);
        }
        EXPECT_EQ(e.toPlainText(), numberedText());
        return;
    }
    switch (action.command) {
        case C::PrevPage: case C::ExtendPrevPage:
            // A page must move the caret by more than one line, or it could not be told from Up.
            // The exact number of rows is left open.
            EXPECT_LT(caret.line, 39);
            EXPECT_EQ(selected, action.command == C::ExtendPrevPage);
            break;
        case C::NextPage: case C::ExtendNextPage:
            EXPECT_GT(caret.line, 41);
            EXPECT_EQ(selected, action.command == C::ExtendNextPage);
            break;
        case C::TopOfPage: EXPECT_EQ(caret.line, e.topLine()); break;
        case C::BotOfPage:
            EXPECT_GT(caret.line, 41);
            // The caret has to land on a row that is on the screen, so its line is below the top
            // line plus the visible rows.
            EXPECT_LT(caret.line, e.topLine() + e.visibleRows());
            break;
        case C::ScrollUp: EXPECT_EQ(e.topLine(), run.topBefore - 1); EXPECT_EQ(caret, kStart); break;
        case C::ScrollDown: EXPECT_EQ(e.topLine(), run.topBefore + 1); EXPECT_EQ(caret, kStart); break;
        case C::Back:
            // The l in column 6 is removed and the caret follows to 6. Del below takes the p in
            // column 7 and leaves the caret where it is.
            EXPECT_EQ(line40, QStringLiteral("L40 apha beta gamma"));
            EXPECT_EQ(caret, (TextPosition{40, 6}));
            break;
        case C::Del:
            EXPECT_EQ(line40, QStringLiteral("L40 alha beta gamma"));
            EXPECT_EQ(caret, kStart);
            break;
        case C::DelBol: EXPECT_EQ(line40, QStringLiteral("pha beta gamma")); EXPECT_EQ(caret, (TextPosition{40, 1})); break;
        case C::DelEol: EXPECT_EQ(line40, QStringLiteral("L40 al")); EXPECT_EQ(caret, kStart); break;
        case C::DelLine: EXPECT_EQ(line40, numberedLine(41)); EXPECT_EQ(e.lineCount(), 79); break;
        // From the caret to the start of the next word: "pha" goes together with the blank after
        // it, so "al" and "beta" meet.
        case C::DelWord: EXPECT_EQ(line40, QStringLiteral("L40 albeta gamma")); EXPECT_EQ(caret, kStart); break;
        case C::NewLine:
            EXPECT_EQ(line40, QStringLiteral("L40 al"));
            EXPECT_EQ(e.lineText(41), QStringLiteral("pha beta gamma"));
            EXPECT_EQ(caret, (TextPosition{41, 1}));
            break;
        case C::Tab:
            // One command serves Tab and Shift+Tab, so the modifier tells which result to expect.
            // With Shift the caret goes back and the text stays as it was.
            if (modifiers & Qt::ShiftModifier) {
                EXPECT_EQ(line40, run.line40Before);
                EXPECT_LT(caret.column, kStart.column);
            } else {
                // How much white space goes in depends on the tab settings, so the check asks for
                // both halves of the line unchanged and for a longer line.
                EXPECT_TRUE(line40.startsWith(QStringLiteral("L40 al")) && line40.endsWith(QStringLiteral("pha beta gamma")) &&
                            line40.size() > run.line40Before.size())
                    << line40.toStdString();
                EXPECT_GT(caret.column, kStart.column);
            }
            break;
        case C::Undo: EXPECT_EQ(e.toPlainText(), numberedText()); break;
        case C::Redo: EXPECT_EQ(line40, QStringLiteral("L40 alXpha beta gamma")); break;
        case C::Cut:
            EXPECT_EQ(line40, QStringLiteral("L40  beta gamma"));
            EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("alpha"));
            break;
        case C::Copy:
            EXPECT_EQ(e.toPlainText(), numberedText());
            EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("alpha"));
            break;
        case C::Paste: EXPECT_EQ(line40, QStringLiteral("L40 alXYZpha beta gamma")); break;
        // Overwriting is switched off before each binding, so one press must turn it on.
        case C::InsertToggle: EXPECT_TRUE(e.overwriteMode()); break;
        case C::SetMarker: EXPECT_EQ(e.markerLine(action.argument), 40); break;
        case C::GotoMarker: EXPECT_EQ(caret, (TextPosition{10, 3})); break;
        // The list must hold exactly one number, so a command that is sent twice or with another
        // argument fails.
        case C::User: EXPECT_EQ(userCommands, std::vector<int>{action.argument}); break;
        // A command that is bound in a table but has no case here fails, so a new binding cannot
        // pass unchecked.
        default: ADD_FAILURE() << "no expectation for command " << int(action.command);
    }
}
// clang-format on

}  // namespace

// Every binding of both key tables, pressed as a person presses it, does its command: none depends on
// the platform's own key bindings (Backspace has none under X11 and the offscreen platform).
TEST(SyntaxEditor, EveryKeyOfBothKeyTablesDoesItsCommand) {
    EditorWindow w(numberedText());
    QSignalSpy commands(&w.editor, &SyntaxEditor::userCommand);
    for (const KeyTable& table : {DefaultKeyTable(), WordStarKeyTable()}) {
        // The table under test goes first, because the other one would win wherever both bind a
        // key. Ctrl+C, for example, is Copy in one and NextPage in the other.
        w.editor.keyMap().setWordStarFirst(table.name == QLatin1String("WORDSTAR"));
        for (const KeyBinding& binding : table.bindings) {
            const QString keys =
                QKeySequence(binding.first).toString() +
                (binding.second.key() == Qt::Key_unknown ? QString()
                                                         : QLatin1Char(' ') + QKeySequence(binding.second).toString());
            SCOPED_TRACE(table.name.toStdString() + " " + keys.toStdString());
            w.editor.setPlainText(numberedText());
            w.editor.setOverwriteMode(false);
            for (int n = 0; n < 10; ++n)
                if (w.editor.markerLine(n) > 0) {
                    // ToggleMarker acts on the caret's line, so the caret goes to the bookmark
                    // first and the toggle then removes it.
                    w.editor.setCaretPosition({w.editor.markerLine(n), 1});
                    w.editor.ToggleMarker(n);
                }
            w.editor.setTopLine(30);
            w.editor.setCaretPosition(kStart);
            prepare(w.editor, binding.action);
            // Signals from earlier bindings are dropped, so the list collected below belongs to
            // this key alone.
            commands.clear();
            KeyRun run{w.editor, w.editor.topLine(), w.editor.lineText(40)};
            QTest::keyClick(&w.editor, binding.first.key(), binding.first.keyboardModifiers());
            if (binding.second.key() != Qt::Key_unknown)
                QTest::keyClick(&w.editor, binding.second.key(), binding.second.keyboardModifiers());
            std::vector<int> user;
            for (const QList<QVariant>& c : commands) user.push_back(c[0].toInt());
            expectDone(run, binding.action, binding.first.keyboardModifiers(), user);
        }
    }
    w.editor.keyMap().setWordStarFirst(false);
}

// Backspace and Shift+Backspace delete the character before the caret, and a selection as a whole.
TEST(SyntaxEditor, BackspaceAndShiftBackspaceDeleteBeforeTheCaretAndASelection) {
    EditorWindow w(QStringLiteral("int count = 10;\nx = y;\n"));
    // Column 10 is just after "count". The two keys take the t and the n, which leaves "cou" and
    // the caret in column 8.
    w.editor.setCaretPosition({1, 10});
    QTest::keyClick(&w.editor, Qt::Key_Backspace);
    QTest::keyClick(&w.editor, Qt::Key_Backspace, Qt::ShiftModifier);
    EXPECT_EQ(w.editor.lineText(1), QStringLiteral("int cou = 10;"));
    EXPECT_EQ(w.editor.caretPosition(), (TextPosition{1, 8}));
    w.editor.setCaretPosition({2, 1});
    QTest::keyClick(&w.editor, Qt::Key_Backspace);  // joins the lines
    EXPECT_EQ(w.text(), QStringLiteral("int cou = 10;x = y;\n"));
    // Columns 5 up to 8 hold "cou". One press removes all three characters and nothing before
    // them, so the two blanks around the word remain.
    w.editor.setSelection({1, 5}, {1, 8});
    QTest::keyClick(&w.editor, Qt::Key_Backspace);
    EXPECT_EQ(w.editor.lineText(1), QStringLiteral("int  = 10;x = y;"));
    QTest::keyClick(&w.editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.editor.lineText(1), QStringLiteral("int cou = 10;x = y;"));
    // In a read-only editor the key must change nothing. The same key works again once the flag is
    // cleared, which shows that the flag alone stopped it.
    w.editor.setReadOnly(true);
    w.editor.setCaretPosition({1, 5});
    QTest::keyClick(&w.editor, Qt::Key_Backspace);
    EXPECT_EQ(w.editor.lineText(1), QStringLiteral("int cou = 10;x = y;"));
    w.editor.setReadOnly(false);
    w.editor.setCaretPosition({1, 8});
    QTest::keyClick(&w.editor, Qt::Key_Backspace);
    EXPECT_EQ(w.editor.lineText(1), QStringLiteral("int co = 10;x = y;"));
    SaveGrab(w.editor, QStringLiteral("editor-after-backspace"));
}

// Typed characters are one undo step until the caret moves elsewhere; Backspaces are one more.
TEST(SyntaxEditor, TypedCharactersAndBackspacesAreOneUndoStepEach) {
    EditorWindow w(QStringLiteral("int a;\n"));
    w.editor.setCaretPosition({2, 1});
    QTest::keyClicks(&w.editor, QStringLiteral("int bc"));
    QTest::keyClick(&w.editor, Qt::Key_Backspace);
    QTest::keyClick(&w.editor, Qt::Key_Backspace);
    // Moving the caret ends the run of typing, so the "//" becomes an undo step of its own.
    w.editor.setCaretPosition({1, 1});
    QTest::keyClicks(&w.editor, QStringLiteral("//"));
    EXPECT_EQ(w.text(), QStringLiteral("//int a;\nint "));
    // The texts after each undo, newest change first: without the "//", then with both Backspaces
    // taken back at once, then without the six typed characters.
    const QString steps[] = {QStringLiteral("int a;\nint "), QStringLiteral("int a;\nint bc"),
                             QStringLiteral("int a;\n")};
    for (const QString& text : steps) {
        QTest::keyClick(&w.editor, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(w.text(), text);
    }
    // Three steps use up the whole history, and a document back at its starting text no longer
    // counts as modified.
    EXPECT_FALSE(w.editor.document()->isUndoAvailable());
    EXPECT_FALSE(w.editor.document()->isModified());
}

// Up and Down keep the column the caret came from across a shorter line; the page keys move the
// caret by the rows on screen and scroll with it.
TEST(SyntaxEditor, UpDownKeepTheColumnAndPageKeysScrollWithTheCaret) {
    EditorWindow w(QStringLiteral("abcdef\nab\nabcdef\n") + numberedText());
    w.editor.setCaretPosition({1, 6});
    QTest::keyClick(&w.editor, Qt::Key_Down);
    EXPECT_EQ(w.editor.caretPosition(), (TextPosition{2, 3}));
    QTest::keyClick(&w.editor, Qt::Key_Down);
    EXPECT_EQ(w.editor.caretPosition(), (TextPosition{3, 6}));
    const int rows = w.editor.visibleRows();
    ASSERT_GT(rows, 3);
    QTest::keyClick(&w.editor, Qt::Key_PageDown);
    EXPECT_EQ(w.editor.caretPosition().line, 3 + rows - 1);
    EXPECT_EQ(w.editor.topLine(), rows);
    QTest::keyClick(&w.editor, Qt::Key_PageUp, Qt::ShiftModifier);
    EXPECT_EQ(w.editor.caretPosition().line, 3);
    EXPECT_EQ(w.editor.textCursor().selectedText().count(QChar::ParagraphSeparator), rows - 1);
}

// A "/*" far above the screen colours the lines on the screen as comment at once, and a "*/" typed
// on the screen, undo and redo colour them back; the view stays where it is.
TEST(SyntaxEditor, ACommentStartFarAboveColoursTheScreenAtOnce) {
    QString text;
    for (int i = 1; i <= 30000; ++i) text += QStringLiteral("int v%1 = %1;\n").arg(i);
    EditorWindow w(text);
    w.editor.setTopLine(20000);
    QTest::qWait(20);
    const QColor white(255, 255, 255), keyword(0, 0, 255), comment(128, 128, 128);
    auto inkOf = [&](const QImage& image, int line) {
        return Ink(image, CharacterRect(w.editor, line, 1, 3), white);  // "int"
    };
    // Each call takes a new grab after a short wait and compares the word int on the given lines.
    // The expected colour tells whether a line is seen as code or as comment.
    auto expectInk = [&](const char* grab, std::initializer_list<std::pair<int, QColor>> lines) {
        QTest::qWait(20);
        const QImage image = SaveGrab(w.editor, QString::fromLatin1(grab));
        for (const auto& [line, color] : lines)
            EXPECT_TRUE(Near(inkOf(image, line), color))
                << grab << " line " << line << ": " << Describe(inkOf(image, line)) << " wanted " << Describe(color);
    };
    expectInk("editor-far-code", {{20000, keyword}, {20010, keyword}});

    TextCursor(w.editor.document(), 0).insertText(u"/*");  // not through the caret: the view stays
    EXPECT_EQ(w.editor.topLine(), 20000);
    expectInk("editor-far-comment", {{20000, comment}, {20005, comment}, {20010, comment}});

    w.editor.setCaretPosition({20005, 1});
    QTest::keyClicks(&w.editor, QStringLiteral("*/"));
    expectInk("editor-far-comment-closed", {{20004, comment}, {20006, keyword}, {20010, keyword}});
    // Both typed characters go in one undo step, so the comment is open again at once.
    w.editor.undo();
    expectInk("editor-far-close-undone", {{20004, comment}, {20006, comment}});
    w.editor.redo();
    expectInk("editor-far-close-redone", {{20004, comment}, {20006, keyword}});
    EXPECT_EQ(RegionsText(w.editor.commentRegions().regions()), RegionsText({{1, 1, 20005, 2}}));
}

// A block comment over several lines is coloured on each of them and follows Enter inside it, the
// removal of its "/*" and undo; the region list equals a full scan after each step.
TEST(SyntaxEditor, ABlockCommentOverSeveralLinesFollowsEditsAndUndo) {
    EditorWindow w(QStringLiteral("int a;\n/* one\nint b;\n two */ int c;\nint d;"));
    const QColor white(255, 255, 255), keyword(0, 0, 255), comment(128, 128, 128);
    auto check = [&](const char* grab, std::initializer_list<std::tuple<int, int, QColor>> words) {
        QTest::qWait(20);
        const QImage image = SaveGrab(w.editor, QString::fromLatin1(grab));
        for (const auto& [line, column, color] : words) {
            const QColor ink = Ink(image, CharacterRect(w.editor, line, column, column + 2), white);
            EXPECT_TRUE(Near(ink, color)) << grab << " line " << line << ": " << Describe(ink);
        }
        EXPECT_EQ(RegionsText(w.editor.commentRegions().regions()), RegionsText(ScanCommentRegions(w.editor.lines())))
            << grab;
    };
    check("editor-block-comment", {{1, 1, keyword}, {3, 1, comment}, {4, 9, keyword}, {5, 1, keyword}});
    w.editor.setCaretPosition({3, 1});
    QTest::keyClick(&w.editor, Qt::Key_Return);
    check("editor-block-comment-enter", {{4, 1, comment}, {5, 9, keyword}, {6, 1, keyword}});
    w.editor.setSelection({2, 1}, {2, 3});
    QTest::keyClick(&w.editor, Qt::Key_Delete);
    check("editor-block-comment-opened", {{4, 1, keyword}, {6, 1, keyword}});
    w.editor.undo();
    check("editor-block-comment-undone", {{4, 1, comment}, {5, 9, keyword}});
}

// A file of megabytes (many chunks of the line store, CR LF and LF line ends, UTF-8 characters)
// keeps its text through edits across chunks, and undoing them all gives back every byte.
TEST(SyntaxEditor, ABigFileEditedAndUndoneKeepsEveryByte) {
    TempFolder folder;
    QByteArray bytes;
    // Every hundredth line ends in LF and the others in CR LF, so the end has to be kept for each
    // line. At about 34 bytes a line the file has nearly 90,000 lines.
    for (int i = 0; bytes.size() < 3'000'000; ++i)
        bytes += QByteArray("/* line ") + QByteArray::number(i) + " */ int caf\xC3\xA9" + QByteArray::number(i) +
                 (i % 100 == 0 ? ";\n" : ";\r\n");
    const QString path = QString::fromStdString(folder.writeFile("big.c", bytes.toStdString()));
    EditorWindow w{QString()};
    QString error;
    ASSERT_TRUE(w.editor.LoadFile(path, &error)) << error.toStdString();
    // A plain string that gets the same edits as the editor and says what the text must be. The é
    // is a single UTF-16 unit, so positions in the string and in the document agree.
    QString model = QString::fromUtf8(bytes).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    ASSERT_EQ(w.editor.toPlainText(), model);

    // Typing at the start, a paste of many lines in the middle, a selection across many chunks
    // deleted, a line break at the end.
    QTest::keyClicks(&w.editor, QStringLiteral("x/*"));
    model.insert(0, QStringLiteral("x/*"));
    // The middle is taken after the first edit has been made in both, so it names the same place
    // in the editor and in the model.
    const int middle = int(model.size() / 2);
    QString pasted;
    for (int i = 0; i < 3000; ++i) pasted += QStringLiteral("pasted %1\n").arg(i);
    w.editor.setTextCursor(TextCursor(w.editor.document(), middle));
    QApplication::clipboard()->setText(pasted);
    w.editor.paste();
    model.insert(middle, pasted);
    // The cursor is anchored at 1000 and reaches to 400000, which is the 399000 characters removed
    // from the model below.
    w.editor.setTextCursor(TextCursor(w.editor.document(), 1000, 400000));
    QTest::keyClick(&w.editor, Qt::Key_Delete);
    model.remove(1000, 399000);
    w.editor.moveCursor(TextCursor::End);
    QTest::keyClick(&w.editor, Qt::Key_Return);
    model += u'\n';
    EXPECT_EQ(w.editor.toPlainText(), model);
    EXPECT_EQ(w.editor.lineCount(), model.count(u'\n') + 1);
    // The bytes after all edits are kept here, to be compared after the redo and after the save.
    const QByteArray edited = w.editor.FileBytes().value_or("<failed>");
    EXPECT_EQ(RegionsText(w.editor.commentRegions().regions()), RegionsText(ScanCommentRegions(w.editor.lines())));

    while (w.editor.document()->isUndoAvailable()) w.editor.undo();
    // Compared inside EXPECT_TRUE, so that a failure does not print megabytes of bytes.
    EXPECT_TRUE(w.editor.FileBytes() == bytes);
    EXPECT_FALSE(w.editor.document()->isModified());
    while (w.editor.document()->isRedoAvailable()) w.editor.redo();
    // Redo has to bring back the line ends too, since the comparison is of file bytes and not of
    // text.
    EXPECT_TRUE(w.editor.FileBytes() == edited);
    ASSERT_TRUE(w.editor.SaveFile(&error)) << error.toStdString();
    EXPECT_TRUE(QByteArray::fromStdString(readFile(path.toStdString())) == edited);
    // A fresh editor reads the file, so the text comes from the disk and not from anything the
    // first editor still holds.
    SyntaxEditor reloaded;
    ASSERT_TRUE(reloaded.LoadFile(path));
    EXPECT_EQ(reloaded.toPlainText(), model);
}
