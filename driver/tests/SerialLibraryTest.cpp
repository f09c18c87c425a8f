// The serial build zulicd as a host loads it, against utils/zulunit on pseudo-terminals mapped to COM
// ports in qev.ini: establishment, the option lines, the link test, port availability and the
// low-level commands, in real time.
#include "HexImage.h"
#include "HostFolder.h"
#include "LostUnit.h"
#include "TempFolder.h"
#include "UnitProcess.h"

#include <zul/debugger_api.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>

using zul::drv::testing::checkDownloadAndUpload;
using zul::drv::testing::DownloadCase;
using zul::drv::testing::downloadCases;
using zul::drv::testing::UnitProcess;

namespace {

std::string text(const uint8_t* b) { return std::string(reinterpret_cast<const char*>(b + 1), b[0]); }
void put(uint8_t* b, const std::string& t) {
    b[0] = static_cast<uint8_t>(t.size());
    std::copy(t.begin(), t.end(), b + 1);
}

// The per-user settings folder of the whole test program: the loaded library keeps the path of
// qev.ini from its first look.
const std::string& settingsFolder() {
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "zul-serial-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
        setenv("XDG_CONFIG_HOME", pattern.c_str(), 1);
        return pattern + "/";
    }();
    return folder;
}

void writeFile(const std::string& path, const std::string& content) { std::ofstream(path) << content; }

// The serial build, loaded once for the whole program.
struct Library {
    void* handle = nullptr;
    template <typename F>
    F* entry(const char* name) {
        auto* f = reinterpret_cast<F*>(dlsym(handle, name));
        if (!f) throw std::runtime_error(std::string("missing ") + name);
        return f;
    }
    static Library& serial() {
        static Library lib = [] {
            settingsFolder();
            Library l;
            l.handle = dlopen(ZUL_STAGE_DIR "/debuggers/ZULICD/zulicd.so", RTLD_NOW | RTLD_LOCAL);
            if (!l.handle) throw std::runtime_error(dlerror());
            return l;
        }();
        return lib;
    }
};

struct SerialRig {
    Library& lib = Library::serial();
    std::string settings = settingsFolder() + "debugger.ini";

    explicit SerialRig(const std::string& serialPorts) {
        writeFile(settingsFolder() + "qev.ini", "[Serial Ports]\n" + serialPorts);
        writeFile(settings, "[TVK-SERIAL]\nPORT=Com3\nBAUD_RATE=115200\n");
        TDbgShortString dat{};
        put(dat, ZUL_STAGE_DIR "/utils/devices.dat");
        lib.entry<decltype(DBG_SET_DIRECTORY)>("DBG_SET_DIRECTORY")(dat);
    }
    ~SerialRig() {
        TDbgShortString err{};
        lib.entry<decltype(DBG_DISCONNECT)>("DBG_DISCONNECT")(err, 255);
    }
    bool establish(std::string& message) {
        TDbgShortString s{}, err{};
        put(s, settings);
        const bool ok = lib.entry<decltype(DBG_ESTABLISH_COMMUNICATION)>("DBG_ESTABLISH_COMMUNICATION")(s, err, 255);
        message = text(err);
        return ok;
    }
    bool testComm(int port, std::string& report) {
        TDbgShortString r{};
        const bool ok = lib.entry<decltype(DBG_TEST_COMM)>("DBG_TEST_COMM")(port, r, 255);
        report = text(r);
        return ok;
    }
    bool ll(int op, const std::string& args, std::string& reply, std::string& error) {
        TDbgShortString a{}, r{}, e{};
        put(a, args);
        const bool ok = lib.entry<decltype(DBG_SEND_LL_COMMAND)>("DBG_SEND_LL_COMMAND")(op, a, r, 255, e, 255);
        reply = text(r);
        error = text(e);
        return ok;
    }
};

}  // namespace

