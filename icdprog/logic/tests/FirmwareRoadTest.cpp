// The firmware update road against the fake driver, with firmware archives made here.
#include "DriverFixture.h"
#include "FWArchiveAccess.h"
#include "FirmwareFinder.h"
#include "FirmwareRoad.h"
#include "FirmwareSelection.h"
#include "Download.h"
#include "IniFile.h"
#include "Registry.h"
#include "TargetState.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstring>
#include <filesystem>

using namespace zul;
using namespace zul::testing;

namespace {

std::string Firmware(const std::string& types, const std::string& major, const std::string& minor) {
    return ";$\n;FIRMWARE_MAJOR=" + major + "\n;FIRMWARE_MINOR=" + minor + "\n;FIRMWARE_TYPES=" + types +
           "\n;TARGET_TYPES=3\n:0400000000000000FC\n:00000001FF\n";
}

void MakeArchive(const std::string& path, const std::string& member, const std::string& data) {
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    zip_source_t* src = zip_source_buffer(z, data.data(), data.size(), 0);
    ASSERT_GE(zip_file_add(z, member.c_str(), src, 0), 0);
    ASSERT_EQ(zip_close(z), 0);
}

struct ScriptedIcdSelection : IIcdSelectionDialog {
    std::optional<int> SelectIcdType() override {
        ++asked;
        return item;
    }
    int asked = 0;
    std::optional<int> item;
};

struct ScriptedFirmwareSelection : IFirmwareSelectionDialog {
    Choice Select(unsigned o, uint8_t r, const std::vector<std::string>& f, const std::vector<std::string>& d,
                  const std::vector<int>& l) override {
        ++shown;
        offered = o;
        revision = r;
        files = f;
        descriptions = d;
        latest = l;
        return choice;
    }
    int shown = 0;
    unsigned offered = 0;
    uint8_t revision = 0;
    std::vector<std::string> files, descriptions;
    std::vector<int> latest;
    Choice choice;
};

// The firmware selection window as a person uses it: when it shows, Ok is pressed; a window that
// stays open is then cancelled.
struct OkPressingSelectionView : IFirmwareSelectionView {
    void SetLatest(const std::vector<std::string>&, bool) override {}
    void SelectLatest(int) override {}
    void SetVersions(const std::vector<std::string>& items) override { versions = items; }
    void SelectVersion(int) override {}
    void SetVersionsEnabled(bool) override {}
    void SetRadio(int, bool, bool) override {}
    void SetOtherPanelEnabled(bool) override {}
    std::string OtherFile() const override { return {}; }
    void SetOtherFile(const std::string&) override {}
    void SetDescription(const std::string&) override {}
    void SetNoFirmwareNote(const std::string& text) override { note = text; }
    bool Visible() const override { return true; }
    bool RunModal() override {
        ++shown;
        closedOk = false;
        logic->OkClicked();
        return closedOk;
    }
    void CloseOk() override { closedOk = true; }
    std::optional<std::string> AskFirmwareFile(const std::string&) override { return std::nullopt; }
    std::optional<int> SelectArchiveMember(const std::vector<std::string>&) override { return std::nullopt; }
    TFirmwareSelection* logic = nullptr;
    std::vector<std::string> versions;
    std::string note;
    int shown = 0;
    bool closedOk = false;
};

struct NoProgress : IProgressView {
    void Show() override {}
    void Hide() override {}
    void SetCaption(const std::string&) override {}
    void SetPercent(int) override {}
    void SetCancelEnabled(bool) override {}
};

struct FirmwareRoadFixture : ::testing::Test {
    FirmwareRoadFixture() {
        binding.LoadDriverDlls();
        binding.SelectDriver(1);
        driver = ControlOf(binding, 1);
        newest = Firmware("40", "3", "2");
        install.folder.makeFolder("fw");
        MakeArchive(install.folder / "fw/units.fw", "tvku32.hex", newest);
        install.folder.writeFile("fw/tvku31.hex", Firmware("40", "3", "1"));
        install.presenter.answers = {MessageAnswer::Yes};
    }
    bool Run() {
        FirmwareUpdateRoad road({binding.Dbg(), install.presenter, state, finder, GetFWArchiveAccess(), settings,
                                 progress, icdSelection, firmwareSelection,
                                 [&](Tconnectioninfo& r) {
                                     ++reconnects;
                                     r.connected = reconnects != failingReconnect;
                                     r.firmwareType = firmwareType;
                                     return r.connected != 0;
                                 },
                                 [&] { ++saves; },
                                 [&] {
                                     ++closes;
                                     window.push_back("close");
                                 }});
        road.window = {[&] { window.push_back("disable"); }, [&] { window.push_back("enable"); },
                       [&](const std::string& text) { window.push_back("status " + text); },
                       [&](const std::string& text) { window.push_back("comm " + text); }};
        return road.Run();
    }
    FakeInstall install;
    DriverBinding binding{install.folder.path(), install.presenter, &install.warnings};
    FakeDriverControl* driver = nullptr;
    TTargetState state;
    TFirmwareFinder finder{[this] { return install.folder / "fw/"; }};
    IniFile settings;
    NoProgress progressView;
    ProgressWindow progress{progressView};
    ScriptedIcdSelection icdSelection;
    ScriptedFirmwareSelection firmwareSelection;
    std::string newest;
    int reconnects = 0, saves = 0, closes = 0;
    uint8_t firmwareType = 1;
    int failingReconnect = 0;         // the reconnection that fails (1 = the first)
    std::vector<std::string> window;  // what the road did to the main window, in order
};

}  // namespace

