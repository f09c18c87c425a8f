// Debugging through the emulated unit, whose target program runs in gpsim's simulator library: a
// debug download, reset, single steps and RAM checked against gpsim run on its own on the same HEX,
// hardware and flash breakpoints, stop from the host's idle procedure, RAM writes, the valid-RAM map,
// the mirrored call stack, the target clock, and the run loop's frame handling.
#include "Chip.h"
#include "DriverFixture.h"
#include "HexFile.h"
#include "SessionRig.h"

#include "Gpsim.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

namespace zul::drv::testing {
namespace {

const std::string kDevicesDat = std::string(ZUL_STAGE_DIR) + "/utils/devices.dat";
const std::string kData = std::string(ZUL_SOURCE_DIR) + "/driver/tests/data/";

std::string text(const uint8_t* s) { return ReadShortString(s); }

// A gpasm program on the 16F877A with DEBUG on: 0x31 += 0x30 and a call, forever.
const char kLoop877A[] = R"( list p=16f877a
 __config 0x373A
 org 0
 nop
 movlw 0x07
 movwf 0x30
 clrf 0x31
loop: movf 0x30,w
 addwf 0x31,f
 call sub
 goto loop
sub: incf 0x32,f
 return
 end
)";

struct DebugRig {
    SessionRig rig{false};
    DeviceDatabase db{kDevicesDat};
    DEVICE_RECORD record;

    explicit DebugRig(const std::string& part) {
        SessionRig::setDirectory(kDevicesDat);
        EXPECT_TRUE(db.FindDeviceRecord(part, record)) << part;
        rig.unit->socket.emplace(emu::TargetPart::FromRecord(record, db, 3));
        std::string msg;
        EXPECT_TRUE(rig.establish(msg)) << msg;
    }
    emu::EmulatedUnit& unit() { return *rig.unit; }
    std::shared_ptr<TDebugCapable> chip() {
        return std::dynamic_pointer_cast<TDebugCapable>(rig.session().chips.CurrentChip());
    }

