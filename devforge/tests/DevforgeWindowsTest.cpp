// devforge's real windows on the offscreen platform, over a copy of the built devices.dat: the list
// modes, Copy and Delete from the main window, "+S", and each dialog shown, grabbed, typed into and
// saved.
#include "DevforgeTestSupport.h"
#include "DevforgeWindows.h"
#include "DeviceTableWindow.h"
#include "EditDeviceDialog.h"
#include "FakeDialogs.h"
#include "FakePresenter.h"
#include "HexEdit.h"
#include "IcdInformationDialog.h"
#include "MemoryDeviceDialog.h"
#include "ModalWindows.h"
#include "NumericEdit.h"
#include "SelectionToolWindow.h"
#include "ScreenFit.h"
#include "WidgetGrabs.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

using namespace zul;
using namespace zul::testing;

namespace {

// Drives the editor's windows with mouse clicks and key presses, and checks what they show as well
// as what reaches the file. Each test starts from a fresh copy of the built database; make()
// builds the set of windows over it, and the test takes its dialogs from that set. Questions and
// file choices are answered from lists in the two fakes, which have to be filled before the click
// that needs them. A modal dialog holds up the click that opens it, so its steps are registered
// with OnNextModal beforehand. Saved results are read back from disk rather than from the windows.
class DevforgeWindowsTest : public ::testing::Test {
protected:
    // The bytes are kept as the baseline that later comparisons, sizes and damaged variants are
    // made from.
    void SetUp() override {
        std::filesystem::copy_file(BuiltDeviceFile(), path);
        original = readFile(path);
    }

    // A second call replaces the set, so references to windows from an earlier call no longer
    // hold. The presenter and the file dialogs are shared by both sets, and so are messages left
    // in them.
    DevforgeWindows& make(DevforgeStart start = {}) {
        windows = std::make_unique<DevforgeWindows>(path, presenter, files, start);
        return *windows;
    }

    // Shows a window and waits until it is drawn.
    static void ShowAndWait(QWidget& window) {
        // A failed ASSERT leaves this helper, not the test that called it: the failure is recorded
        // and the test goes on.
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // The record of that name as the file holds it now.
    DeviceFileRecord record(const std::string& name) const {
        // The database is opened anew for each call, so the answer comes from the disk and not
        // from what a window holds. EXPECT is used because ASSERT cannot stand in a function that
        // returns a value; if the name is not found, the failure is recorded and the record is
        // returned as it is.
        DeviceDatabase database(path);
        DeviceFileRecord r;
        EXPECT_TRUE(database.FindNamedRecord(name, r)) << name;
        return r;
    }

    TempFolder folder;
    // Built from folder, which therefore has to be declared before it.
    std::string path = folder / "devices.dat";
    std::string original;
    FakePresenter presenter;
    FakeDialogs files;
    // Declared last and so destroyed first: the presenter, the file dialogs and the folder outlive
    // the windows that were built with them.
    std::unique_ptr<DevforgeWindows> windows;
};

// Clicks a check box or radio button on its indicator (its middle may lie past its text).
void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2)); }

QStringList Items(const QListWidget* list) {
    QStringList items;
    for (int k = 0; k < list->count(); ++k) items << list->item(k)->text();
    return items;
}

}  // namespace

TEST_F(DevforgeWindowsTest, TheMainWindowListsTheRecordsOfEachMode) {
    DeviceTableWindow& main = make().main();
    ShowAndWait(main);
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Device Table Editor"));
    EXPECT_TRUE(main.modeButton(ListMode::Parts)->isChecked());
    EXPECT_EQ(main.list()->count(), 514);
    EXPECT_EQ(main.list()->currentRow(), 0);
    SaveGrab(main, QStringLiteral("devforge-main-parts"));

    Click(main.modeButton(ListMode::DebuggerStyles));
    // The list shows the styles without the "@" that their names carry in the file, where ICDC is
    // "@ICDC".
    EXPECT_EQ(Items(main.list()),
              (QStringList{QStringLiteral("ICDC"), QStringLiteral("ICDF"), QStringLiteral("ICDG")}));
    SaveGrab(main, QStringLiteral("devforge-main-icd"));
    Click(main.modeButton(ListMode::MemoryDevices));
    // The built database has no memory device, so an empty list is the right answer here.
    EXPECT_EQ(main.list()->count(), 0);

    // The first set is destroyed before the second is built, so the two do not work on the same
    // file at once. The reference main must not be used after this.
    windows.reset();
    DeviceTableWindow& icd = make({false, ListMode::DebuggerStyles}).main();  // "+ICD"
    EXPECT_EQ(Items(icd.list()), (QStringList{QStringLiteral("ICDC"), QStringLiteral("ICDF"), QStringLiteral("ICDG")}));
}

