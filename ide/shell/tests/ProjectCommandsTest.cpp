// The project commands in the IDE's real windows: a project compiled with the staged PIC18 compiler
// opened again, closed, its files opened and printed; the include lists; a project made by hand.
#include "DeviceDatabase.h"
#include "DeviceFileImage.h"
#include "HexText.h"
#include "IniFile.h"
#include "ModalWindows.h"
#include "OpenPolicy.h"
#include "PrintFileDialog.h"
#include "ProjectCommands.h"
#include "ProjectDialogs.h"
#include "ProjectFiles.h"
#include "QevWindowsFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <deque>
#include <functional>

using namespace zul;
using namespace zul::testing;

namespace {

using ProjectTest = CompileTest;

// The names come in the order of the tabs, so comparing the result checks the order of the pages
// as well as the files.
std::vector<std::string> PageFiles(MainWindow& main) {
    std::vector<std::string> files;
    for (int i = 0; i < main.notebook()->count(); ++i) files.push_back(main.notebook()->FileNameAt(i).toStdString());
    return files;
}

}  // namespace

TEST_F(ProjectTest, CompiledProjectReopensItsMainFileCompilerAndOpenedFiles) {
    const std::string blink = readFile(std::string(ZUL_SOURCE_DIR) + "/examples/blink.c");
    QevWindows& w = openStaged(kNoHold, "blink.c", blink);
    MainWindow& main = w.main();
    const std::string notes = file("proj/notes.txt", "notes\n");
    const std::string header = file("proj/extra.h", "#define X 1\n");
    compile(w);
    // The compile runs on while events are processed, so the test waits for the symbol file and
    // for a result without failure before it reads the project file.
    ASSERT_TRUE(WaitUntil([&] { return fileExists(proj("blink.sym")) && !main.state().lastCompileFailed; }));
    const std::string project = proj("blink.pjt");
    ASSERT_TRUE(fileExists(project));
    IniFile written(project);
    ASSERT_TRUE(written.load());
    EXPECT_NE(written.readString("Target Data", "OptionString").find("+FH"), std::string::npos);

    // Neither file is part of the compiled program. They are opened to show that a project
    // remembers open pages beyond its own sources.
    ASSERT_GE(main.OpenFileByType(Q(notes), false), 0);
    ASSERT_GE(main.OpenFileByType(Q(header), false), 0);
    // Closing all pages must leave their names in the project file, because opening the project
    // below has no other source for notes.txt and extra.h.
    main.CloseAll1Click();
    ASSERT_EQ(main.notebook()->count(), 0);

    // Moves the box away from PIC18, so that finding PIC18 selected afterwards proves that
    // OpenProject set it.
    main.compilerBox()->setCurrentIndex(0);
    const int page = w.projects().OpenProject(Q(project));
    ASSERT_GE(page, 0);
    EXPECT_EQ(main.notebook()->currentIndex(), page);
    EXPECT_EQ(main.notebook()->ActiveFileName().toStdString(), mainFile);
    EXPECT_EQ(main.state().mainFilePath(), mainFile);
    EXPECT_EQ(main.compilerBox()->currentText(), QStringLiteral("Microchip PIC18"));
    // The main file comes first and the remembered pages follow in the order in which they were
    // open.
    EXPECT_EQ(PageFiles(main), (std::vector<std::string>{mainFile, notes, header}));
    EXPECT_EQ(main.recentProjects().name(0), project);
    EXPECT_EQ(w.projects().GetMainFileBase().toStdString(), proj("blink"));

    // Close Project writes the open files (1..n and an empty n+1) and closes the project's files.
    w.projects().closeproject1Click();
    IniFile closed(project);
    ASSERT_TRUE(closed.load());
    EXPECT_EQ(closed.readString("Opened Files", "1"), mainFile);
    EXPECT_EQ(closed.readString("Opened Files", "2"), notes);
    EXPECT_EQ(closed.readString("Opened Files", "3"), header);
    EXPECT_TRUE(closed.valueExists("Opened Files", "4"));
    // The default "?" would come back for a missing key, so "" means that the key is there and
    // empty, which marks the end of the list.
    EXPECT_EQ(closed.readString("Opened Files", "4", "?"), "");
    // The project's files are those the compile used. The main file is closed with the project,
    // while notes.txt, which was merely open beside it, stays.
    EXPECT_EQ(main.FindPageByFile(Q(mainFile)), -1);
    EXPECT_GE(main.FindPageByFile(Q(notes)), 0);

    // Open All opens the project's files again and keeps the active page.
    main.notebook()->setCurrentIndex(main.FindPageByFile(Q(notes)));
    w.projects().OpenAllfiles1Click();
    EXPECT_GE(main.FindPageByFile(Q(mainFile)), 0);
    // The page reopened by the command must not take the focus from the one the user was on.
    EXPECT_EQ(main.notebook()->ActiveFileName().toStdString(), notes);

    // Print All hands the project's files to the Print File dialog.
    int printDialogs = 0;
    // Replaces the running of the dialog, so nothing blocks. The cast gives true for a print file
    // dialog alone and adds 1 for it, so another dialog would not be counted; Rejected ends the
    // command without printing.
    main.printSetup().runDialog = [&](QDialog& dialog) {
        printDialogs += dynamic_cast<PrintFileDialog*>(&dialog) != nullptr;
        return int(QDialog::Rejected);
    };
    w.projects().PrintAllfiles1Click();
    EXPECT_EQ(printDialogs, 1);
}

