// The Debug window, the Configure window and the Monitor window under the offscreen platform, driven
// through QTest against the in-process fake driver and watch library.
#include "DbgForm.h"
#include "DebugFormConfigure.h"
#include "DebugFormMonitor.h"
#include "FakeLibraries.h"
#include "FormEditHint.h"
#include "QtColors.h"
#include "IniFile.h"

#include "ModalWindows.h"
#include "TempFolder.h"
#include "WidgetGrabs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include <fstream>
#include <map>

using namespace zul;

namespace {

// Lays the windows out (posted layout requests) before grabbing.
void Grab(QWidget& widget, const QString& name) {
    QCoreApplication::processEvents();
    zul::testing::SaveGrab(widget, name);
}

// A small model of the open editors: a path in the map is an open file and its number is the
// current line. Open always succeeds and puts the line back to 0, and SetCurrentLine also makes an
// unknown file count as open, because operator[] adds the missing key.
class Editors : public DebugEditors {
public:
    std::string base;
    std::map<std::string, int> lines;
    std::string MainFileBase() override { return base; }
    int DebugFileChoice() override { return 3; }
    bool ActivePosition(std::string&, int&) override { return false; }
    std::string ActiveFile() override { return {}; }
    bool IsOpen(const std::string& f) override { return lines.count(f) != 0; }
    bool Open(const std::string& f) override {
        lines[f] = 0;
        return true;
    }
    void Activate(const std::string&) override {}
    std::vector<std::string> OpenEditors() override {
        std::vector<std::string> v;
        for (auto& [f, l] : lines) v.push_back(f);
        return v;
    }
    void SetDebug(const std::string&, bool) override {}
    void SetCurrentLine(const std::string& f, int l) override { lines[f] = l; }
    void GotoLine(const std::string&, int, bool) override {}
    void SetBreakMarker(const std::string&, int, bool) override {}
    void ClearBreakMarkers() override {}
};

class DebuggerWindowsTest : public ::testing::Test {
protected:
    // Builds the real form, controller, Configure and Monitor windows on top of fake libraries.
    // The seams are filled in before the controller is created, and the debuggers are set before
    // ShowDebuggers lists them.
    DebuggerWindowsTest() {
        // The fakes are shared by all tests in the process, so recorded calls and changed options
        // of an earlier test would otherwise carry over into this one.
        fake::D().Reset();
        fake::W().Reset();
        fake::W().files = {folder / "main.c"};
        fake::W().lines = {{0, 0, 1, 1}};
        editors.base = folder / "main";
        iniPath = folder / "qev.ini";
        IniFile ini(iniPath);
        ini.save();
        DebugSeams s;
        s.iniPath = iniPath;
        // Names the same part for every path without opening a hex file, so a session can start
        // although the folder contains no program.
        s.hexTarget = [](const std::string&, std::string& t) {
            t = "PIC18F452";
            return true;
        };
        // Reports a family and leaves the record's bytes as they were; the tests need no real part
        // data.
        s.partRecord = [](const std::string&, int& family, std::vector<uint8_t>&) {
            family = 3;
            return true;
        };
        // The proxies are the real classes, but their functions come from the fake resolvers, so
        // no library called "fake.so" has to exist.
        s.makeDriver = [](const std::string& f) { return std::make_unique<TDbgProxy>(f, fake::DriverResolver()); };
        s.makeWatch = [](const std::string& f) { return std::make_unique<TWatchProxy>(f, fake::WatchResolver()); };
        form.ShowBoxes = false;
        controller = std::make_unique<DebugController>(form, editors, configure, s);
        form.SetController(controller.get());
        configureWindow = new TDebugFormConfigure(controller.get(), configure, iniPath, &form);
        monitor = new TDebugFormMonitor(controller.get(), &configure, &form);
        form.SetConfigureWindow(configureWindow);
        // File names and display names belong together by position, so both lists must have the
        // same length and order.
        configure.SetDebuggers({"fake.so"}, {"TVK-USB"}, ini);
        configureWindow->ShowDebuggers();
        form.AddPage(configureWindow);
        form.AddPage(monitor);
        controller->SetWindow(DebugController::Configure, configureWindow);
        controller->SetWindow(DebugController::Monitor, monitor);
        // Connects the font size applied in Configure to the Monitor. The callback uses the
        // monitor pointer, which has been set above.
        configure.OnMonitorFontSize = [this](int n) { monitor->SetFontSize(n); };
        form.resize(420, 420);
    }

