// The RAM, Data EE and Stack windows under the offscreen platform against an in-memory target, driven
// through QTest.
#include "DataEeLogic.h"
#include "DebugFormDataEE.h"
#include "DebugFormRAM.h"
#include "DebugFormStack.h"
#include "IniFile.h"
#include "RamLogic.h"
#include "StackLogic.h"

#include "WidgetGrabs.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTextEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace zul;

namespace {

// Runs each window with its logic on a target held in plain arrays. A test builds target, logic
// and window in that order, changes the arrays or the state directly, then refreshes, clicks or
// types and compares the cells' text and colours. Edits travel the other way and are checked in
// the target's arrays, while a double click on a stack frame ends in the recorded source
// positions. The access methods report success, so what differs between tests is the data, the
// state number and whether the EEPROM has a size.
class MemoryTarget : public DebugTargetAccess {
public:
    int state = 3;
    // Addresses index these arrays directly, so start plus count must stay within 256 for RAM. The
    // EEPROM starts empty, which makes its size 0 until a test assigns bytes.
    std::vector<uint8_t> ram = std::vector<uint8_t>(256), valid = std::vector<uint8_t>(256, 1), eeprom;
    std::vector<std::string> errors;
    std::vector<std::tuple<int, int, int>> shown;
    int State() override { return state; }
    void SetState(int s) override { state = s; }
    void ShowError(const std::string& t) override { errors.push_back(t); }
    bool ValidRam(uint16_t s, uint16_t n, uint8_t* f, std::string&) override {
        std::copy_n(valid.begin() + s, n, f);
        return true;
    }
    bool ReadRam(uint16_t s, uint16_t n, uint8_t* b, std::string&) override {
        std::copy_n(ram.begin() + s, n, b);
        return true;
    }
    bool WriteRam(uint16_t a, uint8_t v, std::string&) override {
        ram[a] = v;
        return true;
    }
    bool ReadEeprom(uint16_t s, uint16_t n, uint8_t* b, std::string&) override {
        std::copy_n(eeprom.begin() + s, n, b);
        return true;
    }
    bool WriteEeprom(uint16_t a, uint8_t v, std::string&) override {
        eeprom[a] = v;
        return true;
    }
    // The array may be null when the caller wants only the depth, so the two return addresses are
    // stored only when there is one.
    bool ReadStack(int16_t& depth, uint32_t* r, std::string&) override {
        depth = 2;
        if (r) r[0] = 0x40, r[1] = 0x80;
        return true;
    }
    int EepromSize() override { return static_cast<int>(eeprom.size()); }
    // The stack bytes passed in are ignored and the text is fixed. Each line ends in CR LF, the
    // last included, yet the Stack test expects exactly three rows, so the final break must not
    // yield an empty fourth one.
    bool InterpretStack(uint8_t, const uint32_t*, std::string& text, ZULWATCH_READ_RAM, void*) override {
        text = "inner(x=3) main.c:10\r\nouter(n=2) main.c:16\r\nmain() main.c:24\r\n";
        return true;
    }
    // Only "outer" gets 0x30. Any other name gives 0x10, so a double click resolved from the wrong
    // row shows up in the recorded position.
    bool FunctionAddress(const std::string& name, uint32_t& a) override {
        a = name == "outer" ? 0x30 : 0x10;
        return true;
    }
    // The address comes back as the line number, so the position shown later tells which address
    // was looked up.
    bool FindLine(uint32_t a, int& f, int& l, int& ll) override {
        f = 0, l = static_cast<int>(a), ll = 0;
        return true;
    }
    void ShowSourcePosition(int f, int l, int ll) override { shown.emplace_back(f, l, ll); }
};

// Pending layout and paint events run first, so that the grab shows the window's latest content.
void GrabMemoryWindow(QWidget& widget, const QString& name) {
    QCoreApplication::processEvents();
    zul::testing::SaveGrab(widget, name);
}

TEST(MemoryWindowsTest, RamGridShowsChangedBytesInRedAndWritesEdits) {
    MemoryTarget target;
    // The product wraps at 256, and neighbouring bytes differ: 0x11 starts as 0x33 and 0x12 as
    // 0x36.
    for (int i = 0; i < 256; ++i) target.ram[i] = static_cast<uint8_t>(i * 3);
    // With eight bytes to a row, 0x60 to 0x7F are rows 12 to 15.
    for (int i = 0x60; i < 0x80; ++i) target.valid[i] = 0;
    RamLogic logic(target);
    TDebugFormRAM window(nullptr, logic);
    // The value is the last address, not the size: 255 gives 256 bytes, hence 32 rows of eight.
    logic.SetRamTop(255);
    window.resize(320, 420);
    window.show();
    ASSERT_TRUE(window.SessionStarted());
    EXPECT_TRUE(window.table()->isEnabled());
    // This first refresh gives the grid the bytes to compare with. 0x11 then goes from 0x33 to
    // 0xEE before the second one, so it alone turns red and its neighbour 0x12 stays blue.
    window.Refresh();
    logic.InvalidateRam();
    target.ram[0x11] = 0xEE;
    window.Refresh();
    HexGridTable* table = window.table();
    // One address column and eight data columns.
    EXPECT_EQ(table->columnCount(), 9);
    EXPECT_EQ(table->rowCount(), 32);
    // With eight bytes to a row, a row begins at an address ending in 0 or 8, so this column holds
    // the bytes ending in 1 or 9.
    EXPECT_EQ(table->horizontalHeaderItem(2)->text(), QStringLiteral("1/9"));
    EXPECT_EQ(table->item(2, 0)->text(), QStringLiteral("010"));
    // Row 2 starts at 0x10 and column 0 holds the address, so column 2 is 0x11.
    EXPECT_EQ(table->item(2, 2)->text(), QStringLiteral("EE"));
    EXPECT_EQ(table->item(2, 2)->foreground().color(), QColor(Qt::red));
    EXPECT_EQ(table->item(2, 3)->foreground().color(), QColor(Qt::blue));
    EXPECT_TRUE(table->item(12, 1)->text().isEmpty()) << "0x60 is not on the part";
    GrabMemoryWindow(window, QStringLiteral("debug-ram"));

    // Edit 0x09 (row 1, data column 1) by typing.
    table->setCurrentCell(1, 2);
    table->editItem(table->item(1, 2));
    // The editor is found by its object name among the table's children, so renaming it in the
    // grid breaks this lookup and the two below.
    auto* editor = table->findChild<QLineEdit*>(QStringLiteral("hex2field"));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("5a7"));
    EXPECT_EQ(editor->text(), QStringLiteral("5a")) << "at most two digits";
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the grid commits the edit through a queued call
    // The byte was 0x1B (9 * 3) before, so the edit counts as a change and the cell turns red. The
    // grid shows the digits in upper case though they were typed in lower case.
    EXPECT_EQ(target.ram[0x09], 0x5A);
    EXPECT_EQ(table->item(1, 2)->text(), QStringLiteral("5A"));
    EXPECT_EQ(table->item(1, 2)->foreground().color(), QColor(Qt::red));