TEST_F(ProjectTest, ProjectCommandsNeedACompiledProject) {
    // The source file is opened but not compiled, so there is no symbol file from which the
    // commands could take the project's files.
    QevWindows& w = openStaged(kNoHold, "never.c", "void main() {}\n");
    presenter.messages.clear();
    w.projects().closeproject1Click();
    w.projects().OpenAllfiles1Click();
    w.projects().PrintAllfiles1Click();
    // Each of the three commands reports the same error once, and the page count below shows that
    // none of them closed or opened anything.
    EXPECT_EQ(presenter.messages, std::vector<std::string>(3, "Error: Project must be compiled first."));
    EXPECT_EQ(w.main().notebook()->count(), 1);
}

// A project that cannot be opened (its main file is missing, or it is no project file at all) is
// refused with a message before anything changes: the pages, the compiler and the recent projects stay.
TEST_F(ProjectTest, AProjectThatCannotBeOpenedIsRefusedAndThePagesStay) {
    QevWindows& w = openStaged(kNoHold, "open.c", "void main() {}\n");
    MainWindow& main = w.main();
    // A second page makes a partial failure visible: had the refused project closed any page, the
    // list below would be shorter.
    ASSERT_GE(main.OpenFileByType(Q(file("proj/other.h", "#define X 1\n")), false), 0);
    main.compilerBox()->setCurrentIndex(2);
    // The bytes include zeros, so the length is taken from the array further down, less 1 for the
    // terminator of the literal. A plain pointer would end at the first zero.
    const char bytes[] = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\xFF=\xFE";
    const struct {
        std::string name, bytes, message;
    } cases[] = {
        {"gone.pjt", "[Target Data]\nFileList=gone.c\nOptionString=-p +FM\n",
         "Error: Cannot open the project " + proj("gone.pjt") + ": its main file " + proj("gone.c") +
             " does not exist"},
        {"garbage.pjt", std::string(bytes, sizeof bytes - 1),
         "Error: " + proj("garbage.pjt") +
             " is not a project file: it has none of the sections [PROJECT], [Target Data] and [Directories]"},
    };
    for (const auto& c : cases) {
        presenter.messages.clear();
        // Both cases run in the same windows, so the second one also shows that the first refusal
        // left everything in order. -1 is the result for "no page opened".
        EXPECT_EQ(w.projects().OpenProject(Q(file("proj/" + c.name, c.bytes))), -1);
        EXPECT_EQ(presenter.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(PageFiles(main), (std::vector<std::string>{mainFile, proj("other.h")}));
        EXPECT_EQ(main.compilerBox()->currentText(), QStringLiteral("Microchip PIC18"));
        // A refused project must not get into the recent list, where it would be offered again.
        EXPECT_EQ(main.recentProjects().count(), 0);
    }
}

TEST_F(ProjectTest, IncludeDirsOfTheOptionsMenuSaveIntoTheProjectOnlyOnSave) {
    QevWindows& w = openStaged(kNoHold, "inc.c", "void main() {}\n");
    const std::string project = file("proj/inc.pjt", "[Directories]\nInclude=old;\n");
    // The middle entry is empty on purpose: the dialog must show it as a row of its own, which
    // makes three rows.
    w.main().state().includeList = "a;;b";

    // Cancel leaves the list and the project file alone.
    OnNextModal([](QWidget* modal) {
        auto* dialog = qobject_cast<IncludeFilesDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->entries()->count(), 3);
        EXPECT_EQ(dialog->entries()->item(1)->text(), QString());
        EXPECT_TRUE(dialog->checkBox()->isChecked());
        EXPECT_EQ(dialog->checkBox()->text(), QStringLiteral("Assign new list to current project"));
        SaveGrab(*dialog, QStringLiteral("include-files"));
        dialog->reject();
    });
    // The command returns once its modal dialog is closed. The handler therefore has to be set up
    // before the call and has to close the dialog itself, or the test would hang here.
    w.projects().IncludeDirs1Click();
    EXPECT_EQ(w.main().state().includeList, "a;;b");
    EXPECT_EQ(readFile(project), "[Directories]\nInclude=old;\n");

    // Save with the list edited: moved, deleted, added.
    OnNextModal([](QWidget* modal) {
        auto* dialog = qobject_cast<IncludeFilesDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        // The rows are "a", "", "b". Two moves up bring "b" to the top and give "b", "a", ""; the
        // third has no effect. Then row 2, the empty one, is deleted and the new folder goes to
        // the end.
        dialog->entries()->setCurrentRow(2);
        dialog->MoveUp();
        EXPECT_EQ(dialog->entries()->currentRow(), 1);
        dialog->MoveUp();
        dialog->MoveUp();  // the first entry stays first
        EXPECT_EQ(dialog->entries()->currentRow(), 0);
        dialog->entries()->setCurrentRow(2);
        dialog->Delete();  // the empty entry
        dialog->newName()->setText(QStringLiteral("/usr/inc"));
        dialog->Add();
        dialog->newName()->clear();
        dialog->Add();  // nothing to add
        // Presses the real button, so its connection is tested too and not just the dialog's
        // result.
        dialog->findChild<QPushButton*>(QStringLiteral("savebut"))->click();
    });
    w.projects().IncludeDirs1Click();
    // With the box left checked, the list goes to the default as well as to the project. It is
    // written with a semicolon after each entry, the last one included.
    EXPECT_EQ(w.main().state().includeList, "b;a;/usr/inc;");
    EXPECT_EQ(ReadProjectIncludeList(project), "b;a;/usr/inc;");

    // The Project menu's entry edits the project's own list; unchecked, the default stays.
    OnNextModal([](QWidget* modal) {
        auto* dialog = qobject_cast<IncludeFilesDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        // From this menu entry the box starts unchecked, so accepting changes the project's list
        // alone: there "a" now comes first, while the default keeps "b" in front.
        EXPECT_FALSE(dialog->checkBox()->isChecked());
        dialog->entries()->setCurrentRow(0);
        dialog->MoveDown();
        dialog->accept();
    });
    w.projects().IncludeDirs2Click();
    EXPECT_EQ(ReadProjectIncludeList(project), "a;b;/usr/inc;");
    EXPECT_EQ(w.main().state().includeList, "b;a;/usr/inc;");
}