    zul::testing::TempFolder folder;
    std::string iniPath;
    Editors editors;
    ConfigureLogic configure;
    TDbgForm form;
    // Declared after the editors, the configuration and the form because it refers to all three;
    // members are destroyed in reverse order, so the controller goes first.
    std::unique_ptr<DebugController> controller;
    TDebugFormConfigure* configureWindow;
    TDebugFormMonitor* monitor;
};

TEST_F(DebuggerWindowsTest, EnablingShowsReadyAndTheStatesInColour) {
    controller->StartSession();
    // State 3 is the halted, ready state. On failure the last error is printed, and the empty
    // check is needed because back() on an empty vector is undefined.
    ASSERT_EQ(controller->State(), 3) << (controller->ErrorList().empty() ? "" : controller->ErrorList().back());
    EXPECT_EQ(form.statusPane(2)->text(), QStringLiteral("Ready MCU at 20.00 MHz"));
    EXPECT_EQ(form.statusPane(0)->text(), QStringLiteral("PC=0000"));
    EXPECT_TRUE(form.action("ToolButtonRun")->isEnabled());
    // Run and Halt replace each other. The check is on the QAction's own visibility, which doesn't
    // depend on the form being shown, so it works before show().
    EXPECT_FALSE(form.action("ToolButtonHalt")->isVisible());
    form.show();
    Grab(form, QStringLiteral("debug-ready"));
    // Sets the running state directly instead of calling Run, so only the window's reaction to the
    // state is tested and no driver call is involved.
    controller->SetState(4);
    EXPECT_EQ(form.statusPane(2)->text(), QStringLiteral("Running"));
    EXPECT_TRUE(form.action("ToolButtonHalt")->isEnabled());
    EXPECT_FALSE(form.action("ToolButtonRun")->isVisible());
    EXPECT_TRUE(form.statusPane(0)->text().isEmpty());
    Grab(form, QStringLiteral("debug-running"));
    controller->SetState(6);
    Grab(form, QStringLiteral("debug-nocommunication"));
}

// The Debug window's Yes/No question has Yes and No; Return presses the default button the
// controller names (No for the wrong-part question, so Return alone downloads nothing).
TEST(DbgFormQuestion, ReturnPressesTheNamedDefaultButton) {
    TDbgForm form;
    // Both defaults are tried because a box that ignored the named button and always preselected
    // the same one would still pass one of the cases.
    const struct {
        AskDefault named;
        bool answer;
    } cases[] = {{AskDefault::No, false}, {AskDefault::Yes, true}};
    for (const auto& c : cases) {
        // Must be registered before Ask, which does not return until the box is answered.
        zul::testing::OnNextModal([](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
            QTest::keyClick(box, Qt::Key_Return);
        });
        EXPECT_EQ(form.Ask("ICD", "Do you want to continue anyway?", c.named), c.answer)
            << (c.named == AskDefault::No ? "No named" : "Yes named");
    }
}

TEST_F(DebuggerWindowsTest, ConfigureStoresAppliedRowsAndKeepsTheFontSizeThatIsNoNumber) {
    std::vector<std::string> messages;
    // Collects the texts so that their wording and number can be checked afterwards.
    configureWindow->OnMessage = [&](const std::string& m) { messages.push_back(m); };
    controller->StartSession();
    form.show();
    QTableWidget* grid = configureWindow->grid();
    // Rows 0 to 6 are the window's own settings, and the options reported by the driver follow
    // from row 7. Two driver options therefore make nine rows.
    ASSERT_EQ(grid->rowCount(), 9);
    EXPECT_EQ(grid->item(7, 0)->text(), QStringLiteral("ICD F/W"));
    EXPECT_EQ(grid->item(7, 1)->text(), QStringLiteral("ZUL 2.05"));
    EXPECT_FALSE(configureWindow->applyButton()->isEnabled());
    auto* reload = qobject_cast<QComboBox*>(grid->cellWidget(0, 1));
    ASSERT_TRUE(reload);
    reload->setCurrentIndex(1);
    EXPECT_TRUE(configureWindow->applyButton()->isEnabled());
    auto* font = qobject_cast<QLineEdit*>(grid->cellWidget(6, 1));
    ASSERT_TRUE(font);
    // Selects the old size so that the typed digits replace it instead of being added to it.
    font->selectAll();
    QTest::keyClicks(font, QStringLiteral("14"));
    QTest::mouseClick(configureWindow->applyButton(), Qt::LeftButton);
    IniFile ini(iniPath);
    ini.load();
    // The default "?" tells a key that was never written from one with a stored value. The
    // firmware row below relies on this: it only reports something, so Apply must not store it.
    EXPECT_EQ(ini.readString("TVK-USB", "COMPILE_RELOAD", "?"), "False");
    EXPECT_EQ(ini.readString("TVK-USB", "MONITOR_FONT_SIZE", "?"), "14");
    EXPECT_EQ(ini.readString("TVK-USB", "ICD_F/W", "?"), "?");
    // The size reaches the editor through the OnMonitorFontSize callback that the fixture
    // installed.
    EXPECT_EQ(monitor->editor()->font().pointSize(), 14);
    EXPECT_FALSE(configure.Options().CompileReload);
    Grab(*configureWindow, QStringLiteral("configure"));

    // Fetched from the grid again, since a pointer to a cell editor from before Apply need not be
    // the one in the grid now.
    font = qobject_cast<QLineEdit*>(grid->cellWidget(6, 1));
    font->selectAll();
    QTest::keyClicks(font, QStringLiteral("big"));
    QTest::mouseClick(configureWindow->applyButton(), Qt::LeftButton);
    // Exactly one message for both Apply clicks: the valid 14 passed silently, and "big" was
    // reported and left the size unchanged.
    EXPECT_EQ(messages, std::vector<std::string>({"\"big\" is no font size; the Monitor keeps size 14."}));
    EXPECT_EQ(monitor->editor()->font().pointSize(), 14);

    // Abort brings back the stored values.
    reload = qobject_cast<QComboBox*>(grid->cellWidget(0, 1));
    // An edit that is not applied. Abort must drop it, so the row goes back to the "False" stored
    // by the first Apply.
    reload->setCurrentIndex(0);
    QTest::mouseClick(configureWindow->abortButton(), Qt::LeftButton);
    EXPECT_EQ(qobject_cast<QComboBox*>(grid->cellWidget(0, 1))->currentText(), QStringLiteral("False"));
}

// A qev.ini that cannot be written (a folder in its place): Apply and choosing the debugger tell the
// user which file was not written and why; the window keeps the choice on screen.
TEST_F(DebuggerWindowsTest, ConfigureTellsWhenTheSettingsFileCannotBeWritten) {
    std::vector<std::string> messages;
    configureWindow->OnMessage = [&](const std::string& m) { messages.push_back(m); };
    controller->StartSession();
    form.show();
    std::filesystem::remove(iniPath);
    // A folder at the file's path makes reading and writing fail without relying on file
    // permissions, which a privileged account could bypass.
    std::filesystem::create_directory(iniPath);
    QTableWidget* grid = configureWindow->grid();
    auto* reload = qobject_cast<QComboBox*>(grid->cellWidget(0, 1));
    ASSERT_TRUE(reload);
    reload->setCurrentIndex(1);
    QTest::mouseClick(configureWindow->applyButton(), Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Your change was not saved: the settings file " + iniPath + " could not be written."),
              std::string::npos)
        << messages[0];
    EXPECT_NE(messages[0].find("cannot read " + iniPath), std::string::npos) << messages[0];
    reload = qobject_cast<QComboBox*>(grid->cellWidget(0, 1));
    ASSERT_TRUE(reload);
    EXPECT_EQ(reload->currentText(), QStringLiteral("False"));
    // The choice takes effect for the running program even though it could not be stored, so only
    // the next start would lose it.
    EXPECT_FALSE(configure.Options().CompileReload);
    Grab(*configureWindow, QStringLiteral("configure-not-saved"));

    configureWindow->debuggerList()->setCurrentIndex(0);
    // QComboBox sends activated() only for a choice made by the user, not for setCurrentIndex(),
    // so the test emits the signal itself.
    emit configureWindow->debuggerList()->activated(0);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], messages[0]);
    EXPECT_EQ(configureWindow->debuggerList()->currentText(), QStringLiteral("TVK-USB"));
    // The failed writes must leave the obstacle alone; the folder has been neither removed nor
    // replaced by a file.
    EXPECT_TRUE(std::filesystem::is_directory(iniPath));

    // The box as the Debug window shows it.
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), QString::fromStdString(messages[0]),
                    QMessageBox::Ok, &form);
    box.show();
    Grab(box, QStringLiteral("configure-not-saved-box"));
}

