// The MC (ICD-1) firmware protocol against the emulated unit running MC firmware, on a virtual clock:
// the rate handshake, echo and reply words, a target programmed through the MC target writes (one
// start for contiguous blocks, a restart at a gap, data EEPROM bytes as 0x80bb answered 0x3Fbb), and a
// firmware reload into the unit's memory with the switch code last; a file without its switch code is
// an error, not a success that wrote nothing.
#include "Chip.h"
#include "DriverBuild.h"
#include "HexImage.h"
#include "IcdExceptions.h"
#include "SessionRig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace zul::drv::testing {
namespace {

struct McRig {
    SessionRig rig{false};
    Session& s = rig.session();
    McRig() {
        rig.unit->mcFirmware = true;
        s.link.UseTransport(s.transportFactory());
        s.link.Transport()->SetBaudRate(19200);
        EXPECT_TRUE(s.link.Transport()->OpenByIndex(0));
    }
    emu::EmulatedUnit& unit() { return *rig.unit; }
    std::string message(const std::function<void()>& f) {
        try {
            f();
        } catch (const EICDException& e) {
            return e.Message();
        }
        return "no error";
    }
};

TEST(McProtocol, RateHandshakeAndWords) {
    McRig r;
    r.s.link.mc.ChangeBaud(57600);
    EXPECT_EQ(r.unit().baud, 57600);
    EXPECT_EQ(r.s.link.Transport()->BaudRate(), 57600);
    EXPECT_EQ(r.s.link.mc.FirmwareVersion(), 0x0205);
    // No answer at 38400: five tries of 50 ms, then the old rate again.
    const uint64_t before = r.rig.clock->nowMs();
    EXPECT_EQ(r.message([&] { r.s.link.mc.ChangeBaud(38400); }), "No response");
    EXPECT_GE(r.rig.clock->nowMs() - before, 250u);
    EXPECT_EQ(r.s.link.Transport()->BaudRate(), 57600);

    r.s.link.mc.InitIcd(500);
    EXPECT_EQ(r.message([&] { r.s.link.mc.ExpectEcho(0x1234); }), "The response ffff did not match 1234");
    r.unit().faults.silent = true;
    EXPECT_EQ(r.message([&] { r.s.link.mc.InitIcd(500); }),
              "Could not initialize ICD: The ICD did not respond to a MC command 6300");
    // the wire form of one command
    r.unit().faults.silent = false;
    r.rig.pipe->written.clear();
    r.s.link.mc.ExpectEcho(0x6300);
    EXPECT_EQ(r.rig.pipe->written, "$6300\r$");
}

// The RTS handshake of the MC firmware: the unit sends a byte only while RTS is low and waits for RTS
// to go high again before its next byte. The driver's reads toggle RTS around each byte; a reader that
// does not gets nothing, or one byte of a word.
TEST(McProtocol, TheUnitSendsEachByteOnlyOnTheRtsHandshake) {
    VirtualClock clock;
    struct Case {
        const char* what;
        bool rtsWired;
        std::vector<int> rts;  // RTS levels set after the command, one TakeDue after each (-1: no change)
        std::vector<std::string> taken;
    };
    const std::vector<Case> cases{
        {"RTS held high: nothing", true, {1, -1, -1}, {"", "", ""}},
        {"RTS lowered once: only the first byte", true, {0, -1, 0}, {"\x63", "", ""}},
        {"lowered, raised, lowered: the word", true, {0, 1, 0, -1}, {"\x63", "", std::string(1, '\0'), ""}},
        {"no RTS on the line: at once", false, {-1}, {std::string("\x63\0", 2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        emu::EmulatedUnit unit(clock);
        unit.mcFirmware = true;
        unit.rtsWired = c.rtsWired;
        unit.SetDtr(false);
        unit.SetDtr(true);
        unit.SetRts(true);
        unit.FromPc("$6300\r", 19200);
        for (size_t i = 0; i < c.rts.size(); ++i) {
            if (c.rts[i] >= 0) unit.SetRts(c.rts[i] != 0);
            EXPECT_EQ(unit.TakeDue(19200), c.taken[i]) << "step " << i;
        }
    }

    // The driver side: its reads get the whole reply only because they toggle RTS; a reader that keeps
    // RTS high times out with the reply still held in the unit.
    McRig r;
    EXPECT_EQ(r.s.link.mc.Command(0x7F00), 0x0205);
    r.s.link.Transport()->SetRTS(true);
    r.s.link.Transport()->WriteBytes("$7f00\r");
    const uint64_t before = r.rig.clock->nowMs();
    while (r.rig.clock->nowMs() - before < 200) {
        EXPECT_EQ(r.s.link.Transport()->BytesAvailable(1), 0u);
        r.rig.clock->sleepMs(10);
    }
    EXPECT_EQ(r.s.link.mc.ReadWord(100), 0x0205) << "the held reply, fetched with the handshake";
}

TEST(McProtocol, TargetProgrammedThroughTheMcWrites) {
    McRig r;
    const std::string hex =
        gpasmHex(r.rig.folder.path(), "t",
                 " list p=16f84a\n __config 0x3FF1\n org 0\n"
                 " movlw 1\n movlw 2\n movlw 3\n movlw 4\n movlw 5\n movlw 6\n movlw 7\n movlw 8\n"
                 " movlw 9\n movlw 0x10\n org 0x100\n goto 0x100\n org 0x2100\n de 0x5A, 0x11\n end\n");
    ASSERT_FALSE(hex.empty());
    auto chip = std::make_shared<TFMCTARGET>();
    chip->Attach(&r.s.chipContext);
    std::string information, message;
    ASSERT_TRUE(chip->LoadHexFile(hex, information, message)) << message;
    chip->ProgramAll(Progress{}, false, false);

    const std::map<uint32_t, uint16_t> program{{0, 0x3001}, {1, 0x3002}, {2, 0x3003},    {3, 0x3004},
                                               {4, 0x3005}, {5, 0x3006}, {6, 0x3007},    {7, 0x3008},
                                               {8, 0x3009}, {9, 0x3010}, {0x100, 0x2900}};
    EXPECT_EQ(r.unit().mcTargetProgram, program) << "the configuration word is not sent";
    EXPECT_EQ(r.unit().mcTargetData, (std::map<uint32_t, uint8_t>{{0, 0x5A}, {1, 0x11}}));
    // data first; the program's two records at 0 as one run, a restart at the gap, a finish at the end
    std::vector<uint16_t> starts;
    for (uint16_t w : r.unit().mcCommands)
        if ((w & 0xE000) == 0x2000) starts.push_back(w);
    EXPECT_EQ(starts, (std::vector<uint16_t>{0x2000, 0x2000, 0x2100}));
    const auto& c = r.unit().mcCommands;
    EXPECT_NE(std::find(c.begin(), c.end(), 0x805A), c.end());
    EXPECT_EQ(c.back(), 0x7001);
    EXPECT_EQ(c.front(), 0x7000) << "the data write starts first";
}

TEST(McProtocol, FirmwareReloadWritesTheSwitchCodeLast) {
    McRig r;
    auto firmware = [&](const std::string& name, bool withSwitch) {
        const std::string path = r.rig.folder / name;
        std::ofstream out(path);
        if (withSwitch) out << "; SWITCH_CODE_START = 0x0010\n; SWITCH_CODE_LENGTH = 0x0008\n";
        // words 0x0000-0x0003 and the switch code at 0x0010-0x0011
        out << ":0800000001002002300340045E\n:04002000AA00BB0077\n:00000001FF\n";
        return path;
    };
    {
        auto chip = std::make_shared<TFMCICD>();
        chip->Attach(&r.s.chipContext);
        std::string information, message;
        ASSERT_TRUE(chip->LoadHexFile(firmware("fw.hex", true), information, message)) << message;
        EXPECT_EQ(chip->SwitchCodeStart, 0x10);
        EXPECT_EQ(chip->SwitchCodeLength, 8);
        chip->ProgramAll(Progress{}, true, true);
        EXPECT_EQ(r.unit().mcUnitMemory,
                  (std::map<uint32_t, uint16_t>{
                      {0, 0x0001}, {1, 0x0220}, {2, 0x0330}, {3, 0x0440}, {0x10, 0x00AA}, {0x11, 0x00BB}}));
        std::vector<uint16_t> starts;
        for (uint16_t w : r.unit().mcCommands)
            if ((w & 0xE000) == 0x4000) starts.push_back(w);
        EXPECT_EQ(starts, (std::vector<uint16_t>{0x4000, 0x4010}));
        EXPECT_EQ(r.unit().mcCommands.back(), 0x6308);
    }
    r.unit().mcUnitMemory.clear();
    auto chip = std::make_shared<TFMCICD>();
    chip->Attach(&r.s.chipContext);
    std::string information, message;
    ASSERT_TRUE(chip->LoadHexFile(firmware("plain.hex", false), information, message)) << message;
    EXPECT_EQ(r.message([&] { chip->ProgramAll(Progress{}, true, true); }),
              "The firmware file names no switch code (SWITCH_CODE_LENGTH): nothing was written");
    EXPECT_TRUE(r.unit().mcUnitMemory.empty());
}

// The serial build with a unit that runs MC firmware: establishment finds it, a download programs the
// target over MC, and a maker's firmware file goes in over the boot loader: "booload.hex" from the host
// program's folder over MC, an establishment that now finds the boot loader, then the file over ZUL.
struct McSerialRig {
    SessionRig rig{false};
    Session& s = rig.session();
    std::string hostFolder = rig.folder / "host";
    McSerialRig() {
        rig.unit->mcFirmware = true;
        s.transportFactory = [this] {
            auto p = std::make_unique<zul::emu::PipeTransport>(*rig.unit);
            p->deviceIndex = 3;
            rig.pipe = p.get();
            return p;
        };
        InstallSerialBuild(s, [](int n) { return n == 3; });
        std::filesystem::create_directories(hostFolder);
        s.app.SetExeName(hostFolder + "/icd");
    }
    bool establish(std::string& message) {
        const std::string path = rig.folder.writeFile("settings.ini", "[TVK-SERIAL]\nPORT=Com3\nBAUD_RATE=57600\n");
        TDbgShortString settings{}, err{};
        WriteShortString(settings, path, 255);
        const bool ok = DBG_ESTABLISH_COMMUNICATION(settings, err, 255) != 0;
        message = ReadShortString(err);
        return ok;
    }
    bool update(const std::string& file, std::string& message) {
        TDbgShortString name{}, err{};
        WriteShortString(name, file, 255);
        const bool ok = DBG_UPDATE_FIRMWARE(name, nullptr, err, 255) != 0;
        message = ReadShortString(err);
        return ok;
    }
};

TEST(McProtocol, SerialBuildEstablishesDownloadsAndReloadsAnMcUnit) {
    McSerialRig r;
    std::string message;
    ASSERT_TRUE(r.establish(message)) << message;
    EXPECT_EQ(r.s.link.FirmwareType, 0);
    EXPECT_EQ(r.s.state.FirmwareText, "MC 2.05");
    EXPECT_EQ(r.s.state.ProcessorText, "");

    const std::string hex =
        gpasmHex(r.rig.folder.path(), "d", " list p=16f84a\n org 0\n movlw 0x42\n goto 0\n org 0x2100\n de 7\n end\n");
    TDbgShortString file{}, err{};
    WriteShortString(file, hex, 255);
    uint8_t debugMode = 1;
    ASSERT_TRUE(DBG_DOWNLOAD_TO_TARGET(file, &debugMode, nullptr, err, 255)) << ReadShortString(err);
    EXPECT_EQ(debugMode, 0) << "no debugging through MC firmware";
    EXPECT_EQ(r.rig.unit->mcTargetProgram, (std::map<uint32_t, uint16_t>{{0, 0x3042}, {1, 0x2800}}));
    EXPECT_EQ(r.rig.unit->mcTargetData, (std::map<uint32_t, uint8_t>{{0, 7}}));

    // A maker's file ends with a comment line.
    const std::string maker =
        r.rig.folder.writeFile("tvku.hex", ":040000001122334452\n:00000001FF\n; TVK firmware for the PIC16F876A\n");
    EXPECT_FALSE(r.update(maker, message));
    EXPECT_EQ(message, "Could not open file: " + r.hostFolder + "/booload.hex");
    EXPECT_TRUE(r.rig.unit->mcUnitMemory.empty());

    r.rig.folder.writeFile(
        "host/booload.hex",
        "; SWITCH_CODE_START = 0x0F00\n; SWITCH_CODE_LENGTH = 0x0010\n:0400000001200230A9\n:00000001FF\n");
    ASSERT_TRUE(r.update(maker, message)) << message;
    EXPECT_EQ(r.rig.unit->mcUnitMemory, (std::map<uint32_t, uint16_t>{{0, 0x2001}, {1, 0x3002}})) << "the boot loader";
    EXPECT_EQ(r.s.link.FirmwareType, 2) << "the establishment in between found the boot loader";
    ASSERT_EQ(r.rig.unit->firmwareBlocks.size(), 1u);
    EXPECT_EQ(r.rig.unit->firmwareBlocks[0], (std::pair<uint32_t, Bytes>{0, Bytes("\x11\x22\x33\x44", 4)}));
    ASSERT_TRUE(r.establish(message)) << message;
    EXPECT_EQ(r.s.link.FirmwareType, 1);
    EXPECT_EQ(r.s.state.FirmwareText, "ZUL 1.25");
}

// The USB build reports a unit with MC firmware as not answering, keeps the link, and still programs
// a target over MC.
TEST(McProtocol, UsbBuildDownloadsOverMcAfterTheProbe) {
    SessionRig rig(false);
    rig.unit->mcFirmware = true;
    std::string message;
    EXPECT_FALSE(rig.establish(message));
    EXPECT_EQ(message, "No response from icd");
    EXPECT_EQ(rig.session().link.FirmwareType, 0);
    const std::string hex = gpasmHex(rig.folder.path(), "u", " list p=16f84a\n org 0\n movlw 0x42\n end\n");
    TDbgShortString file{}, err{};
    WriteShortString(file, hex, 255);
    uint8_t debugMode = 0;
    ASSERT_TRUE(DBG_DOWNLOAD_TO_TARGET(file, &debugMode, nullptr, err, 255)) << ReadShortString(err);
    EXPECT_EQ(rig.unit->mcTargetProgram, (std::map<uint32_t, uint16_t>{{0, 0x3042}}));
}

}  // namespace
}  // namespace zul::drv::testing
