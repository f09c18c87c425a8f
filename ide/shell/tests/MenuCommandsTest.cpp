// The Tools, Internet, Help and Debug menus in the IDE's real windows: the programs started (a
// recorder stands in for the launcher), the pages opened, F1 on the word at the caret, and the
// debugger's commands with the check of the symbol file.
#include "FileFormatsDialog.h"
#include "MenuCommands.h"
#include "QevWindowsFixture.h"

#include <QAction>
#include <QComboBox>
#include <QTextBlock>

using namespace zul;
using namespace zul::testing;

namespace {

// Records what the menus ask of the debugger.
class RecordingDebugger : public FakeDebugger {
public:
    // The overrides append a word instead of acting, so a test can compare which calls came and in
    // what order with a single list.
    void StartSession() override { calls.push_back("start"); }
    void Run() override { calls.push_back("run"); }
    void Step() override { calls.push_back("step"); }
    void HideAllWindows() override { calls.push_back("hide"); }
    // The enum value goes in as a number, so the first window gives "show0" and the last "show10";
    // a window skipped, repeated or out of order changes the list.
    void ShowDebugWindow(DebugWindow window) override { calls.push_back("show" + std::to_string(int(window))); }
    std::vector<std::string> calls;
};

// The windows over the recording debugger (which outlives them).
class MenuTest : public CompileTest {
protected:
    // The recorder is put in place before a test body calls openStaged or openFake, so the windows
    // opened there already find it as their debugger.
    void SetUp() override {
        CompileTest::SetUp();
        debuggerInUse = &recorder;
    }
    RecordingDebugger recorder;
};

// Satisfies both conditions of the debugger check: an ICD line that says Yes and a Debug/COFF
// output. With this symbol file no question has to be asked.
const std::string kCoffWithIcd = "Compiler Settings:\n    Processor:      PIC18F452\n    ICD Provisions: Yes\n\n"
                                 "Output Files:\n    Debug/COFF:     main.cof\n";
// Has compiler settings but neither an ICD line nor a debug output, so the check raises both of
// its questions, the format first and ICD second.
const std::string kNeither =
    "Compiler Settings:\n    Processor:      PIC18F452\n\nOutput Files:\n    XREF file:   main.xsym\n";

}  // namespace

TEST_F(MenuTest, F1OnUseDelayOpensItsTopicAndOnAnEmptyLineTheIndex) {
    QevWindows& w = openStaged(kNoHold, "main.c", "#use delay(clock=20000000)\n   #use  delay(clock=1)\n\nprintf\n");
    SyntaxEditor* editor = w.main().notebook()->ActiveEditor();
    ASSERT_NE(editor, nullptr);
    const auto caretAt = [&](int block, int column) { editor->setCaretPosition({block + 1, column + 1}); };
    // A window's shortcuts work only while it is the active window, so the key presses have to
    // wait for the activation or F1 could be lost.
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &w.main(); }));
    const std::pair<std::pair<int, int>, const char*> cases[] = {
        {{0, 7}, "_USE_delay.htm"},                            // in "delay"
        {{0, 1}, "_USE_delay.htm"},                            // on "#use"
        {{1, 4}, "_USE_delay.htm"},                            // indented, two blanks
        {{3, 2}, "printf.htm"},     {{2, 0}, "keywords.htm"},  // an empty line: the index
    };
    for (const auto& [at, page] : cases) {
        // Emptied for each row, so a size of 1 below means that this key press opened exactly one
        // page.
        urls.clear();
        caretAt(at.first, at.second);
        QTest::keyClick(editor, Qt::Key_F1);
        ASSERT_EQ(urls.size(), 1u) << page;
        EXPECT_TRUE(urls[0].ends_with(page)) << urls[0];
    }
    // "Last Error" before any compile does nothing.
    urls.clear();
    w.main().action(QStringLiteral("LastError1"))->trigger();
    EXPECT_TRUE(urls.empty());
}