TEST_F(DevforgeWindowsTest, CopyInIcdStylesWithTheAnswerDStoresIcdd) {
    DeviceTableWindow& main = make({false, ListMode::DebuggerStyles}).main();
    ShowAndWait(main);
    main.list()->setCurrentRow(0);  // ICDC
    // The answer Copy will get when it asks for a name. It is lower case here and comes out as the
    // capital D of ICDD.
    presenter.texts = {"d"};
    QString caption;
    // Has to be registered before the click: the click does not return until the dialog has
    // closed, so the handler must also close it.
    OnNextModal([&](QWidget* modal) {
        caption = modal->windowTitle();
        auto* dialog = qobject_cast<IcdInformationDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->nameField()->text(), QStringLiteral("ICDD"));
        // Cancelling does not take the copy back. It was stored before the dialog opened, as the
        // list and the file show below.
        dialog->reject();
    });
    QTest::mouseClick(main.copyButton(), Qt::LeftButton);
    // The title ends in a space, and the comparison is exact.
    EXPECT_EQ(caption, QStringLiteral("ICD Information "));
    // ICDD comes after ICDG: the new record stands at the end and is not sorted in by name.
    EXPECT_EQ(Items(main.list()), (QStringList{QStringLiteral("ICDC"), QStringLiteral("ICDF"), QStringLiteral("ICDG"),
                                               QStringLiteral("ICDD")}));
    DeviceFileRecord copy = record("@ICDD");
    // With the name put back, the copy must equal its source in full, so the name is the one thing
    // Copy may change.
    copy.setName("@ICDC");
    EXPECT_EQ(copy, record("@ICDC"));
    // The file grows by one record of 1024 bytes.
    EXPECT_EQ(readFile(path).size(), original.size() + 1024);
}

TEST_F(DevforgeWindowsTest, DeleteFreesExactlyTheSelectedRecord) {
    DeviceTableWindow& main = make({false, ListMode::DebuggerStyles}).main();
    ShowAndWait(main);
    main.list()->setCurrentRow(1);  // ICDF
    // Delete asks first; without a Yes prepared here there would be no answer to act on.
    presenter.answers = {MessageAnswer::Yes};
    QTest::mouseClick(main.deleteButton(), Qt::LeftButton);
    EXPECT_EQ(presenter.messages, (std::vector<std::string>{"Confirm: Delete ICDF?"}));
    EXPECT_EQ(Items(main.list()), (QStringList{QStringLiteral("ICDC"), QStringLiteral("ICDG")}));

    const std::string after = readFile(path);
    // A deleted record is marked as free and not cut out, so the file keeps its length and the
    // records behind it keep their positions.
    ASSERT_EQ(after.size(), original.size());
    std::vector<size_t> changed;
    // Compares the two files record by record. Record k covers the bytes from k * 1024, so record
    // 2 starts at byte 2048.
    for (size_t k = 0; k < after.size() / 1024; ++k)
        if (after.compare(k * 1024, 1024, original, k * 1024, 1024) != 0) changed.push_back(k);
    ASSERT_EQ(changed.size(), 1u);
    DEBUGGER_RECORD freed;
    std::copy_n(after.data() + changed[0] * 1024, 1024, freed.bytes.begin());
    EXPECT_EQ(freed.name(), "@UNUSED");
    // Putting the old name back must restore the record byte for byte. This shows that deleting
    // rewrites the name and leaves the rest of the record's contents in place.
    freed.setName("@ICDF");
    EXPECT_EQ(0, std::memcmp(freed.bytes.data(), original.data() + changed[0] * 1024, 1024));
}

TEST_F(DevforgeWindowsTest, PlusSShowsOnlyTheSelectionTool) {
    // The first value of the start asks for the selection tool alone; Show() then decides which
    // window appears.
    DevforgeWindows& w = make({true, ListMode::Parts});
    w.Show();
    SelectionToolWindow& tool = w.selectionTool();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tool));
    EXPECT_FALSE(w.main().isVisible());
    EXPECT_EQ(tool.windowTitle(), QStringLiteral("Device Selection Tool"));
    EXPECT_GT(tool.table()->rowCount(), 0);
    // The label has to agree with the table, so the expected number is taken from the row count.
    EXPECT_TRUE(tool.selectedLabel()->text().startsWith(QString::number(tool.table()->rowCount()) + " Selected"));
    SaveGrab(tool, QStringLiteral("devforge-selection-tool"));

    // Every change of a filter control filters again.
    const int before = tool.table()->rowCount();
    Click(tool.featureBox(QStringLiteral("EEPROM")));
    Click(tool.familyBox(FamilyPic18));
    const int eepromNoPic18 = tool.table()->rowCount();
    EXPECT_LT(eepromNoPic18, before);
    tool.minimumRomField()->setFocus();
    // Selecting the old text first makes the typed digits replace it instead of being added to it.
    tool.minimumRomField()->selectAll();
    // The keys arrive one at a time, so the field passes through 4, 40 and 409 before it holds
    // 4096. The table is read right after, with no Enter and no change of focus.
    QTest::keyClicks(tool.minimumRomField(), QStringLiteral("4096"));
    EXPECT_LT(tool.table()->rowCount(), eepromNoPic18);
    for (int row = 0; row < tool.table()->rowCount(); ++row) {
        // The remaining rows are checked against the filters by their text: column 3 holds the
        // program size and column 5 the list of features, where an EEPROM shows as "EEPROM("
        // followed by more text.
        EXPECT_GE(tool.table()->item(row, 3)->text().toInt(), 4096);
        EXPECT_NE(tool.table()->item(row, 5)->text().indexOf(QStringLiteral("EEPROM(")), -1);
        EXPECT_NE(tool.table()->item(row, 1)->text(), QStringLiteral("QOI"));
    }
    SaveGrab(tool, QStringLiteral("devforge-selection-tool-filtered"));
}

