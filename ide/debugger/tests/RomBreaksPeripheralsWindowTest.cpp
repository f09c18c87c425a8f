// The ROM, Breaks and Peripherals windows under the offscreen platform, driven through QTest against
// the in-process fake driver and watch library; each window's grab is saved for a person to look at.
#include "DbgForm.h"
#include "DebugFormBreaks.h"
#include "DebugFormPeripherals.h"
#include "DebugFormROM.h"
#include "FakeLibraries.h"
#include "IniFile.h"

#include "TempFolder.h"
#include "WidgetGrabs.h"

#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>
#include <map>

using namespace zul;

namespace {

// Runs whole debug sessions in process, with fakes for the driver, the watch library and the
// editor. The fixture writes a small program, a register description and an ini file to a
// temporary folder, then joins controller, form and the three windows. A test starts a session,
// acts through buttons, double clicks or the controller, and reads the result from the widgets.
// The editor fake supplies the file and caret line at which the Add button sets a breakpoint, and
// records the jumps to source lines that come back.
class WindowEditors : public DebugEditors {
public:
    std::string base, active;
    int caret = 0;
    std::vector<std::pair<std::string, int>> gotos;
    std::string MainFileBase() override { return base; }
    int DebugFileChoice() override { return 3; }
    bool ActivePosition(std::string& f, int& l) override {
        f = active;
        l = caret;
        // With no active file there is no position, and the caller is told so by false.
        return !active.empty();
    }
    std::string ActiveFile() override { return active; }
    bool IsOpen(const std::string&) override { return true; }
    bool Open(const std::string&) override { return true; }
    void Activate(const std::string& f) override { active = f; }
    std::vector<std::string> OpenEditors() override { return {}; }
    void SetDebug(const std::string&, bool) override {}
    void SetCurrentLine(const std::string&, int) override {}
    void GotoLine(const std::string& f, int l, bool) override { gotos.emplace_back(f, l); }
    void SetBreakMarker(const std::string&, int, bool) override {}
    void ClearBreakMarkers() override {}
};

class RomBreaksPeripheralsWindowTest : public ::testing::Test {
protected:
    RomBreaksPeripheralsWindowTest() {
        // The fakes' state is reached through global accessors and outlives a test, so both are
        // reset before anything is set up.
        fake::D().Reset();
        fake::W().Reset();
        source = folder / "main.c";
        fake::W().files = {source};
        // MOVLW 05 at 0x0 (line 1), MOVWF F81 at 0x2 (line 3), GOTO 0x234 at 0x100 (line 4).
        fake::W().lines = {{0x0, 0, 1, 10}, {0x2, 0, 3, 12}, {0x100, 0, 4, 14}};
        // Words are stored low byte first: 1A EF at 0x100 is EF1A, the GOTO expected in row 0x80.
        // The record of type 04 moves the following bytes to 0x300000, outside the program rows.
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a session reads it.
        std::ofstream(folder / "main.hex") << ":04000000050E816EFA\n:040100001AEF01F001\n:020000040030CA\n"
                                              ":0E000000FFFAFFFEFFFFFFFFFFFFFFFFFFFF06\n:00000001FF\n";
        std::ofstream(folder / "sfr.txt")
            << "#TIMER0\n:TMR0L,FD6,FF(PIC18F452)\n:T0CON,FD5,FF(PIC18F452)\n"
               "!On,T0CON.7(PIC18F452)\n0:Off\n1:On\n!Rate,T0CON.0:3(PIC18F452)\n7:1:256\n\n"
               "#USART\n:TXSTA,FAC,FF(PIC18F452)\n!TXEN,TXSTA.5(SCI)\n0:Off\n1:On\n";
        // The path has no extension: main.hex lies beside it, and so does main.pjt, from which the
        // Peripherals test expects its settings.
        editors.base = folder / "main";
        iniPath = folder / "qev.ini";
        IniFile ini(iniPath);
        ini.save();
        DebugSeams s;
        s.iniPath = iniPath;
        // The part's name is fixed and the file is not opened, so the HEX needs no comment naming
        // a part.
        s.hexTarget = [](const std::string&, std::string& t) {
            t = "PIC18F452";
            return true;
        };
        s.partRecord = [](const std::string&, int& family, std::vector<uint8_t>&) {
            family = 3;
            return true;
        };
        s.makeDriver = [](const std::string& f) { return std::make_unique<TDbgProxy>(f, fake::DriverResolver()); };
        s.makeWatch = [](const std::string& f) { return std::make_unique<TWatchProxy>(f, fake::WatchResolver()); };
        // The lambda reads the member when it is called. The ROM window is created only further
        // down, after the controller has received these seams, so no image may be loaded before
        // then.
        s.loadHexImage = [this](const std::string& f) { rom->LoadHexImage(f); };
        form.ShowBoxes = false;
        configure.SetDebuggers({"fake.so"}, {"TVK-USB"}, ini);
        // The form exists first and is handed to the controller, which is then given back to the
        // form. The windows take the controller in their constructors and so must follow it.
        controller = std::make_unique<DebugController>(form, editors, configure, s);
        form.SetController(controller.get());
        rom = new TDebugFormROM(controller.get(), RomSessionOf(*controller), &form);
        breaks = new TDebugFormBreaks(controller.get(), editors, &form);
        peripherals = new TDebugFormPeripherals(controller.get(), &form);
        PeripheralsLogic& p = peripherals->logic();
        p.sfrFile = folder / "sfr.txt";
        p.partRecord = [](DeviceFileRecord& part) {
            part.setName("PIC18F452");
            part.bytes[530] = 3;
            part.bytes[534] = 1;
            return true;
        };
        // Hands out the test's own array as it stands at the call, so a test sets registers by
        // writing to it before the window reads.
        p.readRam = [this](std::vector<uint8_t>& r) {
            r = ram;
            return true;
        };
        for (TDebugDockForm* w : std::initializer_list<TDebugDockForm*>{breaks, peripherals, rom}) form.AddPage(w);
        controller->SetWindow(DebugController::Rom, rom);
        controller->SetWindow(DebugController::Breaks, breaks);
        // Through this switch the Breaks toolbar follows the debug state, which the Breaks test
        // observes when it sets state 4 and then 3.
        form.AddToolbarSwitch([this](bool on) { breaks->SetToolbarEnabled(on); });
        controller->SetWindow(DebugController::Peripherals, peripherals);
        form.resize(420, 360);
    }
    // Shows one page. The Debug window's visibility (restored at the session's start) still shows every
    // page's widget, and those of other pages would paint over this one in the grab.
    void Show(TDebugDockForm* window) {
        form.show();
        form.pages()->setCurrentWidget(window);
        for (int i = 0; i < form.pages()->count(); ++i)
            form.pages()->widget(i)->setVisible(form.pages()->widget(i) == window);
        QCoreApplication::processEvents();
    }

