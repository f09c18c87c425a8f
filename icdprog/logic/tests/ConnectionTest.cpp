// The connection logic, the settings listeners and the mode rule, against the fake driver.
#include "Connection.h"
#include "DriverFixture.h"
#include "IniFile.h"
#include "SettingsListeners.h"
#include "TargetState.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace zul;
using namespace zul::testing;

namespace {

// Plays the person at the connection dialog. With an empty pick the dialog is aborted; otherwise
// the named port is selected and Connect pressed, and the result of that press is the dialog's
// result. The counter shows whether the dialog was opened at all.
class ScriptedConnectionView : public IConnectionView {
public:
    bool ShowModal(Tcntdlg& dialog) override {
        ++shown;
        if (!pick.empty()) {
            dialog.SelectPortText(pick);
            dialog.comportChange();
            return dialog.Button1Click();
        }
        return false;  // Abort
    }
    int shown = 0;
    std::string pick;
};

// One installation with both fake drivers loaded, a device database and the three settings
// listeners attached to a state of its own, so the shared state from GetTargetState is not
// touched.
struct ConnectionFixture : ::testing::Test {
    ConnectionFixture() {
        install.folder.writeFile("utils/devices.dat", "db");
        binding.LoadDriverDlls();
        serial = ControlOf(binding, 0);
        usb = ControlOf(binding, 1);
        // The name matters: the USB keys are looked up later in section TVK_USB, which is this
        // name in capitals with the blank turned into an underscore.
        std::strcpy(usb->name, "TVK USB");
        // Bit n stands for port COM(n+1), so bits 0 and 2 are set here.
        serial->portsAvailable = 0b101;  // COM1, COM3
        SetOptions(serial, "COM1", "115200", "ZUL 2.10");
        SetOptions(usb, "TVK-U", "250000", "ZUL 3.01");
        // Without these listeners a connection would load no settings into the state, since
        // TTargetState only hands the load on to whoever is registered.
        state.AddListener(&firmwareSettings);
        state.AddListener(&mainSettings);
        state.AddListener(&advancedSettings);
    }
    // Fills the option records the fake driver reports, each with its name first and its value in
    // the fourth field. After a connection these values come back in the record and in qev.ini.
    static void SetOptions(FakeDriverControl* c, const char* port, const char* baud, const char* firmware) {
        c->optionCount = 4;
        std::snprintf(c->options[0], 256, "Port;S;;%s;", port);
        std::snprintf(c->options[1], 256, "Baud Rate;I;;%s;", baud);
        std::snprintf(c->options[2], 256, "Processor;SR;;PIC16F877;");
        std::snprintf(c->options[3], 256, "ICD F/W;SR;;%s;", firmware);
    }
    // Reads ini at the time of the call, so a test that wants another settings file must change
    // ini before it. The flags s and u stand for the +S and +U switches.
    Tcntdlg Dialog(bool s = false, bool u = false) {
        return Tcntdlg(binding, install.presenter, state, {ini, install.folder / "utils/"}, &view, s, u);
    }
    // Loads the file afresh on each call, so the checks see what reached the disk; an IniFile
    // taken earlier does not follow later writes.
    IniFile Ini() {
        IniFile f(ini);
        f.load();
        return f;
    }
    // The order of these members counts: the folder must exist before ini and the binding are
    // built from it, and the state and the binding before the settings objects that receive them.
    FakeInstall install;
    std::string ini = install.folder / "qev.ini";
    DriverBinding binding{install.folder.path(), install.presenter, &install.warnings};
    FakeDriverControl* serial = nullptr;
    FakeDriverControl* usb = nullptr;
    TTargetState state;
    // Changing this after construction still reaches advancedSettings; the mode rule test relies
    // on that.
    std::string partName = "PIC16F877";
    TFirmwareSelectionSettings firmwareSettings;
    TMainWindowSettings mainSettings{state, install.folder / "icd/"};
    TAdvancedSettings advancedSettings{state, binding.Dbg(), install.presenter, partName};
    ScriptedConnectionView view;
};

}  // namespace

