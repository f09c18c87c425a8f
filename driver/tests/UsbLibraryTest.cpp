// The USB build zultvku as a host loads it: against utils/zulunit --usb through ZULICD_USB_EMULATOR
// (the unit list, establishment at 250000, an unplugged unit repaired by reopening it), and on
// libftdi1 with no unit attached.
#include "HexImage.h"
#include "HostFolder.h"
#include "LostUnit.h"
#include "UnitProcess.h"
#include "TempFolder.h"

#include <zul/debugger_api.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>

using zul::drv::testing::checkDownloadAndUpload;
using zul::drv::testing::DownloadCase;
using zul::drv::testing::downloadCases;
using zul::drv::testing::gpasmHex;
using zul::drv::testing::hexImage;
using zul::drv::testing::UnitProcess;

namespace {

std::string text(const uint8_t* b) { return std::string(reinterpret_cast<const char*>(b + 1), b[0]); }
void put(uint8_t* b, const std::string& t) {
    b[0] = static_cast<uint8_t>(t.size());
    std::copy(t.begin(), t.end(), b + 1);
}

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

    // The reply went with the unplugged unit: no byte was read, so there is no revision to report.
    uint8_t revision = 0;
    EXPECT_FALSE(lib.revision(revision, message));
    EXPECT_EQ(message.rfind("Could not read the revision number: ", 0), 0u) << message;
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

// Every program file of the download table (gpasm HEX and gplink COFF for each part, a zulc HEX with
// its comment line) downloaded through the USB build to the modelled part and read back by an upload:
// the same memory image with the ID locations, listed alike by gpdasm. zulunit holds one part, so one
// unit and one library copy a part.
TEST(UsbLibrary, DownloadsEveryProgramFileAndUploadsItsImage) {
    std::string part;
    zul::testing::TempFolder unitFolder;
    std::unique_ptr<UnitProcess> unit;
    std::unique_ptr<UsbLibrary> lib;
    auto disconnect = [&] {
        if (!lib) return;
        TDbgShortString err{};
        lib->entry<decltype(DBG_DISCONNECT)>("DBG_DISCONNECT")(err, 255);
        lib.reset();
    };
    for (const DownloadCase& c : downloadCases()) {
        if (c.part != part) {
            disconnect();
            unit.reset();
            unit = std::make_unique<UnitProcess>(
                std::vector<std::string>{"--usb", unitFolder / (c.part + ".sock"), "--part", c.part});
            setenv("ZULICD_USB_EMULATOR", unit->path().c_str(), 1);
            lib = std::make_unique<UsbLibrary>("zultvku_" + c.part + ".so");
            TDbgShortString dat{};
            put(dat, ZUL_STAGE_DIR "/utils/devices.dat");
            lib->entry<decltype(DBG_SET_DIRECTORY)>("DBG_SET_DIRECTORY")(dat);
            part = c.part;
            std::string message;
            ASSERT_TRUE(lib->establish(message)) << c.part << ": " << message;
        }
        zul::testing::TempFolder folder;
        checkDownloadAndUploadThrough(c, folder.path(), *lib);
    }
    disconnect();
    unsetenv("ZULICD_USB_EMULATOR");
}

// A debug session through the USB build and the unit program, on the real clock: the zulc program of
// data/zulc-debug-16f877a.c downloaded for debugging, reset, stepped, and run to a break in inner(),
// where the mirrored stack holds the return addresses into outer() and main().
TEST(UsbLibrary, DebugsAZulcProgramThroughTheUnitProgram) {
    zul::testing::TempFolder folder;
    UnitProcess unit({"--usb", folder / "unit.sock", "--part", "PIC16F877A"});
    setenv("ZULICD_USB_EMULATOR", unit.path().c_str(), 1);
    UsbLibrary lib("zultvku_debug.so");
    TDbgShortString dat{}, file{}, err{};
    put(dat, ZUL_STAGE_DIR "/utils/devices.dat");
    lib.entry<decltype(DBG_SET_DIRECTORY)>("DBG_SET_DIRECTORY")(dat);
    std::string message;
    ASSERT_TRUE(lib.establish(message)) << message;
    put(file, ZUL_SOURCE_DIR "/driver/tests/data/zulc-debug-16f877a.hex");
    uint8_t debugMode = 1;
    ASSERT_TRUE(
        lib.entry<decltype(DBG_DOWNLOAD_TO_TARGET)>("DBG_DOWNLOAD_TO_TARGET")(file, &debugMode, nullptr, err, 255))
        << text(err);
    EXPECT_EQ(debugMode, 1);
    ASSERT_TRUE(lib.entry<decltype(DBG_RESET)>("DBG_RESET")(err, 255)) << text(err);
    std::vector<int32_t> pcs;
    for (int i = 0; i < 5; ++i) {
        int32_t pc = -1;
        uint8_t w = 0;
        ASSERT_TRUE(lib.entry<decltype(DBG_STEP)>("DBG_STEP")(&pc, &w, 0, err, 255)) << text(err);
        pcs.push_back(pc);
    }
    EXPECT_EQ(pcs, (std::vector<int32_t>{1, 2, 3, 0x14, 0x15}));
    ASSERT_TRUE(lib.entry<decltype(DBG_SET_BREAK)>("DBG_SET_BREAK")(0x005, err, 255)) << text(err);
    int32_t pc = -1;
    uint8_t w = 0, reason = 9;
    ASSERT_TRUE(lib.entry<decltype(DBG_GO1)>("DBG_GO1")(&pc, &w, &reason, err, 255, 1)) << text(err);
    EXPECT_EQ(reason, 1);
    EXPECT_EQ(pc, 0x006);
    int16_t count = -1;
    uint32_t stack[32] = {};
    ASSERT_TRUE(lib.entry<decltype(DBG_READ_STACK)>("DBG_READ_STACK")(&count, stack, err, 255)) << text(err);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(stack[0], 0x24u);  // after main's CALL 008
    EXPECT_EQ(stack[1], 0x0Bu);  // after outer's CALL 004
    lib.entry<decltype(DBG_DISCONNECT)>("DBG_DISCONNECT")(err, 255);
    unsetenv("ZULICD_USB_EMULATOR");
}

// A unit lost in the middle of a download and of a run (the user stream on): the socket is gone, the
// status check fails to reopen it, and the call ends with "Connection Lost" within about 2 s.
TEST(UsbLibrary, ALostUnitEndsADownloadAndARunWithinTwoSeconds) {
    zul::testing::TempFolder folder;
    const std::string socket = folder / "unit.sock";  // one path: the library keeps the back end it chose first
    setenv("ZULICD_USB_EMULATOR", socket.c_str(), 1);
    UsbLibrary lib("zultvku_lost.so");
    TDbgShortString dat{};
    put(dat, ZUL_STAGE_DIR "/utils/devices.dat");
    lib.entry<decltype(DBG_SET_DIRECTORY)>("DBG_SET_DIRECTORY")(dat);
    zul::drv::testing::checkLostUnit(
        lib,
        [&](const std::string& part, bool pace) {
            std::vector<std::string> arguments{"--usb", socket, "--part", part};
            if (pace) arguments.push_back("--pace");
            return arguments;
        },
        [&](UnitProcess&, std::string& message) { return lib.establish(message); }, folder.path());
    unsetenv("ZULICD_USB_EMULATOR");
}

// Both builds export the same DBG_* entries, every one of them declared in the interface header, and
// the run-control and memory entries among them.
// clang-format off
TEST(DriverLibraries, BothBuildsExportTheSameDeclaredEntries) {
    std::ifstream header(ZUL_SOURCE_DIR "/common/include/zul/debugger_api.h");
    ASSERT_TRUE(header);
    std::set<std::string> declared;
    for (std::string line; std::getline(header, line);) {
        const size_t at = line.find(" DBG_");
        const size_t paren = line.find('(', at == std::string::npos ? 0 : at);
        if (line.rfind("ZUL_DBG_EXPORT", 0) == 0 && at != std::string::npos && paren != std::string::npos)
            declared.insert(line.substr(at + 1, paren - at - 1));
    }
    ASSERT_EQ(declared.size(), 61u);
    zul::testing::TempFolder folder;
    std::map<std::string, std::set<std::string>> exported;
    for (const char* build : {"zulicd", "zultvku"}) {
        const std::string path = folder / (std::string(build) + ".so");
        std::filesystem::copy_file(std::string(ZUL_STAGE_DIR "/debuggers/ZULICD/") + build + ".so", path);
        void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
        ASSERT_TRUE(handle) << dlerror();
        for (const std::string& name : declared)
            if (dlsym(handle, name.c_str())) exported[build].insert(name);
        dlclose(handle);
    }
    EXPECT_EQ(exported["zulicd"], exported["zultvku"]);
    for (const char* name : {"DBG_READ_RAM", "DBG_WRITE_RAM", "DBG_VALID_RAM", "DBG_READ_ROM", "DBG_WRITE_ROM",
                             "DBG_READ_EEPROM", "DBG_WRITE_EEPROM", "DBG_MODIFY_ROM", "DBG_MODIFY_EEPROM", "DBG_SET_BREAK",
                             "DBG_CLEAR_BREAK", "DBG_STEP", "DBG_GO1", "DBG_GO", "DBG_STOP", "DBG_RESET", "DBG_RUN",
                             "DBG_HALT", "DBG_SET_BREAK_MODE", "DBG_GET_CLOCK_SPEED", "DBG_READ_STACK",
                             "DBG_SEND_TARGET_INPUT", "DBG_SET_TARGET_OUTPUT"})
        EXPECT_TRUE(exported["zulicd"].count(name)) << name;
}
// clang-format on

// The oscillator calibration of a 12F675 through the USB build and the unit program: the calibration
// program of utils/ runs the internal oscillator, the search ends at the value where gpsim's clock is
// 4 MHz, and the RETLW of it replaces whatever the last program word held (here a RETLW 0x55 that a
// download left there).
TEST(UsbLibrary, CalibratesA12F675ThroughTheUnitProgram) {
    zul::testing::TempFolder folder;
    UnitProcess unit({"--usb", folder / "unit.sock", "--part", "PIC12F675"});
    setenv("ZULICD_USB_EMULATOR", unit.path().c_str(), 1);
    UsbLibrary lib("zultvku_calibrate.so");
    TDbgShortString dat{}, file{}, err{};
    put(dat, ZUL_STAGE_DIR "/utils/devices.dat");
    lib.entry<decltype(DBG_SET_DIRECTORY)>("DBG_SET_DIRECTORY")(dat);
    std::string message;
    ASSERT_TRUE(lib.establish(message)) << message;
    const std::string hex = gpasmHex(
        folder.path(), "p", " list p=12f675\n __config 0x31C4\n org 0\n goto 0\n org 0x3FF\n retlw 0x55\n end\n");
    put(file, hex);
    uint8_t debugMode = 0;
    ASSERT_TRUE(
        lib.entry<decltype(DBG_DOWNLOAD_TO_TARGET)>("DBG_DOWNLOAD_TO_TARGET")(file, &debugMode, nullptr, err, 255))
        << text(err);
    auto lastWord = [&] {
        put(file, folder / "back.hex");
        EXPECT_TRUE(lib.entry<decltype(DBG_UPLOAD_FROM_TARGET)>("DBG_UPLOAD_FROM_TARGET")(file, nullptr, err, 255))
            << text(err);
        const auto image = hexImage(folder / "back.hex");
        return image.count(0x7FE) && image.count(0x7FF) ? image.at(0x7FE) | image.at(0x7FF) << 8 : -1;
    };
    ASSERT_EQ(lastWord(), 0x3455);

    uint16_t word = 0;
    double mhz = 0;
    ASSERT_TRUE(lib.entry<decltype(DBG_CALIBRATE_TARGET)>("DBG_CALIBRATE_TARGET")(&word, &mhz, err, 255, 0))
        << text(err);
    EXPECT_EQ(word, 0x3480);
    EXPECT_EQ(mhz, 4.0);
    EXPECT_EQ(lastWord(), 0x3480);
    lib.entry<decltype(DBG_DISCONNECT)>("DBG_DISCONNECT")(err, 255);
    unsetenv("ZULICD_USB_EMULATOR");
}

// The production tests through the USB build against the unit program and its fixture (COM2, a
// pseudo-terminal of the unit program): RTS reaches port B bit 4 and port B bit 5 drives CTS over the
// USB interface's lines, the fixture reads the pins of each vector and the supply current.
TEST(UsbLibrary, ProductionTestsAgainstTheUnitAndItsFixture) {
    zul::testing::TempFolder folder;
    UnitProcess unit({"--usb", folder / "unit.sock", "--fixture"});
    std::string fixture;
    for (const std::string& line : unit.events())
        if (line.rfind("fixture ", 0) == 0) fixture = line.substr(8);
    ASSERT_FALSE(fixture.empty());
    folder.writeFile("qev.ini", "[Serial Ports]\nCOM2=" + fixture + "\n");
    setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
    setenv("ZULICD_USB_EMULATOR", unit.path().c_str(), 1);
    UsbLibrary lib("zultvku_production.so");
    std::string message;
    ASSERT_TRUE(lib.establish(message)) << message;
    for (uint8_t test : {3, 4, 5, 8}) {
        TDbgShortString version{}, err{};
        uint8_t current = 0, analog0 = 0, analog1 = 0;
        EXPECT_TRUE(lib.entry<decltype(DBG_TEST_PRODUCTION)>("DBG_TEST_PRODUCTION")(test, 0x40, version, 255, &current,
                                                                                    &analog0, &analog1, err, 255))
            << int(test) << ": " << text(err);
        if (test == 8) {
            EXPECT_EQ(current, 58);
        }
    }
    TDbgShortString err{};
    lib.entry<decltype(DBG_DISCONNECT)>("DBG_DISCONNECT")(err, 255);
    unsetenv("ZULICD_USB_EMULATOR");
}

// A unit that runs MC (ICD-1) firmware on the USB build, in real time against utils/zulunit --usb --mc,
// whose MC firmware answers only on the RTS handshake. Establishment reports it as not answering and
// keeps the link (the connected guard passes, the type gate refuses); a firmware update still takes the
// MC road: "booload.hex" from the host program's folder into the unit over MC, an establishment that
// finds the boot loader, then the maker's file over ZUL. The unit ends on ZUL firmware.
TEST(UsbLibrary, UpdatesAUnitWithMcFirmwareToZulFirmware) {
    using zul::drv::testing::HostFolder;
    if (HostFolder().empty()) {
        EXPECT_EQ(zul::drv::testing::RunAsHostInAFolderOfItsOwn(), 0);
        return;
    }
    zul::testing::TempFolder folder;
    UnitProcess unit({"--usb", folder / "unit.sock", "--mc"});
    setenv("ZULICD_USB_EMULATOR", unit.path().c_str(), 1);
    UsbLibrary lib("zultvku_mc.so");

    std::string message;
    EXPECT_FALSE(lib.establish(message));
    EXPECT_EQ(message, "No response from icd");
    TDbgShortString err{};
    EXPECT_FALSE(lib.entry<decltype(DBG_WRITE_REVISION)>("DBG_WRITE_REVISION")(0x41, err, 255));
    EXPECT_EQ(text(err), "Current ICD type does not support this operation") << "connected, but not a ZUL unit";

    auto update = [&](const std::string& file) {
        TDbgShortString fileName{}, e{};
        put(fileName, file);
        const bool ok = lib.entry<decltype(DBG_UPDATE_FIRMWARE)>("DBG_UPDATE_FIRMWARE")(fileName, nullptr, e, 255);
        message = text(e);
        return ok;
    };
    // A maker's firmware file ends with a comment line.
    const std::string maker =
        folder.writeFile("tvku.hex", ":040000001122334452\n:00000001FF\n; TVK firmware for the PIC16F876A\n");
    EXPECT_FALSE(update(maker));
    EXPECT_EQ(message, "Could not open file: " + HostFolder() + "booload.hex");

    std::ofstream(HostFolder() + "booload.hex")
        << "; SWITCH_CODE_START = 0x0F00\n; SWITCH_CODE_LENGTH = 0x0010\n:0400000001200230A9\n:00000001FF\n";
    ASSERT_TRUE(update(maker)) << message;
    const std::vector<std::string> events = unit.events();
    EXPECT_NE(std::find(events.begin(), events.end(), "firmware 0000 11223344"), events.end())
        << "the maker's file went in over the boot loader";

    ASSERT_TRUE(lib.establish(message)) << message;
    auto options = std::make_unique<TDbgOptionList>();
    int32_t count = 0;
    ASSERT_TRUE(lib.entry<decltype(DBG_GET_OPTIONS)>("DBG_GET_OPTIONS")(options.get(), &count));
    ASSERT_GE(count, 1);
    EXPECT_NE(text(options->slots[0]).find("ZUL 1.25"), std::string::npos) << text(options->slots[0]);
    unsetenv("ZULICD_USB_EMULATOR");
}
