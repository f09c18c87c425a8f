/*
 * Runs the main window through whole sessions and checks what the user would meet: pages, window
 * geometry, questions, status panels and the settings file. The settings file has to be written
 * before the window is built and read back after it has closed, because closing is what saves it.
 * Questions go to a presenter that takes its replies from the `answers` queue and records the
 * wording in `messages`, so a test can check both the outcome and the order of asking. The window,
 * settings and presenter belong to the fixture; a test that hands the window a local debugger or
 * presenter destroys the window before that local goes.
 */
#include "AboutBox.h"
#include "CompileDriver.h"
#include "HelpTopics.h"
#include "IniFile.h"
#include "MainStatusBar.h"
#include "PrintTarget.h"
#include "QevWindows.h"
#include "ToolbarManager.h"
#include "TraceLog.h"
#include "ErrorList.h"
#include "OutputWindow.h"
#include "ModalWindows.h"
#include "QtMessagePresenter.h"
#include "ShellTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <filesystem>

using namespace zul;
using namespace zul::testing;

namespace {

// The names of the sections of a settings file, in file order.
std::vector<std::string> Sections(const std::string& path) {
    // Reads the file afresh from disk, so the result shows what was really saved. A failed load is
    // not reported here; the caller's comparison has to catch it.
    IniFile ini(path);
    ini.load();
    return ini.sections();
}

// Hands the event straight to `target` and returns once it is handled. Building the event by hand
// allows an auto-repeat press or a press without its release, which a simulated key click would
// not give. `sendEvent` does not take ownership, so the event can live on the stack.
void PressEscape(QWidget* target, bool autoRepeat, QEvent::Type type = QEvent::KeyPress) {
    QKeyEvent key(type, Qt::Key_Escape, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(target, &key);
}

}  // namespace

TEST_F(ShellTest, AFirstStartWithAnEmptySettingsFileUsesTheDefaultsAndWritesTheKeysInOrder) {
    writeIni("");
    MainWindow& w = start();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("QEV C Compiler IDE"));
    EXPECT_TRUE(w.isMaximized());
    // Below the maximized state (and where no window manager maximizes it) the window takes most of
    // the screen, centred.
    const QRect screen = w.screen()->availableGeometry();
    // The normal geometry is the size the window would return to from the maximized state. The
    // product is taken before the division, as integers: a free area of 1000 x 801 gives 850 x
    // 680, the fraction being dropped.
    EXPECT_EQ(w.normalGeometry().size(), QSize(screen.width() * 85 / 100, screen.height() * 85 / 100));
    // Integer centres can be off by a pixel on each axis when sizes are odd, hence the allowance
    // of two in total.
    EXPECT_LE((w.normalGeometry().center() - screen.center()).manhattanLength(), 2);
    EXPECT_EQ(w.compilerBox()->currentText(), QStringLiteral("Microchip 14 bit"));
    EXPECT_EQ(w.compilerBox()->count(), 6);
    // The two folders are joined by a semicolon. `install` is put directly before each name, so it
    // has to end with a slash.
    EXPECT_EQ(w.state().includeList, install + "devices/;" + install + "drivers/");
    EXPECT_EQ(w.notebook()->count(), 0);
    EXPECT_TRUE(w.outputWindow()->isVisible());
    EXPECT_TRUE(w.debugWindow()->isVisible());
    // The editor keeps most of the window: the Output list shows several lines, the Debug window
    // less than half of the width.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.outputForm()->errorList()->height() > 0; }));
    // Gives the event loop time to finish laying out the docks; sizes read too early would be
    // those of a passing state.
    QTest::qWait(50);
    // Measured in lines of the list's own font, so the check does not depend on the font size:
    // with a line spacing of 16 the viewport needs at least 80 pixels.
    EXPECT_GE(w.outputForm()->errorList()->viewport()->height(),
              5 * w.outputForm()->errorList()->fontMetrics().lineSpacing());
    EXPECT_LT(w.debugWindow()->width(), w.width() / 2);
    SaveGrab(w, QStringLiteral("main-window-first-start"));
    // Panel 2 takes three quarters of what panels 0 and 1 leave.
    const MainStatusBar* bar = w.mainStatusBar();
    EXPECT_EQ(bar->panelWidth(2), MainStatusBar::Panel2Width(bar->width(), 75, 75));

