// The "New project" dialog as a real window offscreen: the tabs switch the pages, the General page
// follows the part, View Code shows the page's lines, OK waits for a part, and a whole run writes the
// files of the name chosen; grabs are saved for a person to look at.
#include "WizardDialog.h"
#include "WizardOtherPage.h"

#include "DeviceDatabase.h"
#include "DeviceRecord.h"

#include "FakeDialogs.h"
#include "ModalWindows.h"
#include "TempFolder.h"
#include "WidgetGrabs.h"
#include "WizardWindowDriver.h"

#include "FileDialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QTreeWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

namespace zul {
namespace {

using testing::TempFolder;

const std::string kStage = std::string(ZUL_STAGE_DIR) + "/";

// The default for the fixture's constructor parameter; it ignores the folder because the staged
// database already exists. A derived fixture can pass a function that writes a database into the
// folder instead.
std::string StagedDatabase(const TempFolder&) { return kStage + "utils/devices.dat"; }

// Owns one model, database and dialog for each test. The order of the members counts: folder is
// built before database because makeDatabase receives it, and dialog comes last because it is
// built from model and database, so it is also destroyed first. The driver base is built before
// the members, so all it can do with dialog at that moment is keep the reference.
class WizardDialogTest : public ::testing::Test, protected testing::WizardWindowDriver {
protected:
    // makeDatabase gives the device database the dialog offers (it may write one into the folder).
    explicit WizardDialogTest(std::string (*makeDatabase)(const TempFolder&) = StagedDatabase)
        : WizardWindowDriver(dialog), database(makeDatabase(folder)) {
        // Runs after dialog has been constructed, so the window starts from a model that is not
        // loaded yet. That is why the tests that show the window themselves call showModel()
        // first.
        LoadWizardParts(model, database);
        std::string error;
        // EXPECT and not ASSERT: an ASSERT macro returns from the function, which GoogleTest does
        // not support in a constructor.
        EXPECT_TRUE(LoadWizardDescriptions(model, kStage + "mivc/", &error)) << error;
    }

