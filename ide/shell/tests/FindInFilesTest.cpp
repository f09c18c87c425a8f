// The Find dialog in the IDE's real windows: a folder tree with a link loop and an unreadable file,
// the results in the Output window's find list and a double-click on a line holding tabs; the
// project and include-folder scopes; the single-file Find; the history.
#include "FindInFilesDialog.h"
#include "FindResultsList.h"
#include "ModalWindows.h"
#include "OutputWindow.h"
#include "QevWindowsFixture.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>

using namespace zul;
using namespace zul::testing;

namespace {

using FindTest = CompileTest;

// Takes the text as the list shows it, which can differ from the line in the file where that holds
// tabs.
std::vector<std::string> Items(const FindResultsList& list) {
    std::vector<std::string> items;
    for (int i = 0; i < list.count(); ++i) items.push_back(list.item(i)->text().toStdString());
    return items;
}

}  // namespace

TEST_F(FindTest, TreeWithALinkLoopAndAnUnreadableFileListsEachHitOnceAndLeadsToIt) {
    QevWindows& w = openStaged(kNoHold, "main.c", "void main() {}\n");
    const std::string tree = folder.makeFolder("tree");
    file("tree/a.c", "INT x; int y;\n");
    // The tabs before and inside the line are what set the columns of the file apart from those of
    // the shown text.
    file("tree/sub/b.c", "\t\tint\tz;\n");
    std::filesystem::create_directory_symlink(tree, tree + "sub/loop");
    // The target does not exist, so the link is listed in its folder but cannot be opened.
    std::filesystem::create_symlink(tree + "nothing.c", tree + "gone.c");
    const std::string locked = file("tree/locked.c", "int locked;\n");
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    // After the fclose the pointer serves only as a flag: not null means that this user could read
    // the locked file.
    std::FILE* readable = std::fopen(locked.c_str(), "r");  // root reads it all the same
    if (readable) std::fclose(readable);

    FindInFilesDialog& find = w.findInFiles();
    find.key()->setEditText(QStringLiteral("int"));
    find.searchIn()->button(FindInFilesDialog::kGivenDirectory)->click();
    // The dialog itself has not been shown, so isVisible() would be false here. isVisibleTo() asks
    // whether the box would appear along with the dialog.
    EXPECT_TRUE(find.directoryOptions()->isVisibleTo(&find));
    find.theDirectory()->setText(Q(tree));
    find.includeSubdirs()->setChecked(true);
    presenter.messages.clear();
    // Called directly, the search runs without a modal loop, so the results can be checked
    // straight after it.
    find.FindAllBtnClick();

    FindResultsList& list = *w.main().outputForm()->findList();
    const std::vector<std::string> items = Items(list);
    EXPECT_EQ(std::count(items.begin(), items.end(), "... \"" + tree + "a.c\" Line 1(1,4): INT x; int y;"), 1);
    // The list shows each tab as three spaces, six before int and three after it, while the
    // columns still count a tab as one: two tabs put int at (3,6).
    EXPECT_EQ(std::count(items.begin(), items.end(), "... \"" + tree + "sub/b.c\" Line 1(3,6):       int   z;"), 1);
    // The hits are a.c and sub/b.c, plus locked.c when the user is able to read it.
    EXPECT_EQ(items.size(), readable ? 3u : 2u);
    // The unreadable files share one message, with one path per line, instead of a message for
    // each file.
    EXPECT_EQ(presenter.messages, std::vector<std::string>{"Error: These files could not be read:\n" + tree + "gone.c" +
                                                           (readable ? "" : "\n" + locked)});
    EXPECT_TRUE(w.main().outputWindow()->isVisible());
    EXPECT_EQ(w.main().outputForm()->selectedTab(), OutputWindow::kFindTab);
    EXPECT_EQ(w.main().findHistory().front(), "int");
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);

    // A double-click on the hit in the line with tabs selects the word itself.
    int row = -1;
    // fileNames() runs parallel to the items of the list, so the index found here is also the row
    // to click.
    for (int i = 0; i < list.count(); ++i)
        if (list.fileNames()[i].endsWith(QStringLiteral("b.c"))) row = i;
    // A row of -1 would make item() return null, and the lines below use the item.
    ASSERT_GE(row, 0);
    const QRect rect = list.visualItemRect(list.item(row));
    list.scrollToItem(list.item(row));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, rect.center());
    SyntaxEditor* editor = w.main().notebook()->ActiveEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->fileName().toStdString(), tree + "sub/b.c");
    // The selection is made with the columns of the file, 3 to 6. Columns taken from the shown
    // text, where the tabs are spaces, would miss the word.
    EXPECT_EQ(editor->textCursor().selectedText(), QStringLiteral("int"));
}

