// The USB build zultvku as a host loads it: against utils/zulunit --usb through ZULICD_USB_EMULATOR
// (the unit list, establishment at 250000, an unplugged unit repaired by reopening it), and on
// libftdi1 with no unit attached.
#include "UnitProcess.h"
#include "TempFolder.h"

#include <zul/debugger_api.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <fstream>

using zul::drv::testing::UnitProcess;

namespace {

std::string text(const uint8_t* b) { return std::string(reinterpret_cast<const char*>(b + 1), b[0]); }

// A private copy of the USB build, so each test loads a library of its own (the transport back end is
// chosen when the library first creates its transport).
struct UsbLibrary {
    zul::testing::TempFolder folder;
    void* handle = nullptr;
    explicit UsbLibrary(const std::string& copyName) {
        const std::string path = folder / copyName;
        std::filesystem::copy_file(ZUL_STAGE_DIR "/dll/zultvku.so", path);
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) throw std::runtime_error(dlerror());
    }
    template <typename F>
    F* entry(const char* name) {
        auto* f = reinterpret_cast<F*>(dlsym(handle, name));
        if (!f) throw std::runtime_error(std::string("missing ") + name);
        return f;
    }
    bool establish(std::string& message) {
        TDbgShortString s{}, err{};
        const bool ok = entry<decltype(DBG_ESTABLISH_COMMUNICATION)>("DBG_ESTABLISH_COMMUNICATION")(s, err, 255);
        message = text(err);
        return ok;
    }
    bool revision(uint8_t& value, std::string& message) {
        TDbgShortString err{};
        const bool ok = entry<decltype(DBG_READ_REVISION)>("DBG_READ_REVISION")(&value, err, 255);
        message = text(err);
        return ok;
    }
};

}  // namespace

TEST(UsbLibrary, TheEmulatedUnitOverTheSocketSurvivesAnUnplug) {
    zul::testing::TempFolder folder;
    const std::string faults = folder.writeFile("faults.txt", "unplug 0x18  # after the first EEPROM read\n");
    UnitProcess unit({"--usb", folder / "unit.sock", "--faults", faults});
    setenv("ZULICD_USB_EMULATOR", unit.path().c_str(), 1);
    UsbLibrary lib("zultvku_emulated.so");

    TDbgShortString name{};
    lib.entry<decltype(DBG_NAME)>("DBG_NAME")(name);
    EXPECT_EQ(text(name), "TVK-USB");
    auto devices = std::make_unique<TDbgUsbDeviceInfo[]>(128);
    int32_t count = -1;
    ASSERT_TRUE(lib.entry<decltype(DBG_Get_Device_info)>("DBG_Get_Device_info")(&count, devices.get()));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(text(devices[0].Description), "ZUL TVK-U emulated unit");
    EXPECT_EQ(text(devices[0].Serial), "EMU00001");
    EXPECT_EQ(devices[0].Index, 0);

    std::string message;
    ASSERT_TRUE(lib.establish(message)) << message;
    std::vector<std::string> events = unit.events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "rate 250000");

    uint8_t revision = 0;
    EXPECT_TRUE(lib.revision(revision, message)) << message;
    EXPECT_EQ(revision, 255) << "the reply went with the unplugged unit";
    events = unit.events();
    EXPECT_NE(std::find(events.begin(), events.end(), "unplug"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "plug"), events.end());
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "rate 250000") << "the reconnect brought the link back to the session's rate";

    EXPECT_TRUE(lib.revision(revision, message)) << message;
    EXPECT_EQ(revision, 0x40);
    unsetenv("ZULICD_USB_EMULATOR");
}

TEST(UsbLibrary, LibftdiWithoutAUnit) {
    unsetenv("ZULICD_USB_EMULATOR");
    UsbLibrary lib("zultvku_ftdi.so");
    auto devices = std::make_unique<TDbgUsbDeviceInfo[]>(128);
    int32_t count = -1;
    EXPECT_TRUE(lib.entry<decltype(DBG_Get_Device_info)>("DBG_Get_Device_info")(&count, devices.get()));
    EXPECT_EQ(count, 0);
    std::string message;
    EXPECT_FALSE(lib.establish(message));
    const std::string lead = "Could not open the USB port. ";
    ASSERT_GT(message.size(), lead.size()) << message;
    EXPECT_EQ(message.substr(0, lead.size()), lead);
    EXPECT_NE(message.find("device not found"), std::string::npos) << "libftdi's own text: " << message;
}
