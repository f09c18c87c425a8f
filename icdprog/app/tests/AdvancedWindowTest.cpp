// The advanced window, its tool frames and its small windows driven as a person would, over the
// program's logic and the fake driver library.
#include "WindowFixture.h"
#include "AdvancedWindow.h"
#include "SmallWindows.h"
#include "SquareWave.h"
#include "WriteOneWord.h"

#include <QAction>
#include <QCheckBox>
#include <QSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace zul;
using namespace zul::testing;

namespace {

struct AdvancedFixture : LogicFixture {
    AdvancedFixture() {
        connection.FormCreate();
        Tconnectioninfo record;
        connection.PrepareConnection(true, record);
        window = std::make_unique<AdvancedWindow>(nullptr, files, parts);
        logic = std::make_unique<TAdvancedCtrl>(
            TAdvancedCtrl::Parts{binding.Dbg(), state, road, progress, install.presenter, verification,
                                 [this](const std::string& typed) -> std::optional<std::string> {
                                     for (const std::string& p : parts)
                                         if (equalsNoCase(p, typed)) return p;
                                     return std::nullopt;
                                 }},
            *window);
        window->SetLogic(logic.get(), &binding.Dbg());
        state.AddListener(logic.get());
    }
    void Click(const char* caption) {
        QAbstractButton* b = window->Control(caption);
        ASSERT_NE(b, nullptr) << caption;
        ASSERT_TRUE(b->isEnabled()) << caption;
        Press(b);
    }
    QString Result() const { return window->Result()->toPlainText(); }
    std::vector<std::string> parts{"PIC16F877A", "PIC18F452", "PIC16F84A"};
    std::unique_ptr<AdvancedWindow> window;
    std::unique_ptr<TAdvancedCtrl> logic;
};

}  // namespace