    // The settings are written during the close, so everything about the file is checked after it.
    w.close();
    // Comparing whole vectors fixes the order as well as the names. A section added to the saved
    // settings has to be added here, at its place.
    EXPECT_EQ(Sections(iniPath()), (std::vector<std::string>{"qevform", "lastproject", "MRU", "MRUP", "editoptions",
                                                             "openfiles", "default", "compiler"}));
    IniFile written(iniPath());
    ASSERT_TRUE(written.load());
    // A maximized window saves 2 here; one closed at its normal size saves 0, as the size and
    // place test below shows.
    EXPECT_EQ(written.readString("qevform", "size"), "2");
    EXPECT_FALSE(written.valueExists("qevform", "top"));  // maximized: no normal geometry
    // With no page open only the fixed keys are there; open files would add entries such as f1.
    EXPECT_EQ(written.keys("openfiles"), (std::vector<std::string>{"count", "projectfile", "currentfile"}));
    // The index counts from zero, so the default compiler is the second entry of the box.
    EXPECT_EQ(written.readString("compiler", "index"), "1");
    EXPECT_EQ(written.readString("default", "includes"), w.state().includeList);
    EXPECT_EQ(written.readString("editoptions", "recall"), "0");
}

TEST_F(ShellTest, WithRecallTheNextStartReopensTheFilesTheMainFileAndTheActivePage) {
    // Compiler 2 differs from the default of 1, so finding it after the start proves that it came
    // from the settings.
    writeIni(std::string(kFontSettings) + "[editoptions]\nrecall=1\n[compiler]\nindex=2\n");
    const std::string a = file("src/a.c", "void main(void) {}\n");
    const std::string b = file("src/b.h", "#define B 1\n");
    const std::string c = file("src/notes.txt", "notes\n");
    {
        // The braces end the first session's reference, so nothing below can touch the closed
        // window by mistake.
        MainWindow& w = start();
        EXPECT_EQ(w.compilerBox()->currentText(), QStringLiteral("Microchip PIC18"));
        for (const std::string& f : {a, b, c}) ASSERT_GE(w.OpenFileByType(Q(f), false), 0);
        EXPECT_EQ(w.state().mainFilePath(), a);  // the first file opened
        // Without this call the main file would stay a.c, the first one opened. Choosing another
        // makes the check after the restart depend on the saved value.
        w.SetMainFile(Q(b));
        w.notebook()->setCurrentIndex(2);
        w.close();
    }
    MainWindow& w = start();
    ASSERT_EQ(w.notebook()->count(), 3);
    EXPECT_EQ(w.notebook()->FileNameAt(0), Q(a));
    EXPECT_EQ(w.notebook()->FileNameAt(2), Q(c));
    EXPECT_EQ(w.state().mainFilePath(), b);
    EXPECT_EQ(w.notebook()->currentIndex(), 2);
    // Panel 3 shows the main file without folder and extension: src/b.h gives "b".
    EXPECT_EQ(w.mainStatusBar()->panelText(3), QStringLiteral("b"));
    EXPECT_EQ(w.compilerBox()->currentIndex(), 2);
    // The editor type is chosen anew when the file is reopened: a .txt page is a plain text
    // editor, while a .c page gets syntax colouring.
    EXPECT_EQ(w.notebook()->EditorAt(2)->editorType(), EditorType::TextEditor);
}

TEST_F(ShellTest, AFileOnTheCommandLineIsOpenedInsteadOfTheRecalledFiles) {
    const std::string recalled = file("old.c", "");
    const std::string given = file("blink.c", "");
    // The recalled file exists and recall is on, so the only reason for it not to open is the file
    // given on the command line.
    writeIni("[editoptions]\nrecall=1\n[openfiles]\ncount=1\nf1=" + recalled + "\n");
    // The window is built but not yet shown: FormShow opens the files, so the command line file
    // has to be set between the two calls.
    MainWindow& w = make();
    w.setCommandLineFile(Q(given));
    w.FormShow();
    ASSERT_EQ(w.notebook()->count(), 1);
    EXPECT_EQ(w.notebook()->FileNameAt(0), Q(given));
    EXPECT_EQ(w.state().mainName(), "blink");
}

TEST_F(ShellTest, SettingsThatCannotBeWrittenWhereTheyWereReadGoToThePerUserFile) {
    const std::string installed = folder.writeFile("install/mivc/qev.ini", "[compiler]\nindex=0\n");
    // Stands in for the function that writes the settings. It refuses just the installed path and
    // passes other paths to the real writer, so the test does not depend on folder permissions.
    auto refuseInstall = [&](const std::string& path, const std::string& text, std::string* error) {
        if (path == installed) {
            // The caller may pass no place for the error text, so the pointer is checked before it
            // is used.
            if (error) *error = "read-only install folder";
            return false;
        }
        return writeFileAtomically(path, text, error);
    };
    // The first path is the one read at the start; the second is where the settings go when the
    // first refuses the write. The environment below takes a plain pointer to this object, so it
    // has to be created first.
    settings = std::make_unique<SettingsFile>(installed, iniPath(), refuseInstall);
    ShellEnvironment environment{install, settings.get(), &presenter, &dialogs, &debugger};
    window = std::make_unique<MainWindow>(environment);
    window->FormShow();
    // Index 0 is not the default, so this shows that the installed file was read before its write
    // was refused.
    EXPECT_EQ(window->compilerBox()->currentIndex(), 0);
    window->close();
    IniFile written(iniPath());
    ASSERT_TRUE(written.load());
    EXPECT_EQ(written.readString("compiler", "index"), "0");
    EXPECT_EQ(written.readString("qevform", "size"), "2");
    // Turning to the other file happens without a word to the user.
    EXPECT_TRUE(presenter.messages.empty());
}

