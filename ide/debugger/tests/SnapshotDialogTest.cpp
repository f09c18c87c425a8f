// The Snapshot dialog and the Comments dialog under the offscreen platform, driven through QTest.
#include "SnapshotDialog.h"

#include "FakeDialogs.h"
#include "TempFolder.h"
#include "WidgetGrabs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace zul;
using zul::testing::readFile;

namespace {

// The search is by object name and goes through nested children. A name that matches no button
// gives null, and the callers use the result unchecked, so the strings must equal the object names
// set in the dialogs.
QPushButton* Button(QWidget& w, const char* name) { return w.findChild<QPushButton*>(QString::fromLatin1(name)); }

// A radio button takes clicks on its indicator and caption only.
void ClickRadio(QRadioButton* radio) { QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2)); }

// Each test gets its own folder, scripted file dialogs, options and error list. The dialog from
// Make is a local of the test, so it is destroyed before the members it works on.
class SnapshotDialogTest : public ::testing::Test {
protected:
    zul::testing::TempFolder dir;
    zul::testing::FakeDialogs dialogs;
    // Shared with the dialog: a test reads the stored options here after "Now", and changes them
    // here to see what the next showing displays.
    SnapshotDialogLogic logic;
    std::vector<std::string> errors;

    // The file dialogs are replaced by scripted answers, so "Save" and "Load" do not wait for a
    // user. The error callback keeps a pointer to the fixture, so the dialog must not outlive it.
    std::unique_ptr<Tfqevdbgsnap> Make() {
        auto d = std::make_unique<Tfqevdbgsnap>(logic, dir.makeFolder("Debugger Profiles"));
        d->SetFileDialogs(&dialogs);
        d->OnError = [this](const std::string& e) { errors.push_back(e); };
        return d;
    }
};

TEST_F(SnapshotDialogTest, ShowsTheInitialOptionsAndHidesTheFileControlsForThePrinter) {
    auto d = Make();
    d->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Snapshot of debugger state"));
    EXPECT_TRUE(d->whereButton(SnapshotOptions::AppendToFile)->isChecked());
    EXPECT_EQ(d->field("snapfilename")->text(), QStringLiteral("debuglog.txt"));
    EXPECT_TRUE(d->check("status")->isChecked());
    EXPECT_TRUE(d->check("watches")->isChecked());
    EXPECT_TRUE(d->check("rompc")->isChecked());
    EXPECT_FALSE(d->check("ram")->isChecked());
    EXPECT_EQ(d->field("romend")->text(), QStringLiteral("1FFF"));
    EXPECT_EQ(d->field("ramend")->text(), QStringLiteral("FF"));
    // Off at first because "whenstep" starts unchecked; the end of this test turns it on and off
    // again.
    EXPECT_FALSE(d->check("lastc")->isEnabled());
    zul::testing::SaveGrab(*d, QStringLiteral("snapshot-dialog"));

    // The dialog has to stay shown for this part: isVisible is false for the children of a hidden
    // window, so the three checks below would then prove nothing.
    ClickRadio(d->whereButton(SnapshotOptions::Printer));
    EXPECT_FALSE(d->field("snapfilename")->isVisible());
    EXPECT_FALSE(Button(*d, "browseButton")->isVisible());
    EXPECT_FALSE(Button(*d, "combutton")->isVisible());
    zul::testing::SaveGrab(*d, QStringLiteral("snapshot-dialog-printer"));
    ClickRadio(d->whereButton(SnapshotOptions::UniqueFile));
    EXPECT_TRUE(d->field("snapfilename")->isVisible());
    EXPECT_TRUE(Button(*d, "combutton")->isVisible());

    // "Last C line executed" follows "After each single step".
    d->check("whenstep")->click();
    EXPECT_TRUE(d->check("lastc")->isEnabled());
    d->check("whenstep")->click();
    EXPECT_FALSE(d->check("lastc")->isEnabled());
}

TEST_F(SnapshotDialogTest, NowStoresTheOptionsAndClosesWithItsResult) {
    auto d = Make();
    d->show();
    // click() toggles, so the result depends on the initial state: "ram" goes from off to on,
    // "watches" from on to off.
    d->check("ram")->click();
    d->check("watches")->click();
    d->field("ramstart")->clear();
    QTest::keyClicks(d->field("ramstart"), "2g0");  // "g" is refused by the hex field
    // The selection makes the typed digits replace the old "FF"; without it they would be added to
    // the text in the field.
    d->field("ramend")->selectAll();
    QTest::keyClicks(d->field("ramend"), "7f");
    d->field("snapfilename")->setText(QStringLiteral("trace.txt"));
    ClickRadio(d->whereButton(SnapshotOptions::OverwriteFile));
    QTest::mouseClick(Button(*d, "BitBtn1"), Qt::LeftButton);
    EXPECT_EQ(d->result(), Tfqevdbgsnap::NowResult);
    EXPECT_TRUE(logic.options.ram);
    EXPECT_FALSE(logic.options.watches);
    // The refused "g" leaves "20" in the field, which is read as hex: 0x20, that is 32.
    EXPECT_EQ(logic.options.ramstart, 0x20);
    EXPECT_EQ(logic.options.ramend, 0x7F);
    EXPECT_EQ(logic.options.where, SnapshotOptions::OverwriteFile);
    EXPECT_EQ(logic.options.fileName, "trace.txt");

    // The options live on: a new showing shows them.
    logic.options.fileName = "debuglog4.txt";
    // Showing the dialog again fills the controls from the logic's options, so the name changed
    // behind the dialog's back appears.
    d->show();
    EXPECT_EQ(d->field("snapfilename")->text(), QStringLiteral("debuglog4.txt"));
    EXPECT_TRUE(d->check("ram")->isChecked());
}

