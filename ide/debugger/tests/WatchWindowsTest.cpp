// The Watches window with its entry dialog, the Eval window and the Break Log window under the
// offscreen platform, driven through QTest against the fake watch library and session.
#include "DebugFormEval.h"
#include "DebugFormLog.h"
#include "DebugFormWatches.h"
#include "FakeWatchSession.h"
#include "IniFile.h"

#include "WidgetGrabs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace zul;
using watchfake::Session;

namespace {

void GrabWatchWindow(QWidget& widget, const QString& name) {
    widget.show();
    QCoreApplication::processEvents();
    zul::testing::SaveGrab(widget, name);
}

}  // namespace

TEST(WatchWindowsTest, WatchesAddsThroughTheDialogEditsInPlaceAndDeletes) {
    Session s;
    TDebugFormWatches w(nullptr, s.context);
    w.resize(320, 220);
    w.show();
    w.SessionStarted();
    QTableWidget* table = w.Table();
    EXPECT_EQ(table->rowCount(), 1);  // the typing row; the heading row is the header

    // Add through the toolbar: the dialog lists the variables and defines; Insert then Hex.
    int shown = 0;
    w.ExecDialog = [&](TfqevdbgWatch& d) {
        ++shown;
        EXPECT_EQ(d.BitBtn1->text(), "Add Watch");
        EXPECT_EQ(d.variables->count(), 3);
        EXPECT_EQ(d.defines->currentText(), "#define LIMIT 40");
        d.variables->setCurrentIndex(1);
        QTest::mouseClick(d.findChild<QToolButton*>("BitBtn3"), Qt::LeftButton);
        EXPECT_EQ(d.watchstring->text(), "x");
        d.format->button(1)->click();
        d.show();
        GrabWatchWindow(d, QStringLiteral("watch-entry-add"));
        d.format->button(5)->click();
        EXPECT_TRUE(d.formatplaces->isVisible());
        d.format->button(1)->click();
        EXPECT_FALSE(d.formatplaces->isVisible());
        return int(QDialog::Accepted);
    };
    QTest::mouseClick(w.findChild<QToolButton*>("addbut"), Qt::LeftButton);
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(0, 0)->text(), "x,h");
    EXPECT_EQ(table->item(0, 1)->text(), "0x7");

    // Typing into the typing row appends a row and evaluates.
    table->setCurrentCell(1, 0);
    table->editItem(table->item(1, 0));
    auto* editor = table->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "y");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the delegate commits through a queued call
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->item(1, 1)->text(), "4660");
    EXPECT_FALSE(table->item(1, 1)->flags() & Qt::ItemIsEditable);

    // Edit mode: the expression split at its last comma, the format chosen from the suffix.
    table->setCurrentCell(0, 0);
    w.ExecDialog = [&](TfqevdbgWatch& d) {
        EXPECT_EQ(d.BitBtn1->text(), "Edit Watch");
        EXPECT_EQ(d.watchstring->text(), "x");
        EXPECT_EQ(d.format->checkedId(), 1);
        d.format->button(0)->click();
        d.watchstring->setText("y");
        return int(QDialog::Accepted);
    };
    w.EditWatch();
    EXPECT_EQ(table->item(0, 0)->text(), "y");
    EXPECT_EQ(table->item(0, 1)->text(), "4660");
    w.ExecDialog = [&](TfqevdbgWatch& d) {
        d.watchstring->setText("bad");
        return int(QDialog::Rejected);
    };
    w.EditWatch();
    EXPECT_EQ(table->item(0, 0)->text(), "y");

    // OK with an empty expression takes an item of the kind inserted last (a define here).
    w.ExecDialog = [&](TfqevdbgWatch& d) {
        QTest::mouseClick(d.findChild<QToolButton*>("BitBtn4"), Qt::LeftButton);
        d.watchstring->clear();
        QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
        EXPECT_EQ(d.watchstring->text(), "LIMIT");
        return d.result();
    };
    w.AddWatch();
    ASSERT_EQ(table->rowCount(), 4);
    EXPECT_EQ(table->item(2, 0)->text(), "LIMIT");
    EXPECT_EQ(table->item(2, 1)->text(), "ERROR: no symbol LIMIT");
    GrabWatchWindow(w, QStringLiteral("watches-window"));

    // Copy, popup items, delete.
    table->setCurrentCell(1, 1);
    w.CopyValue();
    EXPECT_EQ(QApplication::clipboard()->text(), "4660");
    w.PreparePopup(false);
    const QList<QAction*> items = w.Popup()->actions();
    ASSERT_EQ(items.size(), 7);
    EXPECT_FALSE(items[0]->isVisible());
    EXPECT_TRUE(items[1]->isVisible());
    table->setCurrentCell(3, 0);
    QTest::mouseClick(w.findChild<QToolButton*>("subbut"), Qt::LeftButton);
    EXPECT_EQ(table->rowCount(), 4);  // the typing row stays
    table->setCurrentCell(2, 0);
    w.DeleteWatch();
    EXPECT_EQ(table->rowCount(), 3);

    // A right click on a data cell makes it active and shows every item; below the rows only the
    // add and delete-all items. A double click below the rows opens the dialog in add mode.
    const QRect cell = table->visualItemRect(table->item(1, 1));
    QContextMenuEvent onCell(QContextMenuEvent::Mouse, cell.center(), table->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(table->viewport(), &onCell);
    EXPECT_EQ(table->currentRow(), 1);
    EXPECT_TRUE(items[0]->isVisible());
    w.Popup()->close();
    const QPoint below(10, table->viewport()->height() - 5);
    QContextMenuEvent offCell(QContextMenuEvent::Mouse, below, table->viewport()->mapToGlobal(below));
    QApplication::sendEvent(table->viewport(), &offCell);
    EXPECT_FALSE(items[0]->isVisible());
    EXPECT_FALSE(items[3]->isVisible());
    EXPECT_TRUE(items[6]->isVisible());
    w.Popup()->close();
    shown = 0;
    w.ExecDialog = [&](TfqevdbgWatch&) { return ++shown, int(QDialog::Rejected); };
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, below);
    EXPECT_EQ(shown, 1);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(0, 1)).center());
    EXPECT_EQ(shown, 1);

    // Settings round trip; a new session clears the list.
    IniFile ini;
    w.SaveSettings(ini);
    EXPECT_EQ(ini.readInteger("debugwatch", "count", 0), 2);
    w.SessionEnded();
    EXPECT_EQ(table->rowCount(), 1);
    EXPECT_FALSE(table->isEnabled());
    w.LoadSettings(ini);
    EXPECT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->item(1, 0)->text(), "y");
}

