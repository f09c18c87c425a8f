// Binding of the two driver libraries, against copies of the fake driver library.
#include "DriverBinding.h"
#include "DriverFixture.h"
#include "TargetState.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace zul;
using namespace zul::testing;

// Checks how the two driver libraries are found, loaded, bound and released, using real shared
// libraries that are copies of one fake. Index 0 is the serial library and index 1 the USB one.
// Loading comes first, and SelectDriver then binds the entries of one library and hands it the
// warning callback. Tests reach into each loaded copy through ControlOf to set results and read
// counters, which shows which of the two was called.
TEST(DriverBinding, LibraryPathPrefersTheDebuggersFolderFoundWithoutCase) {
    TempFolder dir;
    dir.writeFile("debuggers/ZULICD/zulicd.so", "");
    dir.writeFile("dll/zulicd.so", "");
    dir.writeFile("dll/zultvku.so", "");
    EXPECT_EQ(GetDebuggerDllPath("zulicd", dir.path()), dir / "debuggers/ZULICD/zulicd.so");
    EXPECT_EQ(GetDebuggerDllPath("zultvku", dir.path()), dir / "dll/zultvku.so");
    TempFolder bare;
    EXPECT_EQ(GetDebuggerDllPath("zulicd", bare.path()), bare / "dll/zulicd.so");
}

TEST(DriverBinding, LoadsBothAndBindsTheActiveOne) {
    FakeInstall install;
    DriverBinding binding(install.folder.path(), install.presenter, &install.warnings);
    ASSERT_TRUE(binding.LoadDriverDlls());
    // Index 0 counts as active right after loading, before any SelectDriver call.
    EXPECT_EQ(binding.GetActiveDriverIndex(), 0);
    ASSERT_TRUE(binding.SelectDriver(1));
    EXPECT_EQ(binding.GetActiveDriverIndex(), 1);
    FakeDriverControl* usb = ControlOf(binding, 1);
    FakeDriverControl* serial = ControlOf(binding, 0);
    // Both pointers are used below, so a missing library has to end the test here.
    ASSERT_TRUE(usb && serial);
    ASSERT_NE(usb, serial);  // two libraries, two drivers
    // The callback goes only to the library that was selected; the serial one has been loaded but
    // has not received it.
    EXPECT_NE(usb->warning, nullptr);
    EXPECT_EQ(serial->warning, nullptr);
    uint8_t name[256];
    binding.Dbg().DBG_NAME(name);
    EXPECT_EQ(FromShortString(name), "TVK Serial");

    // Choosing a library always ends the active one's connection first, even the same one.
    ASSERT_TRUE(binding.SelectDriver(1));
    EXPECT_EQ(usb->disconnectCalls, 1);
    // If the active library refuses to disconnect, the switch fails and that library stays the
    // active one.
    usb->disconnectOk = 0;
    EXPECT_FALSE(binding.SelectDriver(0));
    EXPECT_EQ(binding.GetActiveDriverIndex(), 1);
    usb->disconnectOk = 1;
    ASSERT_TRUE(binding.SelectDriver(0));
    // Three attempts on the USB library: selecting it again, the refused switch and the switch
    // that worked.
    EXPECT_EQ(usb->disconnectCalls, 3);
    EXPECT_TRUE(install.presenter.messages.empty());
}

// One library is enough for LoadDriverDlls to succeed; selecting the absent one then fails.
// Loading fails only when neither is there.
TEST(DriverBinding, OnlyTheUsbLibraryInstalled) {
    FakeInstall install(false, true);
    DriverBinding binding(install.folder.path(), install.presenter, &install.warnings);
    ASSERT_TRUE(binding.LoadDriverDlls());
    EXPECT_FALSE(binding.SelectDriver(0));
    EXPECT_TRUE(binding.SelectDriver(1));
    FakeInstall none(false, false);
    DriverBinding nothing(none.folder.path(), none.presenter, &none.warnings);
    EXPECT_FALSE(nothing.LoadDriverDlls());
}

TEST(DriverBinding, MissingEntryRefusesTheLibrary) {
    FakeInstall install(false, false);
    InstallFakeDriver(install.folder / "dll/zulicd.so", false);
    DriverBinding binding(install.folder.path(), install.presenter, &install.warnings);
    // Loading still succeeds, because the entries are looked up when the library is selected.
    ASSERT_TRUE(binding.LoadDriverDlls());
    EXPECT_FALSE(binding.SelectDriver(0));
    ASSERT_EQ(install.presenter.messages.size(), 1u);
    EXPECT_EQ(install.presenter.messages[0],
              "ICD Error: Could not load function: DBG_MODIFY_EEPROM. Make sure you are running the latest version.");
    // A direct lookup of an unknown name throws, whereas SelectDriver turns a missing entry into a
    // message and a false result.
    EXPECT_THROW(binding.GetDriverProc("DBG_NOTHING"), EICDDLLError);
}

TEST(DriverBinding, WarningCallbackFailingIsShownButBinds) {
    FakeInstall install;
    DriverBinding binding(install.folder.path(), install.presenter, &install.warnings);
    ASSERT_TRUE(binding.LoadDriverDlls());
    ASSERT_TRUE(binding.SelectDriver(0));
    // Set after a first normal selection; selecting the same library again hands the callback over
    // once more, and this time the fake refuses it.
    ControlOf(binding, 0)->warningCallbackOk = 0;
    EXPECT_TRUE(binding.SelectDriver(0));
    EXPECT_EQ(install.presenter.messages, (std::vector<std::string>{"ICD Error: fake driver error"}));
}