TEST_F(FindTest, OpenEditorsAreSearchedAsShownAndProjectAndIncludeScopesReportWhatIsMissing) {
    QevWindows& w = openStaged(kNoHold, "main.c", "void main() {}\n");
    SyntaxEditor* editor = w.main().notebook()->ActiveEditor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    // Typing replaces the selected text, so "changed" exists only in the editor and not in the
    // file on disk.
    QTest::keyClicks(editor, "int changed;");
    FindInFilesDialog& find = w.findInFiles();
    presenter.messages.clear();

    // The project has not been compiled.
    find.FindWordInProject(QStringLiteral("changed"));
    // The missing compile does not end the search early: it goes on without files and then reports
    // that nothing was found, in this order.
    EXPECT_EQ(presenter.messages,
              (std::vector<std::string>{"Error: Project must be compiled first.", "Warning: String not found."}));

    // The include folders: an empty entry is a folder not found; the editor's text is what is found.
    presenter.messages.clear();
    // The list is split at semicolons into three entries: the project folder, an empty one and a
    // folder that does not exist.
    w.main().state().includeList = proj("") + ";;" + proj("none");
    find.searchIn()->button(FindInFilesDialog::kIncludeDirectories)->click();
    find.key()->setEditText(QStringLiteral("CHANGED"));
    find.FindAllBtnClick();
    // Each bad folder gets its own message and the search goes on. "String not found." is absent
    // because the first folder gave a hit.
    EXPECT_EQ(presenter.messages, (std::vector<std::string>{"Error: Directory not found: ",
                                                            "Error: Directory not found: " + proj("none")}));
    // CHANGED finds changed, so case is ignored here. Four characters stand before the word and it
    // has seven, which gives (5,12).
    EXPECT_EQ(Items(*w.main().outputForm()->findList()),
              std::vector<std::string>{"... \"" + mainFile + "\" Line 1(5,12): int changed;"});
    // The search reads the editor's text without saving it.
    EXPECT_EQ(readFile(mainFile), "void main() {}\n");
}

// "String not found." leaves Find in files open with its text, so the user can change it and search
// again; a search that finds something closes it and shows the results.
TEST_F(FindTest, FindInFilesStaysOpenWhenNothingIsFound) {
    QevWindows& w = openStaged(kNoHold, "main.c", "int a;\n");
    const std::string tree = folder.makeFolder("tree");
    file("tree/a.c", "int counter;\n");
    FindInFilesDialog& find = w.findInFiles();
    presenter.messages.clear();
    // It starts as false, so the check after the trigger also fails if the modal callback did not
    // run.
    bool stayedOpen = false;
    // The callback has to be set before the action is triggered, because trigger() returns only
    // after the dialog has closed.
    OnNextModal([&](QWidget* modal) {
        ASSERT_EQ(modal, &find);
        find.searchIn()->button(FindInFilesDialog::kGivenDirectory)->click();
        find.theDirectory()->setText(Q(tree));
        // The misspelt word does not occur in "int counter;", so the first search finds nothing.
        find.key()->setEditText(QStringLiteral("countr"));
        QTest::mouseClick(find.findAllButton(), Qt::LeftButton);
        stayedOpen = find.isVisible();
        EXPECT_EQ(find.key()->currentText(), QStringLiteral("countr"));
        SaveGrab(find, QStringLiteral("find-in-files-not-found"));
        find.key()->setEditText(QStringLiteral("counter"));
        QTest::mouseClick(find.findAllButton(), Qt::LeftButton);
        // A dialog that is still open would keep the modal loop running and the test would hang.
        // Rejecting it lets the test go on, and the check for Accepted below then fails.
        if (find.isVisible()) find.reject();
    });
    w.main().action(QStringLiteral("Findtextinproject1"))->trigger();
    EXPECT_TRUE(stayedOpen);
    // A single warning, from the first search; the second found its text and added none.
    EXPECT_EQ(presenter.messages, std::vector<std::string>{"Warning: String not found."});
    EXPECT_EQ(find.result(), QDialog::Accepted);
    EXPECT_EQ(Items(*w.main().outputForm()->findList()),
              std::vector<std::string>{"... \"" + tree + "a.c\" Line 1(5,12): int counter;"});
}