// The main window opens where and as large as it was when the IDE was closed; a maximized one opens
// maximized with its normal size kept below.
TEST_F(ShellTest, TheWindowOpensAtTheSizeAndPlaceItWasClosedAt) {
    writeIni("");
    MainWindow& first = start();
    ASSERT_TRUE(first.isMaximized());
    EXPECT_TRUE(first.fillsScreen());
    const QRect screen = first.screen()->availableGeometry();
    // Lies inside the free area on every side, so there is no reason to move or shrink it. On a
    // 1280 x 800 screen at the origin it is 1180 x 710 at (30, 20), leaving 70 pixels on the right
    // and below.
    const QRect sized(screen.left() + 30, screen.top() + 20, screen.width() - 100, screen.height() - 90);
    // The window leaves the maximized state first, so that the rectangle set next applies to a
    // normal window and is what the close saves.
    first.showNormal();
    first.setGeometry(sized);
    first.close();
    IniFile written(iniPath());
    ASSERT_TRUE(written.load());
    EXPECT_EQ(written.readString("qevform", "size"), "0");
    EXPECT_EQ(written.readString("qevform", "width"), std::to_string(sized.width()));

    MainWindow& second = start();
    EXPECT_FALSE(second.isMaximized());
    EXPECT_EQ(second.geometry(), sized);
    SaveGrab(second, QStringLiteral("main-window-restored"));
    second.showMaximized();
    // Maximizing may take effect only after some events have been handled, so the test waits
    // before it closes the window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.fillsScreen(); }));
    second.close();
    ASSERT_TRUE(written.load());
    EXPECT_EQ(written.readString("qevform", "size"), "2");
    // The width of the earlier normal session is still there although this one ended maximized. On
    // a first start there was no normal geometry to keep, and no key was written.
    EXPECT_EQ(written.readString("qevform", "width"), std::to_string(sized.width()));
    MainWindow& third = start();
    EXPECT_TRUE(third.isMaximized());
    EXPECT_TRUE(third.fillsScreen());
}

TEST_F(ShellTest, ClosingWhileDebuggingWaitsUntilTheSessionHasEnded) {
    FakeDebugger debug;
    debug.debugging = true;
    MainWindow& w = start(&debug);
    // The close only asks the debugger to stop and is itself put off. The window goes when the
    // session reports its end, and the settings are saved then, not before.
    w.close();
    EXPECT_TRUE(debug.stopAsked);
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(QFileInfo::exists(Q(iniPath())));  // nothing saved yet
    debug.EndSession();
    // The window may close only after EndSession has returned, through the event loop, so its
    // going is waited for.
    EXPECT_TRUE(WaitUntil([&] { return !w.isVisible(); }));
    EXPECT_TRUE(QFileInfo::exists(Q(iniPath())));
}

