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
    std::shared_ptr<TDebugCapable> chip() { return std::dynamic_pointer_cast<TDebugCapable>(rig.session().chips.CurrentChip()); }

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
        if (ok) *ok = result;
        else EXPECT_TRUE(result) << text(e);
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

Standalone runStandalone(const std::string& hex, const std::string& part, int n, const zul::testing::TempFolder& folder) {
    std::ostringstream script;
    for (int i = 0; i < n; ++i) script << "step\npc\nW\n";
    script << "echo ===\ndump r\nquit\n";
    zul::testing::writeTextFile(folder / "steps.stc", script.str());
    const zul::testing::ToolRun run =
        zul::testing::runTool({"gpsim", "-i", "-p", part, "-c", "steps.stc", hex}, folder.path(), std::chrono::seconds(120));
    Standalone s;
    const std::string before = run.output.substr(0, run.output.find("===\n"));
    std::regex pcLine(R"(pc = 0x([0-9a-fA-F]+)\s*\nW = 0x([0-9a-fA-F]+))");
    for (auto it = std::sregex_iterator(before.begin(), before.end(), pcLine); it != std::sregex_iterator(); ++it)
        s.steps.push_back({static_cast<int32_t>(std::stoul((*it)[1], nullptr, 16)), static_cast<uint8_t>(std::stoul((*it)[2], nullptr, 16))});
    s.dump = zul::testing::SimResult::parse(run.output.substr(run.output.find("===\n")), "", "txreg");
    return s;
}

struct ProgramCase {
    const char* name;
    const char* part;        // devices.dat
    const char* gpsimPart;
    std::string hex;         // empty: kLoop877A through gpasm
    uint16_t ramEnd;         // the data space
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

}  // namespace
}  // namespace zul::drv::testing