TEST_F(MenuTest, ToolsStartTheUtilitiesAndNameAMissingOne) {
    QevWindows& w = openStaged(kNoHold, "main.c", "void main() {}\n");
    w.main().action(QStringLiteral("DeviceEditor1"))->trigger();
    w.main().action(QStringLiteral("DeviceSelector1"))->trigger();
    ASSERT_EQ(launcher.started.size(), 2u);
    EXPECT_EQ(launcher.started[0].program, kStage + "utils/devforge");
    EXPECT_TRUE(launcher.started[0].arguments.empty());
    EXPECT_EQ(launcher.started[1].program, kStage + "utils/devforge");
    // Both commands start the same program; the argument "+S" alone tells the selector from the
    // editor, which is started without arguments.
    EXPECT_EQ(launcher.started[1].arguments, std::vector<std::string>{"+S"});
    presenter.messages.clear();
    w.main().action(QStringLiteral("NumericConverter1"))->trigger();
    w.main().action(QStringLiteral("SerialPortMonitor1"))->trigger();
    // The count is still the 2 of the earlier commands: a missing program is reported by its full
    // path and the launcher is not asked to start it.
    EXPECT_EQ(launcher.started.size(), 2u);
    EXPECT_EQ(presenter.messages,
              (std::vector<std::string>{"Error: Cannot find program: " + kStage + "utils/numconv",
                                        "Error: Cannot find program: " + kStage + "sermix/sermix"}));
}

TEST_F(MenuTest, InternetPagesComeFromOneSiteAndTheHelpFileFollowsTheCompiler) {
    QevWindows& w = openStaged(kNoHold, "main.c", "void main() {}\n");
    urls.clear();
    w.main().action(QStringLiteral("Compilernews1"))->trigger();
    w.main().action(QStringLiteral("ViewRecentChanges1"))->trigger();
    EXPECT_EQ(urls, (std::vector<std::string>{"https://www.example.com/news.shtml",
                                              "https://www.example.com/cgi-bin/update.cgi?software=VERSIONS"}));
    // The help folder has to follow within setCurrentIndex, through the change signal of the box,
    // as no events are processed before the next check. Switching back to PIC18 below shows that
    // it works in both directions.
    w.main().compilerBox()->setCurrentIndex(w.main().compilerBox()->findText(QStringLiteral("Scenix SX")));
    EXPECT_EQ(help->helpFolder(), kStage + "mivc/qow/");
    w.main().compilerBox()->setCurrentIndex(w.main().compilerBox()->findText(QStringLiteral("Microchip PIC18")));
    EXPECT_EQ(help->helpFolder(), kStage + "mivc/zulc/");
}

TEST_F(MenuTest, DebugPrerequisitesOfACoffBuildWithIcdAskNothing) {
    QevWindows& w = openFake(kNoHold, "", {"qoi"});
    file("proj/main.sym", kCoffWithIcd);
    file("proj/main.lst", "listing\n");
    // QAction::trigger() has no effect on a disabled action, so the states are refreshed by hand
    // once the listing is on disk; otherwise Enable could stay disabled and the recorder empty.
    w.main().UpdateCommandStates(1);  // a listing enables the debugger
    presenter.messages.clear();
    w.main().action(QStringLiteral("ActionDbgEnable"))->trigger();
    EXPECT_TRUE(presenter.messages.empty());
    EXPECT_EQ(counter.compiles, 0);
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"start"});
    // While a session runs, Enable does nothing; the run controls reach the debugger.
    recorder.debugging = true;
    w.main().action(QStringLiteral("ActionDbgEnable"))->trigger();
    w.main().action(QStringLiteral("ActionDbgRun"))->trigger();
    w.main().action(QStringLiteral("ActionDbgStep"))->trigger();
    w.main().action(QStringLiteral("DbgWinShowAll"))->trigger();
    w.main().action(QStringLiteral("DbgWinHideAll"))->trigger();
    // The single "start" comes from the first Enable, so the second one added nothing. Show All
    // asks for the windows 0 to 10 in rising order, one call for each, while Hide All is one call
    // for the lot.
    EXPECT_EQ(recorder.calls,
              (std::vector<std::string>{"start", "run", "step", "show0", "show1", "show2", "show3", "show4", "show5",
                                        "show6", "show7", "show8", "show9", "show10", "hide"}));
    EXPECT_EQ(w.main().action(QStringLiteral("ActionDbgRun"))->shortcut(), QKeySequence(Qt::Key_F5));
}