// Before the first connection the Configure window is at hand: it lists the debugger types and
// shows the chosen one's rows as the library gives them unconnected, so the serial unit's port is
// chosen and applied without connecting.
TEST_F(DebuggerWindowsTest, WithoutASessionConfigureOffersTheDebuggerTypeAndItsPort) {
    {
        IniFile ini(iniPath);
        ini.load();
        // Replaces the fixture's single debugger by two, and the list must be shown again to pick
        // up the change.
        configure.SetDebuggers({"fake.so", "fake2.so"}, {"TVK-Serial", "TVK-USB"}, ini);
        configureWindow->ShowDebuggers();
    }
    // The fields are separated by semicolons. In the Port line, "L" is followed by the choices
    // "Com1,Com3" and the current value "Com1", which the grid turns into a combo box.
    fake::D().options = {"ICD F/W;SR;;Unknown;Firmware", "Processor;SR;;Unknown;Part",
                         "Port;L;Com1,Com3;Com1;PC Serial communications port to be used for the ICD",
                         "Baud Rate;I;;115200;Speed"};
    ASSERT_EQ(controller->State(), 0);
    ASSERT_TRUE(form.action("ActionDebugConfigure"));
    EXPECT_TRUE(form.action("ActionDebugConfigure")->isEnabled());
    // The Stack window needs a session and stays disabled, whereas Configure must be reachable
    // before one exists.
    EXPECT_FALSE(form.action("ActionDebugStack")->isEnabled());
    form.action("ActionDebugConfigure")->trigger();
    EXPECT_TRUE(form.isVisible()) << "the Debug window shows the Configure page";
    EXPECT_EQ(configureWindow->debuggerList()->count(), 2);
    EXPECT_TRUE(configureWindow->debuggerList()->isEnabled());
    QTableWidget* grid = configureWindow->grid();
    // Seven rows of the window's own and four from the driver make eleven. Port is the third
    // driver option, so it is in row 7 + 2 = 9.
    ASSERT_EQ(grid->rowCount(), 11);
    EXPECT_EQ(grid->item(9, 0)->text(), QStringLiteral("Port"));
    auto* port = qobject_cast<QComboBox*>(grid->cellWidget(9, 1));
    ASSERT_TRUE(port);
    EXPECT_EQ(port->currentText(), QStringLiteral("Com1"));
    port->setCurrentIndex(port->findText(QStringLiteral("Com3")));
    QTest::mouseClick(configureWindow->applyButton(), Qt::LeftButton);
    IniFile ini(iniPath);
    ini.load();
    // Both names are stored in upper case: the type "TVK-Serial" becomes the section and the
    // option "Port" the key.
    EXPECT_EQ(ini.readString("TVK-SERIAL", "PORT", "?"), "Com3");
    EXPECT_FALSE(controller->IsDebugging());
    // Reading the options for the grid calls the driver, so the proof is that no "ESTABLISH" is
    // among the recorded calls, not that the record is empty.
    EXPECT_EQ(std::count(fake::D().calls.begin(), fake::D().calls.end(), "ESTABLISH"), 0) << "nothing connected";
    Grab(form, QStringLiteral("configure-before-connection"));
}