// Leaving the IDE asks about every changed page before anything is saved or closed; when one of them
// cannot be saved the IDE stays open with every page, those not saved with their text unchanged.
// Answering No then lets it close.
TEST_F(ShellTest, ExitingStaysOpenWhenAChangedPageCannotBeSaved) {
    // A way of leaving the IDE. Both have to give the same result, so the whole scenario runs once
    // for each. The lambdas capture nothing, which lets them be stored as plain function pointers.
    struct Road {
        const char* name;
        void (*leave)(MainWindow&);
    };
    const Road roads[] = {
        {"window close", [](MainWindow& w) { w.close(); }},
        {"File > eXit", [](MainWindow& w) { w.action(QStringLiteral("ActionFileExit"))->trigger(); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        std::filesystem::remove_all(folder / "gone");
        const std::string saved = file("saved.c", "int s;\n");
        const std::string doomed = file("gone/d.c", "int d;\n");
        const std::string after = file("after.c", "int a;\n");
        MainWindow& w = start();
        for (const std::string& f : {saved, doomed, after}) ASSERT_GE(w.OpenFileByType(Q(f), false), 0);
        QevNotebook& book = *w.notebook();
        // The caret of a newly opened page is at the start, so the text lands before the first
        // line, and each page becomes modified.
        for (int i = 0; i < book.count(); ++i) book.EditorAt(i)->insertPlainText(QStringLiteral("// new\n"));
        // With its folder gone, gone/d.c has nowhere to be written, which makes the save of the
        // middle page fail.
        std::filesystem::remove_all(folder / "gone");
        presenter.messages.clear();
        // Two answers for three questions: saved.c and gone/d.c get Yes. The queue is then used
        // up, so the question about after.c, and those of the second attempt, get the fake's own
        // reply, which has to act as No for the window to close below.
        presenter.answers = {MessageAnswer::Yes, MessageAnswer::Yes};
        road.leave(w);
        QApplication::processEvents();
        EXPECT_TRUE(w.isVisible());
        // Saving goes in page order, so the page before the failing one is already on disk when
        // the exit is called off.
        EXPECT_EQ(readFile(saved), "// new\nint s;\n");
        ASSERT_EQ(book.count(), 3);
        EXPECT_FALSE(book.EditorAt(0)->document()->isModified());
        EXPECT_EQ(book.FileNameAt(1), Q(doomed));
        EXPECT_EQ(book.FileNameAt(2), Q(after));
        for (int i = 0; i < book.count(); ++i) {
            // Only page 0 was saved; pages 1 and 2 still carry their changes.
            EXPECT_EQ(book.EditorAt(i)->document()->isModified(), i > 0);
            EXPECT_TRUE(book.EditorAt(i)->toPlainText().startsWith(QStringLiteral("// new\n")));
        }
        // Three questions, then one error. The question about after.c coming before the error
        // shows that saving began only after the last answer.
        ASSERT_EQ(presenter.messages.size(), 4u);
        EXPECT_EQ(presenter.messages[2], "Confirm: Save changes to " + after);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // "starts with" test; the reason that follows in the message is left open.
        EXPECT_EQ(presenter.messages[3].rfind("Error: Cannot save " + doomed, 0), 0u);

        // No discards the changes: the IDE closes and the files stay as they were.
        road.leave(w);
        EXPECT_TRUE(WaitUntil([&] { return !w.isVisible(); }));
        EXPECT_EQ(book.count(), 0);
        EXPECT_EQ(readFile(after), "int a;\n");
    }
}

// Leaving asks every question before anything of leaving happens. One question called off keeps it
// all: no file saved (not even one answered Yes before), no settings written, the debug session on.
// Once every question is answered, the pages answered Yes are saved, and only then the session is
// stopped; the close after its end does not ask again about a page answered No whose text stayed the
// same, but does about one typed into meanwhile.
TEST_F(ShellTest, LeavingAsksEveryQuestionBeforeTheDebugSessionOrAnyFileIsTouched) {
    // Both rounds are the same up to the moment the session is being stopped; only there does the
    // second one type into a page.
    for (const bool typedWhileStopping : {false, true}) {
        SCOPED_TRACE(typedWhileStopping ? "typed while the session stops" : "left alone");
        FakeDebugger debug;
        debug.debugging = true;
        const std::string a = file("a.c", "int a;\n");
        const std::string b = file("b.c", "int b;\n");
        MainWindow& w = start(&debug);
        for (const std::string& f : {a, b}) ASSERT_GE(w.OpenFileByType(Q(f), false), 0);
        QevNotebook& book = *w.notebook();
        for (int i = 0; i < 2; ++i) book.EditorAt(i)->insertPlainText(QStringLiteral("// new\n"));
        presenter.messages.clear();

        // The first question is answered Yes and the second called off. The Yes must then have no
        // effect, which the unchanged a.c below proves.
        presenter.answers = {MessageAnswer::Yes, FakePresenter::kEscaped};
        w.close();
        QApplication::processEvents();
        EXPECT_EQ(presenter.messages,
                  (std::vector<std::string>{"Confirm: Save changes to " + a, "Confirm: Save changes to " + b}));
        EXPECT_TRUE(w.isVisible());
        EXPECT_FALSE(debug.stopAsked);
        EXPECT_EQ(readFile(a), "int a;\n");
        EXPECT_EQ(readFile(b), "int b;\n");
        ASSERT_EQ(book.count(), 2);
        EXPECT_TRUE(book.EditorAt(0)->document()->isModified());
        EXPECT_FALSE(QFileInfo::exists(Q(iniPath())));

        presenter.messages.clear();
        // Now every question has an answer: a.c is to be saved and b.c to be given up.
        presenter.answers = {MessageAnswer::Yes, MessageAnswer::No};
        w.close();
        EXPECT_EQ(presenter.messages.size(), 2u);
        // At this point a.c is saved and the stop has been asked for, but the pages are still open
        // and no settings exist: those wait for the end of the session.
        EXPECT_EQ(readFile(a), "// new\nint a;\n");
        EXPECT_TRUE(debug.stopAsked);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(book.count(), 2);
        EXPECT_FALSE(QFileInfo::exists(Q(iniPath())));

        // The new text makes the earlier No for b.c out of date, as it was given for other
        // contents.
        if (typedWhileStopping) book.EditorAt(1)->insertPlainText(QStringLiteral("// more\n"));
        // Serves the extra question of the round with typing; in the other round nothing asks for
        // it.
        presenter.answers = {MessageAnswer::No};
        debug.EndSession();
        EXPECT_TRUE(WaitUntil([&] { return !w.isVisible(); }));
        // The list was cleared before the second close, which asked twice. The close after the
        // session adds a third question only when b.c was typed into.
        EXPECT_EQ(presenter.messages.size(), typedWhileStopping ? 3u : 2u);
        if (typedWhileStopping) {
            EXPECT_EQ(presenter.messages.back(), "Confirm: Save changes to " + b);
        }
        EXPECT_EQ(book.count(), 0);
        EXPECT_EQ(readFile(b), "int b;\n");
        EXPECT_TRUE(QFileInfo::exists(Q(iniPath())));
        // The window holds a pointer to this round's `debug`, so it has to go before the round
        // ends. Removing the settings file lets the next round check again that nothing is written
        // too early.
        properties.reset();
        window.reset();
        std::filesystem::remove(iniPath());
    }
}

// The real message box: Escape, or closing the box, on "Save changes to ..." calls File > eXit and
// File > Close off; the window stays with the typed text and the file stays as it was.
TEST_F(ShellTest, EscapeOnTheRealSaveQuestionKeepsTheWindowAndTheText) {
    QtMessagePresenter boxes;
    // Set before start(), so that the window is built with the real message box instead of the
    // fake.
    presenterInUse = &boxes;
    const std::string path = file("e.c", "void main(void) {}\n");
    MainWindow& w = start();
    boxes.setParent(&w);
    ASSERT_GE(w.OpenFileByType(Q(path), false), 0);
    SyntaxEditor* editor = w.notebook()->ActiveEditor();
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral("int typed;"));
    // Kept as the editor shows it after typing, for comparison after each attempt.
    const QString typed = editor->toPlainText();
    ASSERT_TRUE(typed.startsWith(QStringLiteral("int typed;")));
    struct Way {
        const char* command;
        bool escape;  // else the box is closed
    };
    // Each command is called off in both ways, on the same window and page, so anything an earlier
    // attempt changed would show in the later ones.
    const Way ways[] = {
        {"ActionFileExit", true}, {"ActionFileExit", false}, {"ActionFileClose", true}, {"ActionFileClose", false}};
    for (const Way& way : ways) {
        SCOPED_TRACE(std::string(way.command) + (way.escape ? " Escape" : " closed"));
        bool asked = false;
        // Armed before the command is triggered, because the trigger does not return while the box
        // is open. A failed assertion leaves only this lambda; `asked` then stays false and the
        // check after the command reports it.
        OnNextModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            asked = true;
            EXPECT_EQ(box->text(), Q("Save changes to " + path));
            if (way.escape) {
                SaveGrab(*box, QStringLiteral("save-question"));
                QTest::keyClick(box, Qt::Key_Escape);
            } else {
                box->close();
            }
            // A box still open would block the test for good. Yes ends it, and as that saves the
            // page, the file check below fails instead.
            if (box->isVisible()) box->button(QMessageBox::Yes)->click();  // the test must end
        });
        w.action(Q(way.command))->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(asked);
        EXPECT_TRUE(w.isVisible());
        ASSERT_EQ(w.notebook()->count(), 1);
        EXPECT_EQ(w.notebook()->ActiveEditor(), editor);
        EXPECT_EQ(editor->toPlainText(), typed);
        EXPECT_TRUE(editor->document()->isModified());
        EXPECT_EQ(readFile(path), "void main(void) {}\n");
        EXPECT_FALSE(QFileInfo::exists(Q(iniPath())));
    }
    SaveGrab(w, QStringLiteral("exit-called-off"));
    // The window uses `boxes`, a local that ends with this test body, while the fixture's members
    // live longer. So the window is destroyed here.
    properties.reset();
    window.reset();
}

