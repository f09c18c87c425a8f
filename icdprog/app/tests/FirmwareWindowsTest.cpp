// The firmware selection window, the archive selection, the split-firmware notice and the
// debugger-type selection, driven while they are shown modally.
#include "WindowFixture.h"
#include "FWArchiveAccess.h"
#include "FirmwareFinder.h"
#include "FirmwareWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <filesystem>

using namespace zul;
using namespace zul::testing;

namespace {

struct FirmwareFixture : LogicFixture {
    FirmwareFixture() {
        binding.SelectDriver(0);
        binding.BindDriverEntryPoints();
        selection.SetLogic(&logic);
    }
    // Runs `step` once the window shows, then lets the modal loop go on.
    void WhenShown(QDialog& dialog, std::function<void()> step) {
        QTimer::singleShot(0, &dialog, [&dialog, step] {
            QTRY_VERIFY(dialog.isVisible());
            step();
        });
    }
    TFirmwareFinder finder{[this] { return install.folder / "fw/"; }};
    TFWArchiveAccess archives;
    FirmwareSelectionWindow selection{nullptr, files};
    TFirmwareSelection logic{state, finder, archives, install.presenter, install.folder.path(), selection};
    std::vector<std::string> refs{"a.hex", "b.hex", "c.hex"};
    std::vector<std::string> descriptions{"ZUL 1.20 for PIC16", "ZUL 1.25 for PIC16", "ZUL 1.25 for PIC18"};
};

}  // namespace

// With a latest list the first latest version is chosen and the three radio buttons are clear; Ok
// answers the maker's firmware with that file.
TEST_F(FirmwareFixture, LatestListPreselectsItsFirstItem) {
    WhenShown(selection, [&] {
        EXPECT_TRUE(selection.LatestGroup()->isVisible());
        ASSERT_NE(selection.LatestItem(0), nullptr);
        EXPECT_TRUE(selection.LatestItem(0)->isChecked());
        EXPECT_EQ(selection.LatestItem(0)->text(), "ZUL 1.25 for PIC18");
        for (int r = 0; r < 3; ++r) EXPECT_FALSE(selection.Radio(r)->isChecked()) << r;
        EXPECT_FALSE(selection.Versions()->isEnabled());
        Shot(selection, "firmware-selection");
        QTest::mouseClick(selection.OkButton(), Qt::LeftButton);
    });
    const auto choice = logic.Select(kOfferMaker | kOfferMicrochip | kOfferOther, 0x45, refs, descriptions, {2, 1});
    EXPECT_EQ(choice.answer, kChoseMaker);
    EXPECT_EQ(choice.file, "c.hex");
}

// "Other" with a name that is no file: the message, and the window stays open; Cancel answers 3.
TEST_F(FirmwareFixture, OtherWithAMissingFile) {
    WhenShown(selection, [&] {
        EXPECT_FALSE(selection.LatestGroup()->isVisible());
        EXPECT_TRUE(selection.Radio(kRadioMaker)->isChecked());
        Press(selection.Radio(kRadioOther));
        EXPECT_TRUE(selection.Radio(kRadioOther)->isChecked());
        EXPECT_FALSE(selection.Radio(kRadioMaker)->isChecked());
        EXPECT_TRUE(selection.FirmwareEdit()->isEnabled());
        selection.FirmwareEdit()->setText(QString::fromStdString(install.folder / "missing.fw"));
        QTest::mouseClick(selection.OkButton(), Qt::LeftButton);
        EXPECT_EQ(install.presenter.messages.back(), "ICD Error: Please select a valid firmware file.");
        EXPECT_TRUE(selection.isVisible());
        selection.reject();
    });
    const auto choice = logic.Select(kOfferMaker | kOfferOther, 0x45, refs, descriptions, {});
    EXPECT_EQ(choice.answer, kChoseCancel);
}