TEST(SerialLibrary, EstablishesOptionsTestsTheLinkAndKnowsItsPorts) {
    UnitProcess unit({"--pty", "--part", "PIC16F877A"});  // detected once the chip models are there
    const std::string faultFile = settingsFolder() + "faults.txt";
    writeFile(faultFile, "refuserate 57600\n");
    UnitProcess faulty({"--pty", "--faults", faultFile});
    SerialRig rig("COM3=" + unit.path() + "\nCOM4=" + faulty.path() + "\n");

    TDbgShortString name{};
    rig.lib.entry<decltype(DBG_NAME)>("DBG_NAME")(name);
    EXPECT_EQ(text(name), "TVK-Serial");

    std::string message;
    ASSERT_TRUE(rig.establish(message)) << message;
    const std::vector<std::string> events = unit.events();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[events.size() - 3], "restart");
    EXPECT_EQ(events[events.size() - 2], "rate 19200");
    EXPECT_EQ(events.back(), "rate 115200");

    auto options = std::make_unique<TDbgOptionList>();
    int32_t count = 0;
    ASSERT_TRUE(rig.lib.entry<decltype(DBG_GET_OPTIONS)>("DBG_GET_OPTIONS")(options.get(), &count));
    ASSERT_EQ(count, 8);
    EXPECT_EQ(text(options->slots[0]), "ICD F/W;SR;;ZUL 1.25;The version of the firmware in the ICD unit");
    EXPECT_EQ(text(options->slots[1]).substr(0, 14), "Processor;SR;;");
    EXPECT_EQ(text(options->slots[2]).substr(0, 7), "Port;L;");
    EXPECT_NE(text(options->slots[2]).find("Com3"), std::string::npos);
    EXPECT_EQ(text(options->slots[3]),
              "Baud Rate;I;;115200;Speed for the serial communications from the PC to the ICD");

    auto available = rig.lib.entry<decltype(DBG_IS_PORT_AVALIBLE)>("DBG_IS_PORT_AVALIBLE");
    EXPECT_TRUE(available(3)) << "held by this library";

    std::string report;
    EXPECT_TRUE(rig.testComm(3, report)) << report;
    EXPECT_EQ(report, "Port result: ok\r\nReset result: ok\r\nPacket result: ok\r\nBaud result: ok for all rates");

    EXPECT_FALSE(rig.testComm(4, report));
    EXPECT_NE(report.find("Baud result: Baud rates that failed: 57600"), std::string::npos) << report;

    // The session survived both tests at its own rate.
    TDbgShortString err{};
    uint8_t revision = 0;
    EXPECT_TRUE(rig.lib.entry<decltype(DBG_READ_REVISION)>("DBG_READ_REVISION")(&revision, err, 255)) << text(err);
    EXPECT_EQ(revision, 0x40);
    const std::vector<std::string> after = unit.events();
    EXPECT_FALSE(after.empty());
    if (!after.empty()) {
        EXPECT_EQ(after.back(), "rate 115200");
    }

    // Held by another process: not available.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        const int fd = ::open(faulty.path().c_str(), O_RDWR | O_NOCTTY);
        if (fd >= 0 && flock(fd, LOCK_EX) == 0 && write(ready[1], "x", 1) == 1) pause();
        _exit(1);
    }
    char x;
    ASSERT_EQ(read(ready[0], &x, 1), 1);
    EXPECT_FALSE(available(4));
    kill(holder, SIGTERM);
    waitpid(holder, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
}

TEST(SerialLibrary, LowLevelCommandsOverThePty) {
    UnitProcess unit({"--pty"});
    SerialRig rig("COM3=" + unit.path() + "\n");
    std::string reply, error;
    EXPECT_TRUE(rig.ll(0, "", reply, error)) << error;
    EXPECT_FALSE(rig.ll(4, "", reply, error));
    EXPECT_EQ(error, "Cannot reset: the port was not opened");
    EXPECT_TRUE(rig.ll(2, "Port=3\n\rBaud=19200", reply, error)) << error;
    EXPECT_TRUE(rig.ll(4, "", reply, error)) << error;
    EXPECT_TRUE(rig.ll(0x85, std::string("\x11\x06", 2), reply, error)) << error;
    EXPECT_EQ(reply, "\x06");
    EXPECT_TRUE(rig.ll(7, "", reply, error)) << error;
    ASSERT_GE(reply.size(), 5u);
    EXPECT_EQ(static_cast<uint8_t>(reply[2]), 0x91);
    EXPECT_TRUE(rig.ll(5, std::string("\x10", 1), reply, error)) << error;
    EXPECT_NE(reply, "\x06") << "sent at 19200 to a unit at 115200: corrupted, not acknowledged";
    EXPECT_TRUE(rig.ll(2, "Port=3\n\rBaud=115200", reply, error)) << error;
    EXPECT_TRUE(rig.ll(5, std::string("\x10", 1), reply, error)) << error;
    EXPECT_EQ(reply, "\x06") << "the unit answers at its new rate";
    EXPECT_TRUE(rig.ll(3, "", reply, error)) << error;
    EXPECT_TRUE(rig.ll(1, "", reply, error)) << error;
}