TEST_F(ProjectTest, ManualCreateWritesTheStubAndTheProjectFromTheTemplate) {
    QevWindows& w = openStaged(kNoHold, "old.c", "void main() {}\n");
    // The dot in the folder name checks that replacing the extension touches the file name alone;
    // cutting at the wrong dot would lose "v1.2/motor".
    folder.makeFolder("proj/v1.2");
    const std::string mainPath = proj("v1.2/motor.c");
    OnNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<ManualProjectDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        // Closes the dialog before the assertion below can fail: a failed ASSERT leaves just this
        // handler, and the modal dialog would stay open and block the test.
        if (dialog->device()->count() < 10) dialog->reject();
        ASSERT_GE(dialog->device()->count(), 10);
        dialog->mainFile()->setText(Q(mainPath));
        SaveGrab(*dialog, QStringLiteral("manual-project"));
        dialog->device()->setCurrentIndex(dialog->device()->findText(QStringLiteral("PIC16F877")));
        dialog->accept();
    });
    // Answers the question whether the missing main file is to be created. It is queued beforehand
    // because the question comes up while the command is running.
    presenter.answers.push_back(MessageAnswer::Yes);
    w.projects().Manual1Click();
    // The header name is the part name without "PIC": PIC16F877 gives 16F877.h.
    EXPECT_EQ(readFile(mainPath), "#include <16F877.h>\n\nvoid main() {\n\n}\n");
    IniFile project(proj("v1.2/motor.pjt"));
    ASSERT_TRUE(project.load());
    // The main file is stored without its folder, so it is found relative to the project file.
    EXPECT_EQ(project.readString("Target Data", "FileList"), "motor.c");
    EXPECT_EQ(project.readString("Target Data", "OptionString"), "-p +FM");
    // "0x" and four hexadecimal digits make 6 characters; the number itself is taken from the
    // device database and is not fixed here.
    EXPECT_EQ(project.readString("PROJECT", "Processor").size(), 6u);
    EXPECT_EQ(PageFiles(w.main()), std::vector<std::string>{mainPath});

    // Cancel creates nothing.
    OnNextModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    // A cancelled dialog gives an empty string instead of a project path, and no project file is
    // left behind.
    EXPECT_EQ(w.projects().CreateProjectManually(proj("other.c"), ""), "");
    EXPECT_FALSE(fileExists(proj("other.pjt")));
}

