// The Compile command in the real windows of the IDE (QevWindows): the staged compilers and the
// stand-in compiler libraries, the status window's hold values, the first error in the editor.
#include "CompileCommand.h"
#include "CompileDriver.h"
#include "CompileStatusWindow.h"
#include "ErrorList.h"
#include "FileFormatsDialog.h"
#include "HelpTopics.h"
#include "IniFile.h"
#include "MainStatusBar.h"
#include "OutputLines.h"
#include "OutputWindow.h"
#include "QevWindows.h"
#include "QevWindowsFixture.h"
#include "ShellTestSupport.h"
#include "TextFileLines.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <regex>

using namespace zul;
using namespace zul::testing;

// Runs one clean compile from end to end: the pages are prepared first, the status window is
// checked while it is held, and afterwards the project file, the pages and the image are compared
// with what is on disk.
TEST_F(CompileTest, F9CompilesTheMainFileWithTheStagedPic18Compiler) {
    const std::string blink = readFile(std::string(ZUL_SOURCE_DIR) + "/examples/blink.c");
    QevWindows& w = openStaged(kHoldUp, "blink.c", blink);
    MainWindow& main = w.main();
    // The listing of an earlier compile stays open and shows the new one; a scratch page is closed.
    const std::string listing = file("proj/blink.lst", "an old listing\n");
    ASSERT_GE(main.OpenFileByType(Q(listing), false), 0);
    ASSERT_GE(main.OpenFileByType(Q(file("proj/blink.$$$", "scratch\n")), false), 0);
    // Opening the two other files may have changed the page in front, so the main file is brought
    // back by name. The three pages are the main file, the listing and the scratch file; the count
    // of 2 further down shows that one of them was closed.
    main.notebook()->setCurrentIndex(main.FindPageByFile(Q(mainFile)));
    ASSERT_EQ(main.notebook()->count(), 3);

    CompileStatusWindow& status = w.compileStatus();
    // The watch has to exist before compile(w), because its checks run while that call is still
    // holding the status window. That is why the compile action is expected disabled in here and
    // enabled again after the call.
    HoldWatch watch(status, [&] {
        EXPECT_FALSE(w.compileCommand().action()->isEnabled());
        EXPECT_TRUE(status.windowTitle().startsWith(QStringLiteral("ZUL QOI C Compiler, Version ")))
            << status.windowTitle().toStdString();
        // The title of a library that failed to load begins with the same words, so the check of
        // the beginning alone would let it pass.
        EXPECT_NE(status.windowTitle(), QStringLiteral("ZUL QOI C Compiler, Version DLL Error"));
        EXPECT_EQ(status.rowText("line1"), Q("Project:  " + mainFile));
        EXPECT_TRUE(status.rowText("line2").startsWith(QStringLiteral("Files: 1,")))
            << status.rowText("line2").toStdString();
        EXPECT_TRUE(status.rowText("line3").startsWith(QStringLiteral("Output files: ERR  HEX")))
            << status.rowText("line3").toStdString();
        EXPECT_TRUE(status.rowShown("line4"));
        EXPECT_FALSE(status.rowShown("line4e"));
        SaveGrab(status, QStringLiteral("compile-status-clean"));
        // The key press ends the hold; compile(w) can return only after it.
        QTest::keyClick(&status, Qt::Key_Space);
    });
    compile(w);
    // If the window had not been held, none of the checks in the watch would have run and the test
    // would pass without them; this line rules that out.
    EXPECT_TRUE(watch.ran());
    EXPECT_FALSE(status.isVisible());
    EXPECT_TRUE(w.compileCommand().action()->isEnabled());
    EXPECT_FALSE(main.state().lastCompileFailed);
    EXPECT_EQ(main.state().compileStatus, 147);
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(presenter.messages.empty()) << presenter.messages.front();

    // The project holds the part's processor number from the part's source.
    const std::string part = readFile(std::string(ZUL_SOURCE_DIR) + "/devices/parts/PIC18F452.part");
    std::smatch mplab;
    // The four hex digits are taken from the part's source instead of being written here, so the
    // test follows a change of the device data. The project stores them with "0x" in front.
    ASSERT_TRUE(std::regex_search(part, mplab, std::regex("mplabn = 0x([0-9A-Fa-f]{4})")));
    IniFile project(proj("blink.pjt"));
    ASSERT_TRUE(project.load());
    EXPECT_EQ(project.readString("PROJECT", "Processor"), "0x" + mplab[1].str());
    EXPECT_EQ(main.recentProjects().name(0), proj("blink.pjt"));

    // The pages: the listing read again, the scratch page gone.
    ASSERT_EQ(main.notebook()->count(), 2);
    const SyntaxEditor* listingPage = main.notebook()->EditorAt(main.FindPageByFile(Q(listing)));
    ASSERT_NE(listingPage, nullptr);
    // The page must have changed from its old text, and the next check ties the new text to the
    // listing on disk. Either check alone would accept a page that was reloaded wrongly or not at
    // all.
    EXPECT_NE(listingPage->toPlainText(), QStringLiteral("an old listing\n"));
    EXPECT_EQ(listingPage->toPlainText().toUtf8().toStdString(), readFile(listing));
    EXPECT_EQ(ListLines(*main.outputForm()->errorList()), *ReadTextFileLines(proj("blink.err")));

    // zulc writes the same image for the same formats.
    const std::string other = folder.makeFolder("zulc");
    // The source is compiled a second time in a folder of its own, so that zulc's output does not
    // replace the files of the IDE's compile, with which it is compared.
    std::filesystem::copy_file(proj("blink.c"), other + "blink.c");
    QProcess zulc;
    zulc.setWorkingDirectory(Q(other));
    zulc.start(Q(kStage + "zulc/zulc"), {QStringLiteral("+FH"), QStringLiteral("+DN"), QStringLiteral("blink.c")});
    // A run that did not finish has no meaningful exit code or image, so the test stops here after
    // at most 60 seconds.
    ASSERT_TRUE(zulc.waitForFinished(60000));
    EXPECT_EQ(zulc.exitCode(), 0) << zulc.readAllStandardError().toStdString();
    EXPECT_EQ(readFile(proj("blink.hex")), readFile(other + "blink.hex"));
}