TEST(ConnectionNames, SectionAndDeviceDatabase) {
    // Blanks become underscores but hyphens stay, so TVK_SERIAL, which holds the port and baud
    // rate, and TVK-SERIAL, which holds the window settings, are two different sections.
    EXPECT_EQ(MakeIniSectionName("TVK Serial"), "TVK_SERIAL");
    EXPECT_EQ(MakeIniSectionName("tvk-serial"), "TVK-SERIAL");
    TempFolder dir;
    // With neither file present the plain name is returned all the same.
    EXPECT_EQ(GetDeviceDatabaseFile(dir.path(), true), dir / "devices.dat");
    dir.writeFile("devicesp.dat", "p");
    EXPECT_EQ(GetDeviceDatabaseFile(dir.path(), true), dir / "devicesp.dat");  // devices.dat missing
    // Written second on purpose: devices.dat is then not older than devicesp.dat and wins over it.
    dir.writeFile("devices.dat", "d");
    EXPECT_EQ(GetDeviceDatabaseFile(dir.path(), true), dir / "devices.dat");  // not older than the copy
    EXPECT_EQ(GetDeviceDatabaseFile(dir.path(), false), dir / "devices.dat");
    EXPECT_EQ(DriverSettingsSection("com3"), "TVK-SERIAL");
    EXPECT_EQ(DriverSettingsSection("TVK-U"), "TVK-USB");
}

TEST_F(ConnectionFixture, AutomaticSerialConnectionWritesAndLoadsTheKeys) {
    Tcntdlg dialog = Dialog();
    dialog.FormCreate();
    // The list is checked before connecting, straight after FormCreate, which fills it from the
    // driver's port bits.
    EXPECT_EQ(dialog.PortItems, (std::vector<std::string>{"COM1", "COM3"}));
    Tconnectioninfo record;
    dialog.PrepareConnection(true, record);
    ASSERT_EQ(record.connected, 1);
    EXPECT_EQ(view.shown, 0);
    EXPECT_EQ(binding.GetActiveDriverIndex(), 0);  // first start: serial first
    EXPECT_EQ(serial->establishSettings, ini);
    EXPECT_EQ(std::string(serial->directory), install.folder / "utils/devices.dat");
    EXPECT_EQ(record.port, "COM1");
    EXPECT_EQ(record.baud, 115200);
    EXPECT_EQ(record.processor, "PIC16F877");
    // The type follows the start of the reported firmware text: "ZUL 2.10" gives 1 here, while
    // FirmwareKindsAndFamilies gets 0 for "MC 1.0" and 2 for "X 1.0".
    EXPECT_EQ(record.firmwareType, 1);
    EXPECT_EQ(record.families, 6);
    IniFile f = Ini();
    EXPECT_EQ(f.readString("TVK_SERIAL", "PORT"), "COM1");
    EXPECT_EQ(f.readInteger("TVK_SERIAL", "BAUD_RATE", 0), 115200);
    // ICD-KIND remembers the index of the driver used, 0 for serial and 1 for USB; the -1 default
    // would expose a missing key.
    EXPECT_EQ(f.readInteger("TVK-S-DEBUGGER", "ICD-KIND", -1), 0);

    // The defaults loaded into the state: bulk erase, normal mode, both warnings, no completion message.
    EXPECT_EQ(state.EraseMode, kEraseBulk);
    // A fresh state starts with kProgramFast and both warnings off, so these values prove that the
    // load took place.
    EXPECT_EQ(state.ProgramMode, kProgramNormal);
    EXPECT_TRUE(state.CpuFuseWarning);
    EXPECT_TRUE(state.LowVoltageWarning);
    EXPECT_EQ(state.UpdateIndex, 0);
    EXPECT_FALSE(state.DownloadCompleteMessage);
    EXPECT_EQ(state.ImageFile, install.folder / "icd/spb.bmp");
    EXPECT_EQ(state.MessageText, "Targets Supported: %t");
    EXPECT_EQ(state.MessageX, 240);
    EXPECT_TRUE(state.MessageVisible);
    // The section passed in takes the per-driver keys only; the modes and the update index land in
    // sections of their own, as the checks below show.
    state.SaveSettings(f, "TVK-SERIAL");
    ASSERT_TRUE(f.save());
    // Read back from disk, so the keys are known to have been saved and not just held in memory.
    f = Ini();
    for (const char* key :
         {"BMP", "Target Message X", "Target Message Y", "Target Message Visible", "Target Message Text", "Left", "Top",
          "CPU_FUSE_WARNING", "LOW_VOLTAGE_WARNING", "Download Complete Message", "other firmware file"})
        EXPECT_TRUE(f.valueExists("TVK-SERIAL", key)) << key;
    EXPECT_EQ(f.readString("ProgramSettings", "ProgramMode"), "pmEraseProgram");
    EXPECT_EQ(f.readString("EraseSettings", "EraseMode"), "deAlwaysErase");
    EXPECT_EQ(f.readString("TVK-SERIAL", "CPU_FUSE_WARNING"), "True");
    EXPECT_TRUE(f.valueExists("ICD Settings", "Update Index"));
}

