// The firmware selection window, the archive selection and the split-firmware notice, driven while
// they are shown modally.
#include "WindowFixture.h"
#include "FWArchiveAccess.h"
#include "FirmwareFinder.h"
#include "FirmwareWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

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