    target.state = 4;  // running: no editor opens
    // Qt's item views dispose of a closed editor with deleteLater, and processEvents may leave
    // that pending. Without this flush the old field could still be found, and the check after the
    // next editItem would prove nothing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(table->findChild<QLineEdit*>(QStringLiteral("hex2field")), nullptr);
    table->editItem(table->item(1, 3));
    EXPECT_EQ(table->findChild<QLineEdit*>(QStringLiteral("hex2field")), nullptr);
    target.state = 3;

    window.resize(520, 420);
    QCoreApplication::processEvents();
    // The wider window fits sixteen data columns beside the address, so 256 bytes need 16 rows and
    // each heading stands for one digit only.
    EXPECT_EQ(table->columnCount(), 17);
    EXPECT_EQ(table->horizontalHeaderItem(16)->text(), QStringLiteral("F"));
    EXPECT_EQ(table->rowCount(), 16);
    GrabMemoryWindow(window, QStringLiteral("debug-ram-16"));

    IniFile ini("unused.pjt");
    window.autoRead()->setChecked(false);
    window.SaveSettings(ini);
    // The default passed is true, so a key that was not written would fail here as well.
    EXPECT_FALSE(ini.readBool("debugram", "autoread", true));
    ini.writeBool("debugram", "autoread", true);
    window.LoadSettings(ini);
    EXPECT_TRUE(window.autoRead()->isChecked());
    window.SessionEnded();
    EXPECT_FALSE(table->isEnabled());
}