// FormCreate is not called here: PrepareConnection alone has to pick the USB driver, connect once
// and store its keys. The USB driver also brings its own default picture, spbu.bmp instead of
// spb.bmp.
TEST_F(ConnectionFixture, UsbSwitchOnAFreshInstallation) {
    Tcntdlg dialog = Dialog(false, true);
    Tconnectioninfo record;
    dialog.PrepareConnection(true, record);
    ASSERT_EQ(record.connected, 1);
    EXPECT_EQ(binding.GetActiveDriverIndex(), 1);
    EXPECT_EQ(usb->establishCalls, 1);
    IniFile f = Ini();
    EXPECT_EQ(f.readString("TVK_USB", "PORT"), "TVK-U");
    EXPECT_EQ(f.readInteger("TVK_USB", "BAUD_RATE", 0), 250000);
    EXPECT_EQ(f.readInteger("TVK-S-DEBUGGER", "ICD-KIND", -1), 1);
    EXPECT_EQ(state.ImageFile, install.folder / "icd/spbu.bmp");
}

// The same record goes through all the attempts, so each expectation also shows that values left
// by the attempt before were overwritten.
TEST_F(ConnectionFixture, FirmwareKindsAndFamilies) {
    SetOptions(serial, "COM1", "115200", "MC 1.0");
    Tcntdlg mc = Dialog(true);
    Tconnectioninfo record;
    mc.PrepareConnection(true, record);
    EXPECT_EQ(record.firmwareType, 0);
    EXPECT_EQ(record.families, 0);
    SetOptions(serial, "COM1", "115200", "X 1.0");
    Tcntdlg other = Dialog(true);
    other.PrepareConnection(true, record);
    EXPECT_EQ(record.firmwareType, 2);
    // The driver reports 115200, yet for this firmware type the record carries 19200.
    EXPECT_EQ(record.baud, 19200);
    SetOptions(serial, "COM1", "115200", "ZUL 1.0");
    serial->families = 4;
    Tcntdlg zul = Dialog(true);
    zul.PrepareConnection(true, record);
    EXPECT_EQ(record.families, 4);
    // When the families query fails, the fake's 4 is not used: the record gets 6, with 3 as the
    // raw value.
    serial->familiesOk = 0;
    zul.PrepareConnection(true, record);
    EXPECT_EQ(record.families, 6);
    EXPECT_EQ(record.rawFamilies, 3);
}