    std::string assemble(const std::string& source) {
        rig.folder.writeFile("prog.asm", source);
        zul::testing::runTool({"gpasm", "-q", "prog.asm"}, rig.folder.path(), std::chrono::seconds(60));
        return rig.folder / "prog.hex";
    }
    // A debug download and a reset into the debugger.
    void start(const std::string& file) {
        TDbgShortString name{}, e{};
        WriteShortString(name, file, 255);
        uint8_t mode = 1;
        ASSERT_TRUE(DBG_DOWNLOAD_TO_TARGET(name, &mode, nullptr, e, 255)) << text(e);
        ASSERT_EQ(mode, 1);
        ASSERT_TRUE(DBG_RESET(e, 255)) << text(e);
        ASSERT_NE(unit().Simulated(), nullptr);
    }
    std::pair<int32_t, uint8_t> step() {
        TDbgShortString e{};
        int32_t pc = -1;
        uint8_t w = 0;
        EXPECT_TRUE(DBG_STEP(&pc, &w, 0, e, 255)) << text(e);
        return {pc, w};
    }
    // DBG_GO1; reason, pc.
    std::pair<uint8_t, int32_t> go(uint8_t userStream = 1, bool* ok = nullptr, std::string* err = nullptr) {
        TDbgShortString e{};
        int32_t pc = -1;
        uint8_t w = 0, reason = 9;
        const bool result = DBG_GO1(&pc, &w, &reason, e, 255, userStream) != 0;
        if (ok)
            *ok = result;
        else
            EXPECT_TRUE(result) << text(e);
        if (err) *err = text(e);
        return {reason, pc};
    }
    bool setBreak(int32_t address, std::string& err) {
        TDbgShortString e{};
        const bool ok = DBG_SET_BREAK(address, e, 255) != 0;
        err = text(e);
        return ok;
    }
    bool clearBreak(int32_t address, std::string& err) {
        TDbgShortString e{};
        const bool ok = DBG_CLEAR_BREAK(address, e, 255) != 0;
        err = text(e);
        return ok;
    }
    Bytes readRam(uint16_t address, uint16_t count) {
        TDbgShortString e{};
        Bytes b(count, '\x55');
        EXPECT_TRUE(DBG_READ_RAM(address, count, b.data(), e, 255)) << text(e);
        return b;
    }
    std::vector<uint8_t> validRam(uint16_t address, uint16_t count) {
        TDbgShortString e{};
        std::vector<uint8_t> flags(count, 0x55);
        EXPECT_TRUE(DBG_VALID_RAM(address, count, flags.data(), e, 255)) << text(e);
        return flags;
    }
};

// gpsim on its own: n single steps with the PC and W after each, then its register dump.
struct Standalone {
    std::vector<std::pair<int32_t, uint8_t>> steps;
    zul::testing::SimResult dump;
};

Standalone runStandalone(const std::string& hex, const std::string& part, int n,
                         const zul::testing::TempFolder& folder) {
    std::ostringstream script;
    for (int i = 0; i < n; ++i) script << "step\npc\nW\n";
    script << "echo ===\ndump r\nquit\n";
    zul::testing::writeTextFile(folder / "steps.stc", script.str());
    const zul::testing::ToolRun run = zul::testing::runTool({"gpsim", "-i", "-p", part, "-c", "steps.stc", hex},
                                                            folder.path(), std::chrono::seconds(120));
    Standalone s;
    const std::string before = run.output.substr(0, run.output.find("===\n"));
    std::regex pcLine(R"(pc = 0x([0-9a-fA-F]+)\s*\nW = 0x([0-9a-fA-F]+))");
    for (auto it = std::sregex_iterator(before.begin(), before.end(), pcLine); it != std::sregex_iterator(); ++it)
        s.steps.push_back({static_cast<int32_t>(std::stoul((*it)[1], nullptr, 16)),
                           static_cast<uint8_t>(std::stoul((*it)[2], nullptr, 16))});
    s.dump = zul::testing::SimResult::parse(run.output.substr(run.output.find("===\n")), "", "txreg");
    return s;
}

struct ProgramCase {
    const char* name;
    const char* part;  // devices.dat
    const char* gpsimPart;
    std::string hex;  // empty: kLoop877A through gpasm
    uint16_t ramEnd;  // the data space
};

// --- steps and RAM against gpsim on its own ---

TEST(Debugging, StepsAndRamFollowGpsimRunOnItsOwn) {
    const ProgramCase cases[] = {
        {"zulc 16F877A", "PIC16F877A", "p16f877a", kData + "zulc-debug-16f877a.hex", 0x200},
        {"zulc 18F452", "PIC18F452", "p18f452", kData + "zulc-debug-18f452.hex", 0x1000},
        {"gpasm 16F877A", "PIC16F877A", "p16f877a", "", 0x200},
    };
    for (const ProgramCase& c : cases) {
        SCOPED_TRACE(c.name);
        DebugRig r(c.part);
        const std::string hex = c.hex.empty() ? r.assemble(kLoop877A) : c.hex;
        r.start(hex);
        const int n = 60;
        std::vector<std::pair<int32_t, uint8_t>> steps;
        for (int i = 0; i < n; ++i) steps.push_back(r.step());
        const Standalone oracle = runStandalone(hex, c.gpsimPart, n, r.rig.folder);
        ASSERT_EQ(oracle.steps.size(), static_cast<size_t>(n));
        EXPECT_EQ(steps, oracle.steps);

        const Bytes ram = r.readRam(0, c.ramEnd);
        const std::vector<uint8_t> valid = r.validRam(0, c.ramEnd);
        auto chip = r.chip();
        ASSERT_TRUE(chip);
        int compared = 0;
        for (uint16_t a = 0; a < c.ramEnd; ++a) {
            const std::optional<uint8_t> shown = oracle.dump.tryRam(a);
            const bool executive = chip->Aliases.IsBlackout(a);
            // the valid map marks exactly the registers gpsim shows, less the executive's own RAM
            EXPECT_EQ(valid[a], shown && !executive ? 1 : 0) << std::hex << a;
            if (shown && !executive && chip->Aliases.IsPcl(a)) {
                // the PCL reads as the stop address; gpsim shows the fetch address after it
                EXPECT_EQ(static_cast<uint8_t>(ram[a]), static_cast<uint8_t>(steps.back().first)) << std::hex << a;
            } else if (shown && !executive) {
                EXPECT_EQ(static_cast<uint8_t>(ram[a]), *shown) << std::hex << a;
                ++compared;
            } else {
                EXPECT_EQ(ram[a], 0) << std::hex << a;
            }
        }
        EXPECT_GT(compared, 300);
    }
}

// --- breakpoints, run and stop ---

struct RunCase {
    const char* name;
    const char* part;
    std::string hex;
    int32_t breakAt;  // an instruction of inner(), called from outer(), called from main()
    int32_t next;     // the instruction after it
    int32_t innerEntry, outerEntry;
    int32_t otherBreak;
};

const RunCase kRunCases[] = {
    {"zulc 16F877A", "PIC16F877A", kData + "zulc-debug-16f877a.hex", 0x005, 0x006, 0x004, 0x008, 0x020},
    {"zulc 18F452", "PIC18F452", kData + "zulc-debug-18f452.hex", 0x0006, 0x0008, 0x0004, 0x000C, 0x0038},
};

std::vector<uint32_t> readStack(std::string& err, bool& ok) {
    TDbgShortString e{};
    int16_t count = -1;
    uint32_t entries[32];
    std::fill(std::begin(entries), std::end(entries), 0xDEADBEEF);
    ok = DBG_READ_STACK(&count, entries, e, 255) != 0;
    err = text(e);
    if (!ok || count < 0 || count > 32) return {};
    return std::vector<uint32_t>(entries, entries + count);
}

TEST(Debugging, HardwareBreakHaltsAfterTheInstructionAndStopEndsARun) {
    for (const RunCase& c : kRunCases) {
        SCOPED_TRACE(c.name);
        DebugRig r(c.part);
        r.start(c.hex);
        std::string err;
        ASSERT_TRUE(r.setBreak(c.breakAt, err)) << err;
        EXPECT_FALSE(r.setBreak(c.otherBreak, err));
        EXPECT_EQ(err, "The target chip does not support more than 1 breakpoints");
        for (uint8_t stream : {1, 0, 1}) {
            SCOPED_TRACE(int(stream));
            TDbgShortString e{};
            int32_t pc = -1;
            uint8_t w = 0, reason = 9;
            ASSERT_TRUE(DBG_GO1(&pc, &w, &reason, e, 255, stream)) << text(e);
            EXPECT_EQ(reason, 1);
            EXPECT_EQ(pc, c.next);
            EXPECT_EQ(w, r.unit().Simulated()->W());
            // inside inner(), called from outer(): the return addresses gpsim's stack holds
            bool ok = false;
            const std::vector<uint32_t> stack = readStack(err, ok);
            ASSERT_TRUE(ok) << err;
            if (stream == 1) {
                EXPECT_EQ(stack, r.unit().Simulated()->ReturnStack());
                EXPECT_EQ(stack.size(), 2u);
            }
        }
        ASSERT_TRUE(r.clearBreak(c.breakAt, err)) << err;
        EXPECT_FALSE(r.clearBreak(c.breakAt, err));
        char hex[16];
        std::snprintf(hex, sizeof hex, "%.8X", static_cast<unsigned>(c.breakAt));
        EXPECT_EQ(err, std::string("Could not remove, breakpoint address: ") + hex + " was not set");

        // The host stops a run from its idle procedure; the stack may be read meanwhile, from the
        // mirror and without a link check.
        for (uint8_t stream : {1, 0}) {
            SCOPED_TRACE(int(stream));
            int idles = 0;
            bool stackOk = false;
            onIdle = [&] {
                if (++idles == 200) {
                    std::string e2;
                    readStack(e2, stackOk);
                    TDbgShortString e{};
                    EXPECT_TRUE(DBG_STOP(e, 255)) << text(e);
                }
            };
            r.unit().framesRun.clear();
            TDbgShortString e{};
            int32_t pc = -1;
            uint8_t w = 0, reason = 9;
            ASSERT_TRUE(DBG_GO1(&pc, &w, &reason, e, 255, stream)) << text(e);
            onIdle = nullptr;
            EXPECT_EQ(reason, 0);
            EXPECT_EQ(static_cast<uint32_t>(pc), r.unit().Simulated()->Pc());
            EXPECT_TRUE(stackOk);
            size_t run = 0;
            for (size_t i = 0; i < r.unit().framesRun.size(); ++i)
                if (static_cast<uint8_t>(r.unit().framesRun[i][0]) == 0x54) run = i;
            for (size_t i = run; i < r.unit().framesRun.size(); ++i)
                EXPECT_NE(static_cast<uint8_t>(r.unit().framesRun[i][0]), 0x10) << "a link check during the run";
        }
    }
}

TEST(Debugging, FlashBreaksTakeManyHaltAtTheWordAndLeaveTheImageWhenRemoved) {
    for (const RunCase& c : kRunCases) {
        SCOPED_TRACE(c.name);
        DebugRig r(c.part);
        r.start(c.hex);
        TDbgShortString e{};
        ASSERT_TRUE(DBG_SET_BREAK_MODE(1, e, 255)) << text(e);
        std::string err;
        for (int32_t a : {c.outerEntry, c.innerEntry, c.otherBreak}) ASSERT_TRUE(r.setBreak(a, err)) << err;
        EXPECT_FALSE(r.setBreak(c.innerEntry, err));
        char hex[16];
        std::snprintf(hex, sizeof hex, "%.8x", static_cast<unsigned>(c.innerEntry));
        EXPECT_EQ(err, std::string("Could not add breakpoint address: ") + hex + " it is already set");
        ASSERT_TRUE(DBG_RESET(e, 255)) << text(e);
        // main's start, then outer, then inner twice, then outer's second call: the PC at the break
        // word each time
        const int32_t expected[] = {c.otherBreak, c.outerEntry, c.innerEntry, c.innerEntry, c.outerEntry};
        for (int32_t want : expected) {
            const auto [reason, pc] = r.go();
            EXPECT_EQ(reason, 1);
            EXPECT_EQ(pc, want);
        }
        const bool pic18 = std::string(c.part) == "PIC18F452";
        // The part's memory holds the break words while they are set, the program's words after.
        auto romWord = [&](int32_t address) {
            uint8_t b[2] = {0, 0};
            EXPECT_TRUE(DBG_READ_ROM(0, address, 1, b, e, 255)) << text(e);
            return static_cast<uint16_t>(b[0] | b[1] << 8);
        };
        EXPECT_EQ(romWord(c.innerEntry), pic18 ? 0x00E0 : 0x0061);
        ASSERT_TRUE(r.clearBreak(-1, err)) << err;
        EXPECT_TRUE(r.chip()->Breakpoints.Items.empty());
        EXPECT_EQ(r.chip()->BreakStyle, 0);
        THEXLoader loader;
        ASSERT_TRUE(loader.Open(c.hex));
        memdata block;
        int compared = 0;
        while (loader.NextBlock(block) && !block.Data.empty()) {
            if (block.Address >= (pic18 ? 0x200000 : 0x4000)) continue;
            Bytes back(block.Data.size(), '\0');
            ASSERT_TRUE(DBG_READ_ROM(0, pic18 ? block.Address : block.Address / 2,
                                     static_cast<int32_t>(block.Data.size() / 2), back.data(), e, 255))
                << text(e);
            EXPECT_EQ(back, block.Data) << std::hex << block.Address;
            ++compared;
        }
        EXPECT_GT(compared, 2);
    }
}

TEST(Debugging, RamWritesChangeWhatTheProgramComputesNext) {
    DebugRig r("PIC16F877A");
    r.start(r.assemble(kLoop877A));
    for (int i = 0; i < 4; ++i) r.step();  // at loop: 0x30 = 7, 0x31 = 0
    TDbgShortString e{};
    const uint8_t value = 0x23;
    ASSERT_TRUE(DBG_WRITE_RAM(0x30, 1, &value, e, 255)) << text(e);
    EXPECT_EQ(r.step().second, 0x23);  // movf 0x30,w
    r.step();                          // addwf 0x31,f
    EXPECT_EQ(r.readRam(0x30, 3), (Bytes{0x23, 0x23, 0x00}));
    // a block longer than one write
    Bytes block(40, '\0');
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i + 1);
    ASSERT_TRUE(DBG_WRITE_RAM(0xA0, 40, block.data(), e, 255)) << text(e);
    EXPECT_EQ(r.readRam(0xA0, 40), block);
    // EEPROM through the running executive
    const uint8_t ee[3] = {9, 8, 7};
    ASSERT_TRUE(DBG_WRITE_EEPROM(1, 0x10, 3, ee, e, 255)) << text(e);
    uint8_t back[3] = {};
    ASSERT_TRUE(DBG_READ_EEPROM(1, 0x10, 3, back, e, 255)) << text(e);
    EXPECT_EQ(Bytes(reinterpret_cast<char*>(back), 3), Bytes("\x09\x08\x07"));
}

