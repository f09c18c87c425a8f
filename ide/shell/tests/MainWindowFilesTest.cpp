/*
 * Exercises opening, saving, closing, creating and dropping files in a whole main window, with
 * real files on disk so that links, permissions and exact bytes count. A case writes its files,
 * queues the dialog choices and answers the command will ask for, runs the command and then
 * compares pages, messages and file contents. The first source file opened becomes the main file,
 * and the paths of the project, listing and call tree follow from it. Pages are numbered from 0 in
 * the order of opening until the tabs are sorted.
 */
#include "FileViewer.h"
#include "IniFile.h"
#include "OpenPolicy.h"
#include "ShellTestSupport.h"

#include <QAction>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include <filesystem>

using namespace zul;
using namespace zul::testing;

TEST_F(ShellTest, FilesOpenByTheirTypeAndOncePerFile) {
    MainWindow& w = start();
    QevNotebook& book = *w.notebook();
    struct Case {
        const char* name;
        std::string bytes;
        PageKinds kind;
    };
    // Each file opens one new page at the end, so a row's place here is its page index below: 3 is
    // image.bin, 4 is compare.$$$. The bytes of image.bin need an explicit length because they
    // begin with a zero.
    const Case cases[] = {
        {"blink.c", "void main(void) {}\n", pkEditor},
        {"blink.hex", ":00000001FF\n", pkEditor | pkReadOnly},
        {"blink.sym", "000 @SCRATCH\n", pkEditor | pkReadOnly},
        {"image.bin", std::string("\x00\x01\x80\xff", 4), pkViewer | pkReadOnly | pkHexView},
        {"compare.$$$", "Comparing a.c and b.c\nD old\nI new\n", pkEditor | pkReadOnly | pkDiffView},
        {"notes.txt", "gr\xc3\xbc\xc3\x9f\xe2\x82\xac\n", pkEditor},
    };
    for (const auto& c : cases) {
        const int index = w.OpenFileByType(Q(file(c.name, c.bytes)), false);
        ASSERT_GE(index, 0) << c.name;
        EXPECT_EQ(book.PageKind(index), c.kind) << c.name;
        EXPECT_EQ(book.currentIndex(), index) << c.name;
    }
    // The page kind alone does not tell a source file from a plain text file, as blink.c and
    // notes.txt are both pkEditor; the editor type does.
    EXPECT_EQ(book.EditorAt(0)->editorType(), EditorType::SyntaxColoringEditor);
    EXPECT_EQ(book.EditorAt(1)->editorType(), EditorType::AdvancedViewer);
    EXPECT_EQ(book.EditorAt(4)->editorType(), EditorType::DiffFileViewer);
    EXPECT_EQ(book.EditorAt(5)->editorType(), EditorType::TextEditor);
    EXPECT_EQ(book.EditorAt(5)->toPlainText(), QString::fromUtf8("grüß€\n"));
    EXPECT_TRUE(book.ViewerAt(3)->toPlainText().startsWith(QStringLiteral("00000000  00 01 80 FF")));
    // The first source file stays the main file although five more files were opened after it.
    EXPECT_EQ(w.state().mainFilePath(), folder / "blink.c");

    // The same file again, also through a link, gives its page.
    std::filesystem::create_symlink(folder / "blink.c", folder / "link.c");
    // Files are matched by what the path leads to, not by its spelling. The page is found even
    // when a type is asked for, as with notes.txt below, so the count stays at 6.
    EXPECT_EQ(w.OpenFileByType(Q(folder / "link.c"), false), 0);
    EXPECT_EQ(w.OpenFileAs(Q(folder / "notes.txt"), kOpenText), 5);
    EXPECT_EQ(book.count(), 6);

    // A file without write permission opens read-only even as a source file.
    const std::string locked = file("locked.c", "int x;\n");
    // Without a further option permissions() replaces the whole mode, so nothing but the owner's
    // read bit is left.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read);
    const int index = w.OpenFileByType(Q(locked), false);
    EXPECT_EQ(book.PageKind(index), pkEditor | pkReadOnly);
    // A missing file opens nothing, without a message.
    EXPECT_EQ(w.OpenFileByType(Q(folder / "gone.c"), false), -1);
    EXPECT_TRUE(presenter.messages.empty());
}