TEST_F(FindTest, SingleFileFindAndTheHistoryOfTen) {
    QevWindows& w = openStaged(kNoHold, "main.c", "int a;\nint b;\n");
    FindInFilesDialog& find = w.findInFiles();
    // Find and Find in files are one dialog object that changes its title and its boxes, so the
    // callback first makes sure which widget was opened.
    OnNextModal([&find](QWidget* modal) {
        ASSERT_EQ(modal, &find);
        EXPECT_EQ(find.windowTitle(), QStringLiteral("Find"));
        EXPECT_FALSE(find.searchInBox()->isVisible());
        EXPECT_TRUE(find.searchDirBox()->isVisible());
        EXPECT_TRUE(find.findButton()->isVisible());
        EXPECT_FALSE(find.directoryOptions()->isVisible());
        SaveGrab(find, QStringLiteral("find-in-file"));
        find.key()->setEditText(QStringLiteral("nothing"));
        find.FindBtnClick();  // not found: the dialog stays
        EXPECT_TRUE(find.isVisible());
        find.key()->setEditText(QStringLiteral("b"));
        find.searchDir()->button(1)->click();
        // This search finds its text, which closes the dialog and lets ShowFindInFile below
        // return.
        find.FindBtnClick();
    });
    find.ShowFindInFile(QStringLiteral("a"));
    EXPECT_EQ(presenter.messages.back(), "Warning: String not found.");
    EXPECT_EQ(w.main().notebook()->ActiveEditor()->textCursor().selectedText(), QStringLiteral("b"));
    // The newest text comes first, and a search without a hit is kept as well. The "a" given to
    // ShowFindInFile is not in the list, because it was not searched for.
    EXPECT_EQ(w.main().findHistory(), (std::vector<std::string>{"b", "nothing"}));

    // Ten new texts after the two above make twelve, so "nothing" and "b" drop out and the digits
    // remain, 9 first and 0 last.
    for (int i = 0; i < 10; ++i) {
        find.key()->setEditText(QString::number(i));
        find.FindAllBtnClick();
    }
    EXPECT_EQ(w.main().findHistory().size(), 10u);
    EXPECT_EQ(w.main().findHistory().front(), "9");
    EXPECT_EQ(w.main().findHistory().back(), "0");
    // The drop-down of the text box holds the same ten entries as the history.
    EXPECT_EQ(find.key()->count(), 10);

    // The dialog was last used for the single-file Find, so these checks show that the switch to
    // Find in files resets the title, the boxes and the text.
    OnNextModal([&find](QWidget*) {
        EXPECT_EQ(find.windowTitle(), QStringLiteral("Find in files"));
        EXPECT_TRUE(find.searchInBox()->isVisible());
        EXPECT_FALSE(find.findButton()->isVisible());
        EXPECT_EQ(find.key()->currentText(), QString());
        find.searchIn()->button(FindInFilesDialog::kGivenDirectory)->click();
        EXPECT_TRUE(find.directoryOptions()->isVisible());
        SaveGrab(find, QStringLiteral("find-in-files"));
        find.reject();
    });
    w.main().action(QStringLiteral("Findtextinproject1"))->trigger();
}

// Enter in the text box searches: Find All in Find in files (where the Find button is hidden), Find in
// the single-file Find, also after the other one was used.
TEST_F(FindTest, EnterInTheTextBoxSearches) {
    QevWindows& w = openStaged(kNoHold, "main.c", "int a;\nint counter;\n");
    const std::string tree = folder.makeFolder("tree");
    file("tree/a.c", "int counter;\n");
    FindInFilesDialog& find = w.findInFiles();
    // The second round opens Find in files after the single-file Find has been used, so a default
    // button left over from the other mode would show up.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Without this the hit of the first round could pass for one of the second.
        w.main().outputForm()->findList()->ClearResults();
        OnNextModal([&](QWidget* modal) {
            ASSERT_EQ(modal, &find);
            find.searchIn()->button(FindInFilesDialog::kGivenDirectory)->click();
            find.theDirectory()->setText(Q(tree));
            find.key()->setFocus();
            QTest::keyClicks(find.key()->lineEdit(), "counter");
            // Return is sent here and the keypad's Enter in the single-file Find below, so both
            // keys are covered.
            QTest::keyClick(find.key()->lineEdit(), Qt::Key_Return);
            if (find.isVisible()) find.reject();
        });
        w.main().action(QStringLiteral("Findtextinproject1"))->trigger();
        EXPECT_EQ(find.result(), QDialog::Accepted);
        // main.c holds the same line but is not listed, because only the given folder is searched.
        EXPECT_EQ(Items(*w.main().outputForm()->findList()),
                  std::vector<std::string>{"... \"" + tree + "a.c\" Line 1(5,12): int counter;"});

        // The hit opened tree/a.c; the single-file Find searches main.c again.
        w.main().notebook()->setCurrentIndex(w.main().FindPageByFile(Q(mainFile)));
        SyntaxEditor* editor = w.main().notebook()->ActiveEditor();
        ASSERT_NE(editor, nullptr);
        editor->setCaretPosition({1, 1});
        OnNextModal([&](QWidget* modal) {
            ASSERT_EQ(modal, &find);
            // The box may already hold text, and typing over the selection replaces it instead of
            // adding to it.
            find.key()->lineEdit()->selectAll();
            QTest::keyClicks(find.key()->lineEdit(), "int c");
            QTest::keyClick(find.key()->lineEdit(), Qt::Key_Enter);
            if (find.isVisible()) find.reject();
        });
        find.ShowFindInFile(QString());
        EXPECT_EQ(find.result(), QDialog::Accepted);
        // The active editor is asked for again, since a search could have brought another page to
        // the front.
        editor = w.main().notebook()->ActiveEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->textCursor().selectedText(), QStringLiteral("int c"));
        EXPECT_EQ(editor->fileName(), Q(mainFile));
        EXPECT_EQ(editor->caretPosition().line, 2);
    }
}