TEST_F(ConnectionFixture, FailedAttemptOpensTheDialog) {
    serial->establishOk = 0;
    Tcntdlg dialog = Dialog(true);
    dialog.FormCreate();
    Tconnectioninfo record;
    // The pick is still empty, so the view answers the dialog with an abort.
    dialog.PrepareConnection(true, record);  // the dialog is aborted
    EXPECT_EQ(record.connected, 0);
    EXPECT_EQ(view.shown, 1);
    EXPECT_TRUE(install.presenter.messages.empty());  // the automatic attempt fails silently

    // Now the view selects COM3 and presses Connect. Unlike the automatic attempt, a failure of
    // that press is reported with a message.
    view.pick = "COM3";
    dialog.PrepareConnection(true, record);  // Connect in the dialog fails too
    EXPECT_EQ(record.connected, 0);
    EXPECT_EQ(install.presenter.messages.back(), "Connection: Could not connect: fake driver error");
    serial->establishOk = 1;
    dialog.PrepareConnection(true, record);
    EXPECT_EQ(record.connected, 1);
    // COM3 was picked, but the options set in the fixture still name COM1, and that is what gets
    // stored.
    EXPECT_EQ(Ini().readString("TVK_SERIAL", "PORT"), "COM1");  // what the driver reports
}

// +S or +U names the library. When that one cannot be loaded, the other is not used in its place:
// nothing is established, qev.ini stays as it was (the other library's section keeps its port), and
// the reason, with the library's path and the loader's words, is what the failed attempt reports
// (the dialog, or the unattended road, shows it).
TEST(ConnectionSwitches, LibraryNamedBySwitchThatCannotBeLoadedChangesNoSetting) {
    struct Case {
        const char* name;
        bool serialSwitch;  // else +U
        bool serialInstalled, usbInstalled;
        const char* notALibrary;  // a file in the named library's place
        const char* library;      // the named library's path in the install folder
        const char* reason;
    };
    const Case cases[] = {
        {"+U, USB build missing", false, true, false, nullptr, "dll/zultvku.so",
         "cannot open shared object file: No such file or directory"},
        {"+U, USB build no library", false, true, false, "dll/zultvku.so", "dll/zultvku.so", "invalid ELF header"},
        {"+S, serial build missing", true, false, true, nullptr, "dll/zulicd.so",
         "cannot open shared object file: No such file or directory"},
    };
    // The odd spelling "Com1" helps the test: the whole file is compared afterwards, so even
    // rewriting the port as "COM1" would be noticed.
    const std::string settings = "[TVK_SERIAL]\nPORT=Com1\nBAUD_RATE=115200\n[TVK-S-DEBUGGER]\nICD-KIND=0\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own installation, so no library, setting or message carries over from
        // the one before.
        FakeInstall install(c.serialInstalled, c.usbInstalled);
        // The 200 bytes are more than an ELF header needs, so the loader objects to the content
        // and not to the file being too short.
        if (c.notALibrary) install.folder.writeFile(c.notALibrary, std::string(200, 'x'));
        install.folder.writeFile("utils/devices.dat", "db");
        const std::string ini = install.folder.writeFile("qev.ini", settings);
        DriverBinding binding{install.folder.path(), install.presenter, &install.warnings};
        // Loading still succeeds, because the library that was not named is present; the refusal
        // has to come from the connection.
        ASSERT_TRUE(binding.LoadDriverDlls());
        // The driver that did load, index 1 (USB) under +S and 0 (serial) under +U. Its call count
        // proves that it was not used as a substitute.
        FakeDriverControl* other = ControlOf(binding, c.serialSwitch ? 1 : 0);
        ASSERT_NE(other, nullptr);
        TTargetState state;
        ScriptedConnectionView view;
        Tcntdlg dialog(binding, install.presenter, state, {ini, install.folder / "utils/"}, &view, c.serialSwitch,
                       !c.serialSwitch);
        dialog.FormCreate();
        Tconnectioninfo record;
        dialog.PrepareConnection(true, record);

        EXPECT_EQ(record.connected, 0);
        EXPECT_EQ(other->establishCalls, 0);
        EXPECT_EQ(readFile(ini), settings);
        const std::string expected = std::string(c.serialSwitch ? "The serial" : "The USB") + " driver library " +
                                     (install.folder / c.library) + " could not be loaded: " + c.reason;
        EXPECT_EQ(dialog.ErrorText, expected);
        EXPECT_EQ(record.errorText, expected);
        EXPECT_EQ(record.tried, "");  // no other library's port was tried
        EXPECT_EQ(view.shown, 1);     // the dialog still lets a person choose
        EXPECT_TRUE(install.presenter.messages.empty());
    }
}