// Every program file of the download table (gpasm HEX and gplink COFF for each part, a zulc HEX with
// its comment line) downloaded through the serial build to the modelled part and read back by an upload:
// the same memory image, listed alike by gpdasm. zulunit holds one part, so one unit a part.
TEST(SerialLibrary, DownloadsEveryProgramFileAndUploadsItsImage) {
    std::string part;
    std::unique_ptr<UnitProcess> unit;
    std::unique_ptr<SerialRig> rig;
    for (const DownloadCase& c : downloadCases()) {
        if (c.part != part) {
            rig.reset();
            unit = std::make_unique<UnitProcess>(std::vector<std::string>{"--pty", "--part", c.part});
            rig = std::make_unique<SerialRig>("COM3=" + unit->path() + "\n");
            part = c.part;
            std::string message;
            ASSERT_TRUE(rig->establish(message)) << c.part << ": " << message;
        }
        zul::testing::TempFolder folder;
        checkDownloadAndUploadThrough(c, folder.path(), rig->lib);
    }
}

// A unit lost in the middle of a download and of a run: the line hangs up, and the call ends with a
// reason within about 2 s (the run with the user stream on, where no poll of the run state goes out).
TEST(SerialLibrary, ALostUnitEndsADownloadAndARunWithinTwoSeconds) {
    zul::testing::TempFolder folder;
    std::unique_ptr<SerialRig> rig;
    zul::drv::testing::checkLostUnit(
        Library::serial(),
        [](const std::string& part, bool pace) {
            std::vector<std::string> arguments{"--pty", "--part", part};
            if (pace) arguments.push_back("--pace");
            return arguments;
        },
        [&](UnitProcess& unit, std::string& message) {
            rig.reset();
            rig = std::make_unique<SerialRig>("COM3=" + unit.path() + "\n");
            return rig->establish(message);
        },
        folder.path());
}

// The production tests through the serial build, against the unit and its test fixture on two
// pseudo-terminals (the fixture on COM2, where it is without a TVKS.INI beside the host). Tests 3 and
// 4 drive RTS and read CTS of the session's COM port, which a pseudo-terminal does not carry: the RTS
// change is kept without reaching port B, and reading CTS fails with the port's own text.
TEST(SerialLibrary, ProductionTestsAgainstTheUnitAndItsFixture) {
    struct Result {
        bool ok;
        std::string error, version;
        uint8_t current, analog0, analog1;
    };
    const std::string faultFile = settingsFolder() + "fixture-faults.txt";
    writeFile(faultFile, "fixturewrong 1\nfixturecurrent 128\n");
    for (const bool faulty : {false, true}) {
        SCOPED_TRACE(faulty ? "faulty fixture" : "good fixture");
        std::vector<std::string> arguments{"--pty", "--fixture"};
        if (faulty) arguments.insert(arguments.end(), {"--faults", faultFile});
        UnitProcess unit(arguments);
        std::string fixture;
        for (const std::string& line : unit.events())
            if (line.rfind("fixture ", 0) == 0) fixture = line.substr(8);
        ASSERT_FALSE(fixture.empty());
        SerialRig rig("COM2=" + fixture + "\nCOM3=" + unit.path() + "\n");
        std::string message;
        ASSERT_TRUE(rig.establish(message)) << message;
        auto run = [&](uint8_t test) {
            TDbgShortString version{}, err{};
            Result r{};
            r.ok = rig.lib.entry<decltype(DBG_TEST_PRODUCTION)>("DBG_TEST_PRODUCTION")(
                       test, 0x40, version, 255, &r.current, &r.analog0, &r.analog1, err, 255) != 0;
            r.error = text(err);
            r.version = text(version);
            return r;
        };
        if (!faulty) {
            Result r = run(1);
            EXPECT_TRUE(r.ok) << r.error;
            r = run(2);
            EXPECT_TRUE(r.ok) << r.error;
            EXPECT_EQ(r.version, "1.25");
            r = run(3);
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.error, "B4 did not reflect RTS when set high");
            r = run(4);
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.error, "Could not get COM port state");
            r = run(5);
            EXPECT_TRUE(r.ok) << r.error;
            r = run(6);
            EXPECT_TRUE(r.ok) << r.error;
            EXPECT_EQ(r.analog0, 0xBF);
            r = run(7);
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.error, "Analog input 1 (0) was not in range");
            r = run(8);
            EXPECT_TRUE(r.ok) << r.error;
            EXPECT_EQ(r.current, 58);
        } else {
            Result r = run(5);
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.error,
                      "The test fixture provided an incorrect response: *HLUH for test #0 the response should have "
                      "been *HLUL rev2");
            r = run(8);
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.error, "The current(C=128 1238 ma) is not in range");
            EXPECT_EQ(r.current, 0xD6);
        }
        // the session is still there after the tests
        TDbgShortString err{};
        uint8_t revision = 0;
        EXPECT_TRUE(rig.lib.entry<decltype(DBG_READ_REVISION)>("DBG_READ_REVISION")(&revision, err, 255)) << text(err);
    }
}