TEST_F(DevforgeWindowsTest, ADoubleClickOnAShortenedRowOpensItsOwnRecord) {
    SelectionToolWindow& tool = make().selectionTool();
    ShowAndWait(tool);
    int shortened = -1;
    // Looks for the first row whose text differs from the name of its record. With identical names
    // the test could not tell a lookup by record from a lookup by the text shown.
    for (int row = 0; row < tool.table()->rowCount() && shortened < 0; ++row)
        if (tool.RecordNameOf(row) != tool.table()->item(row, 0)->text().toStdString()) shortened = row;
    ASSERT_GE(shortened, 0);
    const QString recordName = QString::fromStdString(tool.RecordNameOf(shortened));
    const QModelIndex cell = tool.table()->model()->index(shortened, 0);
    // The mouse events below go to a position in the viewport, so the cell must be scrolled into
    // it; the pending events are then handled before its rectangle is asked for.
    tool.table()->scrollTo(cell);
    QCoreApplication::processEvents();
    QString opened;
    OnNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<EditDeviceDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        // The name is taken from the dialog's own data. It is kept in a variable because the
        // dialog is closed before the comparison runs.
        opened = QString::fromStdString(dialog->Collect().name);
        dialog->reject();
    });
    // The view takes a double-click on the index a press chose.
    QTest::mouseClick(tool.table()->viewport(), Qt::LeftButton, {}, tool.table()->visualRect(cell).center());
    QTest::mouseDClick(tool.table()->viewport(), Qt::LeftButton, {}, tool.table()->visualRect(cell).center());
    EXPECT_EQ(opened, recordName);
    EXPECT_TRUE(presenter.messages.empty());
}

TEST_F(DevforgeWindowsTest, EditDeviceShowsAMidRangePartWithItsScratchCellsAndSavesTypedValues) {
    EditDeviceDialog& dialog = make().editDevice();
    ASSERT_TRUE(dialog.Open("PIC16F877A"));
    // isVisible() is false for a child whose window is hidden, so the dialog must be on screen
    // before the visibility checks below mean anything.
    ShowAndWait(dialog);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit Device"));
    EXPECT_TRUE(dialog.familyButton(1)->isChecked());
    EXPECT_FALSE(dialog.familyButton(6)->isEnabled());
    EXPECT_EQ(dialog.legend()->text(), QStringLiteral("1 indicates memory may be used by C"));
    EXPECT_TRUE(dialog.ramTable()->isVisible());
    EXPECT_FALSE(dialog.bankTable()->isVisible());
    // Row 50 is hidden for this part, while the PIC18F452 test finds row 79 in view: the number of
    // slots on offer depends on the part's family.
    EXPECT_TRUE(dialog.slotTable()->isRowHidden(50));
    // A row of the map covers 16 addresses, so row 31 starts at 31 * 16 = 496, which is 1F0 in
    // hex.
    EXPECT_EQ(dialog.ramTable()->verticalHeaderItem(31)->text(), QStringLiteral("1F0:"));
    EXPECT_EQ(dialog.uartList(Rcv1)->currentText(), QStringLiteral("C7"));
    EXPECT_EQ(dialog.interruptList()->item(0)->text(), QStringLiteral("RTCC"));
    // The C scratch bytes: two red, three yellow.
    const int scratch = int(static_cast<HexEdit*>(dialog.Field("Scratch_start"))->value());
    // The row is the address divided by 16 and the column is the remainder: address 0x25, or 37,
    // is row 2, column 5.
    auto background = [&](int address) {
        return dialog.ramTable()->item(address / 16, address % 16)->background().color();
    };
    EXPECT_EQ(background(scratch), QColor(Qt::red));
    EXPECT_EQ(background(scratch + 1), QColor(Qt::red));
    EXPECT_EQ(background(scratch + 2), QColor(Qt::yellow));
    EXPECT_EQ(background(scratch + 4), QColor(Qt::yellow));
    // Offsets 0 to 4 are the five coloured bytes, so the yellow run must have ended at offset 5.
    EXPECT_NE(background(scratch + 5), QColor(Qt::yellow));
    // The record's controls scroll on a small screen: the RAM map is brought into view first.
    if (auto* area = dialog.findChild<QScrollArea*>()) area->ensureWidgetVisible(dialog.ramTable(), 0, 0);
    const QImage grab = SaveGrab(dialog, QStringLiteral("devforge-edit-device-16f877a"));
    const QTableWidget* ram = dialog.ramTable();
    // The cell's rectangle is relative to the table's viewport while the picture is of the whole
    // dialog, so the point is mapped before a pixel is read.
    const QPoint redCell =
        ram->viewport()->mapTo(&dialog, ram->visualItemRect(ram->item(scratch / 16, scratch % 16)).center());
    // Read 8 pixels to the right of the centre, away from a character drawn in the middle of the
    // cell. This checks the colour as painted; the checks above see only the item's data.
    EXPECT_EQ(QColor(grab.pixel(redCell.x() + 8, redCell.y())), QColor(Qt::red));

    // A new keyword typed into an empty slot with a mask, and a typed program size.
    int row = 0;
    while (!dialog.slotTable()->item(row, 0)->text().isEmpty()) ++row;
    dialog.slotTable()->setCurrentCell(row, 0);
    // Opens the cell's editor, a temporary widget that takes the focus. The keys are sent to the
    // focus widget, asked for again each time, because Tab closes this editor and opens the one in
    // the mask column.
    dialog.slotTable()->editItem(dialog.slotTable()->item(row, 0));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("newfuse"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("0040"));
    // Return ends the mask's editor, so its text is in the table before Save reads it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    dialog.maxCodeSizeField()->setFocus();
    dialog.maxCodeSizeField()->selectAll();
    QTest::keyClicks(dialog.maxCodeSizeField(), QStringLiteral("4096"));
    ASSERT_TRUE(dialog.Save());
    EXPECT_TRUE(presenter.messages.empty()) << presenter.messages.front();

    DeviceDatabase database(path);
    DEVICE_RECORD saved;
    ASSERT_TRUE(database.FindDeviceRecord("PIC16F877A", saved));
    const std::vector<std::string> keywords = KeywordNames(database.keywordText());
    // The typed "newfuse" is stored in capitals and at the end of the keyword list.
    EXPECT_EQ(keywords.back(), "NEWFUSE");
    // Table rows count from 0 but slots count from 1, so row 5 is slot 6. Keyword numbers count
    // from 1 too, so the last keyword's number equals the length of the list.
    EXPECT_EQ(saved.keywordSlot(row + 1).keyword, keywords.size());
    // The mask column is read as hex: the typed 0040 is 0x0040, or 64, not forty.
    EXPECT_EQ(saved.keywordSlot(row + 1).mask, 0x0040);
    EXPECT_EQ(saved.maxCodeSize(), 4096u);
}