// Tabs stand before and inside the failing line, so a caret worked out from display columns
// instead of characters would select the wrong text.
TEST_F(CompileTest, TheFirstErrorOnALineWithTabsIsSelectedAndShownInRed) {
    const std::string source = "#device PIC18F452\n\nvoid main() {\n\tint8\tcount;\n\tcount =\t\t300000000000000;\n}\n";
    QevWindows& w = openStaged(kNoHold, "tabs.c", source);
    MainWindow& main = w.main();
    compile(w);
    EXPECT_TRUE(main.state().lastCompileFailed);
    EXPECT_NE(main.state().compileStatus, 147);

    // Every line of the error file is listed, the first error selected.
    const auto errorFile = ReadTextFileLines(proj("tabs.err"));
    ASSERT_TRUE(errorFile && !errorFile->empty());
    ErrorList& list = *main.outputForm()->errorList();
    EXPECT_EQ(ListLines(list), *errorFile);
    ASSERT_GE(list.currentRow(), 0);
    EXPECT_TRUE(list.currentItem()->text().startsWith(QStringLiteral("Error[")))
        << list.currentItem()->text().toStdString();

    // The editor selects exactly the reported token, with the caret at its end.
    SyntaxEditor* editor = main.notebook()->ActiveEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->fileName(), Q(mainFile));
    EXPECT_EQ(editor->textCursor().selectedText(), QStringLiteral("300000000000000"));
    // Each tab counts as one character: a tab, "count", a blank, "=" and two tabs fill columns 1
    // to 10, the 15 digits fill columns 11 to 25, and the caret stands behind them at 26.
    EXPECT_EQ(editor->caretPosition(), (TextPosition{5, 26}));
    EXPECT_TRUE(main.state().errorShown);
    EXPECT_TRUE(main.mainStatusBar()->errorShown());
    EXPECT_TRUE(main.mainStatusBar()->panelText(2).contains(QStringLiteral("Constant out of the valid range")))
        << main.mainStatusBar()->panelText(2).toStdString();
    SaveGrab(main, QStringLiteral("compile-error-selected"));
    // Moving the caret is what takes the error out of the status bar; the error was still shown
    // there just before.
    editor->setCaretPosition({1, 1});
    EXPECT_FALSE(main.mainStatusBar()->errorShown());
    // No project is recorded after a failed compile.
    EXPECT_EQ(main.recentProjects().count(), 0);
}