    TempFolder folder;
    DeviceDatabase database;
    WizardModel model;
    WizardDialog dialog{model, database};
};

TEST_F(WizardDialogTest, TabsSwitchTheElevenPages) {
    dialog.showModel();
    dialog.show();
    // Clicks and isVisible() need a window that is really exposed, so the test waits for it here
    // and stops if it does not appear.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), "New project");
    auto* tabs = child<QTabBar>("TabSet");
    auto* pages = child<QStackedWidget>("Notebook");
    ASSERT_EQ(tabs->count(), 11);
    ASSERT_EQ(pages->count(), 11);
    // The click goes to the middle of the tab, as a user's would, and the page's object name must
    // equal the tab's caption. The loop ends on the last tab, Header Files, which the grab and the
    // empty View Code text at the end of the test rely on.
    for (int i = 0; i < tabs->count(); ++i) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
        EXPECT_EQ(pages->currentIndex(), i);
        EXPECT_EQ(pages->currentWidget()->objectName(), tabs->tabText(i));
    }
    EXPECT_EQ(tabs->tabText(9), "I/O Pins");
    // The button is hidden until setHelp supplies a handler; after that a click passes the topic
    // to it.
    EXPECT_FALSE(child<QPushButton>("HelpBtn")->isVisible());
    QString topic;
    dialog.setHelp([&](const QString& t) { topic = t; });
    QTest::mouseClick(child<QPushButton>("HelpBtn"), Qt::LeftButton);
    EXPECT_EQ(topic, "ProjectWizard");
    testing::SaveGrab(dialog, "wizard-last-page");
    // The Header Files page with nothing checked shows nothing under View Code.
    EXPECT_EQ(dialog.pageCodeText(), "");
}

TEST_F(WizardDialogTest, TheGeneralPageFollowsThePartAndViewCodeShowsItsLines) {
    dialog.showModel();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Without PIC16C74 in the database no part is chosen and OK is refused.
    EXPECT_EQ(child<QComboBox>("NP_DEVICE")->currentIndex(), -1);
    EXPECT_FALSE(child<QPushButton>("OKBtn")->isEnabled());

    choosePart("PIC16F877A");
    EXPECT_TRUE(child<QPushButton>("OKBtn")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>("enable16")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>("enableicd")->isEnabled());
    auto* sixteenBit = child<QCheckBox>("enable16");
    // A QCheckBox can be wider than its caption, and a click beyond the caption does not toggle
    // it; 8 pixels from the left edge and halfway down hits the box itself.
    QTest::mouseClick(sixteenBit, Qt::LeftButton, {}, QPoint(8, sixteenBit->height() / 2));  // on the box
    EXPECT_TRUE(sixteenBit->isChecked());
    testing::SaveGrab(dialog, "wizard-general-16F877A");

    QString shown;
    dialog.showCode = [&](const QString& text) { shown = text; };
    QTest::mouseClick(child<QPushButton>("np_view"), Qt::LeftButton);
    // The text is checked by its start, which leaves open what comes after the delay line. The
    // *=16 line is there because enable16 was checked, and 20000000 is the default clock on which
    // the times in the other tests are based.
    EXPECT_TRUE(shown.startsWith(
        "\r\nInserted into .h file:\r\n\r\n#device *=16\r\n#device adc=8\r\n#use delay(clock=20000000)\r\n"))
        << shown.toStdString();
    EXPECT_FALSE(shown.contains("Inserted into .c file"));

    choosePart("PIC18F452");
    // The box is disabled for the PIC18, and the *=16 line must go although the box was checked
    // for the part before.
    EXPECT_FALSE(child<QCheckBox>("enable16")->isEnabled());
    QTest::mouseClick(child<QPushButton>("np_view"), Qt::LeftButton);
    EXPECT_FALSE(shown.contains("*=16"));
    EXPECT_TRUE(shown.contains("#fuses NOWDT,WDT128,RC_IO, "));
}

// The Timers page shows the period beside every choice at the General page's clock and writes the
// timer lines; the QOITimers page shows Timer 3 and hides Timer 4 on a part without one.
TEST_F(WizardDialogTest, TheTimersPagesShowPeriodsAndWriteTheirLines) {
    dialog.showModel();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    choosePart("PIC18F452");
    showTab("Timers");
    // 20 MHz divided by 4, the rate at which the timer counts: 5,000,000 counts a second, 0.2 us
    // each. The text is formatted by the locale, so the expected value goes through QLocale as
    // well.
    EXPECT_EQ(child<QLineEdit>("frequency0")->text(), QLocale().toString(5000000));
    EXPECT_FALSE(child<QLineEdit>("frequency0")->isEnabled());
    EXPECT_EQ(child<QRadioButton>("res1")->text(), ".2 us");
    EXPECT_EQ(child<QRadioButton>("res256")->text(), "51.2 us");
    EXPECT_TRUE(child<QRadioButton>("res1")->isChecked());
    // Timer 0 works from whole overflows a second: 5,000,000 div 65,536 = 76, and 1000 / 76 =
    // 13.157 is shown as 13.1. With the prescaler at 2 the rate is 38 and 1000 / 38 gives 26.3,
    // where 65,536 * 0.4 us would give 26.2, the value Timer 3 shows further down.
    EXPECT_EQ(child<QLabel>("overflow0")->text(), "13.1 ms");  // 16 bits: r = 76
    EXPECT_TRUE(child<QCheckBox>("np_rtcc8bit")->isEnabled());
    EXPECT_FALSE(child<QGroupBox>("wdtsbox")->isEnabled());

    clickBox(child<QRadioButton>("res2"));
    EXPECT_EQ(child<QLabel>("overflow0")->text(), "26.3 ms");  // r = 76 div 2 = 38
    auto* t1mode = child<QComboBox>("t1mode");
    t1mode->setCurrentIndex(t1mode->findText("Internal"));
    EXPECT_EQ(child<QRadioButton>("t1res8")->text(), "1.6 us");
    EXPECT_EQ(child<QLabel>("t1int1")->text(), "13.1 ms");
    EXPECT_FALSE(child<QCheckBox>("t1clockout")->isChecked());
    clickBox(child<QCheckBox>("t2enabled"));
    clickBox(child<QRadioButton>("t2div4"));
    // The timer counts from 0 to 249, so a period has 250 steps: 250 * 4 * 0.2 us = 200 us. An
    // interrupt after 10 periods makes 2.0 ms.
    child<QSpinBox>("t2p")->setValue(249);
    child<QSpinBox>("t2i")->setValue(10);
    EXPECT_EQ(child<QLabel>("t2ptime")->text(), "200 us");
    EXPECT_EQ(child<QLabel>("t2itime")->text(), "2.0 ms");
    testing::SaveGrab(dialog, "wizard-timers-18F452");

    QString shown;
    dialog.showCode = [&](const QString& text) { shown = text; };
    QTest::mouseClick(child<QPushButton>("np_view"), Qt::LeftButton);
    // The whole text is compared, so the order of the lines counts too: watchdog, then timers 0, 1
    // and 2. Timer 3 belongs to the QOITimers page and is absent.
    EXPECT_EQ(shown, "\r\nInserted into .c file in main():\r\n\r\n   setup_wdt(WDT_OFF);\r\n"
                     "   setup_timer_0(RTCC_INTERNAL|RTCC_DIV_2);\r\n   setup_timer_1(T1_INTERNAL|T1_DIV_BY_1);\r\n"
                     "   setup_timer_2(T2_DIV_BY_4,249,10);\r\n");

    showTab("QOITimers");
    EXPECT_TRUE(child<QComboBox>("t3_mode")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>("t4enabled")->isVisible());  // the 18F452 has no Timer 4
    // The Timer 3 buttons are numbered by position, those of Timer 1 by divisor: t3res2 is the
    // second button, divide by 2 (0.4 us), and t3res4 the fourth, divide by 8, while t1res8 above
    // is divide by 8.
    EXPECT_EQ(child<QRadioButton>("t3res2")->text(), ".4 us");
    EXPECT_EQ(child<QLabel>("t3int2")->text(), "26.2 ms");
    auto* t3mode = child<QComboBox>("t3_mode");
    // With an external clock the rate is unknown, so the captions change from times to divisors
    // and the overflow label is empty.
    t3mode->setCurrentIndex(t3mode->findText("External Sync"));
    EXPECT_EQ(child<QRadioButton>("t3res4")->text(), "Divide by 8");
    EXPECT_EQ(child<QLabel>("t3int4")->text(), "");
    testing::SaveGrab(dialog, "wizard-qoitimers-18F452");
    QTest::mouseClick(child<QPushButton>("np_view"), Qt::LeftButton);
    EXPECT_TRUE(shown.endsWith("   setup_timer_3(T3_EXTERNAL_SYNC|T3_DIV_BY_1);\r\n")) << shown.toStdString();

    // A 14-bit part shares the prescaler with the watchdog.
    showTab("General");
    choosePart("PIC16F877A");
    showTab("Timers");
    EXPECT_FALSE(child<QCheckBox>("np_rtcc8bit")->isEnabled());
    EXPECT_TRUE(child<QGroupBox>("t0resbox")->isEnabled());
    // One click on nowdt gives the prescaler to the watchdog: Timer 0's choices are disabled, the
    // watchdog's are enabled, and both settings go into the single setup_counters line.
    clickBox(child<QCheckBox>("nowdt"));
    EXPECT_FALSE(child<QGroupBox>("t0resbox")->isEnabled());
    EXPECT_TRUE(child<QGroupBox>("wdtsbox")->isEnabled());
    testing::SaveGrab(dialog, "wizard-timers-16F877A");
    QTest::mouseClick(child<QPushButton>("np_view"), Qt::LeftButton);
    EXPECT_TRUE(shown.contains("   setup_counters(RTCC_INTERNAL,WDT_18MS);\r\n")) << shown.toStdString();
}

// The SPI and LCD page enables what the part has and writes the setup_spi line of its choices.
TEST_F(WizardDialogTest, TheSpiAndLcdPageWritesTheSpiLine) {
    dialog.showModel();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    choosePart("PIC16F877A");
    showTab("SPI and LCD");
    EXPECT_TRUE(child<QCheckBox>("NP_SPI")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>("NP_LCD")->isEnabled());  // no LCD driver
    EXPECT_FALSE(child<QComboBox>("SPI_MS")->isEnabled());
    QString shown;
    dialog.showCode = [&](const QString& text) { shown = text; };
    // The part has an SPI module, so the page writes a line even while the box is clear:
    // setup_spi(FALSE).
    QTest::mouseClick(child<QPushButton>("np_view"), Qt::LeftButton);
    EXPECT_EQ(shown, "\r\nInserted into .c file in main():\r\n\r\n   setup_spi(FALSE);\r\n");

    clickBox(child<QCheckBox>("NP_SPI"));
    auto* mode = child<QComboBox>("SPI_MS");
    EXPECT_TRUE(mode->isEnabled());
    mode->setCurrentIndex(mode->findText("Slave"));
    testing::SaveGrab(dialog, "wizard-spilcd-16F877A");
    QTest::mouseClick(child<QPushButton>("np_view"), Qt::LeftButton);
    EXPECT_EQ(shown, "\r\nInserted into .c file in main():\r\n\r\n"
                     "   setup_spi(SPI_SLAVE|SPI_L_TO_H|SPI_CLK_DIV_4|SPI_SS_DISABLED);\r\n");
    clickBox(child<QCheckBox>("spi_ss"));
    showTab("I/O Pins");
    auto* pins = child<QTableWidget>("pintable");
    QStringList marked;
    // Rows come in port and pin order, which fixes the order of the expected list; column 0 holds
    // the pin's name, column 2 its identifiers. A5 is marked because spi_ss was clicked just
    // before.
    for (int row = 0; row < pins->rowCount(); ++row)
        if (pins->item(row, 2)->text().contains("(SPI_")) marked << pins->item(row, 2)->text();
    EXPECT_EQ(marked, QStringList({"PIN_A5,(SPI_SS)", "PIN_C3,(SPI_CLK)", "PIN_C4,(SPI_DI)", "PIN_C5,(SPI_DO)"}));
}

// The Communications page of a PIC18F452: the shared RS-232 controls build the selected line, a
// second line keeps the first, I2C as slave writes its address, and the I/O Pins page shows the I2C
// and PSP pins.
TEST_F(WizardDialogTest, TheCommunicationsPageWritesTheRs232AndI2cLines) {
    dialog.showModel();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    choosePart("PIC18F452");
    showTab("Communications");
    EXPECT_TRUE(child<QCheckBox>("NP_RS232")->isChecked());
    EXPECT_EQ(child<QComboBox>("np_rs232x")->currentText(), "RS232#1");
    EXPECT_EQ(child<QComboBox>("np_rs232_x")->currentText(), "C6");
    EXPECT_EQ(child<QComboBox>("np_rs232_bit")->currentText(), "8");
    EXPECT_FALSE(child<QComboBox>("np_rs232_eble")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>("NP_I2C")->isEnabled());
    EXPECT_FALSE(child<QComboBox>("np_i2c_mode")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>("NP_PSP")->isEnabled());
    QString shown;
    dialog.showCode = [&](const QString& text) { shown = text; };
    QTest::mouseClick(child<QPushButton>("np_view"), Qt::LeftButton);
    EXPECT_EQ(shown,
              "\r\nInserted into .h file:\r\n\r\n#use rs232(baud=9600,parity=N,xmit=PIN_C6,rcv=PIN_C7,bits=8)\r\n"
              "\r\nInserted into .c file in main():\r\n\r\n   setup_psp(PSP_DISABLED);\r\n");

    auto* line = child<QComboBox>("np_rs232x");
    line->setCurrentIndex(1);  // "RS232#2" takes the settings of line 1
    QTest::keyClicks(child<QLineEdit>("np_rs232_stream"), "PC");
    clickBox(child<QCheckBox>("np_rs232_eblel"));
    EXPECT_TRUE(child<QComboBox>("np_rs232_eble")->isEnabled());
    clickBox(child<QCheckBox>("np_rs232_errors"));
    clickBox(child<QCheckBox>("NP_I2C"));
    auto* mode = child<QComboBox>("np_i2c_mode");
    EXPECT_TRUE(mode->isEnabled());
    EXPECT_FALSE(child<QLineEdit>("np_i2c_add")->isEnabled());
    mode->setCurrentIndex(1);
    // Typing into a disabled field has no effect, so the test stops here if slave mode did not
    // enable it.
    ASSERT_TRUE(child<QLineEdit>("np_i2c_add")->isEnabled());
    // Typed as keystrokes so that the field's input check applies to each one: g is rejected, 50
    // remains, and the line reads address=0x50.
    QTest::keyClicks(child<QLineEdit>("np_i2c_add"), "5g0");  // only hexadecimal digits are taken
    clickBox(child<QCheckBox>("NP_PSP"));
    testing::SaveGrab(dialog, "wizard-communications-18F452");
    QTest::mouseClick(child<QPushButton>("np_view"), Qt::LeftButton);
    EXPECT_EQ(shown, "\r\nInserted into .h file:\r\n\r\n"
                     "#use rs232(baud=9600,parity=N,xmit=PIN_C6,rcv=PIN_C7,bits=8)\r\n"
                     "#use rs232(baud=9600,parity=N,xmit=PIN_C6,rcv=PIN_C7,bits=8,stream=PC,enable=PIN_A0,errors)\r\n"
                     "#use i2c(Slave,Fast,sda=PIN_C4,scl=PIN_C3,address=0x50)\r\n"
                     "\r\nInserted into .c file in main():\r\n\r\n   setup_psp(PSP_ENABLED);\r\n");

    showTab("I/O Pins");
    auto* pins = child<QTableWidget>("pintable");
    QStringList marked;
    for (int row = 0; row < pins->rowCount(); ++row)
        if (pins->item(row, 2)->text().contains("(I2C_") || pins->item(row, 2)->text().contains("(PSP_"))
            marked << pins->item(row, 2)->text();
    EXPECT_EQ(marked, QStringList({"PIN_C3,(I2C_SCL)", "PIN_C4,(I2C_SDA)", "PIN_D0,(PSP_D0)", "PIN_D1,(PSP_D1)",
                                   "PIN_D2,(PSP_D2)", "PIN_D3,(PSP_D3)", "PIN_D4,(PSP_D4)", "PIN_D5,(PSP_D5)",
                                   "PIN_D6,(PSP_D6)", "PIN_D7,(PSP_D7)", "PIN_E0,(PSP_RD)", "PIN_E1,(PSP_WR)",
                                   "PIN_E2,(PSP_CS)"}));
    // A part without I2C or PSP: both boxes disabled, no lines from them.
    choosePart("PIC16F84A");
    showTab("Communications");
    EXPECT_FALSE(child<QCheckBox>("NP_I2C")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>("NP_PSP")->isEnabled());
    // This part has no pin C6, so the default transmit pin is another one.
    EXPECT_EQ(child<QComboBox>("np_rs232_x")->currentText(), "A3");
    QTest::mouseClick(child<QPushButton>("np_view"), Qt::LeftButton);
    EXPECT_EQ(shown.count("#use i2c"), 0);
    EXPECT_EQ(shown.count("setup_psp"), 0);
}

// The Other page: CCP1 as PWM turns Timer 2 on and offers frequencies, an option sets Timer 2, "More
// Options" asks for a frequency; the voltage reference of a PIC16F877A.
TEST_F(WizardDialogTest, TheOtherPageWritesTheCcpAndVrefLines) {
    dialog.showModel();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    choosePart("PIC18F452");
    showTab("Other");
    auto* unit = child<QComboBox>("ccpx");
    EXPECT_EQ(unit->count(), 2);
    EXPECT_EQ(unit->currentText(), "CCP1");
    EXPECT_FALSE(child<QGroupBox>("vref")->isEnabled());  // no comparator reference
    EXPECT_FALSE(child<QGroupBox>("compa")->isEnabled());
    QString shown;
    dialog.showCode = [&](const QString& text) { shown = text; };
    // CCP2 has no line yet: a unit gets one once it has been selected, as the switch to the second
    // entry of ccpx shows further down.
    QTest::mouseClick(child<QPushButton>("np_view"), Qt::LeftButton);
    EXPECT_EQ(shown, "\r\nInserted into .c file in main():\r\n\r\n   setup_ccp1(CCP_OFF);\r\n");

    auto* mode = child<QComboBox>("ccp1mode");
    // The trailing space belongs to the entry. findText looks for an exact match; without the
    // space it would return -1, and setCurrentIndex(-1) would clear the selection.
    mode->setCurrentIndex(mode->findText("Capture "));
    EXPECT_TRUE(child<QComboBox>("ccp1edge")->isVisible());
    EXPECT_FALSE(child<QListWidget>("ccp1pwm")->isVisible());
    EXPECT_EQ(child<QLabel>("ccp1l1")->text(), "After 1 Rising edge on C2  the timer 1");
    EXPECT_EQ(model.timers.t1Mode, 1);  // capture runs Timer 1
    testing::SaveGrab(dialog, "wizard-other-capture-18F452");
    mode->setCurrentIndex(mode->findText("PWM"));
    auto* options = child<QListWidget>("ccp1pwm");
    ASSERT_TRUE(options->isVisible());
    EXPECT_FALSE(child<QComboBox>("ccp1edge")->isVisible());
    EXPECT_TRUE(model.timers.t2Enabled);
    ASSERT_EQ(options->count(), 3);
    // With period 0 and no division Timer 2 overflows at each count: 5,000,000 / (0 + 1) Hz =
    // 5000.000 kHz, with 4 * (0 + 1) = 4 duty steps.
    EXPECT_EQ(options->item(0)->text(), "5000.000 Khz, Duty=0 to 4");  // Timer 2 at its defaults: period 0
    // Stands in for the prompt and answers 10000, so the click below returns with the frequency
    // entered.
    child<OtherPage>("Other")->enterNumber = [](const QString& prompt) {
        EXPECT_EQ(prompt, "Frequency in HZ:");
        return 10000LL;
    };
    QTest::mouseClick(child<QPushButton>("ccp1new"), Qt::LeftButton);
    ASSERT_EQ(options->count(), 3);
    // 10 kHz needs 5,000,000 / 10,000 = 500 counts, too many for the 8-bit timer undivided.
    // Divided by 4 it is 125, exactly 10.000 kHz with 4 * 125 = 500 duty steps. Divided by 16 it
    // is 31.25, cut to 31, which gives 5,000,000 / 496 = 10.081 kHz and 4 * 31 = 124 steps.
    EXPECT_EQ(options->item(1)->text(), "10.000 Khz, Duty=0 to 500");
    EXPECT_EQ(options->item(2)->text(), "10.081 Khz, Duty=0 to 124");
    QTest::mouseClick(options->viewport(), Qt::LeftButton, {}, options->visualItemRect(options->item(1)).center());
    // t2Divisor is an index, where 1 stands for divide by 4; the period is stored as 124 for 125
    // counts.
    EXPECT_EQ(model.timers.t2Divisor, 1);
    EXPECT_EQ(model.timers.t2Period, 124);
    unit->setCurrentIndex(1);  // CCP2 takes the same settings; CCP1 keeps its line
    testing::SaveGrab(dialog, "wizard-other-18F452");
    QTest::mouseClick(child<QPushButton>("np_view"), Qt::LeftButton);
    EXPECT_EQ(shown,
              "\r\nInserted into .c file in main():\r\n\r\n   setup_ccp1(CCP_PWM);\r\n   setup_ccp2(CCP_PWM);\r\n");
    showTab("Timers");
    showTab("I/O Pins");
    auto* pins = child<QTableWidget>("pintable");
    QStringList marked;
    for (int row = 0; row < pins->rowCount(); ++row)
        if (pins->item(row, 2)->text().contains("(PWM")) marked << pins->item(row, 2)->text();
    EXPECT_EQ(marked, QStringList({"PIN_C1,(PWM2)", "PIN_C2,(PWM1)"}));

    choosePart("PIC16F877A");
    showTab("Other");
    ASSERT_TRUE(child<QGroupBox>("vref")->isEnabled());
    clickBox(child<QRadioButton>("vref_9"));
    EXPECT_EQ(child<QRadioButton>("vref_9")->text(), "2.50");
    clickBox(child<QCheckBox>("vrefra2"));
    testing::SaveGrab(dialog, "wizard-other-16F877A");
    QTest::mouseClick(child<QPushButton>("np_view"), Qt::LeftButton);
    EXPECT_TRUE(shown.endsWith("   setup_vref(VREF_LOW|8|VREF_A2);\r\n")) << shown.toStdString();
}

// The Analog page: the PIC18F452's port configurations as radio buttons, the clocks as times, the
// chosen pins marked on the I/O Pins page; the PIC18F1220's one check box per pin, and the radio
// buttons again for the next part that has them.
TEST_F(WizardDialogTest, TheAnalogPageOffersThePartsDescription) {
    dialog.showModel();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    choosePart("PIC18F452");
    showTab("Analog");
    auto* radios = child<QGroupBox>("adc_pinsrb");
    ASSERT_TRUE(radios->isVisible());
    EXPECT_FALSE(child<QGroupBox>("adc_pinscb")->isVisible());
    EXPECT_EQ(radios->findChildren<QRadioButton*>().size(), 15);
    EXPECT_TRUE(child<QRadioButton>("adc_port_0")->isChecked());
    EXPECT_FALSE(child<QComboBox>("adcrange")->isVisible());
    auto* clock = child<QComboBox>("adcclock");
    EXPECT_EQ(clock->currentText(), "Internal RC clock");
    EXPECT_EQ(clock->itemText(5), "Clock 6.4 us");  // divide by 32 at 20 MHz
    auto* bits = child<QComboBox>("adcbits");
    EXPECT_EQ(bits->count(), 3);
    QString shown;
    dialog.showCode = [&](const QString& text) { shown = text; };
    // The list shows the internal clock, yet the line says ADC_OFF, because NO_ANALOGS, the first
    // configuration, turns the converter off.
    QTest::mouseClick(child<QPushButton>("np_view"), Qt::LeftButton);
    EXPECT_EQ(
        shown,
        "\r\nInserted into .c file in main():\r\n\r\n   setup_adc_ports(NO_ANALOGS);\r\n   setup_adc(ADC_OFF);\r\n");

    clickBox(child<QRadioButton>("adc_port_4"));  // AN0_TO_AN5
    clock->setCurrentIndex(5);
    // The width is chosen on this page but written by the General page, as #device adc=10 in the
    // header; the Analog page's own text does not contain it.
    bits->setCurrentIndex(1);
    testing::SaveGrab(dialog, "wizard-analog-18F452");
    QTest::mouseClick(child<QPushButton>("np_view"), Qt::LeftButton);
    EXPECT_EQ(
        shown,
        "\r\nInserted into .c file in main():\r\n\r\n   setup_adc_ports(AN0_TO_AN5);\r\n   setup_adc(ADC_CLOCK_DIV_32);\r\n");
    EXPECT_NE(PageSection(model, "General", WizardSection::Header).find("#device adc=10\r\n"), std::string::npos);
    showTab("I/O Pins");
    auto* pins = child<QTableWidget>("pintable");
    QStringList marked;
    for (int row = 0; row < pins->rowCount(); ++row)
        if (pins->item(row, 2)->text().contains("(ADC)")) marked << pins->item(row, 0)->text();
    // The six channels AN0 to AN5 skip A4, which this configuration does not use, and continue on
    // E0.
    EXPECT_EQ(marked, QStringList({"A0", "A1", "A2", "A3", "A5", "E0"}));

    choosePart("PIC18F1220");
    showTab("Analog");
    auto* boxes = child<QGroupBox>("adc_pinscb");
    ASSERT_TRUE(boxes->isVisible());
    EXPECT_FALSE(radios->isVisible());
    EXPECT_EQ(child<QCheckBox>("CheckBox1")->text(), " A0");
    EXPECT_TRUE(child<QCheckBox>("CheckBox7")->isVisible());
    EXPECT_FALSE(child<QCheckBox>("CheckBox8")->isVisible());
    EXPECT_TRUE(child<QComboBox>("adcrange")->isVisible());
    clickBox(child<QCheckBox>("CheckBox1"));
    // Box n stands for entry n - 1 of the description's ports, so CheckBox1 and CheckBox5 give
    // sAN0 and sAN4. The range and the clock stay at what the page offered.
    clickBox(child<QCheckBox>("CheckBox5"));
    testing::SaveGrab(dialog, "wizard-analog-18F1220");
    QTest::mouseClick(child<QPushButton>("np_view"), Qt::LeftButton);
    EXPECT_TRUE(shown.contains("   setup_adc_ports(sAN0|sAN4|VSS_VDD);\r\n   setup_adc(ADC_CLOCK_INTERNAL);\r\n"))
        << shown.toStdString();

    choosePart("PIC18F452");
    showTab("Analog");
    EXPECT_TRUE(radios->isVisible());
    EXPECT_FALSE(boxes->isVisible());

    // The analog-select parts (one bit per pin) and the 8-pin 8-bit converters have no description
    // of their own: the page offers no port settings or clocks for them (an empty pins box, as for a
    // part without a converter).
    for (const char* part : {"PIC18F26K22", "PIC12C671"}) {
        choosePart(part);
        showTab("Analog");
        EXPECT_TRUE(radios->findChildren<QRadioButton*>().isEmpty()) << part;
        EXPECT_FALSE(boxes->isVisible()) << part;
        EXPECT_EQ(child<QComboBox>("adcclock")->count(), 0) << part;
        testing::SaveGrab(dialog, QStringLiteral("wizard-analog-") + QString::fromLatin1(part + 3));
    }
}

// The 14-bit parts of the staged database, the 8-bit converters' records with their channel counts.
class WizardAnalog14BitTest : public WizardDialogTest {};

// The Analog page of a 14-bit part of each converter kind: the 8-bit converters' configurations as
// radio buttons, the ANSEL converters' one check box per pin with their references; the choices
// give the setup_adc_ports and setup_adc lines and mark their pins on the I/O Pins page.
TEST_F(WizardAnalog14BitTest, TheAnalogPageOffersEachConvertersDescription) {
    dialog.showModel();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QString shown;
    dialog.showCode = [&](const QString& text) { shown = text; };
    // In each row the choice, the lines and the marked pins belong together. The pin follows the
    // caption and not the number in the constant: on the PIC12F675 CheckBox4 is A4 with sAN3, on
    // the PIC16F676 CheckBox5 is C0 with sAN4.
    const struct {
        const char* part;
        int radios;               // configurations offered as radio buttons (0: check boxes)
        const char* boxCaptions;  // the visible check boxes' captions
        int ranges, bitWidths;
        const char* choose;  // the radio button or check box clicked
        int range, clock;    // -1: as the page offers them
        const char* lines;
        const char* marked;  // the pins the I/O Pins page marks
    } cases[] = {
        {"PIC16C711", 3, "", 0, 2, "adc_port_1", -1, 3,
         "   setup_adc_ports(ALL_ANALOG);\r\n   setup_adc(ADC_CLOCK_DIV_32);\r\n", "A0 A1 A2 A3"},
        {"PIC16C73A", 5, "", 0, 2, "adc_port_3", -1, 3,
         "   setup_adc_ports(AN0_AN1_AN3);\r\n   setup_adc(ADC_CLOCK_DIV_32);\r\n", "A0 A1 A3"},
        {"PIC16C74A", 7, "", 0, 2, "adc_port_3", -1, -1,
         "   setup_adc_ports(AN0_TO_AN4);\r\n   setup_adc(ADC_CLOCK_INTERNAL);\r\n", "A0 A1 A2 A3 A5"},
        {"PIC12F675", 0, " A0| A1| A2| A4", 2, 3, "CheckBox4", 1, -1,
         "   setup_adc_ports(sAN3|VSS_VREF);\r\n   setup_adc(ADC_CLOCK_INTERNAL);\r\n", "A4"},
        {"PIC16F676", 0, " A0| A1| A2| A4| C0| C1| C2| C3", 0, 3, "CheckBox5", -1, 5,
         "   setup_adc_ports(sAN4);\r\n   setup_adc(ADC_CLOCK_DIV_32);\r\n", "C0"},
        {"PIC16F88", 0, " A0| A1| A2| A3| A4| B6| B7", 4, 3, "CheckBox6", 3, -1,
         "   setup_adc_ports(sAN5|VREF_VREF);\r\n   setup_adc(ADC_CLOCK_INTERNAL);\r\n", "B6"},
    };
    for (const auto& c : cases) {
        // Adds the part's name to each failure in this pass of the loop, since the checks below do
        // not print it themselves.
        SCOPED_TRACE(c.part);
        choosePart(c.part);
        showTab("Analog");
        auto* radios = child<QGroupBox>("adc_pinsrb");
        auto* boxes = child<QGroupBox>("adc_pinscb");
        EXPECT_EQ(radios->isVisible(), c.radios != 0);
        EXPECT_EQ(boxes->isVisible(), c.radios == 0);
        if (c.radios != 0) {
            EXPECT_EQ(radios->findChildren<QRadioButton*>().size(), c.radios);
        }
        QStringList captions;
        // The page has sixteen check boxes and shows as many as the part needs, so the visible
        // captions are collected and compared as one string; for a part with radio buttons it must
        // be empty.
        for (int n = 1; n <= 16; ++n) {
            auto* box = child<QCheckBox>(("CheckBox" + std::to_string(n)).c_str());
            if (box->isVisible()) captions << box->text();
        }
        EXPECT_EQ(captions.join('|').toStdString(), c.boxCaptions);
        auto* range = child<QComboBox>("adcrange");
        EXPECT_EQ(range->isVisible(), c.ranges != 0);
        if (c.ranges != 0) {
            EXPECT_EQ(range->count(), c.ranges);
        }
        EXPECT_EQ(child<QComboBox>("adcbits")->count(), c.bitWidths);
        auto* clock = child<QComboBox>("adcclock");
        EXPECT_EQ(clock->currentText(), "Internal RC clock");
        // QAbstractButton is the common base of radio buttons and check boxes, so one call serves
        // both kinds of row.
        clickBox(child<QAbstractButton>(c.choose));
        if (c.range >= 0) range->setCurrentIndex(c.range);
        if (c.clock >= 0) {
            clock->setCurrentIndex(c.clock);
            EXPECT_EQ(clock->currentText(), "Clock 6.4 us");  // divide by 32 at 20 MHz
        }
        testing::SaveGrab(dialog, QStringLiteral("wizard-analog-") + QString::fromLatin1(c.part + 3));
        QTest::mouseClick(child<QPushButton>("np_view"), Qt::LeftButton);
        EXPECT_TRUE(shown.endsWith(QString::fromLatin1(c.lines))) << shown.toStdString();
        showTab("I/O Pins");
        auto* pins = child<QTableWidget>("pintable");
        QStringList marked;
        for (int row = 0; row < pins->rowCount(); ++row)
            if (pins->item(row, 2)->text().contains("(ADC)")) marked << pins->item(row, 0)->text();
        EXPECT_EQ(marked.join(' ').toStdString(), c.marked);
    }
}

// The fuse frame of a PIC18F452: a check box for each keyword and its NO form, a drop-down list for
// each larger group; its controls change the #fuses line.
TEST_F(WizardDialogTest, TheFuseFrameOffersThePartsRemainingKeywords) {
    dialog.showModel();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    choosePart("PIC18F452");
    auto* frame = child<QWidget>("OtherFusesFrame1");
    const QList<QCheckBox*> boxes = frame->findChildren<QCheckBox*>();
    const QList<QComboBox*> lists = frame->findChildren<QComboBox*>();
    size_t pairs = 0, groups = 0;
    // The conditional yields the counter itself, so += 1 raises groups for a list and pairs for a
    // check box; the frame must hold exactly as many of each.
    for (const FuseControl& control : model.fuses.controls) (control.list ? groups : pairs) += 1;
    EXPECT_EQ(static_cast<size_t>(boxes.size()), pairs);
    EXPECT_EQ(static_cast<size_t>(lists.size()), groups);
    ASSERT_GE(lists.size(), 2);  // the oscillator and the brownout voltage
    EXPECT_EQ(lists[0]->currentText(), "Resistor/Capacitor oscillator, OSC2 used for I/O");  // RC_IO, erased
    EXPECT_GE(lists[0]->findText("HS oscillator"), 0);
    QCheckBox* protect = nullptr;
    for (QCheckBox* box : boxes)
        if (box->text() == "Code protected from reads") protect = box;
    ASSERT_NE(protect, nullptr);
    EXPECT_FALSE(protect->isChecked());
    testing::SaveGrab(dialog, "wizard-general-fuses-18F452");

    lists[0]->setCurrentIndex(lists[0]->findText("HS oscillator"));
    QTest::mouseClick(protect, Qt::LeftButton, {}, QPoint(8, protect->height() / 2));
    const std::string fuses = GeneralSection(model, WizardSection::Header);
    EXPECT_NE(fuses.find("#fuses NOWDT,WDT128,HS, "), std::string::npos) << fuses;
    // The separators matter: PROTECT is also the tail of NOPROTECT, so the search takes in the
    // comma and space before it, and the next check makes sure that the negative form is gone.
    EXPECT_NE(fuses.find(", PROTECT,"), std::string::npos) << fuses;
    EXPECT_EQ(fuses.find("NOPROTECT"), std::string::npos) << fuses;

    // A 12-bit part has no fuse choices.
    choosePart("PIC12F509");
    // The controls of the last part must be out of the frame when choosePart returns; controls
    // merely marked for later deletion would still be found as its children.
    EXPECT_TRUE(frame->findChildren<QWidget*>().isEmpty());
}

TEST_F(WizardDialogTest, TheInterruptsAndHeaderFilesPagesAddTheirLines) {
    dialog.showModel();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    choosePart("PIC18F452");
    showTab("Interrupts");
    auto* list = child<QListWidget>("intchecklist");
    ASSERT_EQ(static_cast<size_t>(list->count()), model.interrupts.size());
    EXPECT_EQ(list->item(0)->text(), "Timer 0 (RTCC) overflow");
    // Rows and model.interrupts share their indices, so a row is found through the name in the
    // model while its own text shows the description.
    for (int i = 0; i < list->count(); ++i)
        if (model.interrupts[static_cast<size_t>(i)].name == "TIMER1" ||
            model.interrupts[static_cast<size_t>(i)].name == "RDA")
            list->item(i)->setCheckState(Qt::Checked);
    testing::SaveGrab(dialog, "wizard-interrupts-18F452");
    QString shown;
    dialog.showCode = [&](const QString& text) { shown = text; };
    QTest::mouseClick(child<QPushButton>("np_view"), Qt::LeftButton);
    // Each interrupt gives two pieces in two places, an empty handler before main() and an enable
    // line inside it; GLOBAL comes once, after the others.
    EXPECT_EQ(
        shown.toStdString(),
        "\r\nInserted into .c file before main():\r\n\r\n"
        "#int_TIMER1\r\nTIMER1_isr() \r\n{\r\n\r\n}\r\n\r\n#int_RDA\r\nRDA_isr() \r\n{\r\n\r\n}\r\n\r\n"
        "\r\nInserted into .c file in main():\r\n\r\n"
        "   enable_interrupts(INT_TIMER1);\r\n   enable_interrupts(INT_RDA);\r\n   enable_interrupts(GLOBAL);\r\n");

    showTab("Header Files");
    auto* libm = child<QCheckBox>("np_libm");
    EXPECT_FALSE(libm->isEnabled());
    // np_libm comes last because it starts out disabled, and a disabled box ignores clicks; that
    // it ends up checked shows that the boxes before it have enabled it.
    for (const char* name : {"np_stdio", "np_dynamem", "np_libm"}) {
        auto* box = child<QCheckBox>(name);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        EXPECT_TRUE(box->isChecked()) << name;
    }
    EXPECT_TRUE(libm->isEnabled());
    testing::SaveGrab(dialog, "wizard-header-files");
    QTest::mouseClick(child<QPushButton>("np_view"), Qt::LeftButton);
    EXPECT_EQ(shown.toStdString(),
              "\r\nInserted into .h file:\r\n\r\n  #USE DYNAMIC_MEMORY\r\n"
              "\r\nInserted into .c file before main():\r\n\r\n  #include <stdio.h>\r\n  #include <stdlibm.h>\r\n");

    // Another part: its own list, no marks.
    choosePart("PIC16F877A");
    // The same list widget is filled anew, so the pointer from above stays valid. A mark carried
    // over would enable an interrupt the user did not choose for this part.
    showTab("Interrupts");
    EXPECT_EQ(static_cast<size_t>(list->count()), model.interrupts.size());
    for (int i = 0; i < list->count(); ++i) EXPECT_EQ(list->item(i)->checkState(), Qt::Unchecked);
}

// Drivers claim their pins when the I/O Pins page is entered; the grid edits the pins' types and
// identifiers; a driver without a free pin is reported by name.
TEST_F(WizardDialogTest, TheDriversAndIoPinsPagesShareThePins) {
    // Set before showModel() so that the page lists these two drivers. Bars separate the fields:
    // file, start-up call, caption, pins. In the pin field B0 asks for that pin, while NS leaves
    // the choice open, and LCD_DATA gets the first free pin, A0.
    model.drivers = ParseDrivers("lcd.c|lcd_init();|LCD display|1B0LCD_E,1NSLCD_DATA\n"
                                 "kbd.c|kbd_init();|Keypad|0NSROW1,0NSROW2,0NSROW3,0NSROW4,0NSROW5,0NSROW6,0NSROW7\n");
    QStringList informed;
    // Collects the messages instead of showing them, so a missing pin can be checked by its text
    // and a clean allocation by an empty list.
    dialog.inform = [&](const QString& text) { informed << text; };
    dialog.showModel();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    choosePart("PIC16F877A");
    showTab("Drivers");
    auto* list = child<QListWidget>("driverlist");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "LCD display");
    list->item(0)->setCheckState(Qt::Checked);
    testing::SaveGrab(dialog, "wizard-drivers");
    QString shown;
    dialog.showCode = [&](const QString& text) { shown = text; };
    QTest::mouseClick(child<QPushButton>("np_view"), Qt::LeftButton);
    EXPECT_EQ(shown.toStdString(), "\r\nInserted into .c file before main():\r\n\r\n#include <lcd.c>\r\n"
                                   "\r\nInserted into .c file in main():\r\n\r\n   lcd_init();\r\n");