TEST(Debugging, ValidRamFlagsStayInsideTheCallersBuffer) {
    DebugRig r("PIC16F877A");
    r.start(r.assemble(kLoop877A));
    TDbgShortString e{};
    std::vector<uint8_t> flags(16, 0x55);
    ASSERT_TRUE(DBG_VALID_RAM(0x1E8, 8, flags.data(), e, 255)) << text(e);
    // 0x1E8-0x1EA are registers, 0x1EB-0x1EF the executive's; nothing past the 8 flags is written
    EXPECT_EQ(flags, (std::vector<uint8_t>{1, 1, 1, 0, 0, 0, 0, 0, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}));
}

TEST(Debugging, ClockSpeedIsTheConfiguredClock) {
    for (double mhz : {20.0, 4.0}) {
        DebugRig r("PIC16F877A");
        r.unit().targetMhz = mhz;
        r.start(r.assemble(kLoop877A));
        for (uint8_t mode : {0, 1}) {
            TDbgShortString e{};
            double measured = 0;
            ASSERT_TRUE(DBG_GET_CLOCK_SPEED(mode, &measured, e, 255)) << text(e);
            EXPECT_NEAR(measured, mhz, mhz * 0.001);
        }
    }
}

// The 12F675's internal oscillator runs at 4 MHz at its factory calibration value (0x80 here):
// the calibration search writes the register until the clock reads 4 MHz, and the word is the RETLW
// of that value.
TEST(Debugging, CalibrationFindsTheValueOfFourMegahertz) {
    DebugRig r("PIC12F675");
    r.start(r.assemble(" list p=12f675\n __config 0x31C4\n org 0\nloop: goto loop\n end\n"));
    auto chip = r.chip();
    ASSERT_TRUE(chip);
    uint16_t word = 0;
    double mhz = 0;
    // the oscillator runs slow at 0x40
    TDbgShortString e{};
    const uint8_t slow = 0x40;
    ASSERT_TRUE(DBG_WRITE_RAM(0x90, 1, &slow, e, 255)) << text(e);
    chip->Calibrate(word, mhz);
    EXPECT_EQ(mhz, 4.0);
    EXPECT_EQ(word, 0x3480);
    EXPECT_EQ(chip->CalibrationWord, 0x3480);
    const uint8_t osccal = r.unit().Simulated()->ReadRam(0x90);
    EXPECT_GE(osccal, 0x7D);
    EXPECT_LE(osccal, 0x83);
    // a part without a calibration register refuses
    DebugRig other("PIC16F877A");
    other.start(other.assemble(kLoop877A));
    try {
        other.chip()->Calibrate(word, mhz);
        ADD_FAILURE() << "calibrated";
    } catch (const EICDException& e) {
        EXPECT_EQ(e.Message(), "Cannot calibrate target, the device does not support this functionality.");
    }
}