// Project > New > PIC Wizard: the name is asked first, the wizard's dialog then; the new source file
// replaces the open pages, and the code style chosen is kept in qev.ini when the IDE closes.
TEST_F(ProjectTest, PicWizardWritesTheNewProjectAndOpensItsSourceFile) {
    QevWindows& w = openStaged(kNoHold, "old.c", "void main() {}\n");
    folder.makeFolder("proj/v1.2");
    // The save dialog's answer has no extension; the wizard adds .c, .h and .pjt to this one name.
    dialogs.saves.push_back(proj("v1.2/motor"));
    OnNextModal([&](QWidget* modal) {
        ASSERT_EQ(modal->objectName(), "fqevwizard");
        auto* device = modal->findChild<QComboBox*>(QStringLiteral("NP_DEVICE"));
        device->setCurrentIndex(device->findText(QStringLiteral("PIC18F452")));
        for (QRadioButton* style : modal->findChildren<QRadioButton*>())
            if (style->text() == QLatin1String("Opening brace on the same line")) style->click();
        modal->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    });
    QAction* wizard = w.main().findChild<QAction*>(QStringLiteral("PicWizard1"));
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(wizard->text(), "PIC Wizard");
    wizard->trigger();
    EXPECT_EQ(PageFiles(w.main()), std::vector<std::string>{proj("v1.2/motor.c")});
    // rfind with position 0 looks at the start of the text alone, so 0 means that the file begins
    // with this line. The wizard ends its lines with \r\n, whereas the stub of the manual project
    // uses \n.
    EXPECT_EQ(readFile(proj("v1.2/motor.h")).rfind("#include <18F452.h>\r\n", 0), 0u);
    // The brace on the same line shows that the style clicked in the dialog reached the generated
    // source.
    EXPECT_NE(readFile(proj("v1.2/motor.c")).find("void main() {\r\n"), std::string::npos);
    IniFile project(proj("v1.2/motor.pjt"));
    ASSERT_TRUE(project.load());
    EXPECT_EQ(project.readString("PROJECT", "Processor"), "0x452F");
    EXPECT_TRUE(presenter.messages.empty());
    // The style is written to qev.ini on closing, so the windows are shut before the file is read.
    // Nothing after the reset may use w or wizard, whose objects are gone by then.
    windows->main().close();
    windows.reset();
    IniFile ini(iniPath());
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.readString("QEVWIZARD", "CODESTYLE"), "sameline");
}

