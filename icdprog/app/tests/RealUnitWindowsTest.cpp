// The main window, the advanced window, the firmware road and the production test window over the
// real driver builds and the emulated unit utils/zulunit, driven as a person would: the USB build
// against `zulunit --usb` (with its test fixture for the production tests), the serial build with COM1
// mapped to `zulunit --pty`. A C program compiled by the staged zulc goes to the emulated part, is
// verified there and read back into a HEX file.
#include "AdvancedWindow.h"
#include "FWArchiveAccess.h"
#include "FirmwareFinder.h"
#include "FirmwareRoad.h"
#include "FirmwareSelection.h"
#include "FirmwareWindows.h"
#include "HexImage.h"
#include "MainWindow.h"
#include "ProductionTestWindow.h"
#include "SettingsListeners.h"
#include "UnitProcess.h"
#include "WindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>

using namespace zul;
using namespace zul::testing;
using zul::drv::testing::UnitProcess;

namespace {

const char* const kProgram = "#device PIC16F877A\n#fuses HS,NOWDT,NOLVP\n"
                             "unsigned int8 count;\n"
                             "void main() {\n  for (;;) {\n    count++;\n    output_b(count);\n  }\n}\n";

// Compiles `source` with the staged zulc (the 14-bit compiler unless told); the HEX file's path, or "" on failure.
std::string ZulcHex(const TempFolder& folder, const std::string& name, const std::string& source,
                    const std::string& compiler = "+FM") {
    const std::string c = folder.writeFile(name + ".c", source);
    const std::string command =
        "'" ZUL_STAGE_DIR "/zulc/zulc' " + compiler + " '" + c + "' >'" + (folder / (name + ".out")) + "' 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    const std::string hex = folder / (name + ".hex");
    return std::filesystem::exists(hex) ? hex : std::string();
}

// The connection window answered by the test: OK runs Connect, Cancel (no answer queued) aborts.
struct AnsweredConnectionView : IConnectionView {
    bool ShowModal(Tcntdlg& dialog) override {
        ++shown;
        if (answers.empty() || !answers.front()) {
            if (!answers.empty()) answers.pop_front();
            return false;
        }
        answers.pop_front();
        return dialog.Button1Click();
    }
    std::deque<bool> answers;
    int shown = 0;
};

// A private install folder with copies of the staged driver builds and device database, the settings
// in the same folder, and one emulated unit with a PIC16F877A in its socket.
struct RealUnitFixture : ::testing::Test {
    enum class Build { Usb, Serial };

    void Start(Build build, const std::string& part = "PIC16F877A") {
        chmod(home.path().c_str(), 0700);
        setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
        std::filesystem::create_directories(home / "debuggers/ZULICD");
        std::filesystem::create_directories(home / "dll");
        std::filesystem::create_directories(home / "utils");
        std::filesystem::copy_file(ZUL_STAGE_DIR "/debuggers/ZULICD/zulicd.so", home / "debuggers/ZULICD/zulicd.so");
        std::filesystem::copy_file(ZUL_STAGE_DIR "/dll/zultvku.so", home / "dll/zultvku.so");
        std::filesystem::copy_file(ZUL_STAGE_DIR "/utils/devices.dat", home / "utils/devices.dat");
        if (build == Build::Usb) {
            std::vector<std::string> arguments{"--usb", home / "unit.sock", "--part", part};
            if (!unitType.empty()) arguments.insert(arguments.end(), {"--type", unitType});
            arguments.insert(arguments.end(), unitOptions.begin(), unitOptions.end());
            unit = std::make_unique<UnitProcess>(arguments);
            setenv("ZULICD_USB_EMULATOR", unit->path().c_str(), 1);
            // The production-test fixture, when the unit has one, on COM2 (no TVKS.INI beside the host).
            for (const std::string& line : unit->events())
                if (line.rfind("fixture ", 0) == 0)
                    std::ofstream(ini) << "[Serial Ports]\nCOM2=" << line.substr(8) << "\n";
        } else {
            unit = std::make_unique<UnitProcess>(std::vector<std::string>{"--pty", "--part", part});
            std::ofstream(ini) << "[Serial Ports]\nCOM1=" << unit->path()
                               << "\n[TVK-SERIAL]\nPORT=COM1\nBAUD_RATE=115200\n";
        }
        binding = std::make_unique<DriverBinding>(home.path(), presenter, &warnings);
        binding->LoadDriverDlls();
        road = std::make_unique<DownloadRoad>(binding->Dbg(), state, recent,
                                              DownloadRoad::Views{presenter, burnCode, progress, verification});
        connection = std::make_unique<Tcntdlg>(*binding, presenter, state, Tcntdlg::Paths{ini, home / "utils/"},
                                               &connectionView, build == Build::Serial, build == Build::Usb);
        window = std::make_unique<IcdMainWindow>(files);
        control = std::make_unique<TControlWindow>(
            TControlWindow::Parts{
                *connection, binding->Dbg(), state, *road, recent, presenter, ini, home.path(), home.path(), {}},
            *window);
        window->SetLogic(control.get());
        state.AddListener(&pictures);
        state.AddListener(control.get());
        window->onAdvanced = [this] { OpenAdvanced(); };
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        connection->FormCreate();
        connected = control->Connect(true);
        control->EnableControls(true);
    }
    ~RealUnitFixture() override {
        if (window && window->isVisible()) window->close();
        state.ClearListeners();
        advanced.reset();
        advancedLogic.reset();
        control.reset();
        window.reset();
        connection.reset();
        road.reset();
        binding.reset();
        unit.reset();
        unsetenv("ZULICD_USB_EMULATOR");
        unsetenv("XDG_CONFIG_HOME");
    }