TEST_F(ShellTest, ActivationAsksOncePerChangedPageNoKeepsTheTextYesReloads) {
    const std::string a = file("a.c", "int a;\n");
    const std::string b = file("b.c", "int b;\n");
    const std::string c = file("c.c", "int c;\n");
    MainWindow& w = start();
    for (const std::string& f : {a, b, c}) w.OpenFileByType(Q(f), false);
    SyntaxEditor* editA = w.notebook()->EditorAt(0);
    editA->moveCursor(TextCursor::End);
    // Only a.c differs in the editor too, which is what changes the wording of its question.
    editA->insertPlainText(QStringLiteral("// edited\n"));
    // Another program saves a.c and b.c while the IDE is in the background.
    for (const std::string& f : {a, b}) {
        // writeFile takes a path below the test folder, so the folder's own path is cut off the
        // front.
        folder.writeFile(f.substr(folder.path().size()), "int changed;\n");
        // Both writes may fall within the resolution of the file system's clock. Moving the time
        // on by five seconds makes the change visible for certain.
        std::filesystem::last_write_time(f, std::filesystem::last_write_time(f) + std::chrono::seconds(5));
    }
    presenter.answers = {MessageAnswer::No, MessageAnswer::Yes};

    // The application comes back from the background (the offscreen platform has no other
    // application to switch to, so the test raises the signal the platform raises).
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_TRUE(presenter.messages.empty());
    emit qApp->applicationStateChanged(Qt::ApplicationActive);

    // Three pages are open but c.c was not touched on disk, so it gets no question.
    ASSERT_EQ(presenter.messages.size(), 2u);
    EXPECT_EQ(presenter.messages[0],
              "Confirm: Disk copy of " + a +
                  " has changed, CHANGES HAVE BEEN MADE TO THE EDITOR COPY AS WELL, Reload from disk?");
    EXPECT_EQ(presenter.messages[1], "Confirm: Disk copy of " + b + " has changed, Reload from disk?");
    EXPECT_EQ(editA->toPlainText(), QStringLiteral("int a;\n// edited\n"));
    EXPECT_EQ(w.notebook()->EditorAt(1)->toPlainText(), QStringLiteral("int changed;\n"));
    EXPECT_EQ(w.notebook()->EditorAt(2)->toPlainText(), QStringLiteral("int c;\n"));
    // Asked once: the next activation has nothing to ask.
    w.qevActivated();
    // The text of a.c still differs from its disk copy after the No, yet the same change is not
    // asked about again.
    EXPECT_EQ(presenter.messages.size(), 2u);
}