TEST_F(CompileTest, APic14SourceUnderQoiSwitchesToQoeOnce) {
    QevWindows& w = openStaged(kNoHold, "midrange.c", "#device PIC16F877A\n\nvoid main() {\n}\n");
    compile(w);
    EXPECT_EQ(w.main().compilerBox()->currentText(), QStringLiteral("Microchip 14 bit"));
    // The first compile asks for the other compiler and the second runs after the switch. A count
    // of 1 would mean that the request was not followed, and 3 that the second result led to
    // another switch.
    EXPECT_EQ(counter.compiles, 2);
    ASSERT_FALSE(counter.captions.empty());
    EXPECT_TRUE(
        QString::fromStdString(counter.captions.back()).startsWith(QStringLiteral("ZUL QOE C Compiler, Version ")));
    // The error list is the second compile's, which does not ask again.
    const auto lines = ReadTextFileLines(proj("midrange.err"));
    ASSERT_TRUE(lines);
    EXPECT_EQ(ListLines(*w.main().outputForm()->errorList()), *lines);
    // The request to try another compiler belongs to the first compile's error file, so finding it
    // here would mean that the list was not refreshed after the switch.
    EXPECT_EQ(lines->front().find("- Try"), std::string::npos) << lines->front();
}

TEST_F(CompileTest, TheTrySwitchHappensOnceAndNeverBack) {
    const std::string tryLine = "*** Error 24 \"main.c\" Line 1(9,18): Unknown device type  -- Try ";
    // Builds one script section for one compiler, whose error line ends in a request for another
    // compiler. The "/" binds tighter than "+", so the folder and the file name are joined to a
    // path before the text around them is added.
    const auto result = [&](const char* name, const char* other) {
        return "[result." + std::string(name) +
               "]\nerrorText=Unknown device type\nerrorFile=" + folder / "proj/main.c" +
               "\nstatus=24\nerrorLines=" + tryLine + other + "|1 Errors\n";
    };
    struct Case {
        std::string script;
        int compiles;
        const char* finalBox;
    };
    const Case cases[] = {
        // QOE asks for QOI, QOI asks for QOE again: one switch, not back.
        {result("qoe", "QOI") + result("qoi", "QOE"), 2, "Microchip PIC18"},
        // Always "-- Try QOI": after the switch QOI is the chosen one.
        {result("qoe", "QOI") + result("qoi", "QOI"), 2, "Microchip PIC18"},
        // QOE asks for QOI, QOI for QOA: still one switch.
        {result("qoe", "QOI") + result("qoi", "QOA") + result("qoa", "QOE"), 2, "Microchip PIC18"},
    };
    // In the first case QOE asks for QOI, which makes the second compile; QOI then asks for QOE
    // and is not followed, so the count stays 2 and the box stays on PIC18. All three libraries
    // are installed in each case, so a second switch would have a compiler to go to.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        QevWindows& w =
            openFake("[fileformats]\nforcecoff=0\nstayupne=0\n[compiler]\nindex=1\n", c.script, {"qoa", "qoe", "qoi"});
        // The counter outlives the windows of a single case, so it starts from zero for each of
        // them.
        counter.compiles = 0;
        compile(w);
        EXPECT_EQ(counter.compiles, c.compiles);
        EXPECT_EQ(w.main().compilerBox()->currentText(), QLatin1String(c.finalBox));
        EXPECT_TRUE(w.main().state().lastCompileFailed);
        // The windows are destroyed before the folder with their compiler libraries is deleted,
        // and the folder goes so that the next case starts with a fresh set. The reference w must
        // not be used after this.
        windows.reset();
        std::filesystem::remove_all(folder / "install/dll");
    }
}