// The PIC14000, drafted from gputils' header and linker script: a 14-bit part with its own A/D kind,
// its 4K words (the calibration words included) and its I2C.
TEST_F(DevforgeWindowsTest, EditDeviceShowsThePic14000WithItsSlopeConverter) {
    EditDeviceDialog& dialog = make().editDevice();
    ASSERT_TRUE(dialog.Open("PIC14000"));
    ShowAndWait(dialog);
    EXPECT_TRUE(dialog.familyButton(1)->isChecked());
    EXPECT_TRUE(dialog.adGroup()->isVisible());
    // Field() finds a control by name and returns it as a general widget, so the cast also checks
    // that this one is a drop-down list.
    auto* adKind = qobject_cast<QComboBox*>(dialog.Field("ad_kind"));
    ASSERT_NE(adKind, nullptr);
    EXPECT_EQ(adKind->currentText(), QStringLiteral("PIC14000"));
    EXPECT_EQ(dialog.maxCodeSizeField()->text(), QStringLiteral("4096"));
    EXPECT_EQ(dialog.interruptList()->item(0)->text(), QStringLiteral("RTCC"));
    SaveGrab(dialog, QStringLiteral("devforge-edit-device-14000"));
}

TEST_F(DevforgeWindowsTest, EditDeviceShowsAPic18PartWithItsBanks) {
    EditDeviceDialog& dialog = make().editDevice();
    ASSERT_TRUE(dialog.Open("PIC18F452"));
    ShowAndWait(dialog);
    EXPECT_TRUE(dialog.familyButton(3)->isChecked());
    EXPECT_FALSE(dialog.ramTable()->isVisible());
    EXPECT_TRUE(dialog.bankTable()->isVisible());
    EXPECT_EQ(dialog.legend()->text(), QStringLiteral("Check indicates 256 byte RAM bank exists"));
    EXPECT_FALSE(dialog.slotTable()->isRowHidden(79));
    // Banks 0 to 5 are ticked and 6 to 15 are not: 6 * 256 = 1536 bytes of RAM.
    for (int b = 0; b < 16; ++b) EXPECT_EQ(dialog.bankTable()->item(0, b)->checkState() == Qt::Checked, b < 6) << b;
    SaveGrab(dialog, QStringLiteral("devforge-edit-device-18f452"));

    // The SX layout: no A/D group, Emul #, only Timer1 of the features.
    Click(dialog.familyButton(4));
    EXPECT_FALSE(dialog.adGroup()->isVisible());
    EXPECT_FALSE(dialog.Field("HAS_TIMER2")->isVisible());
    EXPECT_TRUE(dialog.Field("HAS_TIMER1")->isVisible());
    SaveGrab(dialog, QStringLiteral("devforge-edit-device-sx-layout"));

    // "...": the data sheet's file name without its folder.
    files.opens = {OpenChoice{"/somewhere/sheets/39564c.pdf", 1}};
    QTest::mouseClick(dialog.pdfButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.pdfField()->text(), QStringLiteral("39564c.pdf"));
    EXPECT_EQ(files.openFilters, (std::vector<int>{1}));
}