TEST_F(ShellTest, EscapeClosesTheOutputWindowOnceWhileTheKeyIsHeld) {
    MainWindow& w = start();
    ASSERT_TRUE(w.outputWindow()->isVisible());
    // The first press closes the window and marks the key as held. Until a release arrives further
    // presses do nothing, so the window shown again stays open; after the release the next press
    // closes it.
    PressEscape(&w, false);
    EXPECT_FALSE(w.outputWindow()->isVisible());
    w.outputWindow()->show();
    PressEscape(&w, true);   // auto-repeat of the held key
    PressEscape(&w, false);  // a second press without a release: still the same press
    EXPECT_TRUE(w.outputWindow()->isVisible());
    PressEscape(&w, false, QEvent::KeyRelease);
    PressEscape(&w, false);
    EXPECT_FALSE(w.outputWindow()->isVisible());
    // The "Output Messages" check follows the window on the next idle pass.
    w.qevIdleHandler();
    EXPECT_FALSE(w.action(QStringLiteral("erroraction"))->isChecked());
    // The action was unchecked by the idle pass, so triggering it turns it on and shows the
    // window.
    w.action(QStringLiteral("erroraction"))->trigger();
    EXPECT_TRUE(w.outputWindow()->isVisible());
}

TEST_F(ShellTest, TheWindowWithTwoPagesAndItsStatusBar) {
    writeIni(kFontSettings);
    const std::string main =
        file("blink.c", "#include <18F452.h>\n#use delay(clock=20000000)\n\n"
                        "/* Blinks the LED on B0. */\nvoid main(void)\n{\n   while (TRUE) {\n"
                        "      output_toggle(PIN_B0);   // toggle\n      delay_ms(500);\n   }\n}\n");
    const std::string header = file("lcd.h", "#define LCD_ROWS 2\n");
    MainWindow& w = start();
    // The header is opened first and would become the main file by default; SetMainFile then has
    // to replace it, which panel 3 shows.
    w.OpenFileByType(Q(header), false);
    w.OpenFileByType(Q(main), false);
    w.SetMainFile(Q(main));
    SyntaxEditor* editor = w.notebook()->ActiveEditor();
    ASSERT_NE(editor, nullptr);
    // The pair and the text of panel 0 have the same order and counting: {8, 7} reads "8:7".
    editor->setCaretPosition({8, 7});
    QTest::qWait(50);
    EXPECT_EQ(w.mainStatusBar()->panelText(0), QStringLiteral("8:7"));
    EXPECT_EQ(w.mainStatusBar()->panelText(2), QStringLiteral("blink.c"));
    EXPECT_EQ(w.mainStatusBar()->panelText(3), QStringLiteral("blink"));
    EXPECT_EQ(w.notebook()->tabText(0), QStringLiteral("lcd.h"));
    EXPECT_EQ(w.notebook()->tabText(1), QStringLiteral("blink.c"));
    EXPECT_EQ(editor->editorType(), EditorType::SyntaxColoringEditor);
    const QImage image = SaveGrab(w, QStringLiteral("main-window-two-pages"));
    // The grab is in device pixels while the window's size is in logical ones: 800 x 600 at a
    // ratio of 2 gives 1600 x 1200.
    EXPECT_EQ(image.size(), w.size() * w.devicePixelRatio());

    // A compile error shows in red in panel 2 until the caret moves.
    w.ShowCompileError(QStringLiteral("Undefined identifier   PIN_B9"));
    QTest::qWait(20);
    SaveGrab(*w.mainStatusBar(), QStringLiteral("main-window-status-error"));
    const QRect panel = w.mainStatusBar()->findChild<QWidget*>(QStringLiteral("panel2"))->geometry();
    const QImage bar = w.mainStatusBar()->grab().toImage();
    EXPECT_EQ(QColor(bar.pixel(panel.left() + 5, panel.center().y())), QColor(255, 0, 0));
    // Moving the caret is what ends the error state; panel 2 goes back to the name of the file.
    editor->setCaretPosition({9, 1});
    EXPECT_FALSE(w.state().errorShown);
    EXPECT_EQ(w.mainStatusBar()->panelText(2), QStringLiteral("blink.c"));
}