TEST_F(ShellTest, OpenWithAllFilesChoosesTheTypeByTheName) {
    MainWindow& w = start();
    // Each entry is one answer of the open dialog: a file and the filter it was chosen with. With
    // kOpenAllFiles the name decides the type; the listing comes back with filter 2 and opens
    // read-only.
    dialogs.opens = {OpenChoice{file("notes.txt", "text\n"), kOpenAllFiles},
                     OpenChoice{file("image.bin", "\x90\x91"), kOpenAllFiles},
                     OpenChoice{file("out.$$$", "Comparing x and y\n"), kOpenAllFiles},
                     OpenChoice{file("list.lst", "0000: NOP\n"), 2}};
    for (int i = 0; i < 4; ++i) w.action(QStringLiteral("ActionFileOpen"))->trigger();
    // The dialog is asked to begin at filter 1 each time, whatever filter the choice before came
    // back with.
    EXPECT_EQ(dialogs.openFilters, (std::vector<int>{1, 1, 1, 1}));
    ASSERT_EQ(w.notebook()->count(), 4);
    EXPECT_EQ(w.notebook()->EditorAt(0)->editorType(), EditorType::TextEditor);
    EXPECT_EQ(w.notebook()->PageKind(1), pkViewer | pkReadOnly | pkHexView);
    EXPECT_EQ(w.notebook()->PageKind(2), pkEditor | pkReadOnly | pkDiffView);
    EXPECT_EQ(w.notebook()->PageKind(3), pkEditor | pkReadOnly);
}

TEST_F(ShellTest, CloseAllWithAProjectWritesTheOpenedFilesAndAsksAboutChanges) {
    const std::string blink = file("blink.c", "void main(void) {}\n");
    const std::string lcd = file("lcd.c", "int lcd;\n");
    const std::string hex = file("blink.hex", ":00000001FF\n");
    // The project lies beside blink.c under the same name, so it is the one that gets the list.
    // Its old list has four entries and only three files will be open, which leaves entry 4 to be
    // dealt with.
    const std::string project =
        file("blink.pjt", "[PROJECT]\nProcessor=0x7F70\n[Opened Files]\n1=a\n2=b\n3=c\n4=d\n5=\n");
    MainWindow& w = start();
    for (const std::string& f : {blink, lcd, hex}) w.OpenFileByType(Q(f), false);
    w.notebook()->EditorAt(1)->insertPlainText(QStringLiteral("// more\n"));
    // One answer is enough, as only lcd.c has changes; the message list below holds that single
    // question.
    presenter.answers = {MessageAnswer::Yes};
    w.action(QStringLiteral("ActionFileCloseAll"))->trigger();
    EXPECT_EQ(w.notebook()->count(), 0);
    ASSERT_EQ(presenter.messages, std::vector<std::string>{"Confirm: Save changes to " + lcd});
    EXPECT_EQ(readFile(lcd), "// more\nint lcd;\n");
    EXPECT_EQ(LoadOpenFileList(project), (std::vector<std::string>{blink, lcd, hex}));
    IniFile written(project);
    ASSERT_TRUE(written.load());
    EXPECT_EQ(written.readString("Opened Files", "4"), "");
    // The surplus entry is emptied, not removed. Reading it gives "", and this second check tells
    // an empty entry from a missing one.
    EXPECT_TRUE(written.valueExists("Opened Files", "4"));
}

// A C source named w18.pjt (as an old wizard wrote) is no project file: closing the files or
// switching the project leaves it as it is.
TEST_F(ShellTest, AMainFileNamedPjtIsNeverWrittenAsTheProjectFile) {
    const std::string text = "#include \"w18.h\"\nvoid main(void) {}\n";
    const std::string source = file("w18.pjt", text);
    const std::string other = file("lcd.c", "int lcd;\n");
    MainWindow& w = start();
    w.OpenFileByType(Q(other), false);
    // The project path is the main file's path with its extension changed to ".pjt", which here is
    // the source file itself. Writing the list of opened files there would damage the source;
    // lcd.c is open so that there is something to list.
    w.SetMainFile(Q(source));
    w.action(QStringLiteral("ActionFileCloseAll"))->trigger();
    EXPECT_EQ(w.notebook()->count(), 0);
    EXPECT_EQ(readFile(source), text);
    EXPECT_TRUE(presenter.messages.empty());
}