TEST_F(FirmwareRoadFixture, UnknownRevisionAsksTheUnitTypeAndCancelLeavesItUntouched) {
    driver->revision = 0xC0;
    EXPECT_FALSE(Run());
    EXPECT_EQ(icdSelection.asked, 1);
    EXPECT_EQ(firmwareSelection.shown, 0);
    EXPECT_EQ(driver->firmwareCalls, 0);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(window, (std::vector<std::string>{"disable", "enable"}));
    // Choosing TVK-U goes on with its kind.
    icdSelection.item = 3;
    firmwareSelection.choice = {kChoseMaker, install.folder / "fw/tvku31.hex"};
    EXPECT_TRUE(Run());
    EXPECT_EQ(firmwareSelection.revision, 0x40);
    EXPECT_EQ(driver->firmwareCalls, 1);
}

TEST_F(FirmwareRoadFixture, UpdateIndexOneTakesTheNewestArchiveMemberWithoutTheWindow) {
    state.UpdateIndex = 1;
    ASSERT_TRUE(Run());
    EXPECT_EQ(firmwareSelection.shown, 0);
    EXPECT_EQ(std::string(driver->firmwareImage), newest);  // the unit got the member's image
    EXPECT_TRUE(GetFWArchiveAccess().Entries().empty());    // its temporary file is gone
    EXPECT_EQ(install.presenter.messages.back(), "ICD: Are you sure you want to update your firmware to: " +
                                                     LowerAscii(install.folder / "fw/units.fw") + "?");
    EXPECT_EQ(reconnects, 3);
    // Controls off, "Updating firmware" and the boot loader's rate shown before the last question, the
    // controls off for the update and on again, without the reload notice, at the end.
    EXPECT_EQ(window,
              (std::vector<std::string>{"disable", "status Updating firmware", "comm 19200", "disable", "enable"}));
}

// A reconnection that fails closes the main window (which ends the program): before anything was
// chosen the road stops there; later the controls are still enabled at the end of the road.
TEST_F(FirmwareRoadFixture, AFailedReconnectionClosesTheMainWindow) {
    state.UpdateIndex = 1;
    failingReconnect = 1;
    EXPECT_FALSE(Run());
    EXPECT_EQ(window, (std::vector<std::string>{"disable", "close"}));
    EXPECT_EQ(icdSelection.asked + firmwareSelection.shown, 0);

    window.clear();
    reconnects = 0;
    failingReconnect = 2;  // after the firmware was chosen
    EXPECT_FALSE(Run());
    EXPECT_EQ(window, (std::vector<std::string>{"disable", "close", "enable"}));
    EXPECT_EQ(driver->firmwareCalls, 0);

    window.clear();
    reconnects = 0;
    failingReconnect = 3;  // after the update
    install.presenter.answers = {MessageAnswer::Yes};
    EXPECT_TRUE(Run());
    EXPECT_EQ(driver->firmwareCalls, 1);
    EXPECT_EQ(window, (std::vector<std::string>{"disable", "status Updating firmware", "comm 19200", "disable", "close",
                                                "enable"}));
}

TEST_F(FirmwareRoadFixture, WindowListsTheMatchingFilesAndAWrongFileIsRefused) {
    firmwareSelection.choice = {kChoseOther, install.folder.writeFile("other/zulicd.hex", ":00000001FF\n")};
    EXPECT_FALSE(Run());
    EXPECT_EQ(firmwareSelection.offered, unsigned(kOfferMaker | kOfferOther));  // USB unit: no Microchip choice
    EXPECT_EQ(firmwareSelection.files,
              (std::vector<std::string>{install.folder / "fw/tvku31.hex", install.folder / "fw/units.fw|tvku32.hex"}));
    EXPECT_EQ(firmwareSelection.latest, (std::vector<int>{1}));
    EXPECT_EQ(install.presenter.messages.back(),
              "ICD Error: The hex file chosen is wrong for the ICD revision, use: zulicd20.hex");
    EXPECT_EQ(driver->firmwareCalls, 0);
    firmwareSelection.choice = {kChoseCancel, ""};
    EXPECT_FALSE(Run());
}