TEST(WatchWindowsTest, EvalWritesSideEffectsOnlyWhenKept) {
    Session s;
    TDebugFormEval e(nullptr, s.context);
    e.resize(360, 180);
    EXPECT_FALSE(e.evalbx->isEnabled());
    e.SessionStarted();
    EXPECT_TRUE(e.evalbx->isEnabled());
    QTest::keyClicks(e.eexpr, "x = 5");
    QTest::mouseClick(e.evalbut, Qt::LeftButton);
    EXPECT_EQ(e.evalue->toPlainText(), "5");
    EXPECT_TRUE(s.writes.empty());
    e.esideeffects->setChecked(true);
    QTest::keyClick(e.eexpr, Qt::Key_Return);
    EXPECT_EQ(s.writes, (std::vector<std::pair<uint16_t, uint8_t>>{{0x20, 5}}));
    GrabWatchWindow(e, QStringLiteral("eval-window"));
    IniFile ini;
    e.SaveSettings(ini);
    EXPECT_EQ(ini.readString("debugexpr", "expr"), "x = 5");
    EXPECT_TRUE(ini.readBool("debugexpr", "sideeffects", false));
}

// The unit lost: the Watches window keeps its last values, grey and slanted under "Value (not current)",
// the expressions still editable; the Eval window is greyed; a new session start makes both current.
TEST(WatchWindowsTest, WithTheUnitLostValuesShowAsNotCurrentUntilTheNextStart) {
    Session s;
    TDebugFormWatches w(nullptr, s.context);
    w.resize(320, 160);
    w.SessionStarted();
    w.Logic().Insert("x");
    w.Refresh();
    QTableWidget* table = w.Table();
    ASSERT_EQ(table->item(0, 1)->text(), "7");
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "Value");
    EXPECT_FALSE(table->item(0, 1)->font().italic());
    s.halted = false;
    w.TargetLost();
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "Value (not current)");
    EXPECT_EQ(table->item(0, 1)->text(), "7");
    EXPECT_TRUE(table->item(0, 1)->font().italic());
    EXPECT_FALSE(table->item(0, 1)->toolTip().isEmpty());
    EXPECT_TRUE(table->isEnabled());
    GrabWatchWindow(w, QStringLiteral("watches-not-current"));

    TDebugFormEval e(nullptr, s.context);
    e.SessionStarted();
    e.TargetLost();
    EXPECT_FALSE(e.evalbx->isEnabled());
    e.SessionStarted();
    EXPECT_TRUE(e.evalbx->isEnabled());

    s.halted = true;
    w.SessionStarted();
    w.Logic().Insert("x");
    w.Refresh();
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "Value");
    EXPECT_FALSE(table->item(0, 1)->font().italic());
}