TEST_F(ShellTest, ElevenFilesLeaveTenReopenEntriesTheNewestFirst) {
    MainWindow& w = start();
    std::vector<std::string> files;
    // The file names count from 1 and the vector from 0: files[10] is f11.c, files[0] is f1.c.
    for (int i = 1; i <= 11; ++i) files.push_back(file("f" + std::to_string(i) + ".c", ""));
    for (const std::string& f : files) w.OpenFileByType(Q(f), false);
    QMenu* reopen = w.menuNamed(QStringLiteral("File"))->findChild<QMenu*>(QStringLiteral("Reopen1"));
    ASSERT_NE(reopen, nullptr);
    // The list holds ten entries, so the eleventh file pushed out f1.c. The newest, files[10], is
    // first and files[1] is last.
    ASSERT_EQ(reopen->actions().size(), 10);
    EXPECT_EQ(reopen->actions()[0]->text(), Q("&1: " + files[10]));
    EXPECT_EQ(reopen->actions()[9]->text(), Q("&10: " + files[1]));
    // Activating an open file leaves the list; opening a listed file again moves it to the top.
    w.OpenFileByType(Q(files[4]), false);
    EXPECT_EQ(reopen->actions()[0]->text(), Q("&1: " + files[10]));
    // The pages have to be closed first: while files[4] is open, opening it only activates its
    // page and leaves the list alone, as seen above.
    w.CloseAll1Click();
    w.OpenFileByType(Q(files[4]), false);
    EXPECT_EQ(reopen->actions()[0]->text(), Q("&1: " + files[4]));
    EXPECT_EQ(reopen->actions()[1]->text(), Q("&2: " + files[10]));
    EXPECT_EQ(reopen->actions().size(), 10);
    // An entry opens its file by the open dialog's filter for its name.
    reopen->actions()[1]->trigger();
    EXPECT_EQ(w.notebook()->ActiveFileName(), Q(files[10]));

    w.close();
    IniFile written(iniPath());
    ASSERT_TRUE(written.load());
    EXPECT_EQ(written.readString("MRU", "count"), "10");
    // Opening files[10] from the menu put it back on top, ahead of files[4]. The stored keys count
    // from 0, while the menu labels count from 1.
    EXPECT_EQ(written.readString("MRU", "0"), files[10]);
}

TEST_F(ShellTest, ClosingPagesActivatesTheirNeighbourAndKeepsTextThatCannotBeSaved) {
    MainWindow& w = start();
    for (const char* name : {"a.c", "b.c", "c.c"}) w.OpenFileByType(Q(file(name, "")), false);
    QevNotebook& book = *w.notebook();
    book.setCurrentIndex(0);
    w.Close1Click();
    // The index stays 0 because b.c moves up into the place of a.c, so the file name has to be
    // checked as well.
    EXPECT_EQ(book.currentIndex(), 0);
    EXPECT_EQ(book.ActiveFileName(), Q(folder / "b.c"));
    w.CloseAll1Click();
    EXPECT_EQ(book.currentIndex(), -1);

    // A page whose file can no longer be written stays open with its text when Yes is answered.
    const std::string doomed = file("gone/d.c", "int d;\n");
    w.OpenFileByType(Q(doomed), false);
    book.ActiveEditor()->insertPlainText(QStringLiteral("x"));
    // With its folder gone the file cannot be written, so the save that follows the Yes fails.
    std::filesystem::remove_all(folder / "gone");
    presenter.answers = {MessageAnswer::Yes};
    w.Close1Click();
    EXPECT_EQ(book.count(), 1);
    // The first message is the question whether to save, the second the error. The three empty
    // pages closed before asked nothing.
    ASSERT_EQ(presenter.messages.size(), 2u);
    // rfind() from position 0 can match only at the start, so this checks how the message begins
    // and leaves its ending open.
    EXPECT_EQ(presenter.messages[1].rfind("Error: Cannot save " + doomed, 0), 0u);
}