TEST_F(ShellTest, TheAboutBoxAsksEveryCompilerWithoutAMessageBox) {
    CompileDriver driver(std::string(ZUL_STAGE_DIR) + "/dll/", presenter);
    // The box gets its version texts through a callback, so it needs no knowledge of the driver.
    // Passing false has a DLL that gives no version end as a "DLL Error" line and not as a
    // message, which the empty list below confirms.
    AboutBox box(QStringLiteral("3.190"),
                 [&](const std::string& base) { return driver.getCompilerDllVersion(base, false); });
    const QStringList lines = box.compilerLines();
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("QOI Version "))) << lines[2].toStdString();
    // The error text begins with "QOI Version " as well, so the check before this one would accept
    // it; this one rules it out.
    EXPECT_NE(lines[2], QStringLiteral("QOI Version DLL Error"));
    EXPECT_EQ(lines[3], QStringLiteral("QOR Version DLL Error"));
    EXPECT_EQ(lines[5], QStringLiteral("QOUXA Version DLL Error"));
    EXPECT_TRUE(presenter.messages.empty());
    EXPECT_EQ(box.title(), QStringLiteral("QEVI Compiler"));
    EXPECT_EQ(box.height(), 369);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    SaveGrab(box, QStringLiteral("about-box"));
}

TEST_F(ShellTest, TheStartUpCreatesItsWindowsInOrderAndTracesItsCheckpoints) {
    // The process's trace file (its folder is this test's when the test runs in a process of its own).
    const std::string trace = processTraceLog().filePath();
    std::filesystem::create_directories(std::filesystem::path(trace).parent_path());
    // Tracing is switched on before the windows are built, since checkpoints are written during
    // their construction.
    ASSERT_TRUE(SetTraceLevel(1));
    CompileDriver driver(install + "dll/", presenter);
    settings = std::make_unique<SettingsFile>(iniPath(), iniPath());
    ShellEnvironment environment{install, settings.get(), &presenter, &dialogs, &debugger};
    QevCommandLine commandLine = ParseQevCommandLine({"PRINTLINES=58", file("blink.c", "")});
    {
        // The opener only reports success, so no browser is started by the test.
        HelpTopics help(install, [](const QUrl&) { return true; });
        QevWindows windows(environment, QevServices{driver, help}, QStringLiteral("3.190"), commandLine);
        EXPECT_EQ(windows.printLines(), 58);
        // QObject keeps its children in the order they were added, so the names of the dialogs
        // that are windows of their own give the order of creation.
        QStringList names;
        for (QObject* child : windows.main().children())
            if (auto* dialog = qobject_cast<QDialog*>(child); dialog && dialog->isWindow())
                names.append(dialog->objectName());
        EXPECT_EQ(names,
                  (QStringList{"ReplaceDialog", "preferences", "fqevcomp", "fqevabout", "fqevwizard", "fqevsxwiz",
                               "fqevfif", "fqevdef", "fqevprgm", "fqevtools", "FrmEditorProperties"}));
        windows.main().FormShow();
        EXPECT_EQ(windows.main().notebook()->ActiveFileName(), Q(folder / "blink.c"));
        // The Compile menu's command has its toolbar.
        EXPECT_TRUE(windows.toolbars().IsToolbarVisible(QStringLiteral("Compile Compile")));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&windows.main()));
        SaveGrab(windows.main(), QStringLiteral("qev-start"));
        // The driver was pointed at a folder of the test installation that holds no compiler DLLs,
        // so the first line reports an error, again without a message.
        EXPECT_EQ(windows.about().compilerLines().front(), QStringLiteral("QOA Version DLL Error"));
        EXPECT_TRUE(presenter.messages.empty());
    }
    // Comes after the closing brace, so the windows are already destroyed and whatever that traced
    // is in the file.
    SetTraceLevel(0);
    // The whole file is compared: a checkpoint added, dropped or moved during start-up changes
    // this text.
    EXPECT_EQ(readFile(trace), "QEV debug file\nMA\nMB\nMC\nMD\nMG\nF\nG\nH\nJ\nQ\nR\nU\nW\nX\nME\nMF\n");
}