TEST_F(CompileTest, ACompileThatCouldNotRunIsAFailureAndRecordsNothing) {
    QevWindows& w = openFake(kNoHold, "", {"qoi"}, ZUL_FAKE_COMPILER_NOCOMPILE);
    // The project file exists beforehand without a PROJECT section, so a section found after the
    // compile could only have been written by the failed run.
    const std::string project = file("proj/main.pjt", "[Target Data]\nFileList=main.c\n");
    compile(w);
    MainWindow& main = w.main();
    EXPECT_TRUE(main.state().lastCompileFailed);
    // The count is asserted, not just expected, because the next line reads the first message. The
    // same holds for the error list's first item below.
    ASSERT_EQ(presenter.messages.size(), 1u);
    EXPECT_NE(presenter.messages[0].find("has no COMPILE entry"), std::string::npos) << presenter.messages[0];
    IniFile written(project);
    ASSERT_TRUE(written.load());
    EXPECT_FALSE(written.sectionExists("PROJECT"));
    EXPECT_EQ(main.recentProjects().count(), 0);
    ASSERT_EQ(main.outputForm()->errorList()->count(), 1);
    EXPECT_NE(main.outputForm()->errorList()->item(0)->text().indexOf(QStringLiteral("COMPILE entry")), -1);
    // The failing path has to enable the command again too, or the user could not repeat the
    // compile.
    EXPECT_TRUE(w.compileCommand().action()->isEnabled());
}

// In a folder the user cannot write, the compiler writes no error file; what it said is shown.
TEST_F(CompileTest, AnErrorFileTheCompilerCouldNotWriteIsStoodForByItsFirstError) {
    const std::string said = "File can not be opened for write   " + folder / "proj/main.err";
    // Nothing is made read-only here: writeErrorFile=0 in the script makes the fake library leave
    // out the error file, while the status, position and text of the error are still reported.
    QevWindows& w =
        openFake(kNoHold,
                 "[result]\nwriteErrorFile=0\nstatus=14\nline=1\ncolumn=0\nlastColumn=1\nerrorText=" + said +
                     "\nerrorFile=" + folder / "proj/main.c" + "\n",
                 {"qoi"});
    compile(w);
    MainWindow& main = w.main();
    EXPECT_TRUE(main.state().lastCompileFailed);
    EXPECT_TRUE(presenter.messages.empty()) << presenter.messages.front();
    ErrorList& list = *main.outputForm()->errorList();
    EXPECT_EQ(ListLines(list),
              std::vector<std::string>{"*** Error 14 \"" + folder / "proj/main.c" + "\" Line 1(0,1): " + said});
    EXPECT_EQ(list.currentRow(), 0);
    EXPECT_TRUE(main.outputWindow()->isVisible());
    EXPECT_TRUE(main.mainStatusBar()->errorShown());
    EXPECT_EQ(main.mainStatusBar()->panelText(2), Q(said));
    EXPECT_EQ(main.notebook()->ActiveFileName(), Q(mainFile));
    EXPECT_EQ(main.recentProjects().count(), 0);
}

TEST_F(CompileTest, EachErrorFormatReachesTheCompiler) {
    QevWindows& w = openFake(kNoHold, "", {"qoi"});
    FileFormatsDialog& formats = w.fileFormats();
    struct Case {
        int format;
        bool all, warnings;
        const char* argument;
        bool outputShown;
    };
    // For format 2 the two check boxes supply the value: all errors give 32768 (0x8000), warnings
    // give 16384 (0x4000), and both together 49152. Formats 0 and 1 are passed as they are. The
    // last column follows the warnings box, not the format.
    const Case cases[] = {
        {0, false, false, "0", false},    {1, false, false, "1", false},   {2, true, true, "49152", true},
        {2, true, false, "32768", false}, {2, false, true, "16384", true},  // warnings shown: the Output window opens after a clean compile
    };
    for (const Case& c : cases) {
        // The window is hidden before each compile, since an earlier case may have opened it; the
        // fourth case would otherwise find it still visible from the third.
        w.main().outputWindow()->hide();
        formats.combo("error_format")->setCurrentIndex(c.format);
        formats.check("warnings_all")->setChecked(c.warnings);
        formats.check("errors_all")->setChecked(c.all);
        compile(w);
        // The fake library leaves its arguments in a text file, and number 9 is the one that
        // carries the error format.
        EXPECT_EQ(ArgumentOf(proj("fake-args.txt"), 9), c.argument) << c.format;
        EXPECT_EQ(w.main().outputWindow()->isVisible(), c.outputShown) << c.format;
        EXPECT_FALSE(w.main().state().lastCompileFailed);
    }
    // The other arguments of the IDE's compile.
    const std::string args = proj("fake-args.txt");
    EXPECT_EQ(ArgumentOf(args, 1), proj("main.c"));
    EXPECT_EQ(ArgumentOf(args, 2), install);
    // The include search path holds the device folder before the driver folder, joined by a
    // semicolon. Both lie under the install folder, which already ends in a slash.
    EXPECT_EQ(ArgumentOf(args, 3), install + "devices/;" + install + "drivers/");
    EXPECT_EQ(ArgumentOf(args, 6), "0");
    EXPECT_EQ(ArgumentOf(args, 10), "9");
    EXPECT_EQ(ArgumentOf(args, 11), "3");  // call tree and statistics by default
    EXPECT_EQ(ArgumentOf(args, 12), "HEX");
    EXPECT_EQ(ArgumentOf(args, 13), "LST");
    EXPECT_EQ(ArgumentOf(args, 5), "");
    IniFile project(proj("main.pjt"));
    ASSERT_TRUE(project.load());
    EXPECT_EQ(project.readString("PROJECT", "Processor"), "0x0452");
}

