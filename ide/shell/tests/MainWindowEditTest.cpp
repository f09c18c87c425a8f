/*
 * Drives the editing commands of the main window by key presses, mouse clicks, actions and direct
 * calls, on small files written for each case. A case opens its files, takes the active page's
 * editor by reference and compares caret, selection and text after each command. Answers to
 * questions and file dialogs are queued in presenter and dialogs before the command that asks for
 * them, and what was asked is read back from there. An editor reference may be used only while its
 * page is open.
 */
#include "FileViewer.h"
#include "GotoLineDialog.h"
#include "GroupedNumberEdit.h"
#include "MainStatusBar.h"
#include "OpenPolicy.h"
#include "ReplaceDialog.h"
#include "ShellTestSupport.h"

#include <QAction>
#include <QClipboard>
#include <QLineEdit>
#include <QTimer>

using namespace zul;
using namespace zul::testing;

TEST_F(ShellTest, FindNextAndReplaceRepeatWhatWasDoneLast) {
    MainWindow& w = start();
    w.OpenFileByType(Q(file("a.c", "int count;\nCOUNT = 1;\ncount = 2;\n")), false);
    SyntaxEditor& editor = *w.notebook()->ActiveEditor();
    w.Next1Click();  // nothing searched yet: nothing happens
    EXPECT_FALSE(editor.textCursor().hasSelection());

    EXPECT_TRUE(w.FindText(QStringLiteral("count"), true, 0));
    EXPECT_EQ(editor.selectionStart(), (TextPosition{1, 5}));
    QTest::keyClick(&editor, Qt::Key_F3);
    EXPECT_EQ(editor.selectionStart(), (TextPosition{3, 1}));
    EXPECT_TRUE(w.FindText(QStringLiteral("count"), false, -1));
    EXPECT_EQ(editor.selectionStart(), (TextPosition{2, 1}));
    EXPECT_FALSE(w.FindText(QStringLiteral("missing"), false, 0));

    // Replace: from the file's start; Next then goes on from the caret.
    editor.setCaretPosition({3, 1});
    w.Replace1Click();
    ReplaceDialog& dialog = *w.replaceDialog();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.findText(), QStringLiteral("count"));  // the word at the caret
    dialog.replaceField()->setText(QStringLiteral("n"));
    w.ReplaceDialogReplace(false);
    EXPECT_EQ(editor.lineText(1), QStringLiteral("int n;"));
    // The last action was a replace, so Next replaces again instead of only finding. COUNT is
    // taken too, as this replace ignores case.
    w.Next1Click();
    EXPECT_EQ(editor.lineText(2), QStringLiteral("n = 1;"));
    EXPECT_EQ(editor.lineText(3), QStringLiteral("count = 2;"));
    w.ReplaceDialogReplace(true);
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("int n;\nn = 1;\nn = 2;\n"));
    editor.undo();  // Replace All is one step
    EXPECT_EQ(editor.lineText(3), QStringLiteral("count = 2;"));

    dialog.findField()->setText(QStringLiteral("absent"));
    w.FindDialogFind();
    // The whole list is compared, which also shows that the failed FindText above returned false
    // without a message.
    EXPECT_EQ(presenter.messages, std::vector<std::string>{"Find: String not found."});
}

