// The main window driven as a person would: buttons, keys and the recent-file menu over the program's
// logic and the fake driver library.
#include "MainWindow.h"
#include "WindowFixture.h"
// after the driver interface, whose record has a field that Qt names a keyword
#include "HelpTopics.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <fstream>

using namespace zul;
using namespace zul::testing;

namespace {

struct MainWindowFixture : LogicFixture {
    void Open() {
        window = std::make_unique<IcdMainWindow>(files);
        control = std::make_unique<TControlWindow>(TControlWindow::Parts{connection,
                                                                         binding.Dbg(),
                                                                         state,
                                                                         road,
                                                                         recent,
                                                                         install.presenter,
                                                                         ini,
                                                                         install.folder.path(),
                                                                         install.folder.path(),
                                                                         {}},
                                                   *window);
        window->SetLogic(control.get());
        state.AddListener(control.get());
        window->onAdvanced = [this] { ++advancedShown; };
        window->onProductionTest = [this] { ++productionShown; };
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        connected = control->Connect(true);
        control->EnableControls(true);
    }
    std::string Panel(IControlView::Panel p) { return window->PanelLabel(p)->text().toStdString(); }
    QAbstractButton* Button(IControlView::Control c) { return window->Button(c); }
    std::unique_ptr<IcdMainWindow> window;
    std::unique_ptr<TControlWindow> control;
    bool connected = false;
    int advancedShown = 0, productionShown = 0;
};

}  // namespace

TEST(MainWindowCaption, VersionOfTheProgram) {
    AnsweredFileDialogs files;
    IcdMainWindow window(files);
    EXPECT_TRUE(window.windowTitle().startsWith("ICD Control Program   V"));
    EXPECT_EQ(window.windowTitle().count('.'), 1) << window.windowTitle().toStdString();
}

// After the automatic connection: the part, both modes, the unit's firmware with its revision and
// model, the port; Download To Target through the file dialog; Run Program and Stop Program.
TEST_F(MainWindowFixture, ConnectsDownloadsAndRuns) {
    driver->families = 4;
    driver->revision = 0x65;  // a TVKU-40, revision number 5
    state.MessageText = "Targets Supported: %t";
    state.MessageVisible = true;
    state.MessageX = 120;
    state.MessageY = 100;
    Open();
    EXPECT_EQ(window->TargetMessage()->text(), "Targets Supported: PIC18");
    ASSERT_TRUE(connected);
    EXPECT_EQ(Panel(IControlView::StatusPanel), "PIC16F877A");
    EXPECT_EQ(Panel(IControlView::ProgramModePanel), "Fast (5V only)");
    EXPECT_EQ(Panel(IControlView::EraseModePanel), "Bulk");
    EXPECT_EQ(Panel(IControlView::IcdTypePanel), "ZUL 1.25 Rev #101 for PIC18");
    EXPECT_EQ(Panel(IControlView::CommPanel), "COM1 - 115200");
    EXPECT_TRUE(Button(IControlView::CheckCommButton)->isEnabled());
    EXPECT_TRUE(Button(IControlView::RunButton)->isEnabled());

    const std::string hex = install.folder.writeFile("prog.hex", ":0400000000000000FC\n:00000001FF\n");
    files.opens = {hex};
    QTest::mouseClick(Button(IControlView::DownloadButton), Qt::LeftButton);
    EXPECT_EQ(driver->downloadCalls, 1);
    EXPECT_EQ(std::string(driver->downloadFile), hex);
    EXPECT_EQ(files.asked.at(0), kDownloadFilter);
    EXPECT_EQ(recent.Count(), 1u);
    EXPECT_TRUE(control->ControlsEnabled());

    QTest::mouseClick(Button(IControlView::RunButton), Qt::LeftButton);
    EXPECT_EQ(driver->runCalls, 1);
    EXPECT_EQ(Button(IControlView::RunButton)->text(), "Stop Program");
    QTest::keyClick(window.get(), Qt::Key_F2);  // the key does what the button does
    EXPECT_EQ(driver->haltCalls, 1);
    EXPECT_EQ(Button(IControlView::RunButton)->text(), "Run Program");
    Shot(*window, "main-window");
}

