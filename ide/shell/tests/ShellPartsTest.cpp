/*
 * Checks small pieces of the shell: a tab notebook that reports page kinds and file times, the
 * width of a status bar panel, a hex dump, and text search and replace. The width and dump tests
 * call plain functions with fixed input. The notebook and search tests work on live widgets whose
 * state carries from one step to the next, so their statements can't be reordered freely.
 */
#include "FileViewer.h"
#include "HexDump.h"
#include "MainStatusBar.h"
#include "OpenPolicy.h"
#include "QevNotebook.h"
#include "SearchState.h"
#include "SyntaxEditor.h"
#include "TabOrder.h"
#include "TempFolder.h"
#include "TextSearch.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <filesystem>

using namespace zul;
using namespace zul::testing;

TEST(QevNotebook, PageKindsFileAgesAndSortedCaptions) {
    TempFolder folder;
    QevNotebook book;
    QSignalSpy changed(&book, &QevNotebook::pageChanged);
    // An index outside the pages, here in an empty book, gives 0 instead of failing; index 2 is
    // tried again below with two pages in place.
    EXPECT_EQ(book.PageKind(-1), 0);
    EXPECT_EQ(book.PageKind(0), 0);
    const QString c = QString::fromStdString(folder.writeFile("c.c", "x"));
    SyntaxEditor* editor = book.AddEditorPage(c);
    FileViewer* viewer = book.AddViewerPage(QString::fromStdString(folder.writeFile("d.bin", "y")));
    EXPECT_EQ(changed.count(), 0);  // inserting stays silent
    EXPECT_EQ(book.PageKind(0), pkEditor);
    // The kind is a set of bits that follows the page's widget: the read-only bit shows up with no
    // call on the book in between.
    editor->setReadOnly(true);
    EXPECT_EQ(book.PageKind(0), pkEditor | pkReadOnly);
    EXPECT_EQ(book.PageKind(1), pkViewer | pkReadOnly);
    viewer->setHexMode(true);
    EXPECT_EQ(book.PageKind(1), pkViewer | pkReadOnly | pkHexView);
    EXPECT_EQ(book.PageKind(2), 0);
    // Both insertions left the count at 0, so the one signal counted next belongs to this change
    // of page.
    book.setCurrentIndex(0);
    EXPECT_EQ(changed.count(), 1);

    // The stored time stays when the file is gone.
    const int64_t stamp = book.FileAgeAt(0);
    EXPECT_EQ(stamp, FileStamp(c.toStdString()));
    std::filesystem::remove(c.toStdString());
    book.RefreshFileAge(0);
    EXPECT_EQ(book.FileAgeAt(0), stamp);

    // Sorted captions: byte order, the greater-or-equal rule, and a rename to the same caption stays.
    EXPECT_EQ(SortedInsertIndex({"Beta.h", "alpha.c", "main.c"}, "Zeta.c"), 1);
    // An equal caption stops the search at its own place: "alpha.c" meets itself at index 1 and
    // goes in front of it. "Zeta.c" also gets 1, since "Z" sorts after "B" but before "a".
    EXPECT_EQ(SortedInsertIndex({"Beta.h", "alpha.c", "main.c"}, "alpha.c"), 1);
    EXPECT_EQ(SortedInsertIndex({"Beta.h", "alpha.c"}, "zz.c"), 2);
    book.setSortTabs(true);
    EXPECT_EQ(book.tabText(0), QStringLiteral("c.c"));
    book.SetPageCaption(1, QStringLiteral("d.bin"));
    EXPECT_EQ(book.widget(1), viewer);
    // "a.bin" sorts before "c.c", so the page moves from index 1 to 0; comparing the widget shows
    // that the page moved and not just its caption.
    book.SetPageCaption(1, QStringLiteral("a.bin"));
    EXPECT_EQ(book.widget(0), viewer);
    book.DeletePage(0);
    EXPECT_EQ(book.count(), 1);
}