TEST_F(CompileTest, AMultiLineErrorFileIsFollowedInTheOutputWindow) {
    // "Multi-Lines" with all errors and no warnings (0x8000): no Output window after a clean compile, but
    // an error is followed from the Output window, not shown in the status bar.
    QevWindows& w = openFake("[fileformats]\nforcecoff=0\nstayupne=0\nerror=2\nallerrors=1\nallwarnings=0\n"
                             "[compiler]\nindex=2\n",
                             "[result]\nerrorText=Undefined identifier\nerrorFile=" + folder / "proj/main.c" +
                                 "\nstatus=12\nline=2\ncolumn=0\nlastColumn=4\nerrorLines=*** Error 12 \"" +
                                 folder / "proj/main.c" + "\" Line 2(0,4): Undefined identifier|1 Errors\n",
                             {"qoi"});
    MainWindow& main = w.main();
    main.outputWindow()->hide();
    SyntaxEditor* editor = main.notebook()->ActiveEditor();
    ASSERT_NE(editor, nullptr);
    editor->setCaretPosition({4, 1});
    compile(w);
    EXPECT_EQ(ArgumentOf(proj("fake-args.txt"), 9), "32768");
    EXPECT_TRUE(main.state().lastCompileFailed);
    EXPECT_TRUE(main.outputWindow()->isVisible());
    EXPECT_EQ(main.outputForm()->errorList()->currentRow(), 0);
    EXPECT_EQ(editor->textCursor().selectedText(), QStringLiteral("int8"));
    EXPECT_FALSE(main.mainStatusBar()->errorShown());
}

TEST_F(CompileTest, HoldUpKeepsTheWindowAfterACleanCompileUntilAKey) {
    // A library that sends no summary (code 20): the window says "Compilation complete.".
    QevWindows& w = openFake(kHoldUp,
                             "[progress]\n1=75 1 Compiling:  main.c\n2=80 1      Writing main.hex\n"
                             "3=100 2 Memory usage:\n4=101 30 ROM=30%\n5=102 12 RAM=12%\n"
                             "6=21 1 0 Errors,  0 Warnings,  Time: 1 Seconds\n",
                             {"qoi"});
    CompileStatusWindow& status = w.compileStatus();
    {
        // The inner block ends this watch before the next compile, which has to be observed
        // afresh. An idle timer shows that the hold has no time limit and waits for the user.
        HoldWatch watch(status, [&] {
            EXPECT_FALSE(status.timer().isActive());
            EXPECT_EQ(status.windowTitle(), QStringLiteral("ZUL QOI C Compiler, Version FAKE-1.0"));
            EXPECT_EQ(status.rowText("line2"), QStringLiteral("Compilation complete."));
            EXPECT_EQ(status.rowText("line3"), QStringLiteral("Output files: ERR  HEX"));
            EXPECT_EQ(status.rowText("line7"), QStringLiteral("0 Errors,  0 Warnings,  Time: 1 Seconds"));
            EXPECT_TRUE(status.rowShown("line4") && status.rowShown("line5") && status.rowShown("line7"));
            // The bars take the number that follows the code in the script: "101 30" sets the
            // first bar to 30 and "102 12" the second to 12.
            EXPECT_EQ(status.findChild<QProgressBar*>(QStringLiteral("Progress1"))->value(), 30);
            EXPECT_EQ(status.findChild<QProgressBar*>(QStringLiteral("Progress2"))->value(), 12);
            SaveGrab(status, QStringLiteral("compile-status-held"));
            QTest::keyClick(&status, Qt::Key_A);
        });
        compile(w);
        EXPECT_TRUE(watch.ran());
        EXPECT_FALSE(status.isVisible());
    }
    // 0x80 does not hold after an error.
    file("proj/fake.ini", errorScript());
    // The script was replaced while the windows stayed open, so the same settings now meet an
    // error. The call reports whether the window was held during the compile.
    EXPECT_FALSE(compileAndSeeHold(w));
    EXPECT_FALSE(status.isVisible());
    EXPECT_TRUE(w.main().state().lastCompileFailed);
}

