// The SX "New project" dialog as a real window offscreen, on a database with SX records: the seven
// tabs, each page driven by clicks as a person would, View Code, and a whole run writing the files;
// grabs of every page are saved for a person to look at.
#include "SxWizardDialog.h"

#include "FakeDialogs.h"
#include "GroupedNumberEdit.h"
#include "ModalWindows.h"
#include "SxTestDatabase.h"
#include "TempFolder.h"
#include "WidgetGrabs.h"
#include "WizardWindowDriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zul {
namespace {

using testing::TempFolder;

// Each test drives one dialog through the base's helpers, and its fixture owns the device file,
// the database, the model and the window that shows them. Input goes in through clicks and widget
// setters. Results are read back from labels, from the model and from the text of the View Code
// button, which covers the current page alone. Choices stay in the shared model while the test
// moves between tabs, so later pages depend on earlier ones and the order of steps matters. Every
// test but the last opens the window itself; the last lets the wizard's run function open it
// modally.
class SxWizardDialogTest : public ::testing::Test, protected testing::WizardWindowDriver {
protected:
    // The base is initialised before the member dialog is constructed, so its constructor may keep
    // this reference but must not use the dialog yet. The body runs once all members exist.
    SxWizardDialogTest() : WizardWindowDriver(dialog) {
        // Fills the part list and selects the first part. It has to run before open(), whose
        // showModel() puts the model on the pages.
        LoadSxParts(model, database);
        // The fields are the file, the start call, the description and the pins. In a pin entry
        // the leading digit sets the type: 1 makes B0 an output, 2 makes B1 an input/output. The
        // identifier follows the pin's name.
        model.drivers = ParseDrivers("lcd.c|lcd_init();|LCD display|1B0LCD_E,2B1LCD_RW\n");
    }
    // The model is shown before the window appears, and the wait makes sure that clicks reach an
    // exposed window. A failed ASSERT leaves this function only; the calling test goes on.
    void open() {
        dialog.showModel();
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    // Captures the text by replacing the dialog's showCode callback, so no code window opens. The
    // callback stays installed and refers to this call's local string, so each click on the button
    // should go through this helper, which installs a fresh one first.
    QString viewCode() {
        QString shown;
        dialog.showCode = [&](const QString& text) { shown = text; };
        QTest::mouseClick(child<QPushButton>("RzButton1"), Qt::LeftButton);
        return shown;
    }

    // The order of these members is fixed by use: the device file is written into the folder, the
    // database reads it, and the dialog refers to the model and the database. Destruction runs
    // backwards, so the dialog goes first and the folder last.
    TempFolder folder;
    DeviceDatabase database{testing::WriteSxTestDatabase(folder / "")};
    SxWizardModel model;
    SxWizardDialog dialog{model, database};
};

TEST_F(SxWizardDialogTest, TabsSwitchTheSevenPagesAndTheGeneralPageFollowsThePart) {
    open();
    EXPECT_EQ(dialog.windowTitle(), "New project");
    auto* tabs = child<QTabBar>("TabSet");
    auto* pages = child<QStackedWidget>("Notebook");
    ASSERT_EQ(tabs->count(), 7);
    // A page is checked by index and by name: the stacked pages must stand in tab order, and each
    // page's object name must equal its tab's caption.
    for (int i = 0; i < tabs->count(); ++i) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
        EXPECT_EQ(pages->currentIndex(), i);
        EXPECT_EQ(pages->currentWidget()->objectName(), tabs->tabText(i));
    }
    showTab("General");
    auto* device = child<QComboBox>("NP_DEVICE");
    // The database holds three parts, but the 14-bit one is left out. SX28AC comes first by
    // sorting, although it was written last.
    EXPECT_EQ(device->count(), 2);
    EXPECT_EQ(device->currentText(), "SX28AC");
    auto* osc = child<QGroupBox>("osc");
    const QList<QRadioButton*> items = osc->findChildren<QRadioButton*>();
    // Of the 15 keywords NOWDT and WDT are no oscillators, which leaves 13 buttons in keyword
    // order. INT8MHZ holds index 4, so index 5 is INT4MHZ.
    ASSERT_EQ(items.size(), 13);
    EXPECT_TRUE(items[2]->isChecked());
    EXPECT_EQ(items[2]->text(), "HS - 4-20 mhz clock");
    EXPECT_EQ(viewCode(), "\r\nInserted into .h file:\r\n\r\n#use delay(clock=20000000)\r\n#fuses HS,NOWDT\r\n");
    // The internal 4 MHz oscillator sets the clock, shown grouped.
    clickBox(items[5]);
    EXPECT_EQ(child<GroupedNumberEdit>("np_clock")->value(), 4000000);
    EXPECT_EQ(model.clock, 4000000);
    clickBox(child<QCheckBox>("enable16"));
    testing::SaveGrab(dialog, "sxwizard-general-SX28AC");
    EXPECT_EQ(viewCode(), "\r\nInserted into .h file:\r\n\r\n#device *=5\r\n#use delay(clock=4000000)\r\n"
                          "#fuses INT4MHZ,NOWDT\r\n");
    // Another part rebuilds the oscillator list and the pins.
    choosePart("SX52BD");
    // The buttons are looked up again because the old pointers in items belong to the list before
    // the rebuild. The count stays 13, as the keywords belong to the database and not to a part.
    EXPECT_EQ(osc->findChildren<QRadioButton*>().size(), 13);
    // Ports A to D give 32 pins and port E, with mask 0xFE, gives 7.
    EXPECT_EQ(model.pins.rows.size(), 39u);
}

TEST_F(SxWizardDialogTest, CommunicationsAndTimersPages) {
    open();
    choosePart("SX52BD");
    showTab("Communications");
    auto* xmit = child<QComboBox>("np_rs232_x");
    EXPECT_EQ(xmit->currentText(), "C6");
    EXPECT_EQ(child<QComboBox>("np_I2C_sda")->currentText(), "C4");
    EXPECT_TRUE(xmit->isEnabled());
    EXPECT_FALSE(child<QComboBox>("np_I2C_sda")->isEnabled());
    clickBox(child<QCheckBox>("NP_I2C"));
    EXPECT_TRUE(child<QComboBox>("np_I2C_sda")->isEnabled());
    // Index 2 is odd parity, seen as parity=O in the code below.
    child<QComboBox>("NP_rs232p")->setCurrentIndex(2);
    testing::SaveGrab(dialog, "sxwizard-communications-SX52BD");
    EXPECT_EQ(viewCode(), "\r\nInserted into .h file:\r\n\r\n#use rs232(baud=9600,parity=O,xmit=PIN_C6,rcv=PIN_C7)\r\n"
                          "#use i2c(master,sda=PIN_C4,scl=PIN_C3)\r\n");
    clickBox(child<QCheckBox>("NP_RS232"));
    EXPECT_FALSE(xmit->isEnabled());

    showTab("Timers");
    auto* res1 = child<QRadioButton>("res1");
    auto* res2 = child<QRadioButton>("res2");
    // Without a watchdog the prescaler belongs to Timer 0, whose smallest divisor is 2, so "1" is
    // disabled and "2" is selected.
    EXPECT_FALSE(res1->isEnabled());
    EXPECT_TRUE(res2->isChecked());
    EXPECT_EQ(res1->text(), ".2 us");
    EXPECT_EQ(child<QRadioButton>("res256")->text(), "51.2 us");
    // The 20 MHz clock gives a 5 MHz count. Divided by 2, one step lasts .4 us, and 256 steps last
    // 102.4 us, shown as 102 us.
    EXPECT_EQ(child<QLabel>("overflow0")->text(), "102 us");
    EXPECT_FALSE(child<QSpinBox>("frequency0")->isEnabled());
    // A watchdog of 72 ms takes the prescaler.
    const QList<QRadioButton*> wdt = child<QWidget>("Timers")->findChildren<QRadioButton*>();
    QRadioButton* ms72 = nullptr;
    for (QRadioButton* button : wdt)
        if (button->text() == "72 ms") ms72 = button;
    // Stops the test here if no button has this caption, before the pointer is used.
    ASSERT_NE(ms72, nullptr);
    clickBox(ms72);
    EXPECT_TRUE(res1->isEnabled());
    EXPECT_TRUE(res1->isChecked());
    EXPECT_FALSE(res2->isEnabled());
    clickBox(child<QRadioButton>("t0ext"));
    EXPECT_TRUE(child<QSpinBox>("frequency0")->isEnabled());
    testing::SaveGrab(dialog, "sxwizard-timers-SX52BD");
    // The watchdog's constant stands where the RTCC divisor would otherwise be.
    EXPECT_EQ(viewCode(),
              "\r\nInserted into .c file in main():\r\n\r\n   setup_counters(RTCC_EXT_L_TO_H,WDT_72MS);\r\n");
    // Giving up the watchdog returns the prescaler to Timer 0, so the selection moves from "1"
    // back to "2".
    clickBox(child<QRadioButton>("NOWDT"));
    EXPECT_FALSE(res1->isEnabled());
    EXPECT_TRUE(res2->isChecked());
}

TEST_F(SxWizardDialogTest, OtherPageTimersComparatorAndPwmGoal) {
    open();
    showTab("Other");
    EXPECT_FALSE(child<QGroupBox>("t1_box")->isVisible());  // SX28AC: no multi-function timers
    EXPECT_EQ(child<QLabel>("c1z")->text(), "off");
    // The three comparator modes form a ring: Down from "off" wraps to the last mode, and two
    // steps Up pass "off" again and reach "ON".
    QTest::mouseClick(child<QToolButton>("SpinButton1Down"), Qt::LeftButton);
    EXPECT_EQ(child<QLabel>("c1z")->text(), "B0,ON");
    QTest::mouseClick(child<QToolButton>("SpinButton1Up"), Qt::LeftButton);
    QTest::mouseClick(child<QToolButton>("SpinButton1Up"), Qt::LeftButton);
    EXPECT_EQ(child<QLabel>("c1z")->text(), "ON");
    testing::SaveGrab(dialog, "sxwizard-other-SX28AC");

    showTab("General");
    choosePart("SX52BD");
    // Set before the Other page is entered, whose descriptions are worked out from the clock: one
    // tick at 50 MHz is 20 ns.
    child<QLineEdit>("np_clock")->setText(QStringLiteral("50000000"));
    showTab("Other");
    auto* t1 = child<QGroupBox>("t1_box");
    EXPECT_TRUE(t1->isVisible());
    EXPECT_TRUE(child<QGroupBox>("t2_box")->isVisible());
    EXPECT_EQ(child<QLabel>("t1desc1")->text(), "Timer increments every 20.0 ns");
    EXPECT_TRUE(child<QComboBox>("t1prescaler")->isVisible());
    EXPECT_FALSE(child<QSpinBox>("t1freq")->isVisible());
    clickBox(child<QRadioButton>("t1pwm"));
    // In PWM mode the goal fields replace the prescaler list, because the prescaler is then worked
    // out from the goal.
    EXPECT_TRUE(child<QSpinBox>("t1freq")->isVisible());
    EXPECT_FALSE(child<QComboBox>("t1prescaler")->isVisible());
    // 50000000 / 1000 gives 50000 ticks, which fit 16 bits undivided. A duty of 50% splits them
    // into 25000 high and 25000 low, 500 us each.
    child<QSpinBox>("t1freq")->setValue(1000);
    EXPECT_EQ(child<QLabel>("t1desc1")->text(), "PWM - Freq = 1000 Hz,  Duty = 50.00%");
    EXPECT_EQ(child<QLabel>("t1desc2")->text(), "High for 500 us, Low for 500 us");
    EXPECT_EQ(child<QLabel>("t1desc3")->text(), "Output on pin B6.");
    clickBox(child<QRadioButton>("t2cc"));
    clickBox(child<QRadioButton>("t2falling"));
    // Index 2 divides by 4, so a tick lasts 80 ns and the compare value 1000 is reached after 80
    // us.
    child<QComboBox>("t2prescaler")->setCurrentIndex(2);
    child<QSpinBox>("t2compare1")->setValue(1000);
    clickBox(child<QCheckBox>("t2output"));
    EXPECT_EQ(child<QLabel>("t2desc1")->text(), "When C0 or C1 falls timer 2 value is captured.");
    EXPECT_EQ(child<QLabel>("t2desc3")->text(), "When timer 2 reaches 80.0 us C2 is toggled.");
    testing::SaveGrab(dialog, "sxwizard-other-SX52BD");
    // The comparator is still enabled here: its mode was chosen while the part was SX28AC and
    // outlives the change of part.
    EXPECT_EQ(viewCode(), "\r\nInserted into .c file in main():\r\n\r\n"
                          "   setup_timer_1(tPWM,DIV_BY_1,25000,25000);\r\n"
                          "   setup_timer_2(tCC|CAPT_H2L,DIV_BY_4,1000,65535);\r\n"
                          "   read_comp(COMP_ENABLE);\r\n");

    // A goal above half the clock is refused: said on the page, and OK stays.
    child<QSpinBox>("t1freq")->setValue(30000000);
    EXPECT_EQ(child<QLabel>("t1desc1")->text(), "PWM - Freq above half the clock: at most 25000000 Hz.");
    testing::SaveGrab(dialog, "sxwizard-other-refused-SX52BD");
    QStringList informed;
    // Collects the refusal instead of showing a message box, so it must be installed before OK is
    // clicked.
    dialog.inform = [&](const QString& text) { informed.append(text); };
    QTest::mouseClick(child<QPushButton>("OKBtn"), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(informed, QStringList{"Timer 1: PWM - Freq above half the clock: at most 25000000 Hz."});
}

TEST_F(SxWizardDialogTest, InterruptsDriversAndIoPinsPages) {
    open();
    showTab("Interrupts");
    EXPECT_FALSE(child<QCheckBox>("intt1")->isEnabled());  // SX28AC
    clickBox(child<QCheckBox>("intrb0"));
    clickBox(child<QCheckBox>("intrb0f"));
    clickBox(child<QCheckBox>("intrb3"));
    clickBox(child<QCheckBox>("intrtcc"));
    testing::SaveGrab(dialog, "sxwizard-interrupts-SX28AC");
    // The setup_miwu arguments run from B7 down to B0: the last is B0 on its falling edge, the
    // fifth is B3 on its rising edge. The RTCC interrupt gets a handler but no argument.
    EXPECT_EQ(viewCode(), "\r\nInserted into .c file before main():\r\n\r\n"
                          "\r\n#int_rb0\r\nrb0_isr() {\r\n\r\n}\r\n\r\n"
                          "\r\n#int_rb3\r\nrb3_isr() {\r\n\r\n}\r\n\r\n"
                          "\r\n#int_rtcc\r\nrtcc_isr() {\r\n\r\n}\r\n\r\n"
                          "\r\nInserted into .c file in main():\r\n\r\n"
                          "   setup_miwu(miwuOFF,miwuOFF,miwuOFF,miwuOFF,miwuL2H,miwuOFF,miwuOFF,miwuH2L);\r\n");

    showTab("Drivers");
    auto* list = child<QListWidget>("driverlist");
    ASSERT_EQ(list->count(), 1);
    list->item(0)->setCheckState(Qt::Checked);
    testing::SaveGrab(dialog, "sxwizard-drivers-SX28AC");

    showTab("I/O Pins");
    auto* table = child<QTableWidget>("pintable");
    // Rows follow the ports, so rows 0 to 3 are port A and row 4 is B0. Column 1 holds the type, 2
    // the pull-up and 3 the identifiers.
    ASSERT_EQ(table->rowCount(), 20);  // A0-A3, B0-B7, C0-C7
    EXPECT_EQ(table->horizontalHeaderItem(2)->text(), "PU");
    // The pin collects marks from other pages: (EXTINT) from the interrupt chosen above and LCD_E
    // from the checked driver.
    EXPECT_EQ(table->item(4, 3)->text(), "PIN_B0,(EXTINT),LCD_E");
    EXPECT_EQ(qobject_cast<QComboBox*>(table->cellWidget(4, 1))->currentText(), "Output");
    EXPECT_EQ(qobject_cast<QComboBox*>(table->cellWidget(5, 1))->currentText(), "Input/Output");
    // The grid's choices: A0 a CMOS input with its pull-up, A1 not used.
    qobject_cast<QComboBox*>(table->cellWidget(0, 1))->setCurrentIndex(SxCmosInput);
    table->item(0, 2)->setCheckState(Qt::Checked);
    qobject_cast<QComboBox*>(table->cellWidget(1, 1))->setCurrentIndex(SxNotUsed);
    table->item(2, 3)->setText(QStringLiteral("PIN_A2,LED"));
    testing::SaveGrab(dialog, "sxwizard-iopins-SX28AC");
    // A pin's number is 8 times its port's number plus the bit, with port A as 5: A2 is 42 and B0
    // is 48. Port B needs standard_io because B1 is an input/output. Mode arguments run from bit 7
    // to bit 0, with 0 for the missing A4 to A7. C6 is an output as the RS232 transmit pin.
    EXPECT_EQ(viewCode(),
              "\r\nInserted into .h file:\r\n\r\n#define LED   42\r\n#define LCD_E   48\r\n#define LCD_RW   49\r\n"
              "\r\nInserted into .c file before main():\r\n\r\n"
              "#use fast_io(A)\r\n#use standard_io(B)\r\n#use fast_io(C)\r\n"
              "\r\nInserted into .c file in main():\r\n\r\n"
              "   set_mode_A(0,0,0,0,mTTLIN,mTTLIN,mTTLIN,mCMOSIN|mPULLUP);\r\n"
              "   set_mode_B(mTTLIN,mTTLIN,mTTLIN,mTTLIN,mTTLIN,mTTLIN,mTTLIN,mOUTPUT);\r\n"
              "   set_mode_C(mTTLIN,mOUTPUT,mTTLIN,mTTLIN,mTTLIN,mTTLIN,mTTLIN,mTTLIN);\r\n");
}

TEST_F(SxWizardDialogTest, ARunWritesTheFilesOfTheChosenName) {
    testing::FakeDialogs files;
    files.saves.push_back(folder / "blink");
    // Registered before the run, because the wizard blocks in its modal dialog until this callback
    // clicks OK.
    testing::OnNextModal([&](QWidget* modal) {
        EXPECT_EQ(modal, &dialog);
        EXPECT_EQ(child<QLabel>("MAIN_NAME")->text().toStdString(), folder / "blink.c");
        testing::SaveGrab(dialog, "sxwizard-run-SX28AC");
        QTest::mouseClick(child<QPushButton>("OKBtn"), Qt::LeftButton);
    });
    std::vector<std::string> errors;
    const auto result =
        RunSxProjectWizard(dialog, model, files, folder.path(), [&](const std::string& e) { errors.push_back(e); });
    // The checks below dereference the result, so an empty one must end the test.
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->source, folder / "blink.c");
    EXPECT_EQ(result->header, folder / "blink.h");
    EXPECT_TRUE(errors.empty());
    // rfind with start position 0 can match only at the beginning, so this means "starts with".
    EXPECT_EQ(testing::readFile(folder / "blink.h").rfind("#include <SX28AC.h>\r\n", 0), 0u);
    EXPECT_FALSE(testing::fileExists(folder / "blink.pjt"));
    EXPECT_NE(testing::readFile(folder / "blink.c").find("void main() {\r\n"), std::string::npos);

    // A cancelled save dialog and a cancelled wizard write nothing.
    files.saves.push_back(std::nullopt);
    // No modal callback is registered here: a cancelled save dialog must end the run before the
    // wizard opens.
    EXPECT_FALSE(RunSxProjectWizard(dialog, model, files, folder.path(), {}).has_value());
    files.saves.push_back(folder / "other");
    testing::OnNextModal([&](QWidget*) { QTest::mouseClick(child<QPushButton>("CancelBtn"), Qt::LeftButton); });
    EXPECT_FALSE(RunSxProjectWizard(dialog, model, files, folder.path(), {}).has_value());
    EXPECT_FALSE(testing::fileExists(folder / "other.c"));
}

}  // namespace
}  // namespace zul