    // The advanced window as the main window's "Advanced..." shows it; `whileShown` runs in it.
    void OpenAdvanced() {
        advanced =
            std::make_unique<AdvancedWindow>(window.get(), files, std::vector<std::string>{"PIC16F877A", "PIC18F452"});
        advancedLogic = std::make_unique<TAdvancedCtrl>(
            TAdvancedCtrl::Parts{binding->Dbg(), state, *road, progress, presenter, verification,
                                 [](const std::string& typed) -> std::optional<std::string> {
                                     for (const char* p : {"PIC16F877A", "PIC18F452"})
                                         if (equalsNoCase(p, typed)) return std::string(p);
                                     return std::nullopt;
                                 }},
            *advanced);
        advanced->SetLogic(advancedLogic.get(), &binding->Dbg());
        advancedLogic->SetPartName(control->PartName());
        state.AddListener(advancedLogic.get());
        advanced->show();
        if (whileShown) whileShown();
        advanced->hide();
    }
    void ClickAdvanced(const char* caption) {
        QAbstractButton* b = advanced->Control(caption);
        ASSERT_NE(b, nullptr) << caption;
        ASSERT_TRUE(b->isEnabled()) << caption;
        Press(b);
    }
    std::string Result() const { return advanced->Result()->toPlainText().toStdString(); }
    std::string Panel(IControlView::Panel p) { return window->PanelLabel(p)->text().toStdString(); }
    QAbstractButton* Button(IControlView::Control c) { return window->Button(c); }
    void Click(IControlView::Control c) {
        ASSERT_TRUE(Button(c)->isEnabled()) << c;
        QTest::mouseClick(Button(c), Qt::LeftButton);
    }
    // What the part holds, read through the active driver build into `file`.
    std::map<uint32_t, uint8_t> ReadBack(const std::string& file) {
        uint8_t name[256], error[256] = {0};
        ToShortString(file, name);
        EXPECT_TRUE(binding->Dbg().DBG_UPLOAD_FROM_TARGET(name, nullptr, error, 255)) << FromShortString(error);
        return zul::drv::testing::hexImage(file);
    }
    static std::vector<uint8_t> Bytes(const std::map<uint32_t, uint8_t>& image, uint32_t from, size_t count) {
        std::vector<uint8_t> bytes;
        for (uint32_t a = from; a < from + count; ++a) bytes.push_back(image.count(a) ? image.at(a) : 0xEE);
        return bytes;
    }
    std::string LastMessage() const { return presenter.messages.empty() ? std::string() : presenter.messages.back(); }
    // The main window shows the staged picture `file` of the unit.
    void ExpectPicture(const std::string& file) {
        EXPECT_EQ(state.ImageFile, ZUL_STAGE_DIR "/" + file);
        const QImage expected(QString::fromStdString(ZUL_STAGE_DIR "/" + file));
        ASSERT_FALSE(expected.isNull()) << "the build draws " << file;
        EXPECT_EQ(expected.size(), QSize(470, 260)) << "the picture's own size";
        const QImage shown = window->Picture()->pixmap().toImage().convertToFormat(expected.format());
        EXPECT_TRUE(shown == expected) << "the main window shows " << file;
    }

    TempFolder home;
    std::string ini = home / "qev.ini";
    std::unique_ptr<UnitProcess> unit;
    FakePresenter presenter;
    ScriptedWarningDialog warnings;
    std::unique_ptr<DriverBinding> binding;
    TTargetState state;
    TMainWindowSettings pictures{state, ZUL_STAGE_DIR "/"};  // the program's icd folder is its install folder
    TMRUList recent;
    NoBurnCodeAnswer burnCode;
    HookedProgress progressView;
    ProgressWindow progress{progressView};
    RecordedVerification verification;
    AnsweredConnectionView connectionView;
    AnsweredFileDialogs files;
    std::unique_ptr<DownloadRoad> road;
    std::unique_ptr<Tcntdlg> connection;
    std::unique_ptr<IcdMainWindow> window;
    std::unique_ptr<TControlWindow> control;
    std::unique_ptr<AdvancedWindow> advanced;
    std::unique_ptr<TAdvancedCtrl> advancedLogic;
    std::function<void()> whileShown;
    std::string unitType;                  // the unit's hardware type and revision byte, when not the default
    std::vector<std::string> unitOptions;  // further options of the USB unit
    bool connected = false;
};

}  // namespace