    zul::testing::TempFolder folder;
    std::string source, iniPath;
    // 4096 bytes reach up to 0xFFF, so register addresses such as 0xFD5 index it directly.
    std::vector<uint8_t> ram = std::vector<uint8_t>(4096, 0);
    WindowEditors editors;
    ConfigureLogic configure;
    TDbgForm form;
    // Declared after the form and the editors it works on, so it is destroyed before them.
    std::unique_ptr<DebugController> controller;
    TDebugFormROM* rom;
    TDebugFormBreaks* breaks;
    TDebugFormPeripherals* peripherals;
};

TEST_F(RomBreaksPeripheralsWindowTest, RomShowsTheProgramWithThePcRowYellowAndBreakpointRowsRed) {
    EXPECT_FALSE(rom->table()->isEnabled()) << "disabled until a session starts";
    controller->StartSession();
    ASSERT_EQ(controller->State(), 3) << (controller->ErrorList().empty() ? "" : controller->ErrorList().back());
    EXPECT_TRUE(rom->table()->isEnabled());
    controller->ToggleBreakAt(source, 3);
    QAbstractItemModel* model = rom->table()->model();
    // A row is one two-byte word. The GOTO at 0x100 takes rows 0x80 and 0x81, which makes 0x82
    // rows in all.
    ASSERT_EQ(model->rowCount(), 0x82);
    EXPECT_EQ(model->index(0x80, 0).data().toString(), QStringLiteral("0100:  EF1A   GOTO   0234"));
    EXPECT_EQ(model->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    EXPECT_EQ(model->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(model->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(model->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
    Show(rom);
    rom->Refresh();
    zul::testing::SaveGrab(form, QStringLiteral("rom-window"));

    // The PC far below the view: the refresh brings its row into the middle.
    controller->ToggleBreakAt(source, 3);
    controller->ToggleBreakAt(source, 4);
    controller->Run();
    EXPECT_EQ(controller->PC(), 0x100);
    QCoreApplication::processEvents();
    const int top = rom->table()->rowAt(0);
    const int bottom = rom->table()->rowAt(rom->table()->viewport()->height() - 1);
    EXPECT_LE(top, 0x80);
    // rowAt gives -1 when the last row ends above the viewport's bottom edge; the last row, 0x81,
    // then stands in for it.
    EXPECT_GE(bottom < 0 ? 0x81 : bottom, 0x80);
    EXPECT_EQ(model->index(0x80, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    zul::testing::SaveGrab(form, QStringLiteral("rom-window-pc-at-0100"));

    // A double click shows the row's source line.
    editors.active.clear();
    const QRect cell = rom->table()->visualRect(model->index(0x80, 0));
    QTest::mouseDClick(rom->table()->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_FALSE(editors.gotos.empty());
    EXPECT_EQ(editors.gotos.back(), std::make_pair(source, 4));
}

TEST_F(RomBreaksPeripheralsWindowTest, BreaksListsAddsAndDeletes) {
    controller->StartSession();
    ASSERT_EQ(controller->State(), 3);
    editors.active = source;
    editors.caret = 3;
    Show(breaks);
    // The button takes its position from the editor fake, so file and caret must be set before
    // each click.
    QTest::mouseClick(breaks->addButton(), Qt::LeftButton);
    editors.caret = 4;
    QTest::mouseClick(breaks->addButton(), Qt::LeftButton);
    ASSERT_EQ(breaks->list()->count(), 2);
    EXPECT_EQ(breaks->list()->item(0)->text().toStdString(), "0002   " + source + ":3");
    EXPECT_EQ(breaks->list()->item(1)->text().toStdString(), "0100   " + source + ":4");
    zul::testing::SaveGrab(form, QStringLiteral("breaks-window"));
    // The state is set directly, so the toolbar can be checked without running the fake driver.
    controller->SetState(4);
    EXPECT_FALSE(breaks->addButton()->isEnabled()) << "the toolbar is off while the target runs";
    controller->SetState(3);
    EXPECT_TRUE(breaks->deleteButton()->isEnabled());
    breaks->list()->setCurrentRow(0);
    QTest::mouseClick(breaks->deleteButton(), Qt::LeftButton);
    ASSERT_EQ(breaks->list()->count(), 1);
    // Row 0 was the breakpoint at 0x2, so the one at 0x100 must remain in the controller as well
    // as in the list.
    EXPECT_EQ(controller->Breakpoints().front().address, 0x100);
    controller->StopSession(false, nullptr);
    EXPECT_EQ(breaks->list()->count(), 0) << "the session's end empties the list";
    EXPECT_FALSE(breaks->addButton()->isEnabled());
}

TEST_F(RomBreaksPeripheralsWindowTest, PeripheralsDecodesTheChosenSectionAndKeepsTheSelection) {
    // 0x87 is 10000111: bit 7 is On, and bits 0 to 3 hold 7, which the description translates to
    // 1:256. In the other register 0x20 sets just bit 5, TXEN.
    ram[0xFD5] = 0x87;
    ram[0xFAC] = 0x20;
    // The project file must be saved before the session starts, because the selection is restored
    // from it by then. The stored value is the title shown in the list, not the section name
    // USART.
    IniFile pjt(folder / "main.pjt");
    pjt.writeString("debugperif", "selected", "Serial Comm Interface (SCI)");
    pjt.save();
    controller->StartSession();
    ASSERT_EQ(controller->State(), 3);
    QComboBox* combo = peripherals->selection();
    ASSERT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Serial Comm Interface (SCI)"));
    Show(peripherals);
    peripherals->Refresh();
    EXPECT_TRUE(peripherals->text()->toPlainText().contains(QStringLiteral("TXEN       FAC.5           1   On")));
    // QComboBox emits activated only for a user's choice, so the test emits it by hand. That does
    // not move the index, so the next check shows that the window sets it itself.
    emit combo->activated(0);
    EXPECT_EQ(combo->currentIndex(), 0);
    const QString text = peripherals->text()->toPlainText();
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("TMR0L      FD6   00000000   0x00  \nT0CON      FD5   10000111   0x87  \n\n\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Rate       FD5.0-3         7   1:256")));
    combo->setCurrentIndex(0);
    zul::testing::SaveGrab(form, QStringLiteral("peripherals-window"));
    controller->StopSession(false, nullptr);
    // A new object loaded from disk shows that the stop wrote the choice to the file, replacing
    // the title stored at the start.
    IniFile saved(folder / "main.pjt");
    saved.load();
    EXPECT_EQ(saved.readString("debugperif", "selected"), "Timer 0");
}

}  // namespace