// DBG_CALIBRATE_TARGET on each part of the calibration programs, on both roads: Mode 0 downloads the
// part's calibration program from utils/ and releases it, Mode 1 downloads the debug executive of
// style 7. Either way the search ends at the OSCCAL value where gpsim's internal clock reads 4 MHz and
// the last program word holds the RETLW of it (a download left 0x3455 there first).
TEST(Debugging, CalibrationOfTheFourPartsOnBothRoads) {
    for (const char* part : {"PIC12F629", "PIC12F675", "PIC16F630", "PIC16F676"}) {
        for (uint8_t mode : {0, 1}) {
            SCOPED_TRACE(std::string(part) + " mode " + std::to_string(mode));
            DebugRig r(part);
            std::string name(part + 3);
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            const std::string hex =
                r.assemble(" list p=" + name + "\n __config 0x31C4\n org 0\n goto 0\n org 0x3FF\n retlw 0x55\n end\n");
            TDbgShortString file{}, e{};
            WriteShortString(file, hex, 255);
            uint8_t debugMode = 0;
            ASSERT_TRUE(DBG_DOWNLOAD_TO_TARGET(file, &debugMode, nullptr, e, 255)) << text(e);
            ASSERT_EQ(r.unit().socket->Word(0x3FF), 0x3455);
            uint16_t word = 0;
            double mhz = 0;
            ASSERT_TRUE(DBG_CALIBRATE_TARGET(&word, &mhz, e, 255, mode)) << text(e);
            EXPECT_EQ(word, 0x3480);
            EXPECT_EQ(mhz, 4.0);
            EXPECT_EQ(r.unit().socket->Word(0x3FF), 0x3480);
            ASSERT_NE(r.unit().Simulated(), nullptr);
            const uint8_t osccal = r.unit().Simulated()->ReadRam(0x90);
            EXPECT_EQ(osccal & 0xFC, 0x80);
            // the calibration configuration (internal oscillator, no CLKOUT) with the factory band-gap
            // bits (10 on the emulated part), which the erases on the way cleared
            EXPECT_EQ(r.unit().socket->Word(0x2007), 0x2184);
        }
    }
}