TEST_F(DebuggerWindowsTest, MonitorSendsTypedKeysOnlyWhileTheTargetRuns) {
    {
        IniFile ini(iniPath);
        ini.load();
        // Written before StartSession, so that the setting is in the file when the session begins.
        ini.writeString("TVK-USB", "ECHO_ON_MONITOR", "False");
        ini.save();
    }
    controller->StartSession();
    ASSERT_TRUE(monitor->Connected());
    form.show();
    form.pages()->setCurrentWidget(monitor);
    // A static function without a window argument, so the characters can only reach a monitor that
    // is connected, which is why that was asserted first.
    TDebugFormMonitor::MonitorTargetOutput('H');
    TDebugFormMonitor::MonitorTargetOutput('i');
    // Removes the calls made while the session started; the two checks below compare the complete
    // record.
    fake::D().calls.clear();
    QTest::keyClicks(monitor->editor(), QStringLiteral("x"));  // halted: the editor takes it
    EXPECT_TRUE(fake::D().calls.empty());
    EXPECT_EQ(monitor->editor()->toPlainText(), QStringLiteral("Hix"));
    controller->SetState(4);
    QTest::keyClicks(monitor->editor(), QStringLiteral("a b"));
    // One driver call for each of the three keys, the blank included. The editor gains only the
    // blank, so "Hix" becomes "Hix " and the letters a and b do not appear.
    EXPECT_EQ(fake::D().calls, std::vector<std::string>(3, "SEND_TARGET_INPUT"));
    EXPECT_EQ(monitor->editor()->toPlainText(), QStringLiteral("Hix ")) << "letters not echoed, the blank is";
    Grab(form, QStringLiteral("monitor"));
}