TEST_F(SnapshotDialogTest, ProfilesAreSavedListedAndLoaded) {
    auto d = Make();
    const std::string folder = dir / "Debugger Profiles/";
    d->show();
    d->check("breaks")->click();
    d->check("config")->click();
    // The answer is queued before the click, because the click runs the whole save before it
    // returns.
    dialogs.saves.push_back(folder + "mine.sna");
    QTest::mouseClick(Button(*d, "BitBtn4"), Qt::LeftButton);
    ASSERT_EQ(d->profileList()->count(), 1);
    EXPECT_EQ(d->profileList()->item(0)->text(), QStringLiteral("mine"));
    EXPECT_NE(readFile(folder + "mine.sna").find("breaks=1"), std::string::npos) << readFile(folder + "mine.sna");

    // Changed, then the profile loaded back by a double click.
    d->check("breaks")->click();
    // Both the box and the file name now differ from the saved profile, so the checks after the
    // double click hold only if loading restored them.
    d->field("snapfilename")->setText(QStringLiteral("other.txt"));
    QListWidget* list = d->profileList();
    const QRect r = list->visualItemRect(list->item(0));
    // visualItemRect gives viewport coordinates, so the mouse events go to the viewport and not to
    // the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_TRUE(d->check("breaks")->isChecked());
    EXPECT_TRUE(d->check("config")->isChecked());
    EXPECT_EQ(d->field("snapfilename")->text(), QStringLiteral("debuglog.txt"));

    // "Load" through the open dialog: a profile without the range ends.
    dir.writeFile("old.sna", "[snapshot]\nram=1\nwhere=2\n");
    dialogs.opens.push_back(OpenChoice{dir / "old.sna", 1});
    QTest::mouseClick(Button(*d, "BitBtn2"), Qt::LeftButton);
    EXPECT_TRUE(d->check("ram")->isChecked());
    // A box missing from the profile is loaded as unchecked, although "status" is on in fresh
    // options. The missing range ends get 1FFF and FF instead of zero.
    EXPECT_FALSE(d->check("status")->isChecked());
    EXPECT_EQ(d->field("romend")->text(), QStringLiteral("1FFF"));
    EXPECT_EQ(d->field("ramend")->text(), QStringLiteral("FF"));
    EXPECT_TRUE(d->whereButton(SnapshotOptions::UniqueFile)->isChecked());
    // One entry in all: loading by double click did not ask for a file.
    EXPECT_EQ(dialogs.openFilters, std::vector<int>{1});
    EXPECT_TRUE(errors.empty());
}

TEST_F(SnapshotDialogTest, AppendCommentWritesOnOkAndNothingOnCancel) {
    auto d = Make();
    const std::string file = dir.writeFile("debuglog.txt", "snap\r\n");
    d->show();
    d->field("snapfilename")->setText(QString::fromStdString(file));
    bool grabbed = false;
    // Stands in for running the Comments dialog: it works the dialog's controls and returns
    // whether OK was pressed. The comment is appended when this returns true.
    d->RunNotes = [&](Tfqevnotes& notes) {
        notes.show();
        EXPECT_EQ(notes.windowTitle(), QStringLiteral("Comments"));
        QTest::keyClicks(notes.memo(), "stray");
        QTest::mouseClick(notes.findChild<QPushButton*>(QStringLiteral("BitBtn3")), Qt::LeftButton);  // Clear
        EXPECT_TRUE(notes.memo()->toPlainText().isEmpty());
        QTest::keyClicks(notes.memo(), "LED stays off");
        // Return splits the memo into two lines, and each gets its own five blanks in the file.
        // "stray" must be missing there, since Clear removed it.
        QTest::keyClick(notes.memo(), Qt::Key_Return);
        QTest::keyClicks(notes.memo(), "after the reset");
        if (!grabbed) zul::testing::SaveGrab(notes, QStringLiteral("comments-dialog"));
        grabbed = true;
        QTest::mouseClick(notes.findChild<QPushButton*>(QStringLiteral("OKBtn")), Qt::LeftButton);
        return notes.result() == QDialog::Accepted;
    };
    QTest::mouseClick(Button(*d, "combutton"), Qt::LeftButton);
    EXPECT_EQ(readFile(file), "snap\r\n\r\nComments:\r\n     LED stays off\r\n     after the reset\r\n");

    // Cancel makes the result differ from Accepted, so this returns false and the file must keep
    // the text of the first comment unchanged.
    d->RunNotes = [](Tfqevnotes& notes) {
        QTest::keyClicks(notes.memo(), "not wanted");
        QTest::mouseClick(notes.findChild<QPushButton*>(QStringLiteral("CancelBtn")), Qt::LeftButton);
        return notes.result() == QDialog::Accepted;
    };
    QTest::mouseClick(Button(*d, "combutton"), Qt::LeftButton);
    EXPECT_EQ(readFile(file), "snap\r\n\r\nComments:\r\n     LED stays off\r\n     after the reset\r\n");

    // A file that cannot be written: the error is shown, nothing written.
    d->field("snapfilename")->setText(QString::fromStdString(dir / "no/such/folder.txt"));
    // Returning true without typing is enough to make the dialog try to write.
    d->RunNotes = [](Tfqevnotes&) { return true; };
    QTest::mouseClick(Button(*d, "combutton"), Qt::LeftButton);
    // The list is not cleared during the test, so a count of one also shows that the OK and Cancel
    // runs reported no error.
    EXPECT_EQ(errors.size(), 1u);
}

}  // namespace