TEST_F(CompileTest, TimedAndOnErrorHoldValues) {
    // "3 Secs" (0x3A0): shown three seconds after a clean compile, not at all after an error.
    QevWindows& w = openFake("[fileformats]\nforcecoff=0\nstayupne=3\nstayupoe=0\n[compiler]\nindex=2\n", "", {"qoi"});
    FileFormatsDialog& formats = w.fileFormats();
    // The value is asserted first, because the expectations below mean nothing if the settings
    // were read differently.
    ASSERT_EQ(formats.formats().HoldValue(), 0x3A0);
    CompileStatusWindow& status = w.compileStatus();
    // Used twice, before and after the error cases, to show that an error in between leaves the
    // timed display as it was.
    const auto timedForThreeSeconds = [&] {
        HoldWatch watch(status, [&] {
            EXPECT_TRUE(status.timer().isActive());
            EXPECT_EQ(status.timer().interval(), 3000);
            // start(1) also replaces the interval, so the check for 3000 has to come before it.
            // With it the test does not wait the three seconds out.
            status.timer().start(1);  // let the timer end it now
        });
        compile(w);
        EXPECT_TRUE(watch.ran());
        EXPECT_FALSE(status.isVisible());
    };
    timedForThreeSeconds();
    file("proj/fake.ini", errorScript());
    EXPECT_FALSE(compileAndSeeHold(w));

    // "As above" (0x3E0): an error holds the window until the tack button, and no timed display follows.
    formats.combo("onerror")->setCurrentIndex(1);
    // The other choice for errors adds 0x40 to the value, 0x3A0 becoming 0x3E0, and leaves the
    // part for clean compiles unchanged.
    ASSERT_EQ(formats.formats().HoldValue(), 0x3E0);
    {
        HoldWatch watch(status, [&] {
            EXPECT_FALSE(status.timer().isActive());
            EXPECT_TRUE(status.rowShown("line4e"));
            EXPECT_EQ(status.rowText("error1"), Q(folder / "proj/main.c" + ",  Line 2"));
            EXPECT_EQ(status.rowText("error2"), QStringLiteral("Undefined identifier"));
            SaveGrab(status, QStringLiteral("compile-status-error"));
            // This hold is released by the button rather than by a key. The idle timer after the
            // compile shows that releasing it does not start the three seconds.
            status.tackButton()->click();
        });
        compile(w);
        EXPECT_TRUE(watch.ran());
        EXPECT_FALSE(status.isVisible());
        EXPECT_FALSE(status.timer().isActive());
    }
    // And a clean compile is still shown for three seconds.
    file("proj/fake.ini", "");
    // An empty script stands for a compile without errors, so the three-second display must be
    // back.
    timedForThreeSeconds();
}