TEST(DriverBinding, OptionsAndPerCallLookups) {
    FakeInstall install;
    DriverBinding binding(install.folder.path(), install.presenter, &install.warnings);
    std::vector<std::string> rows;
    EXPECT_FALSE(binding.GetDriverOptions(rows));  // nothing bound yet
    ASSERT_TRUE(binding.LoadDriverDlls());
    ASSERT_TRUE(binding.SelectDriver(0));
    FakeDriverControl* serial = ControlOf(binding, 0);
    FakeDriverControl* usb = ControlOf(binding, 1);
    // An empty list of options is a success, unlike the call before anything was bound.
    EXPECT_TRUE(binding.GetDriverOptions(rows));
    EXPECT_TRUE(rows.empty());
    serial->optionCount = 2;
    // Fields are separated by semicolons: the name is the first and the value the fourth, here
    // COM3. Names are looked up without regard to case, and an unknown name gives an empty value.
    std::strcpy(serial->options[0], "Port;S;;COM3;the port");
    std::strcpy(serial->options[1], "ICD F/W;SR;;ZUL 2.10");
    ASSERT_TRUE(binding.GetDriverOptions(rows));
    EXPECT_EQ(GetOptionValue(rows, "PORT"), "COM3");
    EXPECT_EQ(GetOptionValue(rows, "icd f/w"), "ZUL 2.10");
    EXPECT_EQ(GetOptionValue(rows, "Baud Rate"), "");

    // USB devices come from library 1, ports from library 0, whichever is active.
    std::vector<TDbgUsbDeviceInfo> table(128);
    // Starts at a value other than 0, so the test can see that the call really wrote the count.
    int32_t count = 7;
    EXPECT_TRUE(binding.GetUsbDeviceInfo(count, table.data()));
    EXPECT_EQ(count, 0);
    usb->deviceCount = 1;
    std::strcpy(usb->deviceDescription, "TVK-U");
    EXPECT_TRUE(binding.GetUsbDeviceInfo(count, table.data()));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(FromShortString(table[0].Description), "TVK-U");
    // Bit 2 stands for port 3: ports count from 1 and bits from 0.
    serial->portsAvailable = 0b100;
    EXPECT_TRUE(binding.DriverIsPortAvailable(3));
    EXPECT_FALSE(binding.DriverIsPortAvailable(1));

    std::string error;
    EXPECT_TRUE(binding.StartDriverLogs(error));
    EXPECT_EQ(serial->startLogCalls, 1);
    EXPECT_EQ(usb->startLogCalls, 1);
    usb->logOk = 0;
    EXPECT_FALSE(binding.FinishDriverLogs(error));  // the last call's result
    EXPECT_EQ(error, "fake driver error");

    // After unloading, the queries answer false instead of calling into a library that is gone,
    // while starting the logs has nothing that could fail.
    binding.UnloadDriverDlls();
    EXPECT_FALSE(binding.IsLoaded(0) || binding.IsLoaded(1));
    EXPECT_FALSE(binding.DriverIsPortAvailable(3));
    EXPECT_FALSE(binding.GetUsbDeviceInfo(count, table.data()));
    EXPECT_TRUE(binding.StartDriverLogs(error));  // no call made
}

TEST(DriverBinding, WarningCallbackFollowsTheWarningsFlag) {
    FakeInstall install;
    DriverBinding binding(install.folder.path(), install.presenter, &install.warnings);
    ASSERT_TRUE(binding.LoadDriverDlls());
    ASSERT_TRUE(binding.SelectDriver(0));
    // This is the very function the driver would call. It takes only the two texts, so the
    // warnings flag has to come from the shared GetTargetState object and not from a local state.
    TDbgWarningProc warn = ControlOf(binding, 0)->warning;
    uint8_t text[256], caption[256];
    ToShortString("Code protect is on", text);
    ToShortString("ICD Warning", caption);
    TTargetState& state = GetTargetState();

    // With the flag off the callback answers 0, which means continue, without asking anyone.
    state.SetCpuFuseWarning(false);
    EXPECT_EQ(warn(text, caption), 0);
    EXPECT_TRUE(install.warnings.asked.empty());

    state.SetCpuFuseWarning(true);
    install.warnings.answerContinue = false;
    // 1 tells the driver that the user did not want to continue.
    EXPECT_EQ(warn(text, caption), 1);
    EXPECT_EQ(install.warnings.asked, (std::vector<std::string>{"ICD Warning: Code protect is on"}));
    install.warnings.answerContinue = true;
    // The user continues but asks for no more warnings. That clears the flag in the shared state,
    // so the next call answers 0 without a dialog and the number of questions stays at two.
    install.warnings.keepShowing = false;
    EXPECT_EQ(warn(text, caption), 0);
    EXPECT_FALSE(state.CpuFuseWarning);
    EXPECT_EQ(warn(text, caption), 0);
    EXPECT_EQ(install.warnings.asked.size(), 2u);
}