TEST_F(MenuTest, TwoYesAnswersRecompileOnceWithCoffAndTheDebugBuild) {
    QevWindows& w = openFake(kNoHold, "", {"qoi"});
    file("proj/main.sym", kNeither);
    presenter.messages.clear();
    // The answers are queued in the order of the questions: the first accepts the switch of the
    // debug format, the second the ICD build.
    presenter.answers = {MessageAnswer::Yes, MessageAnswer::Yes};
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &w.main(); }));
    // Calls the check directly instead of the Enable command, so its result can be tested: true
    // means that a session may start, here after the recompile.
    EXPECT_TRUE(w.menus().CheckDebugPrerequisites());
    ASSERT_EQ(presenter.messages.size(), 2u);
    EXPECT_TRUE(presenter.messages[0].starts_with("Qev: The debugger only supports the Expanded COD format or COFF."));
    EXPECT_TRUE(presenter.messages[1].starts_with("Qev: Your code does not have ICD mode enable."));
    // The two changes are gathered first and then compiled together; a compile for each Yes would
    // give 2.
    EXPECT_EQ(counter.compiles, 1);
    EXPECT_EQ(ArgumentOf(proj("fake-args.txt"), 6), "4");                      // COFF
    // The argument is a decimal number made of bits. The mask looks at one bit and leaves the
    // others free, so 64 and 65 would both pass.
    EXPECT_EQ(std::stoi(ArgumentOf(proj("fake-args.txt"), 11)) & 0x40, 0x40);  // the debug build
    // The forced debug build holds for this one compile and is switched off afterwards, whereas
    // the COFF format checked next stays selected in the file formats.
    EXPECT_FALSE(w.main().state().forceDebugBuild);
    EXPECT_EQ(w.fileFormats().formats().debugFormat, FileFormats::kDebugCoff);
}

TEST_F(MenuTest, ANoToEitherQuestionMeansNoRecompileAndNoSession) {
    QevWindows& w = openFake(kNoHold, "", {"qoi"});
    file("proj/main.sym", kNeither);
    // Both mixed pairs are tried because one No is enough to call the session off. Two messages
    // are expected in either round, so a No to the first question does not skip the second.
    for (const auto& answers : {std::deque<MessageAnswer>{MessageAnswer::Yes, MessageAnswer::No},
                                std::deque<MessageAnswer>{MessageAnswer::No, MessageAnswer::Yes}}) {
        presenter.messages.clear();
        presenter.answers = answers;
        // Goes through the command this time, so that the empty recorder also proves that no
        // session was started after the refusal.
        w.menus().ActionDbgEnableExecute();
        EXPECT_EQ(presenter.messages.size(), 2u);
        EXPECT_EQ(counter.compiles, 0);
        EXPECT_TRUE(recorder.calls.empty());
    }
    // Without a symbol file the project must be compiled first.
    std::filesystem::remove(proj("main.sym"));
    presenter.messages.clear();
    // With no symbol file there are no facts to ask about, so the check fails with one error
    // message and no question.
    EXPECT_FALSE(w.menus().CheckDebugPrerequisites());
    EXPECT_EQ(presenter.messages, std::vector<std::string>{"Error: Project must be compiled first."});
    // A symbol file without compiler settings needs nothing.
    file("proj/main.sym", "Project Files:\n    main.c\n");
    EXPECT_TRUE(w.menus().CheckDebugPrerequisites());
}