// After each download the status line under the picture says what happened: the part, the bytes and
// the check; the reason of a failure, in red; that a refused wrong-part question downloaded nothing.
TEST_F(MainWindowFixture, StatusLineTellsWhatEachDownloadDid) {
    Open();
    EXPECT_TRUE(window->StatusLine()->isVisible());
    EXPECT_TRUE(window->StatusLine()->text().isEmpty());
    const QColor normal = window->StatusLine()->palette().color(QPalette::WindowText);
    const std::string good = install.folder.writeFile("good.hex", ":0400000000000000FC\n:00000001FF\n;PIC16F877A\n");
    const std::string wrong = install.folder.writeFile("wrong.hex", ":0400000000000000FC\n:00000001FF\n;PIC18F452\n");
    struct Case {
        const char* what;
        std::string file;
        int downloadOk;
        std::string line;  // on success the text up to the seconds
        bool failed;
    };
    const Case cases[] = {
        {"a clean download", good, 1, "PIC16F877A: 4 bytes downloaded and verified in ", false},
        {"the driver refuses", good, 0, "Download failed: fake driver error", true},
        {"the wrong part, No", wrong, 1,
         "Not downloaded: the detected target PIC16F877A does not match the code's target PIC18F452", true},
    };
    for (const Case& c : cases) {
        driver->downloadOk = c.downloadOk;
        files.opens = {c.file};
        QTest::mouseClick(Button(IControlView::DownloadButton), Qt::LeftButton);
        const std::string line = window->StatusLine()->text().toStdString();
        EXPECT_EQ(line.rfind(c.line, 0), 0u) << c.what << ": " << line;
        EXPECT_EQ(control->StatusLine(), line) << c.what;
        EXPECT_EQ(window->StatusLine()->palette().color(QPalette::WindowText) != normal, c.failed) << c.what;
        Shot(*window,
             c.failed ? (c.file == wrong ? "main-window-refused" : "main-window-failed") : "main-window-downloaded");
    }
    ASSERT_FALSE(install.presenter.questions.empty());
    EXPECT_EQ(install.presenter.questions.back().second, MessageAnswer::No) << "the wrong-part question's default";
    EXPECT_EQ(driver->downloadCalls, 2);
}

// A refused run or halt leaves the shown state as it was.
TEST_F(MainWindowFixture, RefusedRunKeepsTheRunState) {
    Open();
    driver->runOk = 0;
    QTest::mouseClick(Button(IControlView::RunButton), Qt::LeftButton);
    EXPECT_EQ(state.RunState, 0);
    EXPECT_EQ(Button(IControlView::RunButton)->text(), "Run Program");
    EXPECT_EQ(install.presenter.messages.back(), "ICD Error: fake driver error");
}

// F2 while a download runs (the driver keeps the events going) does nothing; so does the download key.
TEST_F(MainWindowFixture, KeysDuringADownloadDoNothing) {
    Open();
    const std::string hex = install.folder.writeFile("prog.hex", ":0400000000000000FC\n:00000001FF\n");
    progressView.onShow = [this] {
        QTest::keyClick(window.get(), Qt::Key_F2);
        QTest::keyClick(window.get(), Qt::Key_F7);
        EXPECT_FALSE(Button(IControlView::RunButton)->isEnabled());
    };
    files.opens = {hex};
    QTest::keyClick(window.get(), Qt::Key_F7);
    EXPECT_EQ(driver->downloadCalls, 1);
    EXPECT_EQ(driver->runCalls, 0);
    EXPECT_EQ(files.asked.size(), 1u);
    EXPECT_EQ(Button(IControlView::RunButton)->text(), "Run Program");
    // The hidden key of the production test.
    QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(productionShown, 1);
}