TEST_F(CompileTest, TheStatusWindowKeepsItsPlaceAndItsHelpButtonOpensTheCompilerTopic) {
    // The settings are written before the windows are opened, as the position is taken from them
    // at that time. QPoint takes left before top, so the expected place is 50, 40.
    writeIni("[compilestatus]\nwidth=600\ntop=40\nleft=50\n");
    QevWindows& w = open(install, install + "dll/");
    CompileStatusWindow& status = w.compileStatus();
    EXPECT_EQ(status.width(), 600);
    EXPECT_EQ(status.pos(), QPoint(50, 40));
    status.show();
    // The window must really be on screen before it is resized, so that its controls have been
    // laid out when their positions are read.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&status));
    status.resize(700, 300);
    // The button keeps its distance of 43 pixels from the right edge and moves with it, to 657 at
    // a width of 700; the row grows with the window to 674.
    EXPECT_EQ(status.tackButton()->x(), 700 - 43);
    EXPECT_EQ(status.findChild<QWidget*>(QStringLiteral("line3"))->width(), 700 - 26);
    status.SaveStatusWindowPos();
    IniFile ini(iniPath());
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.readString("compilestatus", "width"), "700");
    status.resize(2000, 900);
    // The window does not grow past 1024 by 300, whatever size is asked for.
    EXPECT_EQ(status.size(), QSize(1024, 300));

    status.helpButton()->click();
    // The help address is collected by the test instead of being opened in a browser; the count is
    // asserted because the next line reads the first entry.
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0], "file://" + kStage + "mivc/zulc/Invoking_the_Command_Line_Compiler.htm");
    // The menus hold the compile command and the two dialogs.
    MainWindow& main = w.main();
    EXPECT_EQ(main.action(QStringLiteral("ActionCompile"))->shortcut(), QKeySequence(Qt::Key_F9));
    EXPECT_TRUE(
        main.menuNamed(QStringLiteral("Compile"))->actions().contains(main.action(QStringLiteral("ActionCompile"))));
    EXPECT_TRUE(main.menuNamed(QStringLiteral("Options"))
                    ->actions()
                    .contains(main.action(QStringLiteral("fileformatsaction"))));
    EXPECT_TRUE(
        main.menuNamed(QStringLiteral("Options"))->actions().contains(main.action(QStringLiteral("GlobalDefines1"))));
}

// Every error format the compilers write, from a real compile of a source with an undefined name
// and a missing operand: after the failed compile the Output window is shown and lists the error
// file whole; the first error's name is selected, not the "=" the compiler stopped at; a
// double-click and "Find Source Line" on every error line lead to its file, line and column.
TEST_F(CompileTest, EveryErrorFormatIsListedShownAndFollowedToTheName) {
    const std::string source = "#device PIC18F452\nvoid main() {\n   int count;\n   count = 1;\n"
                               "   undefined_var = 3;\n   count = count + ;\n   while (1) ;\n}\n";
    struct Format {
        const char* name;
        const char* settings;
        const char* firstLine;  // how the first error line begins
    };
    const Format formats[] = {
        {"original", "error=0\n", "*** \""},
        {"standard", "error=1\n", "Error[12]   "},
        {"multi-lines", "error=2\nallerrors=1\nallwarnings=1\n", "*** Error 12 \""},
    };
    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        // In the first pass there are no windows yet. Later the old ones are closed and destroyed
        // before new settings are set up, because closing the main window writes qev.ini and could
        // otherwise overwrite them.
        if (windows) windows->main().close();
        windows.reset();
        QevWindows& w = openStaged(std::string("[fileformats]\nforcecoff=0\ndebug=0\nstayupne=0\n") + format.settings +
                                       "[compiler]\nindex=2\n",
                                   "main.c", source);
        MainWindow& main = w.main();
        // Hidden first, so that finding it visible after the compile proves that the error opened
        // it.
        main.outputWindow()->hide();
        compile(w);
        EXPECT_TRUE(main.state().lastCompileFailed);
        EXPECT_TRUE(main.outputWindow()->isVisible());

        ErrorList& list = *main.outputForm()->errorList();
        const auto errorFile = ReadTextFileLines(proj("main.err"));
        ASSERT_TRUE(errorFile && !errorFile->empty());
        EXPECT_EQ(ListLines(list), *errorFile);
        ASSERT_GE(list.currentRow(), 0);
        EXPECT_TRUE(list.currentItem()->text().startsWith(QLatin1String(format.firstLine)))
            << list.currentItem()->text().toStdString();

        SyntaxEditor* editor = main.notebook()->ActiveEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->fileName(), Q(mainFile));
        EXPECT_EQ(editor->textCursor().selectedText(), QStringLiteral("undefined_var"));
        // Three blanks come before the 13 characters of the name, which fill columns 4 to 16; the
        // caret ends up behind them at 17.
        EXPECT_EQ(editor->caretPosition(), (TextPosition{5, 17}));
        SaveGrab(main, QStringLiteral("compile-error-output-%1").arg(QLatin1String(format.name)));

        // Each error line, double-clicked and through "Find Source Line".
        QAction* findSource = list.popupMenu()->findChild<QAction*>(QStringLiteral("findsourceline1"));
        ASSERT_NE(findSource, nullptr);
        // Counts the error lines that were followed, so that a filter which skips every row cannot
        // let the loop pass unnoticed.
        int followed = 0;
        for (int row = 0; row < list.count(); ++row) {
            const QString text = list.item(row)->text();
            const auto position = ErrorLinePosition(text);
            if (!text.contains(QLatin1String("Error")) || text.startsWith(QLatin1Char(' ')))
                continue;  // not the counts
            SCOPED_TRACE(text.toStdString());
            ASSERT_TRUE(position.has_value());
            const QString expected = position->line == 5 ? QStringLiteral("undefined_var") : QStringLiteral(";");
            for (int way = 0; way < 2; ++way) {
                SCOPED_TRACE(way == 0 ? "double-click" : "Find Source Line");
                // The caret goes back to the start before each way, or the second way could pass
                // on the selection left by the first.
                editor->setCaretPosition({1, 1});
                list.setCurrentRow(row);
                if (way == 0) {
                    // The row has to be scrolled into view first, as the click is aimed at its
                    // rectangle within the viewport.
                    list.scrollToItem(list.item(row));
                    const QPoint at = list.visualItemRect(list.item(row)).center();
                    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
                    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
                } else {
                    findSource->trigger();
                }
                // The same editor must still be in front: following an error in an open file may
                // not open a second page for it.
                EXPECT_EQ(main.notebook()->ActiveEditor(), editor);
                EXPECT_EQ(editor->caretPosition().line, position->line);
                EXPECT_EQ(editor->textCursor().selectedText(), expected);
            }
            ++followed;
        }
        // Only the multi-line settings ask for all errors, so both mistakes are listed there and
        // just the first one in the other formats. Comparing with a std::string compares the text
        // and not the pointers.
        EXPECT_EQ(followed, format.name == std::string("multi-lines") ? 2 : 1);
    }
}