TEST(FormEditHintTest, ShowsBesideThePointerAndClosesByShrinking) {
    TFormEditHint hint;
    // With the timeout off no close timer runs, so the hint stays open while it is measured and
    // grabbed.
    hint.TimeoutOn = false;
    hint.ShowHintAt(QStringLiteral("s.b[2]=\t7"), 100, 100);
    // A tab in the text is shown as two spaces.
    EXPECT_EQ(hint.memo()->toPlainText(), QStringLiteral("s.b[2]=  7"));
    EXPECT_EQ(hint.x(), 100);
    EXPECT_GT(hint.y(), 100);
    EXPECT_GT(hint.width(), 20);
    EXPECT_FALSE(hint.closeTimerActive());
    // The tool-tip background of the platform, the text in a colour that reads on it.
    QCoreApplication::processEvents();
    const QImage image = hint.grab().toImage();
    const QColor tip = QToolTip::palette().color(QPalette::Inactive, QPalette::ToolTipBase);
    int background = 0;
    // A ratio of 1 is the lowest possible, that of two equal colours, so the search for the
    // strongest contrast starts there.
    double strongest = 1.0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel == tip) ++background;
            strongest = std::max(strongest, ContrastRatio(pixel, tip));
        }
    // More than half of the pixels must have exactly the tip colour, which confirms that it is the
    // background and not just present somewhere.
    EXPECT_GT(background, image.width() * image.height() / 2);
    // 4.5 is the minimum contrast that the WCAG guidelines ask for normal text.
    EXPECT_GE(strongest, 4.5) << "the text reads on the background";
    Grab(hint, QStringLiteral("hint"));
    hint.TimeoutOn = true;
    hint.ShowHintAt(QStringLiteral("(a+b)=3"), 100, 100);
    EXPECT_TRUE(hint.closeTimerActive());
    hint.CloseHint();
    EXPECT_EQ(hint.width(), 0);
    EXPECT_FALSE(hint.isVisible());
}