// A HEX file named for "Other": its description appears at the next timer tick; Ok answers it.
TEST_F(FirmwareFixture, OtherHexFileIsDescribedAndChosen) {
    const std::string hex = install.folder.writeFile("mine.hex", ":00000001FF\n");
    WhenShown(selection, [&] {
        Press(selection.Radio(kRadioOther));
        files.opens = {hex};
        QTest::mouseClick(selection.findChild<QPushButton*>("FirmwareButton"), Qt::LeftButton);
        EXPECT_EQ(selection.FirmwareEdit()->text().toStdString(), hex) << "Browse... puts the chosen name there";
        EXPECT_EQ(files.titles, std::vector<std::string>{"Update ICD Firmware"});
        EXPECT_EQ(files.asked.back(), "Firmware Files|*.fw|Intel HEX files|*.hex");
        EXPECT_EQ(files.folders.back(), install.folder.path()) << "the program's own folder";
        selection.FirmwareEdit()->setText(QString::fromStdString(hex));
        selection.DescriptionTimer()->start(10);  // the next tick comes soon
        QTRY_COMPARE(selection.Description()->text(), QString::fromStdString(finder.DescribeFile(hex)));
        QTest::mouseClick(selection.OkButton(), Qt::LeftButton);
    });
    const auto choice = logic.Select(kOfferMaker | kOfferOther, 0x45, refs, descriptions, {});
    EXPECT_EQ(choice.answer, kChoseOther);
    EXPECT_EQ(choice.file, hex);
}

// No firmware found for the unit: in place of the empty list a note names the folder searched; Ok
// says the same and how to go on, and the window stays open.
TEST_F(FirmwareFixture, NoFirmwareFoundNamesTheFolderSearched) {
    const std::string note = "No ZUL firmware for this unit was found in " + install.folder / "fw/" +
                             " (its HEX files and .fw firmware archives were searched).";
    WhenShown(selection, [&] {
        EXPECT_TRUE(selection.Radio(kRadioMaker)->isChecked());
        EXPECT_EQ(selection.Versions()->count(), 0);
        EXPECT_TRUE(selection.NoFirmwareNote()->isVisible());
        EXPECT_EQ(selection.NoFirmwareNote()->text().toStdString(), note);
        Shot(selection, "firmware-selection-none-found");
        QTest::mouseClick(selection.OkButton(), Qt::LeftButton);
        EXPECT_EQ(install.presenter.messages.back(),
                  "ICD Error: " + note + "\nChoose a firmware file with Other (Advanced), or Cancel.");
        EXPECT_TRUE(selection.isVisible());
        selection.reject();
    });
    EXPECT_EQ(logic.Select(kOfferMaker | kOfferOther, 0x45, {}, {}, {}).answer, kChoseCancel);
    // With firmware to choose from the note is gone.
    WhenShown(selection, [&] {
        EXPECT_FALSE(selection.NoFirmwareNote()->isVisible());
        selection.reject();
    });
    logic.Select(kOfferMaker | kOfferOther, 0x45, refs, descriptions, {});
}

TEST_F(FirmwareFixture, ListsOfDifferentLengthsAreRefused) {
    EXPECT_THROW(logic.FillLists({"a"}, {}, {}), std::runtime_error);
}

// The split notice: the first close within its 8 s is refused with the warning; unticking the box and
// closing stores "SplitFW" False; a 40 MHz unit never sees it.
TEST_F(FirmwareFixture, SplitFirmwareNotice) {
    TSplitFirmwareNotice notice(install.presenter);
    SplitFirmwareWindow window(nullptr, notice);
    int shown = 0;
    WhenShown(window, [&] {
        ++shown;
        EXPECT_TRUE(window.Timer()->isActive());
        Shot(window, "split-firmware-notice");
        QTest::mouseClick(window.ContinueButton(), Qt::LeftButton);
        EXPECT_EQ(install.presenter.messages.back(),
                  "ICD: This is an important message. Please read it entirely, or deselect the option that shows this "
                  "message on start up.");
        EXPECT_TRUE(window.isVisible());
        Press(window.ShowAgain());
        EXPECT_FALSE(window.ShowAgain()->isChecked());
        QTest::mouseClick(window.ContinueButton(), Qt::LeftButton);
    });
    driver->revision = 0x45;
    notice.ShowIfNeeded(binding.Dbg(), ini, window);
    EXPECT_EQ(shown, 1);
    IniFile f(ini);
    f.load();
    EXPECT_EQ(f.readString("Global Warnings", "SplitFW"), "False");
    notice.ShowIfNeeded(binding.Dbg(), ini, window);  // "False": not shown again
    f.writeString("Global Warnings", "SplitFW", "true");
    f.save();
    driver->revision = 0x65;
    notice.ShowIfNeeded(binding.Dbg(), ini, window);  // a TVKU-40
    EXPECT_EQ(shown, 1);
}