TEST_F(DevforgeWindowsTest, IcdInformationLoadsTheExecutiveFromAHexFileAndSaves) {
    IcdInformationDialog& dialog = make().icdInformation();
    ASSERT_TRUE(dialog.Open("@ICDF"));
    ShowAndWait(dialog);
    EXPECT_EQ(dialog.nameField()->text(), QStringLiteral("ICDF"));
    // The same address as in the hex file below, so that the file's first data byte becomes byte 0
    // of the executive.
    EXPECT_EQ(dialog.startField()->text(), QStringLiteral("007DC0"));
    EXPECT_EQ(dialog.forcedFusesField()->text(), QStringLiteral("NOPROTECT, NOLVP"));
    EXPECT_EQ(Items(dialog.chipList()).first(), QStringLiteral("PIC18F252"));
    EXPECT_EQ(dialog.reservedRamTable()->item(0, 0)->text(), QStringLiteral("05F4"));
    EXPECT_EQ(dialog.readAlgorithmTable()->rowCount(), 48);
    SaveGrab(dialog, QStringLiteral("devforge-icd-information"));

    // Typed in hex, and saved as 0x240.
    dialog.sizeField()->setText(QStringLiteral("0240"));
    // PIC18 byte addresses: 0x7DC0 and on, with an extended linear address record first.
    const std::string hex = ":020000040000FA\n:047DC0001122334415\n:00000001FF\n";
    files.opens = {OpenChoice{folder.writeFile("exec.hex", hex), 1}};
    dialog.LoadFromHexFile();
    EXPECT_EQ(presenter.messages, (std::vector<std::string>{"ICD Information: 4 bytes loaded."}));
    // The count is shown in hex with three digits, so 4 bytes appear as 004h.
    EXPECT_EQ(dialog.countLabel()->text(), QStringLiteral("004h bytes"));
    EXPECT_NE(dialog.dateLabel()->text(), QStringLiteral("30-Dec-99  00:00"));

    dialog.readAlgorithmTable()->setCurrentCell(0, 0);
    dialog.InsertRow();
    auto* how = qobject_cast<QComboBox*>(dialog.readAlgorithmTable()->cellWidget(0, 2));
    ASSERT_NE(how, nullptr);
    how->setCurrentIndex(6);
    // Qt sends activated only when a user picks an entry; setCurrentIndex alone does not. The test
    // sends it so that the dialog reacts as it would to a real choice.
    emit how->activated(6);
    QCoreApplication::processEvents();
    // The table had 48 rows before. The pair takes two entries but one row, which leaves 46
    // others: 46 + 1 = 47.
    EXPECT_EQ(dialog.readAlgorithmTable()->rowCount(), 47);  // the alias pair is one row
    // One known fuse and one unknown. Save still succeeds: it reports NOSUCH and stores 0 in its
    // place, while NOLVP gets a number other than 0.
    dialog.forcedFusesField()->setText(QStringLiteral("NOLVP, NOSUCH"));
    // Drops the message of the load, so that the next comparison sees those of Save alone.
    presenter.messages.clear();
    ASSERT_TRUE(dialog.Save());
    EXPECT_EQ(presenter.messages, (std::vector<std::string>{"ICD Information: NOSUCH is not a valid fuse"}));

    const DEBUGGER_RECORD saved(record("@ICDF"));
    EXPECT_EQ(saved.executiveByte(0), 0x11);
    EXPECT_EQ(saved.executiveByte(3), 0x44);
    // The number of bytes loaded is kept apart from the size typed above, so 4 and 0x240 stand
    // side by side in the record.
    EXPECT_EQ(saved.get(debugger_field::load_count), 4);
    EXPECT_EQ(saved.get(debugger_field::debug_size), 0x240);
    EXPECT_EQ(saved.readAlgorithm(1).how, kHowUseAlias);
    EXPECT_NE(saved.forcedFuse(0), 0);
    EXPECT_EQ(saved.forcedFuse(1), 0);
}

TEST_F(DevforgeWindowsTest, MemoryDeviceShowsAndSavesAMemoryChip) {
    {
        // The chip is added before make() builds the windows, so that their first list already
        // holds it.
        DeviceDatabase database(path);
        DEVICE_RECORD chip = PartRecord("24LC256", FamilyMemory);
        chip.setMaxCodeSize(32768);
        // A value that Save must clear: the last check of this test expects 0 here.
        chip.set(device_field::osccal_location, 0x33);
        database.AddRecord(chip);
    }
    DevforgeWindows& w = make({false, ListMode::MemoryDevices});
    EXPECT_EQ(Items(w.main().list()), (QStringList{QStringLiteral("24LC256")}));
    MemoryDeviceDialog& dialog = w.memoryDevice();
    ASSERT_TRUE(dialog.Open("24LC256"));
    ShowAndWait(dialog);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Memory Device"));
    EXPECT_EQ(dialog.sizeField()->text(), QStringLiteral("32768"));
    // Seventeen entries, numbered 0 to 16, so the index 16 chosen below is the last one and is
    // stored as that number.
    EXPECT_EQ(dialog.algorithmList()->count(), 17);
    SaveGrab(dialog, QStringLiteral("devforge-memory-device"));

    dialog.sizeField()->setFocus();
    dialog.sizeField()->selectAll();
    QTest::keyClicks(dialog.sizeField(), QStringLiteral("70000"));
    dialog.algorithmList()->setCurrentIndex(16);
    ASSERT_TRUE(dialog.Save());
    const DEVICE_RECORD saved(record("24LC256"));
    // 70000 does not fit into 16 bits and is stored in two places: 70000 - 65536 = 4464 in the
    // word at 532, and the carry of 1 in byte 931.
    EXPECT_EQ(saved.readWord(532), 4464);
    EXPECT_EQ(saved.bytes[931], 1);
    EXPECT_EQ(saved.get(device_field::programming_algorithm), 16);
    EXPECT_EQ(saved.get(device_field::osccal_location), 0);
}