// Showing redetects; Assign in another letter case forces the database's part and shows the typed
// text red; Redetect ends the forcing; an unknown name is refused.
TEST_F(AdvancedFixture, AssignAndRedetect) {
    window->show();
    EXPECT_EQ(Result(), "PIC16F877A detected.");
    EXPECT_TRUE(window->Control("Halt")->isChecked());
    window->PartList()->setEditText("pic18f452");
    Click("Assign");
    EXPECT_EQ(std::string(driver->forced), "PIC18F452");
    EXPECT_EQ(window->PartList()->currentText(), "pic18f452");
    EXPECT_EQ(window->PartList()->lineEdit()->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_TRUE(Result().startsWith("The ICD software will now behave as if it detects the pic18f452."));
    Click("Redetect");
    EXPECT_EQ(std::string(driver->forced), "");
    EXPECT_EQ(window->PartList()->currentText(), "PIC16F877A");
    EXPECT_EQ(window->PartList()->lineEdit()->palette().color(QPalette::Text),
              QApplication::palette().color(QPalette::Text));
    window->PartList()->setEditText("PIC99X");
    Click("Assign");
    EXPECT_EQ(install.presenter.messages.back(), "ICD: Please enter a valid device");
    EXPECT_EQ(window->PartList()->currentText(), "PIC16F877A");
    Shot(*window, "advanced-window");
}

// "No Erase" refused by the part's algorithm keeps the old radio button and shows the driver's text;
// a checksum failure leaves "Checksum = 0000".
TEST_F(AdvancedFixture, RefusedModeAndFailedChecksum) {
    window->show();
    ASSERT_TRUE(window->Control("Bulk erase on write")->isChecked());
    driver->refusedModes = 1u << (2 * 2 + 0);  // no erase with fast programming
    std::strcpy(driver->error, "No erase is not supported by this part");
    Click("No Erase");
    EXPECT_TRUE(window->Control("Bulk erase on write")->isChecked());
    EXPECT_FALSE(window->Control("No Erase")->isChecked());
    EXPECT_EQ(state.EraseMode, kEraseBulk);
    EXPECT_EQ(install.presenter.messages.back(), "ICD Error: No erase is not supported by this part");
    EXPECT_EQ(Result(), "No erase is not supported by this part");
    Click("Erase when needed");
    EXPECT_EQ(state.EraseMode, kEraseWhenNeeded);
    EXPECT_EQ(Result(), "Erase mode is changed to limited erase");

    driver->checksumOk = 0;
    Click("Checksum");
    EXPECT_EQ(Result(), "Checksum = 0000");
    driver->checksumOk = 1;
    Click("Checksum");
    EXPECT_EQ(install.presenter.messages.back(), "ICD: Checksum = 1234");
}

// Halt and Run follow the driver: a refused call leaves the state and the ticked button as they were.
TEST_F(AdvancedFixture, RunStateOnlyAfterTheDriverAccepted) {
    window->show();
    driver->runOk = 0;
    Click("Run");
    EXPECT_EQ(state.RunState, 0);
    EXPECT_TRUE(window->Control("Halt")->isChecked());
    driver->runOk = 1;
    Click("Run");
    EXPECT_EQ(state.RunState, 1);
    EXPECT_EQ(Result(), "The target has been released from reset");
    driver->haltOk = 0;
    Click("Halt");
    EXPECT_EQ(state.RunState, 1);
    EXPECT_TRUE(window->Control("Run")->isChecked());
    driver->haltOk = 1;

    // The frame's Vdd and Vss likewise.
    Click("Pic16 Interface");
    driver->runOk = 0;
    state.SetRunState(0);
    Click("Vdd");
    EXPECT_EQ(state.RunState, 0);
    driver->runOk = 1;
    Click("Vdd");
    EXPECT_EQ(state.RunState, 1);
    EXPECT_EQ(Result(), "There should now be Vdd on MCLR.");
    driver->haltOk = 0;
    Click("Vss");
    EXPECT_EQ(state.RunState, 1);
    driver->voltageOk = 0;
    Click("Vpp");
    EXPECT_EQ(state.RunState, 1);
}

// The frame buttons: one frame at a time, a second click removes it and restores the width.
TEST_F(AdvancedFixture, FramePanelToggles) {
    window->show();
    const int width = window->width();
    Click("Pic16 Interface");
    EXPECT_TRUE(window->FramePanel()->isVisible());
    EXPECT_EQ(window->width(), width + AdvancedWindow::kFramePanelWidth);
    EXPECT_TRUE(window->Control("Pic16 Interface")->font().bold());
    EXPECT_NE(window->Control("Vpp"), nullptr);
    Shot(*window, "advanced-window-pic16-frame");
    Click("Erase/Verify Options");
    EXPECT_EQ(window->width(), width + AdvancedWindow::kFramePanelWidth);
    EXPECT_EQ(window->Control("Vpp"), nullptr);
    EXPECT_FALSE(window->Control("Pic16 Interface")->font().bold());
    Click("Chip Erase");
    EXPECT_EQ(Result(), "Chip erase complete");
    Click("Erase/Verify Options");
    Click("Pic16 Interface");
    Click("Pic16 Interface");
    EXPECT_FALSE(window->FramePanel()->isVisible());
    EXPECT_EQ(window->width(), width);
}

// Continuous against a unit without a target: the worker runs on its own thread while the window
// waits disabled; stopping ends with "A valid device ID could not be found".
TEST_F(AdvancedFixture, ContinuousWithoutTarget) {
    window->show();
    Click("Pic18 Interface");
    std::strcpy(driver->deviceId, "PIC18=0xFFFF");
    Click("Continuous");
    EXPECT_TRUE(window->WorkerRunning());
    EXPECT_FALSE(window->Control("Single Shot")->isEnabled());
    EXPECT_TRUE(window->Control("Continuous")->isEnabled());
    QTRY_VERIFY(Result().contains("Correct result counting is disabled due to an incorrect device ID"));
    Click("Continuous");
    EXPECT_FALSE(window->WorkerRunning());
    QTRY_COMPARE(Result(), QString("A valid device ID could not be found"));
    EXPECT_TRUE(window->Control("Single Shot")->isEnabled());
}

TEST(SquareWave, ReferenceOfThreeReadings) {
    EXPECT_EQ(DeviceIdReference({0x1111, 0x2222, 0x3333}), 0x1111);
    EXPECT_EQ(DeviceIdReference({0x3FFF, 0x1234, 0x1234}), 0x1234);
    EXPECT_EQ(DeviceIdReference({0x3FFF, 0xFFFF, 0}), std::nullopt);
    EXPECT_EQ(DeviceIdReading("PIC16=0x0D00\nPIC18=0x0000"), 0x0D00);
    EXPECT_EQ(DeviceIdReading("PIC18=0x12G4"), -1);
}

// Write One Word: fast mode asks on a programmed word and writes an erased one at once; a 7-character
// address is refused; a read-back that differs is an error.
TEST_F(AdvancedFixture, WriteOneWord) {
    TWriteOne logicOfWrite(binding.Dbg(), state, install.presenter,
                           [this](bool on) { on ? logic->EnableAll() : logic->DisableAll(); });
    WriteOneWindow writeWindow(window.get(), logicOfWrite);
    writeWindow.show();
    state.ProgramMode = kProgramFast;
    driver->rom[0x10] = 0x1234;
    QTest::keyClicks(writeWindow.Address(), " 10 ");
    QTest::keyClicks(writeWindow.Value(), "2A");
    const size_t before = install.presenter.messages.size();
    QTest::mouseClick(writeWindow.WriteButton(), Qt::LeftButton);  // asked, and No
    EXPECT_EQ(install.presenter.messages.size(), before + 1);
    EXPECT_TRUE(install.presenter.messages.back().rfind("ICD Warning: The address is already programmed", 0) == 0);
    EXPECT_EQ(driver->rom[0x10], 0x1234);
    install.presenter.answers = {MessageAnswer::Yes};
    QTest::mouseClick(writeWindow.WriteButton(), Qt::LeftButton);
    EXPECT_EQ(driver->rom[0x10], 0x2A);
    EXPECT_EQ(state.StatusText, "002A was written to address 0010");

    writeWindow.Address()->setText("2007");
    writeWindow.Value()->setText("3F3A");
    const size_t asked = install.presenter.messages.size();
    QTest::mouseClick(writeWindow.WriteButton(), Qt::LeftButton);  // erased: no question
    EXPECT_EQ(install.presenter.messages.size(), asked);
    EXPECT_EQ(driver->rom[0x2007], 0x3F3A);
    Shot(writeWindow, "write-one-word");

    writeWindow.Address()->setText("1234567");
    QTest::mouseClick(writeWindow.WriteButton(), Qt::LeftButton);
    EXPECT_EQ(install.presenter.messages.back(), "Format Error: Please enter valid hexidecimal values");

    state.ProgramMode = kProgramNormal;
    driver->romStuck = 1;
    writeWindow.Address()->setText("20");
    writeWindow.Value()->setText("55");
    QTest::mouseClick(writeWindow.WriteButton(), Qt::LeftButton);
    EXPECT_EQ(install.presenter.messages.back(), "ICD Error: 3FFF was written to address 0020");
    EXPECT_TRUE(writeWindow.WriteButton()->isEnabled());
}

TEST(HexWord, Fields) {
    EXPECT_EQ(ParseHexWord(" 2007 "), 0x2007u);
    EXPECT_EQ(ParseHexWord("abcdef"), 0xABCDEFu);
    EXPECT_EQ(ParseHexWord("1234567"), std::nullopt);
    EXPECT_EQ(ParseHexWord(""), std::nullopt);
    EXPECT_EQ(ParseHexWord("12G"), std::nullopt);
}

TEST(SmallWindows, ConfigurationFusesAndWarning) {
    ConfigFusesWindow fuses(nullptr);
    fuses.Fill("3F3A\tFFFF", "HS\tNOWDT\tNOLVP");
    EXPECT_EQ(fuses.Raw()->toPlainText(), "3F3A \nFFFF ");
    EXPECT_EQ(fuses.Fuses()->toPlainText(), "HS\nNOWDT\nNOLVP");
    fuses.show();
    Shot(fuses, "configuration-fuses");

    FakePresenter presenter;
    WarningDialog warning(nullptr, presenter);
    warning.Fill("The part's CPU mode fuse is set to microprocessor.", "ICD Warning");
    warning.show();
    Press(warning.ShowWarnings());  // unticking asks; No ticks it again
    EXPECT_TRUE(warning.ShowWarnings()->isChecked());
    presenter.answers = {MessageAnswer::Yes};
    Press(warning.ShowWarnings());
    EXPECT_FALSE(warning.ShowWarnings()->isChecked());
    Shot(warning, "warning-dialog");
}

// Apply with a valid picture, then Cancel: the state returns to its former picture and message; an
// empty picture cannot be confirmed.
TEST(SmallWindows, ConfigurePicture) {
    TempFolder folder;
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const std::string picture = folder / "unit.png";
    image.save(QString::fromStdString(picture));
    TTargetState state;
    state.ImageFile = "old.bmp";
    state.MessageText = "Targets: %t";
    state.MessageVisible = true;
    FakePresenter presenter;
    ImageConfigureDialog dialog(nullptr, state, presenter);
    dialog.Fill();
    EXPECT_EQ(dialog.Text()->text(), "Targets: %t");
    dialog.show();
    dialog.Image()->setText(QString::fromStdString(picture));
    dialog.Text()->setText("Now %t");
    QTest::mouseClick(dialog.Button("Apply"), Qt::LeftButton);
    EXPECT_EQ(state.ImageFile, picture);
    EXPECT_EQ(state.MessageText, "Now %t");
    Shot(dialog, "configure-picture");
    dialog.Finish(false);
    EXPECT_EQ(state.ImageFile, "old.bmp");
    EXPECT_EQ(state.MessageText, "Targets: %t");
    dialog.Image()->setText("");
    QTest::mouseClick(dialog.Button("Ok"), Qt::LeftButton);
    EXPECT_EQ(presenter.messages.back(), ":  is not a valid file");
    EXPECT_TRUE(dialog.isVisible());
    Press(dialog.Visible());
    EXPECT_FALSE(dialog.Text()->isEnabled());
}

// Device ID, a blank check with errors (the report goes to the verification window) and without, and
// hiding the window, which releases a forced part and holds the target.
TEST_F(AdvancedFixture, DeviceIdVerifyAndHide) {
    window->show();
    Click("Device ID");
    EXPECT_EQ(install.presenter.messages.back(), "ICD: Pic16 Device ID: 0x0D00\n\rPic18 Device ID: 0x0000");
    Click("Erase/Verify Options");
    std::strcpy(driver->verification, "0x0000\t3FFF\t0000\n");
    Click("Chip Blank");
    EXPECT_EQ(Result(), "There were verification errors");
    ASSERT_EQ(verification.shown.size(), 1u);
    EXPECT_EQ(verification.shown[0].program.at(0).address, "0x0000");
    driver->verification[0] = 0;
    Click("Program Memory Blank");
    EXPECT_EQ(Result(), "Verification 100% complete");
    EXPECT_EQ(verification.shown.size(), 1u);

    window->PartList()->setEditText("PIC18F452");
    Click("Assign");
    Click("Run");
    ASSERT_EQ(state.RunState, 1);
    const int forced = driver->forceCalls;
    window->hide();
    EXPECT_EQ(driver->forceCalls, forced + 1);
    EXPECT_EQ(std::string(driver->forced), "");
    EXPECT_EQ(state.RunState, 0);
    EXPECT_EQ(state.StatusText, "");
}

// Opened from the main window (its parent), the window shows all its controls: it has the height of
// its contents before it is first shown, as the window system makes its window with that size (a
// parented window starts 30 pixels high, and the fixed width keeps showing from fitting the height).
TEST(AdvancedWindowSize, FitsItsContentsWhenOpenedFromAParent) {
    AnsweredFileDialogs files;
    QWidget parent;
    parent.resize(670, 300);
    AdvancedWindow window(&parent, files, {"PIC16F877A"});
    EXPECT_GE(window.height(), window.minimumSizeHint().height());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_GE(window.height(), window.minimumSizeHint().height());
}