// With both other arguments at 75, the products in the comments come from the total less 183, as
// in 800 - 183 = 617. The two ties tell the rounding rule: 1.5 goes up to 2, but 4.5 goes down to
// 4.
TEST(MainStatusBar, PanelTwoWidthRoundsHalvesToEven) {
    EXPECT_EQ(MainStatusBar::Panel2Width(800, 75, 75), 463);  // 617 * 0.75 = 462.75
    EXPECT_EQ(MainStatusBar::Panel2Width(185, 75, 75), 2);    // 2 * 0.75 = 1.5
    EXPECT_EQ(MainStatusBar::Panel2Width(187, 75, 75), 3);    // 4 * 0.75 = 3
    EXPECT_EQ(MainStatusBar::Panel2Width(189, 75, 75), 4);    // 6 * 0.75 = 4.5
    // 100 is less than the 183 taken off, so the width stops at 0 and doesn't turn negative.
    EXPECT_EQ(MainStatusBar::Panel2Width(100, 75, 75), 0);
}

TEST(HexDump, SixteenBytesALine) {
    const QStringList lines = HexDumpLines(QByteArray("ABCDEFGHIJKLMNOP\x01\x7f", 18));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("00000000  41 42 43 44 45 46 47 48  49 4A 4B 4C 4D 4E 4F 50  ABCDEFGHIJKLMNOP"));
    // A short line is padded so that its text column lines up: a full hex part takes 48
    // characters, "01 7F" takes 5, and two blanks follow, so 48 - 5 + 2 = 45. Both bytes are
    // unprintable and show as dots.
    EXPECT_EQ(lines[1], QStringLiteral("00000010  01 7F") + QString(45, u' ') + QStringLiteral(".."));
    EXPECT_TRUE(HexDumpLines(QByteArray()).isEmpty());
}

TEST(TextSearch, FlagsChooseDirectionCaseAndStart) {
    // The viewer and the editor search alike.
    QPlainTextEdit viewer(QStringLiteral("aXa\nxax\n"));
    SyntaxEditor box;
    box.setPlainText(viewer.toPlainText());
    QTextCursor caret(viewer.document());
    caret.setPosition(4);
    viewer.setTextCursor(caret);
    box.setTextCursor(TextCursor(box.document(), 4));
    // Each search goes on from the selection the one before it left, so the order of rows matters.
    // The text has a, X, a at 0 to 2, the line break at 3 and x, a, x at 4 to 6. Going backwards,
    // a match need only start before the selection: "xa" at 4 is found while 5 to 7 is selected.
    const struct {
        const char* text;
        uint8_t flags;
        std::optional<int> start;  // of the selected match
    } searches[] = {
        {"x", kSearchFind, 4},
        {"X", kSearchFind | kSearchMatchCase | kSearchWholeFile, 1},
        {"X", kSearchFind | kSearchMatchCase, std::nullopt},
        {"a", kSearchFind | kSearchBackwards | kSearchWholeFile, 5},
        {"a", kSearchFind | kSearchBackwards, 2},
        {"ax", kSearchFind, 5},
        {"xa", kSearchFind | kSearchBackwards, 4},
        {"q", kSearchFind, std::nullopt},
    };
    for (const auto& s : searches) {
        const QString text = QString::fromLatin1(s.text);
        EXPECT_EQ(SearchText(viewer, text, s.flags), s.start.has_value()) << s.text;
        EXPECT_EQ(SearchText(box, text, s.flags), s.start.has_value()) << s.text;
        if (!s.start) continue;
        EXPECT_EQ(viewer.textCursor().selectionStart(), *s.start) << s.text;
        EXPECT_EQ(box.textCursor().selectionStart(), *s.start) << s.text;
        EXPECT_EQ(box.textCursor().selectedText(), viewer.textCursor().selectedText()) << s.text;
    }
    // The new text contains the old one, so text just put in must not be searched again; the three
    // single letters give exactly 3 replacements.
    EXPECT_EQ(ReplaceText(box, QStringLiteral("a"), QStringLiteral("aa"), kSearchReplaceAll | kSearchWholeFile), 3);
    EXPECT_EQ(box.toPlainText(), QStringLiteral("aaXaa\nxaax\n"));
    EXPECT_EQ(ReplaceText(box, QStringLiteral("aa"), QStringLiteral("b"),
                          kSearchReplaceAll | kSearchWholeFile | kSearchBackwards),
              3);
    EXPECT_EQ(box.toPlainText(), QStringLiteral("bXb\nxbx\n"));
    // The text still holds three "b", so the 0 comes from the read-only state.
    box.setReadOnly(true);
    EXPECT_EQ(ReplaceText(box, QStringLiteral("b"), QStringLiteral("c"), kSearchReplaceAll | kSearchWholeFile), 0);
}