// A debug window that counts its refreshes.
class CountingWindow : public TDebugDockForm {
public:
    using TDebugDockForm::TDebugDockForm;
    int refreshes = 0;
    // Counts instead of reading from the unit, so a test can see whether and how often a request
    // was carried out.
    void Refresh() override { ++refreshes; }
};

TEST_F(DebuggerWindowsTest, RefreshRequestsRunOnlyWhileHalted) {
    CountingWindow window(QStringLiteral("Count"), controller.get());
    window.RequestRefresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.refreshes, 0) << "no session";
    controller->StartSession();
    window.RequestRefresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.refreshes, 1);
    window.RequestRefresh();
    // The request was posted while halted, but the state changes before the event is delivered.
    // The count stays at 1, so the state must be checked on delivery and not only when the request
    // is made.
    controller->SetState(4);  // the request arrives while the target runs
    QCoreApplication::processEvents();
    EXPECT_EQ(window.refreshes, 1);
    window.RequestRefresh();
    EXPECT_EQ(window.refreshes, 1) << "posted, not run at once";
}

// A refresh posted while a driver call waits for the unit (the driver runs the host's events then)
// does not talk to the unit in the middle of that call's exchange: it runs once the call is over.
TEST_F(DebuggerWindowsTest, ARefreshPostedDuringADriverCallWaitsForItsEnd) {
    CountingWindow window(QStringLiteral("Count"), controller.get());
    controller->StartSession();
    ASSERT_EQ(controller->State(), 3);
    // Starts at -1 so that a hook that never ran is not mistaken for a call without refreshes,
    // which gives 0.
    int duringTheCall = -1;
    fake::D().duringGo = [&] {
        // With the state at halted, the state check alone would let the refresh through; only the
        // running driver call can still hold it back.
        controller->SetState(3);  // as a halted session's window asks while a call of its own waits
        window.RequestRefresh();
        QCoreApplication::processEvents();
        duringTheCall = window.refreshes;
        // Restores the running state before the hook returns, so that Run continues as it would
        // after an ordinary start.
        controller->SetState(4);
    };
    controller->Run();
    EXPECT_EQ(duringTheCall, 0);
    ASSERT_EQ(controller->State(), 3);
    // The postponed refresh is tried again on a timer, so processing events once would not be
    // enough. Three intervals leave room for a late timer.
    QTest::qWait(3 * TDebugDockForm::kRefreshRetryMs);
    EXPECT_EQ(window.refreshes, 1) << "refreshed after the call";
}

TEST_F(DebuggerWindowsTest, MonitorGivesItsLinesToTheSnapshot) {
    for (char ch : std::string("hello\nworld\n!")) monitor->AppendChar(ch);
    SnapshotRequest r;
    r.section = SnapshotRequest::Monitor;
    // Lines count from 1, so the three lines "hello", "world" and "!" give the last two when
    // starting at 2. The final line counts although no newline ends it, and the request comes back
    // with 3 as its last line.
    r.start = 2;
    EXPECT_EQ(monitor->SnapshotLines(r), (std::vector<std::string>{"   Monitor:  world", "   Monitor:  !"}));
    EXPECT_EQ(r.last, 3);
}

}  // namespace