// qev.ini and the device database reach the driver by name too: a name the driver would get cut
// short refuses the connection, saying which file, before the driver is asked to connect.
TEST_F(ConnectionFixture, SettingsOrDatabaseNameLongerThanTheDriverTakesRefusesTheConnection) {
    // 256 characters is one more than the 255 that fit, the smallest length that must be refused.
    const std::string longIni = FolderForLength(install.folder, 256, "qev.ini") + "qev.ini";
    const std::string longUtils = FolderForLength(install.folder, 256, "devices.dat");
    // The database really exists under its long name, so the second case is refused for the length
    // and not for a missing file. writeFile is given the part after the install folder's path.
    install.folder.writeFile(longUtils.substr(install.folder.path().size()) + "devices.dat", "db");
    struct Case {
        const char* name;
        std::string ini, utils, refused;
    };
    // Each case makes one name too long and keeps the other usable, so the error text can be tied
    // to a single file.
    const Case cases[] = {
        {"qev.ini", longIni, install.folder / "utils/", longIni},
        {"devices.dat", ini, longUtils, longUtils + "devices.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tcntdlg dialog(binding, install.presenter, state, {c.ini, c.utils}, &view, false, false);
        Tconnectioninfo record;
        dialog.PrepareConnection(true, record);
        EXPECT_EQ(record.connected, 0);
        EXPECT_EQ(serial->establishCalls, 0);
        // The first 255 characters are what a cut name would look like; the driver must not have
        // received that.
        EXPECT_NE(std::string(serial->directory), c.refused.substr(0, 255));
        EXPECT_EQ(record.errorText, FileNameTooLongText(c.refused));
    }
}

TEST_F(ConnectionFixture, ConnectButtonChecksTheBaudRate) {
    Tcntdlg dialog = Dialog();
    dialog.FormCreate();
    dialog.SelectPortText("COM3");
    dialog.BaudText = "fast";
    // A baud rate that is not a number stops the connection with a message, and the same dialog
    // can be used again once the text is corrected.
    EXPECT_FALSE(dialog.Button1Click());
    EXPECT_EQ(install.presenter.messages.back(), "Connection: Invalid Baud Rate");
    dialog.BaudText = "57600";
    ASSERT_TRUE(dialog.Button1Click());
    // Only the button was pressed, without PrepareConnection, so the file holds the dialog's own
    // COM3 and 57600 and not the COM1 and 115200 that the driver reports.
    IniFile f = Ini();
    EXPECT_EQ(f.readString("TVK_SERIAL", "PORT"), "COM3");
    EXPECT_EQ(f.readInteger("TVK_SERIAL", "BAUD_RATE", 0), 57600);
}

TEST_F(ConnectionFixture, ReadOnlySettingsRefuseTheConnection) {
    ini = install.folder / "absent/qev.ini";  // its folder does not exist: the file cannot be written
    Tcntdlg dialog = Dialog(true);
    Tconnectioninfo record;
    // Loading the defaults would turn this warning on, as the automatic serial test shows, so
    // finding it still off proves that no load happened.
    state.SetCpuFuseWarning(false);
    dialog.PrepareConnection(true, record);
    EXPECT_EQ(record.connected, 0);
    EXPECT_EQ(install.presenter.messages.back(),
              "ICD Error: Could not write to the ini file. Make sure " + ini + " is not read-only.");
    EXPECT_FALSE(state.CpuFuseWarning);  // no settings loaded
}

TEST_F(ConnectionFixture, PortListFollowsTheUsbUnit) {
    Tcntdlg dialog = Dialog();
    dialog.FormCreate();
    dialog.SelectPortText("COM3");
    dialog.comportChange();
    EXPECT_EQ(dialog.BaudText, "115200");
    EXPECT_TRUE(dialog.BaudEnabled);
    // The unit is plugged in while the dialog is open; the list notices it at the next
    // comportChange, not before.
    usb->deviceCount = 1;
    std::strcpy(usb->deviceDescription, "USB TVK-U");
    dialog.comportChange();  // plugged in: listed first, the selection stays on COM3
    EXPECT_EQ(dialog.PortItems, (std::vector<std::string>{"USB TVK-U", "COM1", "COM3"}));
    EXPECT_EQ(dialog.PortText(), "COM3");
    dialog.SelectPortText("USB TVK-U");
    dialog.comportChange();
    // Choosing the USB entry replaces the serial baud rate with the one the USB driver reports.
    EXPECT_EQ(dialog.BaudText, "250000");
    EXPECT_FALSE(dialog.BaudEnabled);
    EXPECT_TRUE(dialog.BaudEditable);
    usb->deviceCount = 0;
    dialog.comportChange();  // unplugged: gone, the first entry selected
    EXPECT_EQ(dialog.PortItems, (std::vector<std::string>{"COM1", "COM3"}));
    EXPECT_EQ(dialog.PortText(), "COM1");
}

TEST_F(ConnectionFixture, ModeRuleRetriesOnceThenReports) {
    // No connection is made in this test, so a driver has to be made active by hand before its
    // entries are used.
    ASSERT_TRUE(binding.SelectDriver(0));
    state.SetProgramMode(kProgramNormal);
    state.SetEraseMode(kEraseNone);
    // The bit number is erase mode * 2 + program mode, here 2 * 2 + 1 = 5, so just this pair is
    // refused and the retry with bulk erase and fast programming, bit 0, is accepted.
    serial->refusedModes = 1u << (kEraseNone * 2 + kProgramNormal);
    AdjustEraseProgramModes(binding.Dbg(), install.presenter, state);
    EXPECT_EQ(state.EraseMode, kEraseBulk);
    EXPECT_EQ(state.ProgramMode, kProgramFast);
    // Covers all six pairs, bits 0 to 5, so the retry fails as well and the driver's error is
    // shown.
    serial->refusedModes = 0xFF;
    AdjustEraseProgramModes(binding.Dbg(), install.presenter, state);
    EXPECT_EQ(install.presenter.messages.back(), "ICD Error: fake driver error");
    EXPECT_EQ(state.EraseMode, kEraseBulk);
    // This part gets fixed modes, no erase and fast, even though the fake still refuses every
    // pair.
    ApplyModeRule("MCP250XX", binding.Dbg(), install.presenter, state);
    EXPECT_EQ(state.EraseMode, kEraseNone);
    EXPECT_EQ(state.ProgramMode, kProgramFast);

    // Saving while the part is MCP250XX leaves the stored modes.
    IniFile f;
    // The state now holds kEraseNone, so a save that wrote the modes would replace this planted
    // value.
    f.writeString("EraseSettings", "EraseMode", "deLimitedErase");
    partName = "MCP250XX";
    state.SaveSettings(f, "TVK-SERIAL");
    EXPECT_EQ(f.readString("EraseSettings", "EraseMode"), "deLimitedErase");
}

TEST_F(ConnectionFixture, MissingPictureFallsBackToTheDriversDefault) {
    IniFile f;
    f.writeString("TVK-USB", "BMP", install.folder / "deleted.bmp");
    // An empty file is enough: the picture is kept because it exists, whatever it contains, while
    // deleted.bmp was never created.
    const std::string kept = install.folder.writeFile("mine.bmp", "");
    f.writeString("TVK-SERIAL", "BMP", kept);
    mainSettings.LoadSettings(f, "TVK-USB");
    EXPECT_EQ(state.ImageFile, install.folder / "icd/spbu.bmp");
    mainSettings.LoadSettings(f, "TVK-SERIAL");
    EXPECT_EQ(state.ImageFile, kept);
}