// USB: the automatic connection finds the part; Download To Target programs the zulc program; the
// advanced window verifies the part against the file, reads it back into a HEX file that holds the
// image, reads the device ID and holds and releases the target; Test Target and Test ICD pass.
TEST_F(RealUnitFixture, UsbDownloadVerifyAndReadBack) {
    const std::string hex = ZulcHex(home, "prog", kProgram);
    ASSERT_FALSE(hex.empty()) << "zulc failed";
    Start(Build::Usb);
    ASSERT_TRUE(connected) << (presenter.messages.empty() ? "" : presenter.messages.back());
    EXPECT_EQ(Panel(IControlView::StatusPanel), "PIC16F877A");
    EXPECT_EQ(Panel(IControlView::ProgramModePanel), "Fast (5V only)");
    EXPECT_EQ(Panel(IControlView::EraseModePanel), "Bulk");
    EXPECT_EQ(Panel(IControlView::IcdTypePanel).rfind("ZUL 1.25 Rev #", 0), 0u) << Panel(IControlView::IcdTypePanel);
    EXPECT_EQ(window->PanelLabel(IControlView::IcdTypePanel)->toolTip().toStdString(),
              Panel(IControlView::IcdTypePanel))
        << "the tip shows the whole text";
    for (int p = 0; p < IControlView::PanelCount; ++p) {
        const QLabel* panel = window->PanelLabel(IControlView::Panel(p));
        EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(panel->text()))
            << "the panel shows its whole text: " << panel->text().toStdString();
    }
    EXPECT_EQ(Panel(IControlView::CommPanel).rfind("USB - ", 0), 0u) << Panel(IControlView::CommPanel);
    EXPECT_FALSE(Button(IControlView::CheckCommButton)->isEnabled()) << "a USB unit has no COMM check";
    ExpectPicture("spbu.bmp");
    EXPECT_EQ(window->TargetMessage()->text(), "Targets Supported: PIC16 and PIC18");

    files.opens = {hex};
    Click(IControlView::DownloadButton);
    EXPECT_EQ(progressView.shown, 1) << LastMessage();
    EXPECT_EQ(recent.Count(), 1u) << LastMessage();
    EXPECT_TRUE(control->ControlsEnabled());
    Shot(*window, "main-window-usb-unit");

    Click(IControlView::TestTargetButton);
    EXPECT_EQ(LastMessage(), "ICD: Target test passed");
    Click(IControlView::TestIcdButton);
    EXPECT_EQ(LastMessage(), "ICD: ICD test passed");

    Click(IControlView::RunButton);
    EXPECT_EQ(Button(IControlView::RunButton)->text(), "Stop Program") << LastMessage();
    QTest::keyClick(window.get(), Qt::Key_F2);
    EXPECT_EQ(Button(IControlView::RunButton)->text(), "Run Program") << LastMessage();

    const std::string back = home / "back.hex";
    whileShown = [&] {
        EXPECT_EQ(Result(), "PIC16F877A detected.");
        EXPECT_TRUE(advanced->Control("Halt")->isChecked());
        ClickAdvanced("Run");
        EXPECT_EQ(Result(), "The target has been released from reset");
        EXPECT_EQ(state.RunState, 1);
        ClickAdvanced("Halt");
        EXPECT_EQ(Result(), "Target halted");
        EXPECT_EQ(state.RunState, 0);

        ClickAdvanced("Erase/Verify Options");
        files.opens = {hex};
        ClickAdvanced("Verify Against File");
        EXPECT_EQ(Result(), "Verification 100% complete") << LastMessage();

        files.saves = {back};
        ClickAdvanced("To Hexfile");
        EXPECT_EQ(Result(), "Target device memory was saved at: " + back) << LastMessage();

        ClickAdvanced("Device ID");
        EXPECT_NE(Result().find("Pic16 Device ID: "), std::string::npos) << Result();
        Shot(*advanced, "advanced-window-usb-unit");
        ClickAdvanced("Erase/Verify Options");  // the frame goes again
    };
    Click(IControlView::AdvancedButton);
    EXPECT_EQ(files.titles, (std::vector<std::string>{"Download To Target", "Verify Hex file", "Save from Target"}));
    ASSERT_TRUE(std::filesystem::exists(back));
    zul::drv::testing::expectImageHeld(zul::drv::testing::hexImage(hex), zul::drv::testing::hexImage(back));
    EXPECT_EQ(Panel(IControlView::StatusPanel), "PIC16F877A") << "the detection after the advanced window";
    EXPECT_TRUE(control->ControlsEnabled());
}

// A changed word on the part: the verification against the file reports errors.
TEST_F(RealUnitFixture, VerifyFindsAChangedPart) {
    const std::string hex = ZulcHex(home, "prog", kProgram);
    ASSERT_FALSE(hex.empty()) << "zulc failed";
    const std::string other =
        ZulcHex(home, "other", std::string(kProgram).replace(std::string(kProgram).find("count++"), 7, "count += 3"));
    ASSERT_FALSE(other.empty()) << "zulc failed";
    Start(Build::Usb);
    ASSERT_TRUE(connected);
    files.opens = {other};
    Click(IControlView::DownloadButton);
    whileShown = [&] {
        ClickAdvanced("Erase/Verify Options");
        files.opens = {hex};
        ClickAdvanced("Verify Against File");
        EXPECT_EQ(Result(), "There were verification errors") << LastMessage();
        ASSERT_FALSE(verification.shown.empty());
        EXPECT_FALSE(verification.shown.back().program.empty());
        ClickAdvanced("Erase/Verify Options");
    };
    Click(IControlView::AdvancedButton);
}