// A unit program with MC firmware: the serial build finds it through the MC rate handshake.
TEST(SerialLibrary, EstablishesAUnitWithMcFirmware) {
    UnitProcess unit({"--pty", "--mc"});
    SerialRig rig("COM3=" + unit.path() + "\n");
    std::string message;
    ASSERT_TRUE(rig.establish(message)) << message;
    auto options = std::make_unique<TDbgOptionList>();
    int32_t count = 0;
    ASSERT_TRUE(rig.lib.entry<decltype(DBG_GET_OPTIONS)>("DBG_GET_OPTIONS")(options.get(), &count));
    ASSERT_GE(count, 2);
    EXPECT_EQ(text(options->slots[0]), "ICD F/W;SR;;MC 2.05;The version of the firmware in the ICD unit");
    EXPECT_EQ(text(options->slots[1]).substr(0, 15), "Processor;SR;;;");
}

// A firmware update of a unit with MC firmware through the serial build, in real time: "booload.hex"
// from the host program's folder over MC, an establishment that finds the boot loader, then the
// maker's file over ZUL; the unit ends on ZUL firmware.
TEST(SerialLibrary, UpdatesAUnitWithMcFirmwareToZulFirmware) {
    using zul::drv::testing::HostFolder;
    if (HostFolder().empty()) {
        EXPECT_EQ(zul::drv::testing::RunAsHostInAFolderOfItsOwn(), 0);
        return;
    }
    UnitProcess unit({"--pty", "--mc"});
    SerialRig rig("COM3=" + unit.path() + "\n");
    std::string message;
    ASSERT_TRUE(rig.establish(message)) << message;
    std::ofstream(HostFolder() + "booload.hex")
        << "; SWITCH_CODE_START = 0x0F00\n; SWITCH_CODE_LENGTH = 0x0010\n:0400000001200230A9\n:00000001FF\n";
    const std::string maker = settingsFolder() + "tvks.hex";
    writeFile(maker, ":040000001122334452\n:00000001FF\n; TVK firmware for the PIC16F876A\n");
    TDbgShortString fileName{}, err{};
    put(fileName, maker);
    ASSERT_TRUE(rig.lib.entry<decltype(DBG_UPDATE_FIRMWARE)>("DBG_UPDATE_FIRMWARE")(fileName, nullptr, err, 255))
        << text(err);
    const std::vector<std::string> events = unit.events();
    EXPECT_NE(std::find(events.begin(), events.end(), "firmware 0000 11223344"), events.end())
        << "the maker's file went in over the boot loader";

    ASSERT_TRUE(rig.establish(message)) << message;
    auto options = std::make_unique<TDbgOptionList>();
    int32_t count = 0;
    ASSERT_TRUE(rig.lib.entry<decltype(DBG_GET_OPTIONS)>("DBG_GET_OPTIONS")(options.get(), &count));
    ASSERT_GE(count, 1);
    EXPECT_EQ(text(options->slots[0]), "ICD F/W;SR;;ZUL 1.25;The version of the firmware in the ICD unit");
}
