// The "New project" dialog as a real window offscreen: the tabs switch the pages, the General page
// follows the part, View Code shows the page's lines, OK waits for a part, and a whole run writes the
// files of the name chosen; grabs are saved for a person to look at.
#include "WizardDialog.h"

#include "FakeDialogs.h"
#include "ModalWindows.h"
#include "TempFolder.h"
#include "WidgetGrabs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace zul {
namespace {

using testing::TempFolder;

const std::string kStage = std::string(ZUL_STAGE_DIR) + "/";

class WizardDialogTest : public ::testing::Test {
protected:
    WizardDialogTest() {
        LoadWizardParts(model, database);
        std::string error;
        EXPECT_TRUE(LoadWizardDescriptions(model, kStage + "mivc/", &error)) << error;
    }
    void showTab(const char* name) {
        auto* tabs = child<QTabBar>("TabSet");
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == QLatin1String(name))
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
    }
    template <typename T>
    T* child(const char* name) {
        T* w = dialog.findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void choosePart(const char* part) {
        auto* device = child<QComboBox>("NP_DEVICE");
        device->setCurrentIndex(device->findText(QString::fromUtf8(part)));
    }

    DeviceDatabase database{kStage + "utils/devices.dat"};
    WizardModel model;
    WizardDialog dialog{model, database};
    TempFolder folder;
};

TEST_F(WizardDialogTest, TabsSwitchTheElevenPages) {
    dialog.showModel();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), "New project");
    auto* tabs = child<QTabBar>("TabSet");
    auto* pages = child<QStackedWidget>("Notebook");
    ASSERT_EQ(tabs->count(), 11);
    ASSERT_EQ(pages->count(), 11);
    for (int i = 0; i < tabs->count(); ++i) {
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
        EXPECT_EQ(pages->currentIndex(), i);
        EXPECT_EQ(pages->currentWidget()->objectName(), tabs->tabText(i));
    }
    EXPECT_EQ(tabs->tabText(9), "I/O Pins");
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
    QTest::mouseClick(sixteenBit, Qt::LeftButton, {}, QPoint(8, sixteenBit->height() / 2));  // on the box
    EXPECT_TRUE(sixteenBit->isChecked());
    testing::SaveGrab(dialog, "wizard-general-16F877A");

    QString shown;
    dialog.showCode = [&](const QString& text) { shown = text; };
    QTest::mouseClick(child<QPushButton>("np_view"), Qt::LeftButton);
    EXPECT_TRUE(shown.startsWith("\r\nInserted into .h file:\r\n\r\n#device *=16\r\n#use delay(clock=20000000)\r\n"))
        << shown.toStdString();
    EXPECT_FALSE(shown.contains("Inserted into .c file"));

    choosePart("PIC18F452");
    EXPECT_FALSE(child<QCheckBox>("enable16")->isEnabled());
    QTest::mouseClick(child<QPushButton>("np_view"), Qt::LeftButton);
    EXPECT_FALSE(shown.contains("*=16"));
    EXPECT_TRUE(shown.contains("#fuses NOWDT,WDT128,RC_IO, "));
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
    EXPECT_NE(fuses.find(", PROTECT,"), std::string::npos) << fuses;
    EXPECT_EQ(fuses.find("NOPROTECT"), std::string::npos) << fuses;

    // A 12-bit part has no fuse choices.
    choosePart("PIC12F509");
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
    for (int i = 0; i < list->count(); ++i)
        if (model.interrupts[static_cast<size_t>(i)].name == "TIMER1" || model.interrupts[static_cast<size_t>(i)].name == "RDA")
            list->item(i)->setCheckState(Qt::Checked);
    testing::SaveGrab(dialog, "wizard-interrupts-18F452");
    QString shown;
    dialog.showCode = [&](const QString& text) { shown = text; };
    QTest::mouseClick(child<QPushButton>("np_view"), Qt::LeftButton);
    EXPECT_EQ(shown.toStdString(),
              "\r\nInserted into .c file before main():\r\n\r\n"
              "#int_TIMER1\r\nTIMER1_isr() \r\n{\r\n\r\n}\r\n\r\n#int_RDA\r\nRDA_isr() \r\n{\r\n\r\n}\r\n\r\n"
              "\r\nInserted into .c file in main():\r\n\r\n"
              "   enable_interrupts(INT_TIMER1);\r\n   enable_interrupts(INT_RDA);\r\n   enable_interrupts(GLOBAL);\r\n");

    showTab("Header Files");
    auto* libm = child<QCheckBox>("np_libm");
    EXPECT_FALSE(libm->isEnabled());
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
    showTab("Interrupts");
    EXPECT_EQ(static_cast<size_t>(list->count()), model.interrupts.size());
    for (int i = 0; i < list->count(); ++i) EXPECT_EQ(list->item(i)->checkState(), Qt::Unchecked);
}

// Drivers claim their pins when the I/O Pins page is entered; the grid edits the pins' types and
// identifiers; a driver without a free pin is reported by name.
TEST_F(WizardDialogTest, TheDriversAndIoPinsPagesShareThePins) {
    model.drivers = ParseDrivers("lcd.c|lcd_init();|LCD display|1B0LCD_E,1NSLCD_DATA\n"
                                 "kbd.c|kbd_init();|Keypad|0NSROW1,0NSROW2,0NSROW3,0NSROW4,0NSROW5,0NSROW6,0NSROW7\n");
    QStringList informed;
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
    ASSERT_EQ(table->rowCount(), 33);
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "I/O Type");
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
    table->item(rowOf("A1"), 2)->setText("LED");
    QTest::mouseClick(child<QCheckBox>("pullups"), Qt::LeftButton, {}, QPoint(8, 8));
    testing::SaveGrab(dialog, "wizard-io-pins-16F877A");
    QTest::mouseClick(child<QPushButton>("np_view"), Qt::LeftButton);
    EXPECT_EQ(shown.toStdString(),
              "\r\nInserted into .h file:\r\n\r\n#define LCD_DATA   PIN_A0\r\n#define LED   PIN_A1\r\n#define LCD_E   PIN_B0\r\n"
              "\r\nInserted into .c file in main():\r\n\r\n   port_b_pullups(TRUE);\r\n");
    EXPECT_TRUE(informed.isEmpty());

    // The six pins of a 12F509 leave the keypad's seventh row without a pin.
    choosePart("PIC12F509");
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
    files.saves.push_back(folder / "blink");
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
    EXPECT_FALSE(RunProjectWizard(dialog, model, files, folder.path(), kStage + "mivc/", "", {}).has_value());
    files.saves.push_back(folder / "other");
    testing::OnNextModal([&](QWidget*) { QTest::mouseClick(child<QPushButton>("CancelBtn"), Qt::LeftButton); });
    EXPECT_FALSE(RunProjectWizard(dialog, model, files, folder.path(), kStage + "mivc/", "", {}).has_value());
    EXPECT_FALSE(testing::fileExists(folder / "other.c"));

    // Without the description files the run says so and the fuse choices show their bare keywords.
    files.saves.push_back(std::nullopt);
    model.part = "PIC16F877A";
    EXPECT_FALSE(RunProjectWizard(dialog, model, files, folder.path(), folder / "nowhere/", "",
                                  [&](const std::string& e) { errors.push_back(e); }).has_value());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("fuses.txt\n"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("ints.txt"), std::string::npos) << errors[0];
    for (const FuseControl& control : model.fuses.controls)
        if (!control.list) EXPECT_EQ(control.captions.front(), control.entries.front());
}

}  // namespace
}  // namespace zul