namespace zul::testing {
namespace {

TEST_F(ShellTest, PrinterSetupChoosesThePaperOfLaterPrintJobs) {
    MainWindow& w = start();
    QAction* setup = w.action(QStringLiteral("SetupPrinter1"));
    ASSERT_TRUE(setup);
    QMenu* fileMenu = w.menuNamed(QStringLiteral("File"));
    EXPECT_TRUE(fileMenu->actions().contains(setup));
    fileMenu->popup(w.mapToGlobal(QPoint(0, 0)));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(fileMenu));
    SaveGrab(*fileMenu, QStringLiteral("file-menu"));
    fileMenu->close();
    // Without a printer the command says so.
    w.printSetup().openPrinter = [] { return std::unique_ptr<PrintTarget>(); };
    // An empty pointer from openPrinter means that there is no printer, so the command reports
    // that and shows no dialog.
    setup->trigger();
    ASSERT_EQ(presenter.messages.size(), 1u);
    EXPECT_NE(presenter.messages[0].find("No printer is installed"), std::string::npos);

    // A printer (here one writing PDF files): A4 chosen in the set-up dialog is the paper of the
    // next Print File job.
    const QString pdf = Q(folder / "setup.pdf");
    // The path is captured by value because the function is stored in the window and called later,
    // once per print target needed.
    w.printSetup().openPrinter = [pdf] { return PrintTarget::PdfFile(pdf, 100); };
    bool setupShown = false;
    // Both dialogs of this test come through this hook. The page set-up dialog is really run,
    // while the print dialog is filled in and confirmed without being shown.
    w.printSetup().runDialog = [&](QDialog& dialog) {
        if (qobject_cast<QPageSetupDialog*>(&dialog)) {
            // The paper chosen in the dialog's list, then OK.
            setupShown = true;
            // exec() below blocks, so the choice is queued first and runs inside the dialog's own
            // event loop. With the dialog as context the call is dropped if the dialog is
            // destroyed earlier.
            QTimer::singleShot(0, &dialog, [&dialog] {
                bool chosen = false;
                // The paper list is recognised by its contents: the first box with an entry
                // starting with "A4" is taken, and -1 from the search means that a box has none.
                for (QComboBox* box : dialog.findChildren<QComboBox*>()) {
                    const int a4 = box->findText(QStringLiteral("A4"), Qt::MatchStartsWith);
                    if (a4 < 0) continue;
                    box->setCurrentIndex(a4);
                    chosen = true;
                    break;
                }
                EXPECT_TRUE(chosen);
                SaveGrab(dialog, QStringLiteral("printer-setup"));
                dialog.accept();
            });
            return dialog.exec();
        }
        // The cast is unchecked: a dialog that is not the page set-up is taken to be the print
        // dialog, so a further kind of dialog needs a branch of its own before this line.
        auto& print = static_cast<PrintFileDialog&>(dialog);
        print.FormShow();
        print.btnOKClick();
        return dialog.result();
    };
    setup->trigger();
    EXPECT_TRUE(setupShown);
    ASSERT_GE(w.OpenFileByType(Q(file("paper.c", "int paper;\n")), false), 0);
    w.action(QStringLiteral("ActionFilePrint"))->trigger();
    QProcess info;
    // Needs the pdfinfo program on the search path. If it cannot be started, waitForFinished
    // returns false and the assertion below stops the test.
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    // pdfinfo adds the paper's name in brackets to the page size, so this checks the page really
    // written and not just the setting.
    EXPECT_TRUE(text.contains(QStringLiteral("(A4)"))) << text.toStdString();
    // Still the one message about the printer: neither the set-up nor the print job added another.
    EXPECT_EQ(presenter.messages.size(), 1u);
}

}  // namespace
}  // namespace zul::testing