// Project > New > SX Wizard: hidden while the database has no SX part; with one, the name is asked
// first, the wizard's dialog then, and the new source file replaces the open pages.
TEST_F(ProjectTest, SxWizardIsOfferedForADatabaseWithSxPartsAndOpensTheNewSourceFile) {
    {
        // The inner block limits the references to the first set of windows, which is destroyed at
        // its end, before a second set is opened.
        QevWindows& w = openStaged(kNoHold, "old.c", "void main() {}\n");
        QAction* sx = w.main().findChild<QAction*>(QStringLiteral("sxwizardaction"));
        ASSERT_NE(sx, nullptr);
        EXPECT_EQ(sx->text(), "SX Wizard");
        EXPECT_EQ(sx->statusTip(), "SX Project Wizard");
        EXPECT_FALSE(sx->isVisible());
        windows->main().close();
        windows.reset();
    }
    // Set before the next windows are opened, because whether the SX entry is shown depends on the
    // parts in this database.
    deviceDatabase = folder.makeFolder("sxdb") + "devices.dat";
    DeviceFileImage::newDatabase(deviceDatabase).save(deviceDatabase);
    DeviceDatabase database(deviceDatabase);
    // The same keyword turns up in the #fuses line of the header checked below.
    database.AddKeyword("HS");
    DEVICE_RECORD part;
    part.setName("SX28AC");
    // The family is what makes the wizard visible; the database contains no part but this one.
    part.set(device_field::family, FamilySX);
    // The mask has a bit for each pin of the port: 0x0F means A0 to A3. The serial pins in the
    // generated header, A3 and A2, are the two highest of these.
    part.setPortMask('A', 0x0F);
    part.setPortMask('B', 0xFF);
    database.AddRecord(part);
    QevWindows& w = openFake(kNoHold, "", {"qoi"});
    QAction* sx = w.main().findChild<QAction*>(QStringLiteral("sxwizardaction"));
    ASSERT_NE(sx, nullptr);
    EXPECT_TRUE(sx->isVisible());
    dialogs.saves.push_back(proj("sx"));
    OnNextModal([&](QWidget* modal) {
        ASSERT_EQ(modal->objectName(), "fqevsxwiz");
        modal->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    });
    sx->trigger();
    EXPECT_EQ(PageFiles(w.main()), std::vector<std::string>{proj("sx.c")});
    // The header is compared in full, because part name, oscillator fuse and pins all have to
    // agree with the single part in the database.
    EXPECT_EQ(readFile(proj("sx.h")), "#include <SX28AC.h>\r\n#use delay(clock=20000000)\r\n#fuses HS,NOWDT\r\n"
                                      "#use rs232(baud=9600,parity=N,xmit=PIN_A3,rcv=PIN_A2)\r\n\r\n");
    // Unlike the PIC wizard, this one writes no project file.
    EXPECT_FALSE(fileExists(proj("sx.pjt")));
    EXPECT_TRUE(presenter.messages.empty());
}

TEST_F(ProjectTest, TheMplabToolsProjectComesFromTheTemplateWithTheProjectsPart) {
    QevWindows& w = openFake(kNoHold, "", {"qoi"});
    DeviceDatabase database(kStage + "utils/devices.dat");
    DEVICE_RECORD part;
    ASSERT_TRUE(database.FindDeviceRecord("PIC16F877", part));
    // The expected number is read from the same staged database that the windows use, so the test
    // does not depend on a fixed value.
    const std::string processor = WordToHex(part.get(device_field::mplabn));
    // The project carries the part as a number alone; the expansion has to take it from here, as
    // no compile has run.
    file("proj/main.pjt", "[PROJECT]\nProcessor=0x" + processor + "\n");
    file("install/mivc/default.mcp", "[HEADER]\nfile=%F.%E\ndevice=%P %O\n");
    // The argument is the path without extension. In the template %F becomes "main", %E "c", %P
    // the digits without "0x" and %O the options.
    w.main().hooks().expandMcpTemplate(proj("main"));
    EXPECT_EQ(readFile(proj("main.mcp")), "[HEADER]\nfile=main.c\ndevice=" + processor + " +FM\n");
    // An existing MPLAB project stays as it is.
    file("install/mivc/default.mcp", "changed\n");
    w.main().hooks().expandMcpTemplate(proj("main"));
    EXPECT_EQ(readFile(proj("main.mcp")), "[HEADER]\nfile=main.c\ndevice=" + processor + " +FM\n");
}