TEST_F(ShellTest, SaveAsAddsTheExtensionAndCarriesTheMainFile) {
    MainWindow& w = start();
    const std::string main = file("main.c", "int m;\n");
    w.OpenFileByType(Q(main), false);
    // The name has no extension; the saved file gets ".c".
    dialogs.saves = {folder / "renamed"};
    w.SaveAs1Click();
    EXPECT_EQ(readFile(folder / "renamed.c"), "int m;\n");
    EXPECT_EQ(w.notebook()->tabText(0), QStringLiteral("renamed.c"));
    // The page saved under a new name held the main file, so the main file moves with it.
    // Otherwise the output paths would still follow main.c.
    EXPECT_EQ(w.state().mainFilePath(), folder / "renamed.c");

    dialogs.saves = {folder / "fresh"};
    // New asks for the name first and creates the file on disk at once, then opens it in a page of
    // its own.
    w.New1Click();
    EXPECT_TRUE(FileExists(folder / "fresh.c"));
    EXPECT_EQ(w.notebook()->ActiveFileName(), Q(folder / "fresh.c"));
    EXPECT_EQ(w.notebook()->count(), 2);
}

TEST_F(ShellTest, SaveAsOntoAFileOpenInAnotherPageIsRefusedAndNoTextIsLost) {
    struct Case {
        const char* open;    // the file of the other page
        const char* chosen;  // the name given to Save As in the a.c page
        bool edited;         // the other page has unsaved changes
    };
    const Case cases[] = {
        {"b.c", "b.c", true},       // an editor with changes
        {"b.c", "link.c", true},    // the same file through a link
        {"b.hex", "b.hex", false},  // a read-only page
    };
    // A symbolic link may point to a file that does not exist yet; b.c is written in the first
    // pass of the loop, before the link is used.
    std::filesystem::create_symlink(folder / "b.c", folder / "link.c");
    for (const auto& c : cases) {
        MainWindow& w = start();
        QevNotebook& book = *w.notebook();
        // The presenter is shared by all passes, and the count of one message below holds only if
        // the list starts empty.
        presenter.messages.clear();
        const std::string a = file("a.c", "int a;\n");
        const std::string b = file(c.open, "int b;\n");
        ASSERT_EQ(w.OpenFileByType(Q(b), false), 0) << c.chosen;
        if (c.edited) book.EditorAt(0)->insertPlainText(QStringLiteral("x"));
        ASSERT_EQ(w.OpenFileByType(Q(a), false), 1) << c.chosen;
        // a.c was opened last, so its page is the active one, the one Save As works on.
        dialogs.saves = {folder / c.chosen};
        w.SaveAs1Click();
        // Refused with a message; both pages and both files stay as they were.
        EXPECT_EQ(presenter.messages.size(), 1u) << c.chosen;
        const std::string message = presenter.messages.empty() ? std::string() : presenter.messages[0];
        EXPECT_NE(message.find(folder / c.chosen), std::string::npos) << message;
        EXPECT_NE(message.find("open in another page"), std::string::npos) << message;
        ASSERT_EQ(book.count(), 2) << c.chosen;
        EXPECT_EQ(book.FileNameAt(1).toStdString(), a) << c.chosen;
        EXPECT_EQ(book.tabText(1).toStdString(), "a.c") << c.chosen;
        EXPECT_EQ(readFile(b), "int b;\n") << c.chosen;
        // The refusal must not touch the other page's changed mark either: if it were cleared,
        // Save All would pass over the "x" typed there.
        EXPECT_EQ(book.EditorAt(0)->document()->isModified(), c.edited) << c.chosen;
        // Saving the a.c page and then all pages puts each page's text in its own file.
        book.EditorAt(1)->insertPlainText(QStringLiteral("y"));
        // Save writes the active page, a.c, and Save All the other one. If Save As had tied both
        // pages to one file, one text would have overwritten the other; instead "y" ends up in a.c
        // and "x" in b.c.
        w.Save1Click();
        w.SaveAll1Click();
        EXPECT_EQ(readFile(a), "yint a;\n") << c.chosen;
        EXPECT_EQ(readFile(b), c.edited ? "xint b;\n" : "int b;\n") << c.chosen;
        EXPECT_FALSE(book.EditorAt(0)->document()->isModified()) << c.chosen;
    }
}