TEST_F(MainWindowFixture, Mcp250xxKeepsRunDisabled) {
    SetUnit(driver, "MCP250XX", "ZUL 1.25");
    Open();
    EXPECT_FALSE(Button(IControlView::RunButton)->isEnabled());
    EXPECT_TRUE(Button(IControlView::TestTargetButton)->isEnabled());
    EXPECT_EQ(state.ProgramMode, 0);
    EXPECT_EQ(state.EraseMode, 2);
}

// A unit whose firmware needs a reload: "ZUL", "Reload firmware", only port and firmware update, and
// the notice after each command.
TEST_F(MainWindowFixture, UnitNeedingAReload) {
    SetUnit(driver, "", "");
    Open();
    EXPECT_EQ(Panel(IControlView::IcdTypePanel), "ZUL");
    EXPECT_EQ(Panel(IControlView::StatusPanel), "Reload firmware");
    EXPECT_EQ(install.presenter.messages.back(), "ICD: Current ZUL firmware needs reloading");
    EXPECT_TRUE(Button(IControlView::UpdateFirmwareButton)->isEnabled());
    EXPECT_TRUE(Button(IControlView::ConfigurePortButton)->isEnabled());
    EXPECT_TRUE(Button(IControlView::HelpButton)->isEnabled());
    for (auto c : {IControlView::DownloadButton, IControlView::RunButton, IControlView::TestTargetButton,
                   IControlView::AdvancedButton, IControlView::CheckCommButton})
        EXPECT_FALSE(Button(c)->isEnabled()) << c;
    Shot(*window, "main-window-reload");
}

// The recent-file menu downloads the chosen file, also one whose name holds "&".
TEST_F(MainWindowFixture, RecentFileMenu) {
    Open();
    const std::string a = install.folder.writeFile("a&b.hex", ":00000001FF\n");
    const std::string b = install.folder.writeFile("c.hex", ":00000001FF\n");
    recent.Add(a);
    recent.Add(b);
    auto* button = static_cast<QToolButton*>(Button(IControlView::RecentButton));
    emit button->menu()->aboutToShow();
    const auto actions = button->menu()->actions();
    ASSERT_EQ(actions.size(), 2);
    // Numbered, the newest first; the name shows whole (its first character is no key).
    EXPECT_EQ(actions[0]->text().toStdString(), "&1  " + b);
    EXPECT_EQ(actions[1]->text().toStdString(), "&2  " + install.folder / "a&&b.hex");
    actions[1]->trigger();
    EXPECT_EQ(std::string(driver->downloadFile), a);
}

// Closing: refused while busy; otherwise the list and the folder are kept and the unit disconnected.
TEST_F(MainWindowFixture, CloseKeepsTheListAndDisconnects) {
    Open();
    control->DisableControls();
    EXPECT_FALSE(window->close());
    control->EnableControls(false);
    recent.Add(install.folder / "x.hex");
    EXPECT_TRUE(window->close());
    EXPECT_EQ(driver->disconnectCalls, 1);
    IniFile f(ini);
    f.load();
    EXPECT_EQ(f.readString("ICDMRU", "Item0"), install.folder / "x.hex");
}

// Help opens the program's own help folder "icd" of the compiler folder; its page explains every
// command button of the window.
TEST(MainWindowHelp, TheHelpPageCoversEveryButton) {
    std::vector<QUrl> opened;
    HelpTopics help(ZUL_STAGE_DIR "/mivc/", [&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    help.SetHelpFile("icd");
    ASSERT_TRUE(help.HtmlHelpOn()) << help.helpFolder();
    help.ShowHelpContents();
    ASSERT_EQ(opened.size(), 1u);
    std::ifstream in(opened[0].toLocalFile().toStdString());
    ASSERT_TRUE(in) << opened[0].toString().toStdString();
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    AnsweredFileDialogs files;
    IcdMainWindow window(files);
    for (int c = 0; c < IControlView::ControlCount; ++c) {
        const std::string caption = window.Button(IControlView::Control(c))->text().toStdString();
        if (caption.empty()) continue;  // the recent-file arrow
        EXPECT_NE(page.find(caption), std::string::npos) << caption;
    }
}