    showTab("I/O Pins");
    auto* table = child<QTableWidget>("pintable");
    // Ports A to E of this part have 6 + 8 + 8 + 8 + 3 = 33 pins.
    ASSERT_EQ(table->rowCount(), 33);
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "I/O Type");
    // The row depends on the part, so it is looked up by pin name. For an unknown pin the -1 would
    // make item() return null, so the pins used below must exist.
    const auto rowOf = [&](const char* pin) {
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->item(r, 0)->text() == QLatin1String(pin)) return r;
        return -1;
    };
    EXPECT_EQ(table->item(rowOf("B0"), 2)->text(), "PIN_B0,LCD_E");
    EXPECT_EQ(table->item(rowOf("A0"), 2)->text(), "PIN_A0,LCD_DATA");
    // "Analog" is refused for an input pin: the cell shows "Input" again.
    auto* type = qobject_cast<QComboBox*>(table->cellWidget(rowOf("A1"), 1));
    ASSERT_NE(type, nullptr);
    type->setCurrentIndex(type->findText("Analog"));
    EXPECT_EQ(type->currentText(), "Input");
    EXPECT_EQ(model.pins.find("A1")->type, PinInput);
    type->setCurrentIndex(type->findText("Output"));
    EXPECT_EQ(model.pins.find("A1")->type, PinOutput);
    // Changing the item's text notifies the page as an edit in the grid does, and the new name
    // reaches the header as #define LED.
    table->item(rowOf("A1"), 2)->setText("LED");
    QTest::mouseClick(child<QCheckBox>("pullups"), Qt::LeftButton, {}, QPoint(8, 8));
    testing::SaveGrab(dialog, "wizard-io-pins-16F877A");
    QTest::mouseClick(child<QPushButton>("np_view"), Qt::LeftButton);
    // The defines follow the pin order A0, A1, B0, not the order in which the names were given.
    EXPECT_EQ(
        shown.toStdString(),
        "\r\nInserted into .h file:\r\n\r\n#define LCD_DATA   PIN_A0\r\n#define LED   PIN_A1\r\n#define LCD_E   PIN_B0\r\n"
        "\r\nInserted into .c file in main():\r\n\r\n   port_b_pullups(TRUE);\r\n");
    EXPECT_TRUE(informed.isEmpty());

    // The six pins of a 12F509 leave the keypad's seventh row without a pin.
    choosePart("PIC12F509");
    // Driver pins are claimed on entering the I/O Pins page, so the check marks change first and
    // the tabs are switched after. ROW1 to ROW6 use up the six pins.
    list->item(0)->setCheckState(Qt::Unchecked);
    list->item(1)->setCheckState(Qt::Checked);
    showTab("Drivers");
    showTab("I/O Pins");
    EXPECT_EQ(table->rowCount(), 6);
    EXPECT_EQ(informed, QStringList{"Can not allocate all pins: no free pin for ROW7"});
}