// File > New on a file that is open does not empty it under its page.
TEST_F(ShellTest, NewOnAFileOpenInAPageIsRefusedAndTheFileKept) {
    MainWindow& w = start();
    QevNotebook& book = *w.notebook();
    presenter.messages.clear();
    const std::string b = file("b.c", "int b;\n");
    ASSERT_EQ(w.OpenFileByType(Q(b), false), 0);
    // The dialog answers with the file that is already open. Creating it anew would empty it on
    // disk while its page still shows the text.
    dialogs.saves = {folder / "b.c"};
    w.New1Click();
    ASSERT_EQ(presenter.messages.size(), 1u);
    EXPECT_NE(presenter.messages[0].find(b + ": the file is open in a page"), std::string::npos)
        << presenter.messages[0];
    EXPECT_EQ(readFile(b), "int b;\n");
    EXPECT_EQ(book.count(), 1);
    EXPECT_FALSE(book.EditorAt(0)->document()->isModified());
}

TEST_F(ShellTest, DroppedFilesOpenInTheirOrderAndSortedTabsFollowCharacterCodes) {
    MainWindow& w = start();
    QevNotebook& book = *w.notebook();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(Q(file("main.c", ""))), QUrl::fromLocalFile(Q(file("Beta.h", ""))),
                  QUrl::fromLocalFile(Q(file("alpha.c", "")))});
    // In a real drag Qt delivers a drop only where the drag was accepted, so the enter event is
    // sent first and its acceptance checked.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&book, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&book, &drop);
    ASSERT_EQ(book.count(), 3);
    EXPECT_EQ(book.tabText(0), QStringLiteral("main.c"));
    EXPECT_EQ(book.tabText(2), QStringLiteral("alpha.c"));

    book.setCurrentIndex(0);
    w.action(QStringLiteral("ActionOrderOpenFiles"))->trigger();
    // Upper case letters have the lower codes: "B" is 66 and "a" is 97, so Beta.h comes before
    // alpha.c.
    EXPECT_EQ(book.tabText(0), QStringLiteral("Beta.h"));
    EXPECT_EQ(book.tabText(1), QStringLiteral("alpha.c"));
    EXPECT_EQ(book.tabText(2), QStringLiteral("main.c"));
    EXPECT_EQ(book.ActiveFileName(), Q(folder / "main.c"));  // the same file stays active
    // A file of the same bare name from another folder goes before it.
    w.OpenFileByType(Q(file("sub/alpha.c", "")), false);
    // The new page goes to its sorted place, index 1, and not to the end: the order still holds
    // for files opened after the command.
    EXPECT_EQ(book.FileNameAt(1), Q(folder / "sub/alpha.c"));
}