// Serial build on a pty: the connection through COM1, Check COMM over every rate, and Configure Port:
// OK reconnects, Cancel closes the program's window.
TEST_F(RealUnitFixture, SerialCheckCommAndConfigurePort) {
    const std::string hex = ZulcHex(home, "prog", kProgram);
    ASSERT_FALSE(hex.empty()) << "zulc failed";
    Start(Build::Serial);
    ASSERT_TRUE(connected) << LastMessage();
    EXPECT_EQ(Panel(IControlView::StatusPanel), "PIC16F877A");
    EXPECT_TRUE(window->PanelLabel(IControlView::CommPanel)->text().startsWith("COM1 - ", Qt::CaseInsensitive))
        << Panel(IControlView::CommPanel);
    ExpectPicture("spb.bmp");
    Shot(*window, "main-window-serial-unit");
    files.opens = {hex};
    Click(IControlView::DownloadButton);
    EXPECT_EQ(recent.Count(), 1u) << LastMessage();

    Click(IControlView::CheckCommButton);
    EXPECT_EQ(LastMessage(), "ICD: COMM test passed for all baud rates");
    Click(IControlView::TestIcdButton);
    EXPECT_EQ(LastMessage(), "ICD: ICD test passed");

    connectionView.answers = {true};
    Click(IControlView::ConfigurePortButton);
    EXPECT_EQ(connectionView.shown, 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Panel(IControlView::StatusPanel), "PIC16F877A") << LastMessage();
    EXPECT_TRUE(control->ControlsEnabled());

    connectionView.answers = {false};
    Click(IControlView::ConfigurePortButton);
    EXPECT_EQ(connectionView.shown, 2);
    EXPECT_FALSE(window->isVisible()) << "aborting the connection window ends the program";
    IniFile f(ini);
    f.load();
    EXPECT_EQ(f.readString("ICDMRU", "Item0"), hex) << "the closing window kept its list";
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Burn-time IDs reach the emulated part at their range: a BINARY ID on a 14-bit part as RETLW words
// (word address 0x1FF0 is byte 0x3FE0 of the HEX image); the next ID is taken only after a good
// download; a download that fails (the unit is gone) leaves it unused.
TEST_F(RealUnitFixture, BinaryBurnTimeIdOnA14BitPart) {
    const std::string hex = ZulcHex(home, "prog", kProgram);
    ASSERT_FALSE(hex.empty()) << "zulc failed";
    std::ofstream(hex, std::ios::app) << ";BURNTIME 0x1FF0,0x1FF3 BINARY NEXT=1234 LOG=burn.log\n";
    Start(Build::Usb);
    ASSERT_TRUE(connected);
    files.opens = {hex};
    Click(IControlView::DownloadButton);
    EXPECT_EQ(recent.Count(), 1u) << LastMessage();
    EXPECT_NE(ReadAll(hex).find("NEXT=1235 LOG=burn.log"), std::string::npos) << ReadAll(hex);
    EXPECT_NE(ReadAll(home / "burn.log").find("\tID value: 1234\n"), std::string::npos);
    const auto image = ReadBack(home / "back.hex");
    EXPECT_EQ(Bytes(image, 0x3FE0, 8), (std::vector<uint8_t>{0xD2, 0x34, 0x04, 0x34, 0x00, 0x34, 0x00, 0x34}));
    zul::drv::testing::expectImageHeld(zul::drv::testing::hexImage(home / "prog.hex"), image);

    unit.reset();  // the unit is gone: the download fails and the ID stays unused
    presenter.messages.clear();
    files.opens = {hex};
    Click(IControlView::DownloadButton);
    EXPECT_FALSE(presenter.messages.empty());
    EXPECT_NE(ReadAll(hex).find("NEXT=1235 LOG=burn.log"), std::string::npos);
}

// A STRING ID from a list on a PIC18: its last character at the range's last byte, "0" before it; the
// list loses one line per good download.
TEST_F(RealUnitFixture, StringBurnTimeIdFromAListOnAPic18) {
    const std::string source = "#device PIC18F452\n#fuses HS,NOWDT,NOLVP\nunsigned int8 count;\n"
                               "void main() {\n  for (;;) {\n    count++;\n    output_b(count);\n  }\n}\n";
    const std::string hex = ZulcHex(home, "prog18", source, "+FH");
    ASSERT_FALSE(hex.empty()) << "zulc failed: " << ReadAll(home / "prog18.out");
    std::ofstream(hex, std::ios::app) << ";BURNTIME 0x7F00,0x7F03 STRING LISTFILE=ids.txt\n";
    home.writeFile("ids.txt", "AB\nCDE\n");
    Start(Build::Usb, "PIC18F452");
    ASSERT_TRUE(connected) << LastMessage();
    EXPECT_EQ(Panel(IControlView::StatusPanel), "PIC18F452");
    files.opens = {hex};
    Click(IControlView::DownloadButton);
    EXPECT_EQ(recent.Count(), 1u) << LastMessage();
    EXPECT_EQ(ReadAll(home / "ids.txt"), "CDE\n");
    EXPECT_EQ(Bytes(ReadBack(home / "back.hex"), 0x7F00, 4), (std::vector<uint8_t>{0x30, 0x30, 0x41, 0x42}));
    files.opens = {hex};
    Click(IControlView::DownloadButton);
    EXPECT_EQ(ReadAll(home / "ids.txt"), "");
    EXPECT_EQ(Bytes(ReadBack(home / "back.hex"), 0x7F00, 4), (std::vector<uint8_t>{0x30, 0x43, 0x44, 0x45}));
}

// The part the driver works with now (a forced part included), through the active build.
std::string TargetName(const DbgEntries& dbg) {
    uint8_t name[256] = {0}, error[256] = {0};
    if (!dbg.DBG_GET_TARGET_NAME(name, 255, 0, error, 255)) return "error: " + FromShortString(error);
    return FromShortString(name);
}

// Assign with a name in another letter case forces the database's part in the driver and shows the
// typed text red; Redetect ends the forcing. "No Erase" with fast programming is refused by the
// driver: the bulk-erase button stays ticked and the driver's reason shows. The checksum of the part
// comes back as four digits.
TEST_F(RealUnitFixture, AdvancedAssignAndRefusedModeOnTheUnit) {
    Start(Build::Usb);
    ASSERT_TRUE(connected) << LastMessage();
    ASSERT_EQ(Panel(IControlView::ProgramModePanel), "Fast (5V only)");
    whileShown = [&] {
        EXPECT_EQ(Result(), "PIC16F877A detected.");
        advanced->PartList()->setEditText("pic18f452");
        ClickAdvanced("Assign");
        EXPECT_EQ(TargetName(binding->Dbg()), "PIC18F452") << "forced under the database's name";
        EXPECT_EQ(advanced->PartList()->currentText(), "pic18f452");
        EXPECT_EQ(advanced->PartList()->lineEdit()->palette().color(QPalette::Text), QColor(Qt::red));
        EXPECT_EQ(Result(), "The ICD software will now behave as if it detects the pic18f452. It will not try to "
                            "redetect the chip until the redetect button is pressed.");
        Shot(*advanced, "advanced-window-forced-part");
        ClickAdvanced("Redetect");
        EXPECT_EQ(Result(), "PIC16F877A detected.");
        EXPECT_EQ(TargetName(binding->Dbg()), "PIC16F877A");
        EXPECT_EQ(advanced->PartList()->currentText(), "PIC16F877A");
        EXPECT_EQ(advanced->PartList()->lineEdit()->palette().color(QPalette::Text),
                  QApplication::palette().color(QPalette::Text));

        ASSERT_TRUE(advanced->Control("Bulk erase on write")->isChecked());
        ClickAdvanced("No Erase");
        const std::string reason = "This erase mode cannot be used with the programming mode selected";
        EXPECT_EQ(LastMessage(), "ICD Error: " + reason);
        EXPECT_EQ(Result(), reason);
        EXPECT_TRUE(advanced->Control("Bulk erase on write")->isChecked());
        EXPECT_FALSE(advanced->Control("No Erase")->isChecked());
        EXPECT_EQ(state.EraseMode, kEraseBulk);
        ClickAdvanced("Erase when needed");
        EXPECT_EQ(Result(), "Erase mode is changed to limited erase");
        EXPECT_EQ(state.EraseMode, kEraseWhenNeeded);

        ClickAdvanced("Checksum");
        EXPECT_EQ(LastMessage().rfind("ICD: Checksum = ", 0), 0u) << LastMessage();
        EXPECT_EQ(LastMessage().size(), std::string("ICD: Checksum = 0000").size()) << LastMessage();
        EXPECT_EQ("ICD: " + Result(), LastMessage());
    };
    Click(IControlView::AdvancedButton);
    EXPECT_EQ(Panel(IControlView::EraseModePanel), "When needed");
    EXPECT_EQ(Panel(IControlView::StatusPanel), "PIC16F877A");
}

// A unit without a target: the checksum fails and leaves "Checksum = 0000"; the PIC18 frame's
// Continuous runs on its own thread while the window waits, and stopping it ends with "A valid device
// ID could not be found".
TEST_F(RealUnitFixture, AdvancedWithoutTargetOnTheUnit) {
    Start(Build::Usb, "");
    ASSERT_TRUE(connected) << LastMessage();
    EXPECT_EQ(Panel(IControlView::StatusPanel), "Not Detected");
    whileShown = [&] {
        presenter.messages.clear();
        ClickAdvanced("Checksum");
        ASSERT_FALSE(presenter.messages.empty());
        EXPECT_EQ(LastMessage().rfind("ICD Error: ", 0), 0u) << LastMessage();
        EXPECT_EQ(Result(), "Checksum = 0000");

        ClickAdvanced("Pic18 Interface");
        ClickAdvanced("Continuous");
        EXPECT_TRUE(advanced->WorkerRunning());
        EXPECT_FALSE(advanced->Control("Single Shot")->isEnabled());
        EXPECT_TRUE(advanced->Control("Continuous")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(Result().find("Correct result counting is disabled due to an incorrect device ID") !=
                                     std::string::npos,
                                 20000);
        ClickAdvanced("Continuous");
        EXPECT_FALSE(advanced->WorkerRunning());
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(Result()), QString("A valid device ID could not be found"),
                                  20000);
        EXPECT_TRUE(advanced->Control("Single Shot")->isEnabled());
        Shot(*advanced, "advanced-window-continuous-without-target");
        ClickAdvanced("Pic18 Interface");
    };
    Click(IControlView::AdvancedButton);
    EXPECT_TRUE(control->ControlsEnabled());
}

namespace {

// The production tests the window asked the driver for, in order (the real entry does the work).
std::vector<int> productionTestsRun;
decltype(&::DBG_TEST_PRODUCTION) realTestProduction = nullptr;
uint8_t CountedTestProduction(uint8_t test, uint8_t kind, uint8_t* version, int32_t versionMax, uint8_t* current,
                              uint8_t* analog0, uint8_t* analog1, uint8_t* error, int32_t maxLen) {
    productionTestsRun.push_back(test);
    return realTestProduction(test, kind, version, versionMax, current, analog0, analog1, error, maxLen);
}

// The main window's hidden keys open the production test window on the USB unit and its fixture; Test
// runs the eight tests through the driver and the window shows "All tests passed" and the values read.
struct ProductionTestOnUnit : RealUnitFixture {
    // Starts the unit with `faults` as its fault file; Ctrl+Shift+P opens the window and `whileOpen`
    // runs in it.
    void Open(const std::string& faults, const std::function<void(ProductionTestWindow&)>& whileOpen) {
        unitOptions = {"--fixture", "--faults", home.writeFile("faults.txt", faults)};
        Start(Build::Usb);
        ASSERT_TRUE(connected) << LastMessage();
        entries = binding->Dbg();
        realTestProduction = entries.DBG_TEST_PRODUCTION;
        entries.DBG_TEST_PRODUCTION = &CountedTestProduction;
        productionTestsRun.clear();
        int opened = 0;
        window->onProductionTest = [&] {
            ++opened;
            ProductionTestWindow production(window.get(), entries);
            production.show();
            whileOpen(production);
        };
        QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(opened, 1) << "Ctrl+Shift+P opens the window";
    }
    DbgEntries entries;
};

}  // namespace

TEST_F(ProductionTestOnUnit, AllTestsPass) {
    // The programming voltage reads 130 on analog input 1; the fixture's current reading 250 is 58 mA.
    Open("analog1 130\n", [&](ProductionTestWindow& production) {
        QTRY_COMPARE(production.Results()->toPlainText(), QString("Revision number read"));
        EXPECT_EQ(production.Kind()->text(), "TVKU");
        QTest::mouseClick(production.Button("Test"), Qt::LeftButton);
        EXPECT_EQ(productionTestsRun, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
        EXPECT_EQ(production.Results()->toPlainText(),
                  "All tests passed\nFirmware Version: 1.25\nCurrent: 58mA\nVdd: 191\nVpp: 130");
        EXPECT_TRUE(production.Button("Test")->isEnabled());
        Shot(production, "production-test-on-the-unit");
    });
}

// A unit whose port B bit 4 does not follow RTS: test 3 fails, its line alone shows and no later
// test runs.
TEST_F(ProductionTestOnUnit, B4IgnoringRtsStopsAtTestThree) {
    Open("analog1 130\ncutmodemlines 1\n", [&](ProductionTestWindow& production) {
        QTRY_COMPARE(production.Results()->toPlainText(), QString("Revision number read"));
        QTest::mouseClick(production.Button("Test"), Qt::LeftButton);
        EXPECT_EQ(productionTestsRun, (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(production.Results()->toPlainText(), "(Test #3) B4 did not reflect RTS when set high");
        EXPECT_TRUE(production.Button("Test")->isEnabled());
    });
}

namespace {

// A firmware file of the maker for a TVK-U unit (kind 0x40): its comments and `data` from address 0.
std::string FirmwareHex(const std::string& minor, const std::vector<uint8_t>& data) {
    std::string text = ";$\n;FIRMWARE_MAJOR=3\n;FIRMWARE_MINOR=" + minor + "\n;FIRMWARE_TYPES=40\n;TARGET_TYPES=3\n";
    for (size_t at = 0; at < data.size(); at += 16) {
        const size_t n = std::min<size_t>(16, data.size() - at);
        char line[64];
        unsigned sum = static_cast<unsigned>(n) + ((at >> 8) & 0xFF) + (at & 0xFF);
        std::snprintf(line, sizeof line, ":%02X%04X00", static_cast<unsigned>(n), static_cast<unsigned>(at));
        text += line;
        for (size_t i = 0; i < n; ++i) {
            std::snprintf(line, sizeof line, "%02X", data[at + i]);
            text += line;
            sum += data[at + i];
        }
        std::snprintf(line, sizeof line, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
        text += line;
    }
    return text + ":00000001FF\n";
}

std::vector<uint8_t> FirmwareData(uint8_t seed) {
    std::vector<uint8_t> data(200);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(seed + i * 7);
    return data;
}

void MakeArchive(const std::string& path, const std::string& member, const std::string& data) {
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    zip_source_t* src = zip_source_buffer(z, data.data(), data.size(), 0);
    ASSERT_GE(zip_file_add(z, member.c_str(), src, 0), 0);
    ASSERT_EQ(zip_close(z), 0);
}

struct AnsweredIcdSelection : IIcdSelectionDialog {
    std::optional<int> SelectIcdType() override {
        ++asked;
        return item;
    }
    int asked = 0;
    std::optional<int> item;
};

// The firmware update road of the main window with the firmware selection window, against the unit.
struct FirmwareRoadOnUnit : RealUnitFixture {
    void SetUp() override {
        std::filesystem::create_directories(home / "fw");
        MakeArchive(home / "fw/units.fw", "tvku32.hex", FirmwareHex("2", FirmwareData(1)));
        home.writeFile("fw/tvku31.hex", FirmwareHex("1", FirmwareData(2)));
        selectionWindow.SetLogic(&selection);
    }
    // Runs the road; the selection window, should it show, is cancelled and counted.
    bool Run() {
        QTimer guard;
        QObject::connect(&guard, &QTimer::timeout, [this] {
            if (selectionWindow.isVisible()) {
                ++windowShown;
                selectionWindow.reject();
            }
        });
        guard.start(50);
        unit->events();  // what came before
        FirmwareUpdateRoad road({binding->Dbg(), presenter, state, finder, archives, settings, progress, icdSelection,
                                 selection,
                                 [this](Tconnectioninfo& record) {
                                     const bool ok = control->Connect(true);
                                     record = control->Record();
                                     return ok;
                                 },
                                 [this] { control->SaveTargetSettings(); }, [this] { window->close(); }});
        return road.Run();
    }
    // The firmware the unit received, by byte address (a 14-bit unit counts words).
    std::map<uint32_t, uint8_t> Received() {
        std::map<uint32_t, uint8_t> bytes;
        for (const std::string& line : unit->events()) {
            if (line.rfind("firmware ", 0) != 0) continue;
            const uint32_t address = static_cast<uint32_t>(std::stoul(line.substr(9, 4), nullptr, 16)) * 2;
            const std::string data = line.substr(14);
            for (size_t i = 0; i + 1 < data.size(); i += 2)
                bytes[address + static_cast<uint32_t>(i / 2)] =
                    static_cast<uint8_t>(std::stoul(data.substr(i, 2), nullptr, 16));
        }
        return bytes;
    }
    static std::map<uint32_t, uint8_t> Image(const std::vector<uint8_t>& data) {
        std::map<uint32_t, uint8_t> bytes;
        for (size_t i = 0; i < data.size(); ++i) bytes[static_cast<uint32_t>(i)] = data[i];
        return bytes;
    }
    TFirmwareFinder finder{[this] { return home / "fw/"; }};
    TFWArchiveAccess archives;
    IniFile settings;
    AnsweredIcdSelection icdSelection;
    FirmwareSelectionWindow selectionWindow{nullptr, files};
    TFirmwareSelection selection{state, finder, archives, presenter, home.path(), selectionWindow};
    int windowShown = 0;
};

}  // namespace

// Update index 1: the newest firmware (the archive's member) goes to the unit without the window; the
// unit receives exactly the member's image, restarts, and the road connects again.
TEST_F(FirmwareRoadOnUnit, UpdateIndexOneSendsTheNewestMember) {
    Start(Build::Usb);
    ASSERT_TRUE(connected) << LastMessage();
    state.UpdateIndex = 1;
    presenter.answers = {MessageAnswer::Yes};
    EXPECT_TRUE(Run()) << LastMessage();
    EXPECT_EQ(windowShown, 0);
    EXPECT_EQ(presenter.messages.back(),
              "ICD: Are you sure you want to update your firmware to: " + LowerAscii(home / "fw/units.fw") + "?");
    EXPECT_EQ(Received(), Image(FirmwareData(1)));
    EXPECT_TRUE(archives.Entries().empty()) << "the member's temporary file is gone";
    EXPECT_TRUE(control->Record().connected) << "connected again after the unit restarted";
    EXPECT_EQ(Panel(IControlView::StatusPanel), "PIC16F877A");
}

// Update index 3: the open dialog's HEX file goes to the unit without the window; a firmware archive
// goes through the archive selection; Cancel in the dialog leaves the unit untouched.
TEST_F(FirmwareRoadOnUnit, UpdateIndexThreeTakesTheChosenFile) {
    Start(Build::Usb);
    ASSERT_TRUE(connected) << LastMessage();
    state.UpdateIndex = 3;
    files.opens = {home / "fw/tvku31.hex"};
    presenter.answers = {MessageAnswer::Yes};
    EXPECT_TRUE(Run()) << LastMessage();
    EXPECT_EQ(windowShown, 0);
    EXPECT_EQ(Received(), Image(FirmwareData(2)));

    files.opens = {home / "fw/units.fw"};
    int archiveShown = 0;
    selectionWindow.onArchiveSelection = [&](QDialog&, QComboBox& members) -> std::optional<int> {
        ++archiveShown;
        EXPECT_EQ(members.count(), 1);
        return 0;
    };
    presenter.answers = {MessageAnswer::Yes};
    EXPECT_TRUE(Run()) << LastMessage();
    EXPECT_EQ(archiveShown, 1);
    EXPECT_EQ(Received(), Image(FirmwareData(1)));
    EXPECT_TRUE(archives.Entries().empty());

    files.opens = {std::nullopt};
    EXPECT_FALSE(Run());
    EXPECT_TRUE(Received().empty());
    EXPECT_EQ(files.titles, std::vector<std::string>(3, "Update ICD Firmware"));
}

// A unit that cannot tell its kind (revision 0xC0): the debugger type is asked; Cancel ends the road
// with the unit untouched.
TEST_F(FirmwareRoadOnUnit, UnknownKindAsksAndCancelLeavesTheUnit) {
    unitType = "0xC0";
    Start(Build::Usb);
    ASSERT_TRUE(connected) << LastMessage();
    state.UpdateIndex = 1;
    EXPECT_FALSE(Run());
    EXPECT_EQ(icdSelection.asked, 1);
    EXPECT_EQ(windowShown, 0);
    EXPECT_TRUE(Received().empty());
    EXPECT_TRUE(control->ControlsEnabled());
}

// The whole road from the main window's "Update ICD Firmware" button, with the debugger-type window
// answered by keys: a unit that cannot tell its kind is taken as the TVK-U chosen there, gets the newest
// TVK-U firmware, the status bar shows "Updating firmware" while the unit is programmed, and the main
// window is connected and usable again afterwards.
TEST_F(FirmwareRoadOnUnit, TheButtonAsksTheTypeByKeysAndUpdatesTheUnit) {
    unitType = "0xC0";
    Start(Build::Usb);
    ASSERT_TRUE(connected) << LastMessage();
    state.UpdateIndex = 1;
    IcdSelectionWindow types(window.get(), presenter);
    control->SetUpdateFirmware([&] {
        unit->events();
        FirmwareUpdateRoad road(
            {binding->Dbg(), presenter, state, finder, archives, settings, progress, types, selection,
             [this](Tconnectioninfo& record) {
                 const bool ok = control->Connect(true);
                 record = control->Record();
                 return ok;
             },
             [this] { control->SaveTargetSettings(); }, [this] { control->CloseAfterFailedConnection(); }});
        road.window = {[this] { control->DisableControls(); }, [this] { control->EnableControls(false); },
                       [this](const std::string& t) { control->ShowPanel(IControlView::StatusPanel, t); },
                       [this](const std::string& t) { control->ShowPanel(IControlView::CommPanel, t); }};
        road.Run();
    });
    bool typesShown = false;
    QTimer::singleShot(0, &types, [&] {
        QTRY_VERIFY(types.isVisible());
        QTRY_VERIFY(types.isActiveWindow());
        typesShown = true;
        EXPECT_FALSE(Button(IControlView::DownloadButton)->isEnabled()) << "the controls are off during the road";
        for (int i = 0; i < 3; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_EQ(types.SelectedItem(), 3);
        QTest::mouseClick(types.ContinueButton(), Qt::LeftButton);
        if (types.isVisible()) types.reject();  // a failed step must not hang the test
    });
    std::string statusWhileUpdating, commWhileUpdating;
    progressView.onShow = [&] {
        statusWhileUpdating = Panel(IControlView::StatusPanel);
        commWhileUpdating = Panel(IControlView::CommPanel);
        Shot(*window, "icd-updating-firmware");
    };
    presenter.answers = {MessageAnswer::Yes};
    Click(IControlView::UpdateFirmwareButton);
    EXPECT_TRUE(typesShown);
    EXPECT_EQ(statusWhileUpdating, "Updating firmware");
    EXPECT_EQ(commWhileUpdating, "19200");
    EXPECT_EQ(presenter.messages.back(),
              "ICD: Are you sure you want to update your firmware to: " + LowerAscii(home / "fw/units.fw") + "?");
    EXPECT_EQ(Received(), Image(FirmwareData(1))) << "the TVK-U's newest firmware";
    EXPECT_TRUE(archives.Entries().empty());
    EXPECT_EQ(Panel(IControlView::StatusPanel), "PIC16F877A") << "connected again";
    EXPECT_TRUE(control->ControlsEnabled());
    EXPECT_FALSE(control->Busy());
    EXPECT_TRUE(Button(IControlView::DownloadButton)->isEnabled());
}