TEST_F(WizardDialogTest, ARunWritesTheFilesOfTheChosenName) {
    model.part = "PIC18F452";
    testing::FakeDialogs files;
    // The name has no extension; the run forms blink.c, blink.h and blink.pjt from it. Each run in
    // this test takes one answer from saves.
    files.saves.push_back(folder / "blink");
    // Must be set before RunProjectWizard, which does not return while the window is open; the
    // handler runs inside that call and ends it with OK.
    testing::OnNextModal([&](QWidget* modal) {
        EXPECT_EQ(modal, &dialog);
        EXPECT_EQ(child<QLabel>("MAIN_NAME")->text().toStdString(), folder / "blink.c");
        testing::SaveGrab(dialog, "wizard-run-18F452");
        QTest::mouseClick(child<QPushButton>("OKBtn"), Qt::LeftButton);
    });
    std::vector<std::string> errors;
    const auto result = RunProjectWizard(dialog, model, files, folder.path(), kStage + "mivc/", "",
                                         [&](const std::string& e) { errors.push_back(e); });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->source, folder / "blink.c");
    EXPECT_EQ(result->header, folder / "blink.h");
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(testing::readFile(folder / "blink.h").rfind("#include <18F452.h>\r\n", 0), 0u);
    EXPECT_TRUE(testing::fileExists(folder / "blink.pjt"));

    // A cancelled save dialog and a cancelled wizard write nothing.
    files.saves.push_back(std::nullopt);
    // No window handler is set for this run: a cancelled name must end it before the wizard opens.
    EXPECT_FALSE(RunProjectWizard(dialog, model, files, folder.path(), kStage + "mivc/", "", {}).has_value());
    files.saves.push_back(folder / "other");
    testing::OnNextModal([&](QWidget*) { QTest::mouseClick(child<QPushButton>("CancelBtn"), Qt::LeftButton); });
    EXPECT_FALSE(RunProjectWizard(dialog, model, files, folder.path(), kStage + "mivc/", "", {}).has_value());
    EXPECT_FALSE(testing::fileExists(folder / "other.c"));

    // Without the description files the run says so and the fuse choices show their bare keywords.
    files.saves.push_back(std::nullopt);
    model.part = "PIC16F877A";
    EXPECT_FALSE(
        RunProjectWizard(dialog, model, files, folder.path(), folder / "nowhere/", "", [&](const std::string& e) {
            errors.push_back(e);
        }).has_value());
    // One message carries both file names. The fuse controls below show bare keywords although the
    // name dialog was cancelled, so the descriptions are read before the name is asked for.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("fuses.txt\n"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("ints.txt"), std::string::npos) << errors[0];
    for (const FuseControl& control : model.fuses.controls) {
        if (!control.list) {
            EXPECT_EQ(control.captions.front(), control.entries.front());
        }
    }
}