// The unit lost: the grid keeps the last bytes read, grey, and takes no edits until the session
// starts again.
TEST(MemoryWindowsTest, WithTheUnitLostTheRamGridShowsItsBytesGrey) {
    MemoryTarget target;
    target.ram[0x11] = 0xEE;
    RamLogic logic(target);
    TDebugFormRAM window(nullptr, logic);
    logic.SetRamTop(255);
    window.resize(320, 220);
    window.show();
    ASSERT_TRUE(window.SessionStarted());
    window.Refresh();
    HexGridTable* table = window.table();
    ASSERT_EQ(table->item(2, 2)->text(), QStringLiteral("EE"));
    window.TargetLost();
    EXPECT_FALSE(table->isEnabled());
    EXPECT_EQ(table->item(2, 2)->text(), QStringLiteral("EE"));
    // The expected grey is taken from the table's own palette, as it depends on the style in use.
    const QColor grey = table->palette().color(QPalette::Disabled, QPalette::Text);
    EXPECT_EQ(table->item(2, 2)->foreground().color(), grey);
    EXPECT_EQ(table->item(2, 0)->foreground().color(), grey);
    GrabMemoryWindow(window, QStringLiteral("debug-ram-not-current"));
    // Starting the session again is enough to bring the colours back, with no Refresh in between.
    // 0xEE is unchanged, so it is blue and not red.
    ASSERT_TRUE(window.SessionStarted());
    EXPECT_EQ(table->item(2, 2)->foreground().color(), QColor(Qt::blue));
}

TEST(MemoryWindowsTest, DataEeShowsTheGridOrTheMessage) {
    MemoryTarget target;
    // The size must be there before the session starts, since an empty EEPROM leads to the message
    // instead of the grid.
    target.eeprom.assign(256, 0xFF);
    target.eeprom[3] = 0x12;
    DataEeLogic logic(target);
    TDebugFormDataEE window(nullptr, logic);
    window.resize(320, 300);
    window.show();
    window.SessionStarted();
    window.Refresh();
    EXPECT_TRUE(window.table()->isVisible());
    EXPECT_FALSE(window.message()->isVisible());
    EXPECT_EQ(window.table()->rowCount(), 32);
    EXPECT_EQ(window.table()->item(0, 4)->text(), QStringLiteral("12"));
    EXPECT_EQ(window.table()->item(1, 0)->text(), QStringLiteral("08"));
    // At its first display nothing has changed: every byte blue. A byte the program changed turns red
    // at the next read.
    auto cellColour = [&](int address) {
        // Column 0 holds the address, hence the 1 added: address 9 is row 1, column 2.
        return window.table()->item(address / 8, 1 + address % 8)->foreground().color();
    };
    for (int a = 0; a < 256; ++a) EXPECT_EQ(cellColour(a), QColor(Qt::blue)) << a;
    GrabMemoryWindow(window, QStringLiteral("debug-dataee"));
    target.eeprom[9] = 0x34;
    // The click alone must fetch the new byte; the test does not invalidate anything first.
    QTest::mouseClick(window.refreshButton(), Qt::LeftButton);
    EXPECT_EQ(window.table()->item(1, 2)->text(), QStringLiteral("34"));
    EXPECT_EQ(cellColour(9), QColor(Qt::red));
    EXPECT_EQ(cellColour(3), QColor(Qt::blue));
    GrabMemoryWindow(window, QStringLiteral("debug-dataee-changed"));

    // Its EEPROM is left empty, so the size is 0, and both the grid and the panel give way to the
    // message.
    MemoryTarget none;
    DataEeLogic empty(none);
    TDebugFormDataEE noEeprom(nullptr, empty);
    noEeprom.resize(320, 300);
    noEeprom.show();
    noEeprom.SessionStarted();
    noEeprom.Refresh();
    EXPECT_FALSE(noEeprom.table()->isVisible());
    EXPECT_FALSE(noEeprom.panel()->isVisible());
    EXPECT_TRUE(noEeprom.message()->isVisible());
    EXPECT_EQ(noEeprom.message()->toPlainText(), QStringLiteral("\n\nThe device does not support EE data"));
    GrabMemoryWindow(noEeprom, QStringLiteral("debug-dataee-none"));
}

TEST(MemoryWindowsTest, StackListsFramesAndADoubleClickShowsTheFunction) {
    MemoryTarget target;
    RamLogic ram(target);
    StackLogic logic(target, &ram);
    TDebugFormStack window(nullptr, logic);
    window.resize(320, 200);
    window.show();
    window.SessionStarted();
    window.Refresh();
    ASSERT_EQ(window.list()->count(), 3);
    EXPECT_EQ(window.list()->item(1)->text(), QStringLiteral("outer(n=2) main.c:16"));
    GrabMemoryWindow(window, QStringLiteral("debug-stack"));
    QListWidget* list = window.list();
    ASSERT_TRUE(list->isEnabled());
    // The item's rectangle is in viewport coordinates, so the clicks go to the viewport and not to
    // the list itself.
    const QPoint at = list->visualItemRect(list->item(1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);  // a double click follows a press on the item
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(target.shown, (std::vector<std::tuple<int, int, int>>{{0, 0x30, 0}}));
}

}  // namespace