// Every window of devforge fits a 1366 x 768 screen, the Edit Device dialog with all of its record in
// view (its tables scroll inside themselves); on a smaller screen what does not fit scrolls, and the
// buttons stay in view. The Edit Device dialog is grabbed at the size it takes there.
TEST_F(DevforgeWindowsTest, EveryWindowFitsASmallScreenAndTheEditDeviceDialogShowsTheWholeRecord) {
    DevforgeWindows& w = make();
    // A record is loaded so that the hint below is taken from a filled dialog.
    ASSERT_TRUE(w.icdInformation().Open("@ICDF"));
    for (QWidget* window : std::initializer_list<QWidget*>{&w.main(), &w.editDevice(), &w.icdInformation(),
                                                           &w.memoryDevice(), &w.selectionTool()}) {
        // The smallest size a layout asks for can be had without showing the window, so this part
        // needs no screen of that size.
        EXPECT_LE(window->minimumSizeHint().width(), 1366) << window->windowTitle().toStdString();
        EXPECT_LE(window->minimumSizeHint().height(), 768) << window->windowTitle().toStdString();
    }
    for (const char* part : {"PIC16F877A", "PIC18F452"}) {
        EditDeviceDialog& dialog = w.editDevice();
        ASSERT_TRUE(dialog.Open(part));
        ShowAndWait(dialog);
        const QRect screen = dialog.screen()->availableGeometry();
        // The frame is included, since the title bar and borders have to fit as well. This loop
        // uses the screen the test really runs on.
        EXPECT_LE(dialog.frameGeometry().width(), screen.width()) << part;
        EXPECT_LE(dialog.frameGeometry().height(), screen.height()) << part;
        dialog.reject();
    }
    // On a 1366 x 768 screen: as large as it may be, its buttons in view, the record scrolled.
    const QRect small(0, 0, 1366, 768);
    for (const char* part : {"PIC16F877A", "PIC18F452"}) {
        EditDeviceDialog& dialog = w.editDevice();
        ASSERT_TRUE(dialog.Open(part));
        ShowAndWait(dialog);
        // The screen's rectangle is passed in, so the fit can be checked whatever size the real
        // screen has.
        FitToScreen(dialog, small);
        // Runs the event loop for a moment so that the resize and the scroll bars have settled
        // before they are measured.
        QTest::qWait(20);
        // The dialog must leave a margin: at most 1350 of 1366 pixels wide and 728 of 768 high.
        EXPECT_LE(dialog.width(), 1366 - 16) << part;
        EXPECT_LE(dialog.height(), 768 - 40) << part;
        auto* area = dialog.findChild<QScrollArea*>();
        ASSERT_NE(area, nullptr);
        // With neither bar in view the record fits its area as a whole.
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << part;
        EXPECT_FALSE(area->verticalScrollBar()->isVisible()) << part;
        // A PIC18 part shows the bank table and a mid-range part the RAM map. The other table is
        // hidden, so its position would say nothing.
        QTableWidget* table = std::string(part) == "PIC18F452" ? dialog.bankTable() : dialog.ramTable();
        const QRect shown(table->mapTo(&dialog, QPoint(0, 0)), table->size());
        EXPECT_TRUE(dialog.rect().contains(shown)) << part;
        // The header's length is the sum of the column widths. A viewport at least that wide shows
        // all columns without scrolling sideways.
        EXPECT_GE(table->viewport()->width(), table->horizontalHeader()->length()) << part;
        for (QPushButton* button : {dialog.saveButton(), dialog.saveAsButton(), dialog.quitButton()}) {
            const QRect at(button->mapTo(&dialog, QPoint(0, 0)), button->size());
            EXPECT_TRUE(dialog.rect().contains(at)) << part << " " << button->text().toStdString();
            EXPECT_TRUE(button->isVisible());
        }
        SaveGrab(dialog, QStringLiteral("devforge-edit-device-1366x768-") + QLatin1String(part));
        dialog.reject();
    }
}