TEST(WatchWindowsTest, BreakLogLogsAtItsBreakpointAndSaves) {
    Session s;
    const auto breakpoints = s.context.breakpoints;
    bool haveBreaks = false;  // none at the session's start
    s.context.breakpoints = [&] { return haveBreaks ? breakpoints() : std::vector<WatchBreak>{}; };
    TDebugFormLog log(nullptr, s.context);
    log.resize(420, 200);
    int cleared = 0;
    log.OnCleared = [&] { ++cleared; };
    log.SessionStarted();
    EXPECT_EQ(cleared, 1);
    EXPECT_FALSE(log.lgon->isEnabled());
    EXPECT_TRUE(log.lgexpr->isEnabled());  // enabled by the session start, then by the break count
    haveBreaks = true;
    log.SetBreakCount(1);
    EXPECT_TRUE(log.lgbreak->isReadOnly());
    log.SetBreakCount(2);
    EXPECT_FALSE(log.lgbreak->isReadOnly());
    EXPECT_EQ(log.lgbreak->maximum(), 2);
    log.lgon->setChecked(true);
    log.lgbreak->setValue(2);
    QTest::keyClicks(log.lgexpr, "x; y,h; %date");
    EXPECT_FALSE(log.IsLogStop(0x102));
    ASSERT_TRUE(log.IsLogStop(0x202));
    log.AppendLogLine();
    log.AppendLogLine();
    EXPECT_EQ(log.lglistbox->toPlainText(),
              "7\t0x1234\t[Error: unsupported flag]\n7\t0x1234\t[Error: unsupported flag]");
    GrabWatchWindow(log, QStringLiteral("breaklog-window"));
    const QString file = QString::fromStdString(::testing::TempDir()) + "breaklog-window.txt";
    log.AskSaveFile = [&] { return file; };
    QTest::mouseClick(log.savebut, Qt::LeftButton);
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll().count('\n'), 2);
    QString message;
    log.ShowMessage = [&](const QString& text) { message = text; };
    log.AskSaveFile = [] { return QStringLiteral("/nonexistent-folder/log.txt"); };
    log.Save();
    EXPECT_EQ(message, "Error saving the logging information to /nonexistent-folder/log.txt");
    QTest::mouseClick(log.clearbut, Qt::LeftButton);
    EXPECT_TRUE(log.lglistbox->toPlainText().isEmpty());
    EXPECT_EQ(cleared, 2);
    log.SetBreakCount(0);
    EXPECT_FALSE(log.lgon->isChecked());
    EXPECT_FALSE(log.IsLogStop(0x202));
    log.SessionEnded();
    EXPECT_FALSE(log.savebut->isEnabled());
    log.SessionStarted();  // the session's two breakpoints are counted at once
    EXPECT_TRUE(log.lgon->isEnabled());
    EXPECT_EQ(log.lgbreak->maximum(), 2);
}