// A project name typed with its extension in the real name dialog is the project's base name: the C
// text goes to x.c, the header to x.h and the project file from the template to x.pjt.
TEST_F(WizardDialogTest, ANameTypedWithPjtGivesTheCSourceHeaderAndProjectFile) {
    model.part = "PIC18F452";
    QtFileDialogs files;
    QStringList filters;
    // Two windows open one after the other inside a single RunProjectWizard call. The handler for
    // the wizard is set from within the first one, before accept() closes the name dialog, since
    // control does not come back to the test between them.
    testing::OnNextModal([&](QWidget* modal) {
        auto* names = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(names, nullptr);
        filters = names->nameFilters();
        // fileNameEdit is the object name Qt gives the name field of its own file dialog; a native
        // dialog of the platform would have no such child to fill.
        auto* edit = names->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setText(QStringLiteral("x.pjt"));
        testing::SaveGrab(*names, "wizard-name-dialog");
        testing::OnNextModal([&](QWidget* wizard) {
            EXPECT_EQ(wizard, &dialog);
            EXPECT_EQ(child<QLabel>("MAIN_NAME")->text().toStdString(), folder / "x.c");
            QTest::mouseClick(child<QPushButton>("OKBtn"), Qt::LeftButton);
        });
        // QFileDialog makes accept() protected, while QDialog has it public; the call through the
        // base still runs the file dialog's own override.
        static_cast<QDialog*>(names)->accept();
    });
    std::vector<std::string> errors;
    const auto result = RunProjectWizard(dialog, model, files, folder.path(), kStage + "mivc/", "",
                                         [&](const std::string& e) { errors.push_back(e); });
    EXPECT_EQ(filters, (QStringList{"C Source Files (*.c)", "Project files (*.pjt)", "All files (*.*)"}));
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(result->source, folder / "x.c");
    EXPECT_EQ(result->header, folder / "x.h");
    const std::string source = testing::readFile(folder / "x.c");
    // The source includes its header by the full path in the chosen folder, and that line comes
    // first.
    EXPECT_EQ(source.rfind("#include \"" + folder / "x.h" + "\"\r\n", 0), 0u) << source;
    EXPECT_EQ(testing::readFile(folder / "x.h").rfind("#include <18F452.h>\r\n", 0), 0u);
    const std::string project = testing::readFile(folder / "x.pjt");
    EXPECT_NE(project.find("[PROJECT]"), std::string::npos) << project;
    // The project file must come from the template: with x.pjt typed, C text written to the name
    // as it stands would show up here as an #include or a main().
    EXPECT_EQ(project.find("#include"), std::string::npos) << project;
    EXPECT_EQ(project.find("main()"), std::string::npos) << project;
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        written.push_back(entry.path().filename().string());
    // directory_iterator gives no particular order, so the names are sorted before they are
    // compared; the comparison also shows that no fourth file was left behind.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"x.c", "x.h", "x.pjt"}));

    // What the folder holds, for a person to look at: each file with its first lines.
    QTreeWidget listing;
    listing.setHeaderLabels({QStringLiteral("File"), QStringLiteral("First lines")});
    for (const std::string& name : written) {
        std::string text = testing::readFile(folder / name);
        QString head;
        // Takes up to three lines from the front of text: each pass cuts one off at the line feed,
        // and trimmed() drops the carriage return. A last line without a line feed gives npos,
        // with which substr takes the rest and text becomes empty, ending the loop.
        for (int line = 0; line < 3 && !text.empty(); ++line) {
            const size_t end = text.find('\n');
            head += QString::fromStdString(text.substr(0, end)).trimmed() + QStringLiteral("  |  ");
            text = end == std::string::npos ? std::string() : text.substr(end + 1);
        }
        listing.addTopLevelItem(new QTreeWidgetItem({QString::fromStdString(name), head}));
    }
    listing.resize(900, 140);
    listing.setColumnWidth(0, 80);
    listing.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&listing));
    testing::SaveGrab(listing, "wizard-files-of-x-pjt");
}

}  // namespace
}  // namespace zul