// After Save the part list and the selection tool keep the record selected and the same rows in view;
// the selection tool shows what was saved.
TEST_F(DevforgeWindowsTest, ThePartListsKeepTheirSelectionAndScrollPositionAfterSave) {
    DevforgeWindows& w = make();
    DeviceTableWindow& main = w.main();
    ShowAndWait(main);
    QListWidget* list = main.list();
    // Well down the list but short of its end: 514 * 0.6 gives row 308. A list that jumped back to
    // the top after the save would be noticed.
    const int row = int(list->count() * 0.6);
    list->setCurrentRow(row);
    list->scrollToItem(list->item(row), QAbstractItemView::PositionAtCenter);
    const int scrolled = list->verticalScrollBar()->value();
    // Needed for the later comparison to mean something: at position 0 a list that was reset would
    // look the same as one that kept its place.
    ASSERT_GT(scrolled, 0);
    // Runs while the click on Edit below is still waiting. Clicking Save closes the dialog, which
    // lets that click return.
    OnNextModal([&](QWidget* modal) {
        ASSERT_EQ(modal, &w.editDevice());
        QTest::mouseClick(w.editDevice().saveButton(), Qt::LeftButton);
    });
    QTest::mouseClick(main.editButton(), Qt::LeftButton);
    EXPECT_TRUE(presenter.messages.empty());
    EXPECT_EQ(list->currentRow(), row);
    EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);

    SelectionToolWindow& tool = w.selectionTool();
    ShowAndWait(tool);
    QTableWidget* table = tool.table();
    ASSERT_GT(table->rowCount(), 100);
    const int target = int(table->rowCount() * 0.6);
    const QString part = table->item(target, 0)->text();
    const QString romBefore = table->item(target, 3)->text();
    table->scrollToItem(table->item(target, 0), QAbstractItemView::PositionAtCenter);
    table->setCurrentCell(target, 0);
    // Lets the table finish scrolling before its position is noted for the comparison at the end.
    QCoreApplication::processEvents();
    const int toolScrolled = table->verticalScrollBar()->value();
    ASSERT_GT(toolScrolled, 0);
    OnNextModal([&](QWidget* modal) {
        EditDeviceDialog& dialog = w.editDevice();
        ASSERT_EQ(modal, &dialog);
        dialog.maxCodeSizeField()->setFocus();
        dialog.maxCodeSizeField()->selectAll();
        // Picks a size the part does not have yet, 20480 if it already has 12288, so that the
        // changed cell proves the table was read again.
        QTest::keyClicks(dialog.maxCodeSizeField(),
                         romBefore == QLatin1String("12288") ? QStringLiteral("20480") : QStringLiteral("12288"));
        QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
    });
    // Measured after the scrolling, because the rectangle is relative to the viewport and moves
    // with it.
    const QRect cell = table->visualItemRect(table->item(target, 0));
    // The view takes a double-click on the index a press chose.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(presenter.messages.empty());
    ASSERT_GE(table->currentRow(), 0);
    // Checked through the current row and not through target, so it is the selected part that
    // counts, whatever row it has after the save.
    EXPECT_EQ(table->item(table->currentRow(), 0)->text(), part);
    EXPECT_NE(table->item(table->currentRow(), 3)->text(), romBefore);  // the saved size
    EXPECT_EQ(table->verticalScrollBar()->value(), toolScrolled);
}

// "Save As..." saves the record into a copy of the database that devforge edits from then on; the
// file opened first (an installed devices.dat) is left as it was.
TEST_F(DevforgeWindowsTest, SaveAsWritesTheRecordIntoACopyAndLeavesTheOpenedFileAlone) {
    DevforgeWindows& w = make();
    EditDeviceDialog& dialog = w.editDevice();
    ASSERT_TRUE(dialog.Open("PIC16F877A"));
    ShowAndWait(dialog);
    dialog.maxCodeSizeField()->setFocus();
    dialog.maxCodeSizeField()->selectAll();
    QTest::keyClicks(dialog.maxCodeSizeField(), QStringLiteral("4096"));
    const std::string copy = folder / "mine/devices.dat";
    // The folder is made first: as the end of this test shows, saving into a folder that does not
    // exist fails.
    std::filesystem::create_directories(folder / "mine");
    files.saves = {copy};
    QTest::mouseClick(dialog.saveAsButton(), Qt::LeftButton);
    EXPECT_TRUE(presenter.messages.empty()) << presenter.messages.front();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(readFile(path), original);
    DeviceDatabase saved(copy);
    DEVICE_RECORD record;
    ASSERT_TRUE(saved.FindDeviceRecord("PIC16F877A", record));
    EXPECT_EQ(record.maxCodeSize(), 4096u);
    // The dialog itself has moved to the copy, so a later Save goes there too.
    EXPECT_EQ(dialog.deviceFile(), copy);
    // The title ends with the program's name, which the desktop therefore does not add a second time.
    EXPECT_EQ(w.main().windowTitle(), QString::fromStdString(copy) + QStringLiteral(" - Device Table Editor"));

    // From then on the windows edit the copy: a delete frees the record there, not in the first file.
    presenter.answers = {MessageAnswer::Yes};
    w.main().list()->setCurrentRow(0);
    // The name is noted before the click, because the item is gone from the list afterwards.
    const QString first = w.main().list()->item(0)->text();
    QTest::mouseClick(w.main().deleteButton(), Qt::LeftButton);
    EXPECT_EQ(readFile(path), original);
    DeviceDatabase after(copy);
    EXPECT_FALSE(after.FindDeviceRecord(first.toStdString(), record));

    // A copy that cannot be written: said so, nothing changes.
    ASSERT_TRUE(dialog.Open("PIC18F452"));
    files.saves = {folder / "no-such-folder/devices.dat"};
    presenter.messages.clear();
    // Called directly, since the returned false is part of what is checked.
    EXPECT_FALSE(dialog.SaveAs());
    EXPECT_EQ(presenter.messages.size(), 1u);
    // After the failure the dialog stays with the last file that was written, not with the one
    // that could not be.
    EXPECT_EQ(dialog.deviceFile(), copy);
}