// The answer cannot be kept (a folder where qev.ini belongs): the user is told the file and the reason.
TEST_F(FirmwareFixture, SplitFirmwareNoticeTellsWhenTheAnswerCannotBeSaved) {
    TSplitFirmwareNotice notice(install.presenter);
    SplitFirmwareWindow window(nullptr, notice);
    std::filesystem::remove(ini);
    std::filesystem::create_directory(ini);
    WhenShown(window, [&] {
        QTest::mouseClick(window.ContinueButton(), Qt::LeftButton);
        Press(window.ShowAgain());
        QTest::mouseClick(window.ContinueButton(), Qt::LeftButton);
    });
    driver->revision = 0x45;
    notice.ShowIfNeeded(binding.Dbg(), ini, window);
    ASSERT_FALSE(install.presenter.messages.empty());
    EXPECT_NE(install.presenter.messages.back().find("Your change was not saved: the settings file " + ini +
                                                     " could not be written."),
              std::string::npos)
        << install.presenter.messages.back();
    EXPECT_TRUE(std::filesystem::is_directory(ini));
}

namespace {

// The debugger-type selection, driven by keys as a person would while it is shown modally.
struct IcdSelectionFixture : ::testing::Test {
    // Runs `steps` once the window shows; the answer of the window.
    std::optional<int> Select(std::function<void()> steps) {
        QTimer::singleShot(0, &window, [this, steps] {
            QTRY_VERIFY(window.isVisible());
            QTRY_VERIFY(window.isActiveWindow());
            steps();
            // A step that left the window open (a failed expectation) must not hang the test.
            if (window.isVisible()) window.reject();
        });
        return window.SelectIcdType();
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, modifiers);
    }
    // Tab (forwards or backwards) until `target` has the focus.
    void TabTo(QWidget* target, bool backwards = false) {
        for (int i = 0; i < 12 && QApplication::focusWidget() != target; ++i)
            Key(backwards ? Qt::Key_Backtab : Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        ASSERT_EQ(QApplication::focusWidget(), target);
    }
    std::vector<bool> Checked() const {
        std::vector<bool> checked;
        for (int i = 0; i < 6; ++i) checked.push_back(window.Item(i)->isChecked());
        return checked;
    }
    FakePresenter presenter;
    IcdSelectionWindow window{nullptr, presenter};
};

}  // namespace