// A firmware file whose name the driver would get cut short (more than 255 characters) is refused
// before the unit is touched; a name at the limit reaches the driver whole.
// No firmware for the unit in the firmware folder: the window says so and names the folder in place of
// the empty list, and Ok on "ZUL Firmware" tells the same with the way on instead of closing silently;
// the window stays open and Cancel leaves the unit untouched. With firmware there, no note.
TEST_F(FirmwareRoadFixture, NoFirmwareFoundIsSaidWithTheFolderSearched) {
    OkPressingSelectionView view;
    TFirmwareSelection selection(state, finder, GetFWArchiveAccess(), install.presenter, install.folder.path(), view);
    view.logic = &selection;
    const std::string searched = install.folder / "fw/";
    const std::string note = "No ZUL firmware for this unit was found in " + searched +
                             " (its HEX files and .fw firmware archives were searched).";
    struct Case {
        const char* what;
        uint8_t revision;
        std::string note;
    };
    // The folder holds a TVKU's firmware only.
    const Case cases[] = {{"a TVKU-40", 0x65, note}, {"a TVKU", 0x45, ""}};
    for (const Case& c : cases) {
        install.presenter.messages.clear();
        install.presenter.answers.clear();
        driver->revision = c.revision;
        FirmwareUpdateRoad road({binding.Dbg(), install.presenter, state, finder, GetFWArchiveAccess(), settings,
                                 progress, icdSelection, selection,
                                 [](Tconnectioninfo& r) {
                                     r.connected = 1;
                                     r.firmwareType = 1;
                                     return true;
                                 },
                                 [] {}, [] {}});
        const bool updated = road.Run();
        EXPECT_EQ(view.note, c.note) << c.what;
        if (c.note.empty()) {
            EXPECT_FALSE(view.versions.empty()) << c.what;
            EXPECT_TRUE(view.closedOk) << c.what;
            continue;
        }
        EXPECT_FALSE(updated) << c.what;
        EXPECT_TRUE(view.versions.empty()) << c.what;
        EXPECT_FALSE(view.closedOk) << c.what << ": Ok keeps the window open";
        ASSERT_EQ(install.presenter.messages.size(), 1u) << c.what;
        EXPECT_EQ(install.presenter.messages[0],
                  "ICD Error: " + note + "\nChoose a firmware file with Other (Advanced), or Cancel.");
        EXPECT_EQ(driver->firmwareCalls, 0) << c.what;
    }
}

TEST_F(FirmwareRoadFixture, FirmwareFileNameLongerThanTheDriverTakesIsRefused) {
    const std::string image = Firmware("40", "3", "1");
    const auto fileOfLength = [&](size_t length) {
        const std::string folder = FolderForLength(install.folder, length, "tvku31.hex");
        return install.folder.writeFile(folder.substr(install.folder.path().size()) + "tvku31.hex", image);
    };
    const std::string longer = fileOfLength(256), fits = fileOfLength(255);
    firmwareSelection.choice = {kChoseOther, longer};
    EXPECT_FALSE(Run());
    EXPECT_EQ(driver->firmwareCalls, 0);
    EXPECT_EQ(install.presenter.messages.back(), "ICD Error: " + FileNameTooLongText(longer));

    firmwareSelection.choice = {kChoseOther, fits};
    install.presenter.answers = {MessageAnswer::Yes};
    EXPECT_TRUE(Run());
    EXPECT_EQ(driver->firmwareCalls, 1);
    EXPECT_EQ(std::string(driver->firmwareImage), image);
}

TEST_F(FirmwareRoadFixture, SerialUnitWithMicrochipFirmwareInstalled) {
    const std::string mpl = install.folder.writeFile("pf/MPLAB/MPL876.HEX", ":00000001FF\n");
    WriteRegistryString(settings, "HKEY_LOCAL_MACHINE", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                        "ProgramFilesDir", install.folder / "pf");
    driver->revision = 0x05;
    firmwareSelection.choice = {kChoseMicrochip, ""};
    install.presenter.answers = {MessageAnswer::Yes, MessageAnswer::Yes};
    EXPECT_TRUE(Run());
    EXPECT_EQ(firmwareSelection.offered, unsigned(kOfferMaker | kOfferMicrochip | kOfferOther));
    EXPECT_NE(install.presenter.messages[0].find("You are about to download MPLAB firmware."), std::string::npos);
    EXPECT_EQ(driver->firmwareCalls, 1);

    // MC firmware and an unknown revision: revision 0 without asking.
    firmwareType = 0;
    driver->revision = 0xC5;
    firmwareSelection.choice = {kChoseCancel, ""};
    EXPECT_FALSE(Run());
    EXPECT_EQ(icdSelection.asked, 0);
    EXPECT_EQ(firmwareSelection.revision, 0);
}