// The executive of style 7 reads OSCCAL where the part has it, and the valid-RAM map marks it.
TEST(Debugging, TheSmallFlashPartsReadTheirCalibrationRegister) {
    DebugRig r("PIC12F675");
    r.start(r.assemble(" list p=12f675\n __config 0x31C4\n org 0\n bsf 3,5\n movlw 0x64\n movwf 0x90\n"
                       "loop: goto loop\n end\n"));
    for (int i = 0; i < 3; ++i) r.step();
    EXPECT_EQ(static_cast<uint8_t>(r.readRam(0x90, 1)[0]), 0x64);
    EXPECT_EQ(r.validRam(0x90, 1)[0], 1);
    // the executive's own bytes are not the program's
    EXPECT_EQ(r.validRam(0x5C, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
}

// A last program word that does not take the value found: the entry says so.
TEST(Debugging, CalibrationWhoseWordIsNotWrittenFails) {
    DebugRig r("PIC12F675");
    r.unit().socket->stuckBits[0x3FF] = {0x0001, 0x0001};
    uint16_t word = 0;
    double mhz = 0;
    TDbgShortString e{};
    EXPECT_FALSE(DBG_CALIBRATE_TARGET(&word, &mhz, e, 255, 0));
    EXPECT_EQ(text(e), "Calibration value was not written correctly");
    EXPECT_EQ(word, 0x3480);
}

// The calibration entry refuses parts it has no calibration program for and parts the unit cannot
// debug.
TEST(Debugging, CalibrationEntryWithoutACalibrationProgram) {
    DebugRig r("PIC16F877A");
    uint16_t word = 0;
    double mhz = 0;
    TDbgShortString e{};
    EXPECT_FALSE(DBG_CALIBRATE_TARGET(&word, &mhz, e, 255, 0));
    EXPECT_EQ(text(e), "Invalid file format. This format is not supported.");
    // every mode other than 0 and 1 takes the program road without a program
    EXPECT_FALSE(DBG_CALIBRATE_TARGET(&word, &mhz, e, 255, 2));
    EXPECT_EQ(text(e), "Invalid file format. This format is not supported.");
    // an empty socket
    r.unit().socket.reset();
    r.unit().target = {};
    EXPECT_FALSE(DBG_CALIBRATE_TARGET(&word, &mhz, e, 255, 0));
    EXPECT_EQ(text(e), "Could not detect target");
}

// Without a debug executive (a download for programming only) the unit never halts the target.
TEST(Debugging, ResetWithoutAnExecutiveFails) {
    DebugRig r("PIC16F877A");
    TDbgShortString name{}, e{};
    WriteShortString(name, r.assemble(kLoop877A), 255);
    uint8_t mode = 0;
    ASSERT_TRUE(DBG_DOWNLOAD_TO_TARGET(name, &mode, nullptr, e, 255)) << text(e);
    EXPECT_FALSE(DBG_RESET(e, 255));
    EXPECT_EQ(text(e),
              "Could not start target: The target was not halted after reset Check the target oscillator and MCLR.");
    EXPECT_EQ(r.unit().Simulated(), nullptr);
    int32_t pc = 0;
    uint8_t w = 0;
    EXPECT_FALSE(DBG_STEP(&pc, &w, 0, e, 255));
    EXPECT_EQ(text(e), "Could not single step: Unit in wrong mode or command not supported");
}

// A debug download of a file whose configuration has the debug fuse off writes it without the
// executive (the mode comes back 0); the reset into the debugger that fails then says why in words.
TEST(Debugging, AResetAfterAFileWithTheDebugFuseOffSaysSo) {
    DebugRig r("PIC16F877A");
    std::string source = kLoop877A;
    source.replace(source.find("0x373A"), 6, "0x3F3A");  // bit 11 set: NODEBUG
    TDbgShortString name{}, e{};
    WriteShortString(name, r.assemble(source), 255);
    uint8_t mode = 1;
    ASSERT_TRUE(DBG_DOWNLOAD_TO_TARGET(name, &mode, nullptr, e, 255)) << text(e);
    EXPECT_EQ(mode, 0);
    EXPECT_FALSE(DBG_RESET(e, 255));
    EXPECT_EQ(text(e),
              "Could not start target: The target was not halted after reset. The program's configuration has the "
              "debug fuse off (NODEBUG), so it was written without the debugger: compile it with #device ICD=TRUE "
              "(or #fuses DEBUG) and load it again.");
    // The same file with the fuse on: the download carries the executive and the reset halts.
    source.replace(source.find("0x3F3A"), 6, "0x373A");
    WriteShortString(name, r.assemble(source), 255);
    mode = 1;
    ASSERT_TRUE(DBG_DOWNLOAD_TO_TARGET(name, &mode, nullptr, e, 255)) << text(e);
    EXPECT_EQ(mode, 1);
    EXPECT_TRUE(DBG_RESET(e, 255)) << text(e);
}

// A part without a debugger style in devices.dat (no debug executive, no table through which its data
// memory is read) is programmed, never debugged: a debug download is refused before the part is
// touched, and every debug entry says that the part cannot be debugged instead of answering invented
// bytes or blaming the program's fuses.
TEST(Debugging, APartWithoutADebuggerStyleIsProgrammedButNeverDebugged) {
    const char* const noDebug = "There is no support for debugging the current target chip";
    for (const char* part : {"PIC16F628A", "PIC16F84A"}) {
        SCOPED_TRACE(part);
        DebugRig r(part);
        std::string processor = std::string(part).substr(3);
        for (char& c : processor) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        auto program = [&](const char* value) {
            return r.assemble(" list p=" + processor + "\n org 0\n goto start\n org 0x10\nstart: movlw " + value +
                              "\n goto start\n end\n");
        };
        TDbgShortString name{}, e{};
        WriteShortString(name, program("0x12"), 255);
        uint8_t mode = 0;
        ASSERT_TRUE(DBG_DOWNLOAD_TO_TARGET(name, &mode, nullptr, e, 255)) << text(e);
        ASSERT_EQ(r.unit().socket->Word(0x10), 0x3012);

        WriteShortString(name, program("0x34"), 255);
        mode = 1;
        EXPECT_FALSE(DBG_DOWNLOAD_TO_TARGET(name, &mode, nullptr, e, 255));
        EXPECT_EQ(text(e), "The currently selected chip does not support ICD debugging. Edit the device database "
                           "to provide this support.");
        EXPECT_EQ(r.unit().socket->Word(0x10), 0x3012) << "the part keeps its program";
        EXPECT_FALSE(r.unit().vppOn);

        uint8_t buffer[4] = {0xAA, 0xAA, 0xAA, 0xAA};
        int32_t pc = 0;
        uint8_t w = 0, reason = 0;
        int16_t entries = 0;
        double mhz = 0;
        const std::pair<std::function<uint8_t()>, std::string> refusals[] = {
            {[&] { return DBG_RESET(e, 255); }, noDebug},
            {[&] { return DBG_READ_RAM(0x20, 4, buffer, e, 255); }, noDebug},
            {[&] { return DBG_WRITE_RAM(0x20, 1, buffer, e, 255); }, noDebug},
            {[&] { return DBG_VALID_RAM(0x20, 4, buffer, e, 255); }, noDebug},
            {[&] { return DBG_READ_EEPROM(1, 0, 4, buffer, e, 255); }, noDebug},
            {[&] { return DBG_STEP(&pc, &w, 0, e, 255); }, noDebug},
            {[&] { return DBG_GO1(&pc, &w, &reason, e, 255, 0); }, noDebug},
            {[&] { return DBG_SET_BREAK(0x10, e, 255); }, noDebug},
            {[&] { return DBG_READ_STACK(&entries, buffer, e, 255); }, "The target chip does not support debugging"},
            {[&] { return DBG_GET_CLOCK_SPEED(1, &mhz, e, 255); },
             "Cannot calculate the clock speed for a target that does not support debugging"},
        };
        for (const auto& [call, expected] : refusals) {
            e[0] = 0;
            EXPECT_FALSE(call());
            EXPECT_EQ(text(e), expected);
        }
        EXPECT_EQ(buffer[0], 0xAA) << "nothing was answered as read";
        EXPECT_EQ(r.unit().Simulated(), nullptr);
        // Programming goes on: the part reads back through the programming road.
        EXPECT_TRUE(DBG_READ_ROM(0, 0x10, 1, buffer, e, 255)) << text(e);
        EXPECT_EQ(buffer[0] | buffer[1] << 8, 0x3012);
    }
}

TEST(Debugging, HoldReleaseModesAndPatches) {
    DebugRig r("PIC16F877A");
    r.start(r.assemble(kLoop877A));
    TDbgShortString e{};
    uint8_t untouched[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    EXPECT_TRUE(DBG_READ_ROM(1, 0, 2, untouched, e, 255)) << text(e);
    EXPECT_EQ(untouched[0], 0xAA);
    EXPECT_TRUE(DBG_HALT(e, 255)) << text(e);
    EXPECT_TRUE(DBG_RUN(e, 255)) << text(e);
    EXPECT_TRUE(r.unit().running);
    ASSERT_TRUE(DBG_RESET(e, 255)) << text(e);
    EXPECT_EQ(r.step().first, 1);
    // a patch waits for the next download
    const uint8_t word[2] = {0x34, 0x12};
    EXPECT_TRUE(DBG_MODIFY_ROM(0x20, 2, word, e, 255)) << text(e);
    EXPECT_EQ(r.chip()->ProgramPatch.Data, Bytes("\x34\x12"));
}

TEST(Debugging, WithoutADetectedChipTheEntriesSaySo) {
    SessionRig rig;
    TDbgShortString e{};
    EXPECT_FALSE(DBG_STOP(e, 255));
    EXPECT_EQ(text(e), "No communication has been established");
    std::string msg;
    ASSERT_TRUE(rig.establish(msg)) << msg;
    rig.session().chips.Forget();
    EXPECT_FALSE(DBG_STOP(e, 255));
    EXPECT_EQ(text(e), "Could not detect target chip");
    EXPECT_FALSE(DBG_SET_TARGET_OUTPUT(nullptr));
    rig.unit->target = {};
    EXPECT_FALSE(DBG_RUN(e, 255));
    EXPECT_EQ(text(e), "Could not release reset: Could not detect target chip");
}

// --- the user stream ---

std::string streamOutput;
void collectOutput(uint8_t c) { streamOutput += static_cast<char>(c); }

// data/zulc-stream-16f877a.c prints "hello" through its DEBUGGER stream, asks for a byte (a byte 1),
// reads it with getch and prints it plus one, then loops at 0x169.
TEST(Debugging, TheDebuggerStreamPrintsAndReceivesThroughTheUserStream) {
    DebugRig r("PIC16F877A");
    r.start(kData + "zulc-stream-16f877a.hex");
    streamOutput.clear();
    ASSERT_TRUE(DBG_SET_TARGET_OUTPUT(collectOutput));
    TDbgShortString e{};
    ASSERT_TRUE(DBG_SEND_TARGET_INPUT('A', e, 255)) << text(e);
    std::string err;
    ASSERT_TRUE(r.setBreak(0x169, err)) << err;
    const auto [reason, pc] = r.go(1);
    EXPECT_EQ(reason, 1);
    EXPECT_EQ(pc, 0x169);
    EXPECT_EQ(streamOutput, "helloB");
    EXPECT_EQ(r.readRam(0x20, 1), Bytes("A"));
    ASSERT_TRUE(DBG_SET_TARGET_OUTPUT(nullptr));
}

// The host's input reaches the target in the order it was sent; the stack pops what it pushed last.
TEST(Debugging, UserInputIsFirstInFirstOut) {
    TUserStream stream;
    for (char c : std::string("abc")) stream.AddInput(static_cast<uint8_t>(c));
    std::string order;
    while (stream.Count() > 0) order += static_cast<char>(stream.Pop());
    EXPECT_EQ(order, "abc");
    TByteStack stack;
    stack.Push(1);
    stack.Push(2);
    EXPECT_EQ(stack.Pop(), 2);
    EXPECT_EQ(stack.Pop(), 1);
    try {
        stack.Pop();
        ADD_FAILURE() << "popped an empty stack";
    } catch (const EBSStructEmpty& e) {
        EXPECT_EQ(e.Message(), "The TByteStack was empty");
    }
}

// --- the run loop's frames ---

TEST(Debugging, RunLoopReadsASplitFrameWholeAndKeepsStreamFramesBehindABadOne) {
    LinkRig rig;
    const uint64_t now = rig.clock.nowMs();
    // D0 {0, 0x000123}: its start byte now, the rest 30 ms later
    const Bytes frame{0x03, 0x05, static_cast<char>(0xD0), 0x00, 0x23, 0x01, 0x00};
    Bytes whole = frame;
    uint8_t x = 0;
    for (size_t i = 1; i < frame.size(); ++i) x ^= static_cast<uint8_t>(frame[i]);
    whole += static_cast<char>(x);
    rig.unit.SendAt(whole.substr(0, 1), now);
    rig.unit.SendAt(whole.substr(1), now + 30);
    ZULPacket p;
    EXPECT_EQ(rig.link.PollFrame(p, 1000), ZulLink::Poll::Packet);
    EXPECT_EQ(p.Data, frame.substr(1));
    // nothing there: at once
    const uint64_t before = rig.clock.nowMs();
    EXPECT_EQ(rig.link.PollFrame(p, 1000), ZulLink::Poll::Nothing);
    EXPECT_LE(rig.clock.nowMs() - before, 1u);
    // a frame with a wrong checksum, then two user-stream frames right behind it
    Bytes bad = whole;
    bad.back() = static_cast<char>(bad.back() ^ 0x5A);
    rig.unit.SendAt(bad + Bytes{0x08, 0x41} + Bytes{0x08, 0x02, 0x08, 0x07}, rig.clock.nowMs());
    rig.pipe.written.clear();
    EXPECT_EQ(rig.link.PollFrame(p, 1000), ZulLink::Poll::Bad);
    EXPECT_EQ(rig.pipe.written, Bytes(1, 0x05));
    EXPECT_EQ(rig.link.PollFrame(p, 1000), ZulLink::Poll::Stream);
    EXPECT_EQ(p.Data, Bytes(1, 0x41));
    EXPECT_EQ(rig.link.PollFrame(p, 1000), ZulLink::Poll::Stream);
    EXPECT_EQ(p.Data, (Bytes{0x02, 0x08, 0x07}));
}

}  // namespace
}  // namespace zul::drv::testing