TEST_F(ShellTest, ThePopupMenuOffersTheIncludedFileAndFindsItInTheIncludeFolders) {
    MainWindow& w = start();
    const std::string header = file("install/drivers/16F877.h", "#define PIN_B0 48\n");
    // The header lies in the second folder of the list, so the search has to go on after finding
    // nothing in the first.
    w.state().includeList = install + "devices/;" + install + "drivers/";
    w.OpenFileByType(Q(file("src/blink.c", "#include <16F877.h>\n#use delay(clock=4000000)\nint x = 0x1F;\n")), false);
    SyntaxEditor* editor = w.notebook()->ActiveEditor();
    editor->setCaretPosition({1, 3});
    // Without a point the menu works from the caret, here inside "#include"; the file name offered
    // comes from the rest of that line.
    w.PopupMenu1Popup(std::nullopt);
    QAction* open = w.action(QStringLiteral("popup4"));
    EXPECT_TRUE(open->isVisible());
    EXPECT_EQ(open->text(), QStringLiteral("Open \"16F877.h\""));
    EXPECT_EQ(w.action(QStringLiteral("popup1"))->text(), QStringLiteral("Find next \"#include\""));
    EXPECT_FALSE(w.action(QStringLiteral("popup2"))->isVisible());  // no find in project yet
    EXPECT_FALSE(w.action(QStringLiteral("popup9"))->isVisible());  // no compile command yet
    open->trigger();
    EXPECT_EQ(w.notebook()->ActiveFileName(), Q(header));

    // A click inside a selection keeps it; elsewhere the caret moves to the click.
    w.notebook()->setCurrentIndex(0);
    // Columns 2 to 10 are selected, "use delay", with the caret at the front end. The popup word
    // still takes in the "#" before it.
    editor->setSelection({2, 11}, {2, 2});
    const QPoint inLine3 = editor->cursorRect(editor->cursorAt({3, 10})).center();
    w.PopupMenu1Popup(inLine3);
    EXPECT_EQ(editor->textCursor().selectedText(), QStringLiteral("use delay"));
    EXPECT_EQ(w.popupWord(), QStringLiteral("#use delay"));
    EXPECT_FALSE(w.action(QStringLiteral("popup4"))->isVisible());
    editor->setCaretPosition({1, 1});
    // Now nothing is selected, so the caret goes to the point. Column 10 is the "x" of 0x1F, and
    // the whole number is taken as the word.
    w.PopupMenu1Popup(inLine3);
    EXPECT_EQ(editor->caretPosition().line, 3);
    EXPECT_EQ(w.popupWord(), QStringLiteral("0x1F"));

    w.CloseAll1Click();
    w.PopupMenu1Popup(std::nullopt);
    EXPECT_FALSE(w.action(QStringLiteral("popup1"))->isVisible());
    EXPECT_FALSE(w.action(QStringLiteral("popupCut"))->isVisible());
}

TEST_F(ShellTest, OutputFilesOfTheMainFileAndTheCoffDump) {
    MainWindow& w = start();
    w.OpenFileByType(Q(file("blink.c", "")), false);
    w.action(QStringLiteral("ActionViewList"))->trigger();
    EXPECT_EQ(presenter.messages, std::vector<std::string>{"Warning: Project must be compiled"});
    // The listing's path comes from the main file, so once blink.lst exists beside blink.c the
    // same command opens it instead of warning.
    file("blink.lst", "0000: GOTO 0004\n");
    w.action(QStringLiteral("ActionViewList"))->trigger();
    EXPECT_EQ(w.notebook()->PageKind(w.notebook()->currentIndex()), pkEditor | pkReadOnly);
    EXPECT_EQ(w.notebook()->ActiveFileName(), Q(folder / "blink.lst"));

    // Without the COFF dump program the command is hidden and a try says why.
    EXPECT_FALSE(w.action(QStringLiteral("ActionViewCOFF"))->isVisible());
    const std::string cof = file("my dir/blink.cof", "coff");
    EXPECT_EQ(w.doCoffDebugFileOpen(Q(cof)), -1);
    // A message is recorded as its title, a colon and its text; this one has an empty title and so
    // begins with the colon.
    EXPECT_EQ(presenter.messages.back(), ": Cannot start the coff viewer tool: " + install + "zulcoff");
}