// The window as it opens: the red bold warning line for line, the six types with none selected, the
// focus on the first type and Cancel the default button, so Return closes the window with Cancel and
// picks no firmware family. Escape cancels too.
TEST_F(IcdSelectionFixture, OpensWithNothingSelectedAndReturnCancels) {
    const std::optional<int> answer = Select([this] {
        EXPECT_EQ(window.windowTitle(), "ICD Selection");
        const QStringList note = window.Note()->toPlainText().split('\n');
        EXPECT_EQ(note, (QStringList{
                            "****WARNING!****", "***Updating to the wrong firmware will cause your ICD to stop ",
                            "working and require service ****", "", "ICD cannot determine the revision of your unit.",
                            "Please select your ICD from the list.", "",
                            "The TVK-S20 has an TVK-S label and a 20MHZ sticker on the back. ",
                            "The TVK-U40 has an TVK-U label and a 40MHZ sticker on the back.", "",
                            "If you are unsure on what ICD you have please contact ZUL. See ",
                            "the help file for more information."}));
        EXPECT_TRUE(window.Note()->isReadOnly());
        EXPECT_EQ(window.Note()->frameShape(), QFrame::NoFrame);
        EXPECT_TRUE(window.Note()->font().bold());
        EXPECT_EQ(window.Note()->palette().color(QPalette::Text), QColor(255, 0, 0));
        EXPECT_EQ(window.Note()->focusPolicy(), Qt::NoFocus);
        for (const QString& line : note)
            EXPECT_LE(window.Note()->fontMetrics().horizontalAdvance(line), window.Note()->viewport()->width())
                << "the line shows whole: " << line.toStdString();
        EXPECT_EQ(qobject_cast<QGroupBox*>(window.TypesGroup())->title(), "ICD Types");
        for (int i = 0; i < 6; ++i) EXPECT_EQ(window.Item(i)->text().toStdString(), kIcdSelectionItems[i]);
        EXPECT_EQ(Checked(), std::vector<bool>(6, false));
        EXPECT_EQ(window.SelectedItem(), -1);
        EXPECT_EQ(window.ContinueButton()->text(), "Continue");
        EXPECT_EQ(window.CancelButton()->text(), "Cancel");
        EXPECT_TRUE(window.CancelButton()->isDefault());
        EXPECT_EQ(QApplication::focusWidget(), window.Item(0));
        Shot(window, "icd-selection");
        Key(Qt::Key_Return);
    });
    EXPECT_EQ(answer, std::nullopt);
    EXPECT_TRUE(presenter.messages.empty());

    EXPECT_EQ(Select([this] { Key(Qt::Key_Escape); }), std::nullopt);
}

// Continue with nothing selected tells the user and keeps the window open; the arrow keys choose a
// type, Continue (by Tab and Return) answers it, and the next opening again has nothing selected.
TEST_F(IcdSelectionFixture, ContinueNeedsATypeAndKeysChooseOne) {
    const std::optional<int> answer = Select([this] {
        TabTo(window.ContinueButton());
        Key(Qt::Key_Space);
        EXPECT_EQ(presenter.messages, std::vector<std::string>{"ICD: Either select an ICD type or click Cancel"});
        EXPECT_TRUE(window.isVisible());
        TabTo(window.Item(0), true);
        for (int i = 0; i < 3; ++i) Key(Qt::Key_Down);  // the focus moves down the types
        EXPECT_EQ(QApplication::focusWidget(), window.Item(3));
        EXPECT_EQ(window.SelectedItem(), -1) << "moving the focus selects nothing";
        Key(Qt::Key_Space);
        EXPECT_EQ(Checked(), (std::vector<bool>{false, false, false, true, false, false}));
        EXPECT_EQ(window.SelectedRevision(), 0x40);
        Shot(window, "icd-selection-tvku");
        TabTo(window.ContinueButton());
        Key(Qt::Key_Return);
    });
    EXPECT_EQ(answer, 3);
    EXPECT_EQ(presenter.messages.size(), 1u);

    // Each type with its revision.
    const uint8_t revisions[6] = {0, 0, 0x20, 0x40, 0x60, 0xA0};
    for (int item = 0; item < 6; ++item) {
        const std::optional<int> chosen = Select([this, item, &revisions] {
            EXPECT_EQ(Checked(), std::vector<bool>(6, false)) << "no preselection";
            for (int i = 0; i < item; ++i) Key(Qt::Key_Down);
            Key(Qt::Key_Space);
            EXPECT_EQ(window.SelectedRevision(), revisions[item]) << item;
            QTest::mouseClick(window.ContinueButton(), Qt::LeftButton);
        });
        EXPECT_EQ(chosen, item);
    }
    EXPECT_EQ(IcdSelectionRevision(6), 0);
    EXPECT_EQ(IcdSelectionRevision(-1), 0);
}