TEST_F(ShellTest, TheEditKeysAndBookmarksActOnTheActivePage) {
    MainWindow& w = start();
    for (const char* name : {"a.c", "b.c"}) w.OpenFileByType(Q(file(name, "one\ntwo\nthree\n")), false);
    SyntaxEditor& editor = *w.notebook()->ActiveEditor();
    editor.setFocus();
    editor.setCaretPosition({2, 1});
    QTest::keyClick(&editor, Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor.markerLine(3), 2);
    editor.setCaretPosition({3, 2});
    QTest::keyClick(&editor, Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(editor.caretPosition(), (TextPosition{2, 1}));
    w.set_marker(3);  // toggled twice: cleared
    EXPECT_EQ(editor.markerLine(3), 0);

    // With two pages open, each key leads to the other one: from 1 to 0, then back to 1.
    QTest::keyClick(&editor, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(w.notebook()->currentIndex(), 0);
    QTest::keyClick(w.notebook()->currentWidget(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(w.notebook()->currentIndex(), 1);
    // This closes the page that editor refers to, so the keys after it go to whatever widget is
    // current, and to the window once no page is left.
    QTest::keyClick(&editor, Qt::Key_F11, Qt::ShiftModifier);
    EXPECT_EQ(w.notebook()->count(), 1);
    QTest::keyClick(w.notebook()->currentWidget(), Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(w.notebook()->count(), 0);
    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(dialogs.openFilters, std::vector<int>{1});
}

TEST_F(ShellTest, IdlePassesEnableTheEditCommandsByTheActivePage) {
    MainWindow& w = start();
    const auto enabled = [&](const char* name) { return w.action(QLatin1String(name))->isEnabled(); };
    // With text on the clipboard, the missing page is the only reason left for Paste to be off.
    QApplication::clipboard()->setText(QStringLiteral("clip"));
    // The idle pass is called by hand after each change, so the test need not wait for the event
    // loop to bring the states up to date.
    w.qevIdleHandler();
    EXPECT_FALSE(enabled("ActionEditPaste"));
    EXPECT_FALSE(enabled("ActionEditSelectAll"));
    w.OpenFileByType(Q(file("a.c", "int a;\n")), false);
    w.qevIdleHandler();
    EXPECT_TRUE(enabled("ActionEditPaste"));
    EXPECT_FALSE(enabled("ActionEditCopy"));
    EXPECT_TRUE(enabled("ActionEditGotoLine"));
    EXPECT_FALSE(enabled("ActionEditIndentSelection"));
    w.notebook()->ActiveEditor()->selectAll();
    w.qevIdleHandler();
    EXPECT_TRUE(enabled("ActionEditCopy"));
    EXPECT_TRUE(enabled("ActionEditIndentSelection"));
    // The length is given because the zero byte would otherwise end the text at once. The page is
    // a viewer, not an editor: Select All stays on while Paste, Goto Line and Undo go off.
    w.OpenFileByType(Q(file("b.bin", std::string("\0\1", 2))), false);
    w.qevIdleHandler();
    EXPECT_FALSE(enabled("ActionEditPaste"));
    EXPECT_FALSE(enabled("ActionEditGotoLine"));
    EXPECT_FALSE(enabled("ActionEditUndo"));
    EXPECT_TRUE(enabled("ActionEditSelectAll"));
    // Kind 1: the debugger group follows the listing of the main file.
    EXPECT_EQ(w.commandGroupEnabled(5), false);
    // a.c, opened first, is the main file, so a.lst is its listing. An empty one is enough: its
    // existence counts, not its text.
    file("a.lst", "");
    w.UpdateCommandStates(1);
    EXPECT_EQ(w.commandGroupEnabled(5), true);
}

TEST_F(ShellTest, PasteToFileWritesTheSelectionExactlyAndCopyFromFileInsertsLines) {
    MainWindow& w = start();
    w.OpenFileByType(Q(file("a.c", "one\r\ntwo\r\nthree\r\n")), false);
    SyntaxEditor& editor = *w.notebook()->ActiveEditor();
    // Columns count from 1 and the end is exclusive: from before the "n" of "one" to before the
    // "o" of "two" gives "ne", the file's own CRLF and "tw".
    editor.setSelection({1, 2}, {2, 3});
    dialogs.saves = {folder / "part"};
    w.Pastetofile1Click();
    EXPECT_EQ(readFile(folder / "part.c"), "ne\r\ntw");
    editor.setCaretPosition({1, 1});
    dialogs.saves = {folder / "empty.c"};
    // Without a selection the file is still made, with nothing in it.
    w.Pastetofile1Click();
    EXPECT_TRUE(FileExists(folder / "empty.c"));
    EXPECT_EQ(readFile(folder / "empty.c"), "");

    // The inserted file has bare LF line ends and none after its last line. Its text must still
    // come in as whole lines, so that "two" keeps a line of its own, and be saved with the CRLF of
    // a.c.
    dialogs.opens = {OpenChoice{file("insert.h", "#define A 1\n#define B 2"), 1}};
    editor.setCaretPosition({2, 1});
    w.InsertfileCtrlKR1Click();
    EXPECT_EQ(editor.lineText(2), QStringLiteral("#define A 1"));
    EXPECT_EQ(editor.lineText(3), QStringLiteral("#define B 2"));
    EXPECT_EQ(editor.lineText(4), QStringLiteral("two"));
    ASSERT_TRUE(editor.SaveFile());
    EXPECT_EQ(readFile(folder / "a.c"), "one\r\n#define A 1\r\n#define B 2\r\ntwo\r\nthree\r\n");
}

TEST_F(ShellTest, TheStatusBarAsksForALineNumber) {
    MainWindow& w = start();
    w.OpenFileByType(Q(file("a.c", "1\n2\n3\n4\n")), false);
    SyntaxEditor& editor = *w.notebook()->ActiveEditor();
    // One answer for each question: the call below uses up "abc", the mouse click after it gets
    // "3".
    presenter.texts = {std::string("abc"), std::string("3")};
    w.StatusBarGotoLine();
    EXPECT_EQ(editor.caretPosition().line, 1);  // letters do nothing
    QTest::mouseClick(w.mainStatusBar(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 5));
    EXPECT_EQ(editor.caretPosition(), (TextPosition{3, 1}));
    EXPECT_EQ(presenter.messages.back(), "Goto Line: New line number:");
    EXPECT_EQ(w.mainStatusBar()->panelText(0), QStringLiteral("3:1"));
}

TEST_F(ShellTest, FindAllListsTheMatchesOfTheActivePage) {
    MainWindow& w = start();
    w.OpenFileByType(Q(file("a.c", "int Count;\n\tcount++;\n")), false);
    const auto entries = w.FindAllInFile(QStringLiteral("count"), false, 0);
    ASSERT_EQ(entries.size(), 2u);
    // The pair in brackets is the match's first column and the column after its end: the tab is
    // column 1, "count" fills 2 to 6, so (2,7).
    EXPECT_EQ(entries[1].text, QStringLiteral("... \"a.c\" Line 2(2,7): \tcount++;"));
    EXPECT_EQ(w.search().last(), LastSearch::Find);
}

TEST_F(ShellTest, GotoLineMovesToTheSmallerOfTheLineAndTheLineCount) {
    MainWindow& w = start();
    w.OpenFileByType(Q(file("a.c", "1\n2\n3\n")), false);
    SyntaxEditor& editor = *w.notebook()->ActiveEditor();
    // The dialog is modal, so trigger() below does not return until it closes. The timer has to be
    // set first; it fires inside the dialog's own event loop and fills it in from there.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<GotoLineDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QTest::keyClicks(dialog->numberField(), QStringLiteral("99"));
        dialog->accept();
    });
    w.action(QStringLiteral("ActionEditGotoLine"))->trigger();
    EXPECT_EQ(editor.caretPosition(), (TextPosition{4, 1}));
}