// F9 compiles the main file whatever page is in front: the status bar names that file while it
// compiles, and so does the status window's first row.
TEST_F(CompileTest, F9NamesTheMainFileItCompiles) {
    QevWindows& w = openStaged(kNoHold, "main.c", "#device PIC18F452\nvoid main() {\n}\n");
    MainWindow& main = w.main();
    const int other = main.OpenFileByType(Q(file("proj/notes.h", "// notes\n")), false);
    ASSERT_GE(other, 0);
    // The header is put in front on purpose, so a compile that took the active page instead of the
    // main file would show the wrong name.
    main.notebook()->setCurrentIndex(other);
    struct Watch : CompileStatusObserver {
        MainWindow* main = nullptr;
        std::vector<std::string> statusBar, line1;
        void rowChanged(const CompileStatusState& state, StatusRow row) override {
            // Other rows change as well during a compile. The status bar is read at the moment the
            // first row is set, because its message is gone once the compile has ended.
            if (row != StatusRow::Line1) return;
            line1.push_back(state.line1);
            statusBar.push_back(main->mainStatusBar()->currentMessage().toStdString());
        }
    } watch;
    // The window is set before the observer is registered, since rowChanged uses the pointer
    // without checking it.
    watch.main = &main;
    driver->status().addObserver(&watch);
    compile(w);
    // The observer is a local object, so it is taken off the driver's status before it goes out of
    // scope; a later notification would reach a destroyed object.
    driver->status().removeObserver(&watch);
    EXPECT_FALSE(main.state().lastCompileFailed);
    // A list with exactly one entry also shows that the first row was set just once during the
    // compile.
    EXPECT_EQ(watch.statusBar, std::vector<std::string>{"Compiling " + mainFile});
    EXPECT_EQ(watch.line1, std::vector<std::string>{"Project:  " + mainFile});
    EXPECT_EQ(main.mainStatusBar()->currentMessage(), QString());
}