// "Save As..." from a database that is damaged past the part being edited: the damage is reported
// and the file chosen (a good copy) keeps every byte; once the database is sound again, the chosen
// file is replaced whole and keeps its permissions.
TEST_F(DevforgeWindowsTest, SaveAsFromADamagedDatabaseLeavesTheChosenFileAsItWas) {
    const size_t last = original.size() / 1024 - 1;
    // Cutting 500 bytes leaves 524 of the last record's 1024, while the records before it stay
    // whole.
    std::string cutShort = original.substr(0, original.size() - 500);
    std::string longName = original;
    // Byte 512 of a record holds the length of its name, so this one claims 40 characters where 15
    // is the limit. Only the last record is touched, so PIC16F877A can still be opened and edited.
    longName[last * 1024 + 512] = char(40);
    struct Case {
        const char* what;
        std::string bytes;
        std::string message;
    };
    const Case cases[] = {
        {"cut short", cutShort, ": the last record is cut short; the device database is damaged and is not written"},
        {"a name past its room", longName,
         ": record " + std::to_string(last) +
             " has a name of 40 characters, more than 15; the device database is damaged and is not written"},
    };
    const std::string backup = folder / "backup.dat";
    // The same edit for the damaged and the sound database. The messages are cleared just before
    // the click, so what is found afterwards comes from Save As.
    auto edit = [&](EditDeviceDialog& dialog) {
        ASSERT_TRUE(dialog.Open("PIC16F877A"));
        ShowAndWait(dialog);
        dialog.maxCodeSizeField()->setFocus();
        dialog.maxCodeSizeField()->selectAll();
        QTest::keyClicks(dialog.maxCodeSizeField(), QStringLiteral("4096"));
        files.saves = {backup};
        presenter.messages.clear();
        QTest::mouseClick(dialog.saveAsButton(), Qt::LeftButton);
    };
    auto folderFiles = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            names.push_back(entry.path().filename().string());
        // The order in which a folder is walked is not fixed, so the names are sorted before they
        // are compared.
        std::sort(names.begin(), names.end());
        return names;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.writeFile("backup.dat", original);
        folder.writeFile("devices.dat", c.bytes);
        // New windows for each case, so that they start from the file just written and not from
        // the one before.
        EditDeviceDialog& dialog = make().editDevice();
        edit(dialog);
        // The message names the opened database, where the damage is, and not the file chosen to
        // save into.
        EXPECT_EQ(presenter.messages, (std::vector<std::string>{"Error: " + path + c.message}));
        EXPECT_TRUE(dialog.isVisible());
        // The dialog stays open on the first file, so the user's edit is not lost with the failed
        // save.
        EXPECT_EQ(dialog.deviceFile(), path);
        EXPECT_EQ(readFile(backup), original);
        EXPECT_EQ(readFile(path), c.bytes);
        // The listing also shows that no temporary file is left behind.
        EXPECT_EQ(folderFiles(), (std::vector<std::string>{"backup.dat", "devices.dat"}));
        dialog.reject();
    }

    // The chosen file's old content plays no part once the source is sound; it need not even be a
    // database.
    folder.writeFile("backup.dat", "not a device database");
    // Mode 0640, which differs from the 0644 a new file gets under the common umask of 022, so a
    // replacement that lost the permissions would show.
    std::filesystem::permissions(backup, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                             std::filesystem::perms::group_read);
    folder.writeFile("devices.dat", original);
    EditDeviceDialog& dialog = make().editDevice();
    edit(dialog);
    EXPECT_TRUE(presenter.messages.empty()) << presenter.messages.front();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.deviceFile(), backup);
    EXPECT_EQ(readFile(path), original);
    const std::string saved = readFile(backup);
    // The size is that of the full database, so the old short text was replaced and not merely
    // overwritten at its start.
    ASSERT_EQ(saved.size(), original.size());
    DEVICE_RECORD record;
    ASSERT_TRUE(DeviceDatabase(backup).FindDeviceRecord("PIC16F877A", record));
    EXPECT_EQ(record.maxCodeSize(), 4096u);
    EXPECT_EQ(std::filesystem::status(backup).permissions(), std::filesystem::perms::owner_read |
                                                                 std::filesystem::perms::owner_write |
                                                                 std::filesystem::perms::group_read);
    EXPECT_EQ(folderFiles(), (std::vector<std::string>{"backup.dat", "devices.dat"}));
}