// Every command that closes a changed page asks "Save changes to ..." first; a question closed or left
// with Escape calls the command off: the page keeps its text, the file, the project file and qev.ini
// stay as they were, the debug session goes on, no page closes, none opens and the compiler stays.
class SaveQuestionTest : public ProjectTest {
protected:
    FakeDebugger debug;  // outlives the windows, which the fixture closes last
};

TEST_F(SaveQuestionTest, AnEscapedSaveQuestionCallsEveryClosingCommandOff) {
    // The debugger has to be in place before the windows are opened.
    debuggerInUse = &debug;
    const std::string source = "void main() {}\n";
    QevWindows& w = openStaged(kNoHold, "e.c", source);
    MainWindow& main = w.main();
    const std::string other = file("proj/other.c", "int other;\n");
    // Lists e.c as the one open file although two pages will be open. A command that saved the
    // list too early would add other.c and change this text.
    const std::string projectText = "[Target Data]\nFileList=e.c\n[Opened Files]\n1=" + mainFile + "\n2=\n";
    const std::string project = proj("e.pjt");
    // Makes the project count as compiled and names both pages as its files, so Close Project gets
    // as far as the save question instead of stopping with an error.
    file("proj/e.sym", "Project Files:\n    " + mainFile + "\n    " + other + "\n\n");
    // The other project is complete and its main file exists, so opening it would succeed; it is
    // the escaped question that must stop it.
    const std::string next = file("next/n.pjt", "[Target Data]\nFileList=n.c\nOptionString=-p +FM\n");
    file("next/n.c", "void main() {}\n");
    folder.makeFolder("made");
    // Taken once the windows are open; each round puts this text back and compares with it
    // afterwards.
    const std::string ini = readFile(iniPath());
    // A QPointer becomes null when the editor is deleted, so a page closed by mistake is noticed
    // instead of being used after its end.
    QPointer<SyntaxEditor> editor;
    QString typed;
    // Every command starts from the same place: e.c changed in the active first page, other.c beside
    // it, the files, the project file and qev.ini as written, a debug session running.
    const auto prepare = [&] {
        // The changed flag is cleared first, or closing the pages would ask the save question here
        // and use up an answer.
        for (int i = 0; i < main.notebook()->count(); ++i)
            if (SyntaxEditor* page = main.notebook()->EditorAt(i)) page->document()->setModified(false);
        main.CloseAll1Click();
        // The files are written after the pages are closed, because closing them can itself write
        // the list of open files into the project.
        file("proj/e.c", source);
        file("proj/e.pjt", projectText);
        writeIni(ini);
        // A round that did close the window must not spoil the next ones.
        if (!main.isVisible()) main.show();
        main.compilerBox()->setCurrentIndex(2);
        // The exact page numbers matter: the changed file has to be page 0 and the other page 1
        // for the checks of each round to hold.
        ASSERT_EQ(main.OpenFileByType(Q(mainFile), false), 0);
        ASSERT_EQ(main.OpenFileByType(Q(other), false), 1);
        main.notebook()->setCurrentIndex(0);
        editor = main.notebook()->EditorAt(0);
        // Typing marks the document as changed, which is what makes the closing commands ask.
        editor->insertPlainText(QStringLiteral("// typed\n"));
        typed = editor->toPlainText();
        debug.debugging = true;
        debug.stopAsked = false;
        presenter.messages.clear();
    };

    struct Command {
        const char* name;
        std::function<void()> run;
        std::deque<MessageAnswer> answersBefore;  // questions of the command before the save question
    };
    const auto trigger = [&main](const char* action) { main.action(QLatin1String(action))->trigger(); };
    const Command commands[] = {
        {"File > eXit", [&] { trigger("ActionFileExit"); }, {}},
        {"window closed", [&] { main.close(); }, {}},
        {"File > Close", [&] { trigger("ActionFileClose"); }, {}},
        {"File > Close All", [&] { trigger("ActionFileCloseAll"); }, {}},
        {"Project > Close Project", [&] { trigger("closeproject1"); }, {}},
        {"Project > Open",
         [&] {
             // The dialog's answer is queued before the action is triggered, since the command
             // asks for it at once.
             dialogs.opens.push_back(OpenChoice{next, kOpenProject});
             trigger("Open2");
         },
         {}},
        {"a project through File > Open",
         [&] {
             // Picks the same project under "all files", so this path must recognise it by its
             // extension and ask the same question.
             dialogs.opens.push_back(OpenChoice{next, kOpenAllFiles});
             trigger("ActionFileOpen");
         },
         {}},
        {"Project > New > Manual Create",
         [&] {
             OnNextModal([&](QWidget* modal) {
                 auto* dialog = qobject_cast<ManualProjectDialog*>(modal);
                 ASSERT_NE(dialog, nullptr);
                 dialog->mainFile()->setText(Q(folder / "made/m.c"));
                 dialog->accept();
             });
             trigger("Manual1");
         },
         {MessageAnswer::Yes}},  // "... does not exist, Create?"
        {"Project > New > PIC Wizard",
         [&] {
             // The name and the wizard's dialog come before the save question, so both are
             // answered here; the escape then has to stop the pages from being replaced.
             dialogs.saves.push_back(folder / "made/wiz");
             OnNextModal([](QWidget* modal) {
                 auto* device = modal->findChild<QComboBox*>(QStringLiteral("NP_DEVICE"));
                 device->setCurrentIndex(device->findText(QStringLiteral("PIC18F452")));
                 modal->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
             });
             trigger("PicWizard1");
         },
         {}},
    };
    for (const Command& command : commands) {
        SCOPED_TRACE(command.name);
        prepare();
        // Taken anew in each round, so the check at the end concerns this command alone.
        const int recentProjects = main.recentProjects().count();
        // The answers must match the order of the questions: those of the command itself first,
        // the escape last. Manual Create therefore gets Yes and then the escape.
        presenter.answers = command.answersBefore;
        presenter.answers.push_back(FakePresenter::kEscaped);
        command.run();
        // Lets a close that was put off to the event loop take effect now; otherwise it would come
        // after the checks and go unnoticed.
        QApplication::processEvents();
        // One save question beyond the command's own: 0 + 1 for most rows and 1 + 1 for Manual
        // Create. A second question after the escape would raise the count.
        EXPECT_EQ(presenter.messages.size(), command.answersBefore.size() + 1);
        // The test for an empty list keeps back() from being called on it when no question was
        // asked.
        EXPECT_EQ(presenter.messages.empty() ? "" : presenter.messages.back(), "Confirm: Save changes to " + mainFile);
        EXPECT_TRUE(main.isVisible());
        EXPECT_EQ(PageFiles(main), (std::vector<std::string>{mainFile, other}));
        EXPECT_EQ(main.notebook()->currentIndex(), 0);
        // The remaining checks of the round use the editor, so a lost page is reported and the
        // next command gets its turn.
        if (!editor) {
            ADD_FAILURE() << "the changed page was closed";
            continue;
        }
        EXPECT_EQ(editor->toPlainText(), typed);
        EXPECT_TRUE(editor->document()->isModified());
        EXPECT_EQ(readFile(mainFile), source);
        EXPECT_EQ(readFile(project), projectText);
        EXPECT_EQ(readFile(iniPath()), ini);
        EXPECT_TRUE(debug.debugging);
        // The session may not even be asked to stop before the save question is settled: by then
        // it would be too late to call the command off.
        EXPECT_FALSE(debug.stopAsked);
        EXPECT_EQ(main.state().mainFilePath(), mainFile);
        EXPECT_EQ(main.compilerBox()->currentText(), QStringLiteral("Microchip PIC18"));
        EXPECT_EQ(main.recentProjects().count(), recentProjects);
    }

    // Answered, the exit goes ahead: the session is ended first, then the window closes.
    presenter.answers = {MessageAnswer::No};
    main.close();
    // Closing only asks the session to stop, and the window waits. The fake does not end by
    // itself, so the test calls EndSession, and the window is then expected to go once events are
    // processed.
    EXPECT_TRUE(debug.stopAsked);
    debug.EndSession();
    EXPECT_TRUE(WaitUntil([&] { return !main.isVisible(); }));
    EXPECT_EQ(readFile(mainFile), source);
}