// The call tree is drawn with the box characters of code page 437; its page shows them as lines, in
// a fixed-pitch font, and the file keeps the bytes the compiler wrote.
TEST_F(ShellTest, TheCallTreeShowsTheBoxLinesOfItsCodePage) {
    MainWindow& w = start();
    w.OpenFileByType(Q(file("p452.c", "void main(void) {}\n")), false);
    // In code page 437 C0 is the lower left corner, C4 the horizontal line, C3 the branch and B3
    // the vertical line. The literal is split before "blink" because a hex escape takes in every
    // hex digit that follows, and "b" is one.
    const std::string treeBytes = "\xC0\xC4p452\n   \xC0\xC4main  0/22  Ram=0\n      \xC3\xC4led  0/10  Ram=1\n"
                                  "      \xB3  \xC0\xC4@delay_ms1  0/44  Ram=1\n      \xC0\xC4"
                                  "blink  0/48  Ram=0\n";
    const std::string tree = file("p452.tre", treeBytes);
    w.action(QStringLiteral("ActionViewCallTree"))->trigger();
    QevNotebook& book = *w.notebook();
    ASSERT_EQ(book.ActiveFileName(), Q(tree));
    SyntaxEditor& page = *book.EditorAt(book.currentIndex());
    EXPECT_EQ(page.lineText(2), QString::fromUtf16(u"   \u2514\u2500main  0/22  Ram=0"));
    EXPECT_EQ(page.lineText(4), QString::fromUtf16(u"      \u2502  \u2514\u2500@delay_ms1  0/44  Ram=1"));
    SaveGrab(page, QStringLiteral("call-tree"));
    // Saved back (Save on the page) and read again after a compile, it is the same file.
    EXPECT_TRUE(w.SavePage(book.currentIndex()));
    // Saving has to turn the box characters back into single bytes; in UTF-8 each of them would
    // take three.
    EXPECT_EQ(readFile(tree), treeBytes);
    ASSERT_TRUE(page.LoadFile(Q(tree)));
    EXPECT_EQ(page.lineText(3), QString::fromUtf16(u"      \u251C\u2500led  0/10  Ram=1"));
    // Opened as a read-only output file from the open dialog it shows the same lines.
    book.DeletePage(book.currentIndex());
    EXPECT_GE(w.OpenFileAs(Q(tree), kOpenReadOnly), 0);
    EXPECT_EQ(book.EditorAt(book.currentIndex())->lineText(1), QString::fromUtf16(u"\u2514\u2500p452"));
}

TEST_F(ShellTest, TheCoffDumpProgramGetsThePathAsOneArgumentAndItsOutputIsShown) {
    // The script prints how many arguments it got and the first of them. The folder "my dir" has a
    // space, so a path passed through unquoted word splitting would show as args=2.
    const std::string program = file("install/zulcoff", "#!/bin/sh\necho \"args=$#\"\necho \"file=$1\"\n");
    // The script needs the execute permission to be started, and it is put in place before the
    // window starts.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    MainWindow& w = start();
    EXPECT_TRUE(w.action(QStringLiteral("ActionViewCOFF"))->isVisible());
    const std::string cof = file("my dir/blink.cof", "coff");
    dialogs.opens = {OpenChoice{cof, kOpenCoff}};
    w.action(QStringLiteral("ActionViewCOFF"))->trigger();
    EXPECT_EQ(dialogs.openFilters, std::vector<int>{kOpenCoff});
    // The program's output is kept beside the dumped file under its full name plus ".txt", and
    // that text file is what opens, read-only.
    EXPECT_EQ(readFile(cof + ".txt"), "args=1\nfile=" + cof + "\n");
    EXPECT_EQ(w.notebook()->ActiveFileName(), Q(cof + ".txt"));
    EXPECT_EQ(w.notebook()->PageKind(0), pkEditor | pkReadOnly);
}

// A file named on the command line that does not exist is reported, not passed over in silence.
TEST_F(ShellTest, AFileOnTheCommandLineThatDoesNotExistIsReported) {
    for (const std::string& name : {std::string("gone.c"), std::string("gone.pjt")}) {
        // The window is made but not yet shown, as the command line file has to be set before
        // FormShow() opens it. A source file and a project file take the same path to the same
        // message.
        MainWindow& w = make();
        presenter.messages.clear();
        w.setCommandLineFile(Q(folder / name));
        w.FormShow();
        EXPECT_EQ(w.notebook()->count(), 0);
        EXPECT_EQ(presenter.messages,
                  std::vector<std::string>{"Error: Cannot open " + folder / name + ": the file does not exist"});
    }
}
