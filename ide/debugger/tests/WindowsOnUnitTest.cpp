// The ROM, Breaks and Peripherals windows' logic in a session on the emulated unit (utils/zulunit
// --usb) with a zulc PIC18 program, checked against gpdasm and gpsim.
//
// ROM rows against gpdasm (-p18f452) over every program word of the HEX file. Known differences,
// taken care of by the comparison: the texts here are upper case without "0x"; a PIC18 file operand is
// "F81" for access-bank SFRs (gpdasm: 0x81 with access flag 0) and "x25" for a banked one (gpdasm: 0x25
// with access flag 1); the destination is ",F"/",W" (gpdasm 0x1/0x0) and CALL has no fast flag unless it
// is set; LFSR names "FSRn". The configuration bytes at 0x300000 are no rows.
// Peripherals against gpsim running the same HEX to the same breakpoint: T0CON, TXSTA, RCSTA and SPBRG
// (the timer's count itself runs on different clocks and is not compared).
#include "BreaksLogic.h"
#include "DebugController.h"
#include "SessionFakes.h"
#include "HexCommentInfo.h"
#include "IniFile.h"
#include "PartLookup.h"
#include "PeripheralsLogic.h"
#include "RomLogic.h"
#include "UnitProcess.h"

#include "Gputils.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using namespace zul;

namespace {

using Host = zul::testing::RecordingHost;

class Editors : public DebugEditors {
public:
    std::string base;
    std::map<std::string, std::set<int>> breaks;
    std::string MainFileBase() override { return base; }
    int DebugFileChoice() override { return 4; }
    bool ActivePosition(std::string&, int&) override { return false; }
    std::string ActiveFile() override { return {}; }
    bool IsOpen(const std::string&) override { return false; }
    bool Open(const std::string&) override { return false; }
    void Activate(const std::string&) override {}
    std::vector<std::string> OpenEditors() override { return {}; }
    void SetDebug(const std::string&, bool) override {}
    void SetCurrentLine(const std::string&, int) override {}
    void GotoLine(const std::string&, int, bool) override {}
    void SetBreakMarker(const std::string& f, int l, bool on) override {
        if (on)
            breaks[f].insert(l);
        else
            breaks[f].erase(l);
    }
    void ClearBreakMarkers() override { breaks.clear(); }
};

// The three windows as the controller sees them.
class Windows : public DebugWindowLogic {
public:
    Windows(BreaksLogic& b, PeripheralsLogic& p) : breaks(b), peripherals(p) {}
    bool SessionStarted() override { return breaks.SessionStarted() && peripherals.SessionStarted(); }
    bool SessionEnded() override { return breaks.SessionEnded(); }
    bool LoadSettings(IniFile& ini) override { return breaks.LoadSettings(ini) && peripherals.LoadSettings(ini); }
    bool SaveSettings(IniFile& ini) override { return breaks.SaveSettings(ini) && peripherals.SaveSettings(ini); }
    BreaksLogic& breaks;
    PeripheralsLogic& peripherals;
};

// An instruction as numbers: mnemonic in lower case, operands in gpdasm's order (f, d or b, a).
struct Instruction {
    std::string mnemonic;
    std::vector<long> operands;
    bool operator==(const Instruction&) const = default;
};

std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string token; std::getline(in, token, ',');) {
        std::string t;
        for (char c : token)
            if (c != ' ') t += c;
        if (!t.empty()) out.push_back(t);
    }
    return out;
}

Instruction Theirs(const std::string& text) {
    Instruction i;
    const size_t blank = text.find(' ');
    i.mnemonic = text.substr(0, blank);
    if (blank != std::string::npos)
        for (const std::string& t : Split(text.substr(blank))) i.operands.push_back(std::stol(t, nullptr, 16));
    if (i.mnemonic == "call") i.operands.resize(2);
    return i;
}

Instruction Ours(const std::string& text) {
    Instruction i;
    const size_t blank = text.find(' ');
    for (char c : text.substr(0, blank)) i.mnemonic += char(std::tolower(static_cast<unsigned char>(c)));
    if (blank == std::string::npos) return i;
    std::vector<std::string> ops = Split(text.substr(blank));
    const std::string& m = i.mnemonic;
    const bool fileOperand = !(m.size() > 2 && m.substr(m.size() - 2) == "lw") && m != "goto" && m != "call" &&
                             m != "rcall" && m != "lfsr" && m != "movff" && m != "movlb" && m != "return" &&
                             m != "retfie" &&
                             !(m[0] == 'b' && m != "bcf" && m != "bsf" && m != "btg" && m != "btfsc" && m != "btfss");
    if (m == "lfsr") ops[0] = ops[0].substr(3);
    long access = -1;
    for (size_t n = 0; n < ops.size(); ++n) {
        std::string op = ops[n];
        if (n > 0 && (op == "F" || op == "W")) {
            i.operands.push_back(op == "F");
            continue;
        }
        if (fileOperand && n == 0) {
            access = op[0] == 'x' ? 1 : 0;
            if (access) op.erase(0, 1);
            const size_t dot = op.find('.');
            i.operands.push_back(std::stol(op.substr(0, dot), nullptr, 16) & 0xFF);
            if (dot != std::string::npos) i.operands.push_back(std::stol(op.substr(dot + 1)));
            continue;
        }
        i.operands.push_back(std::stol(op, nullptr, 16));
    }
    if (access >= 0) i.operands.push_back(access);
    if (m == "call") i.operands.resize(2);
    return i;
}

// The value column ("0x87") of a register's line in the Peripherals text.
int RegisterValue(const std::vector<std::string>& lines, const std::string& name) {
    for (const std::string& line : lines)
        if (line.rfind(name + " ", 0) == 0) {
            const size_t at = line.find("0x");
            if (at != std::string::npos) return std::stoi(line.substr(at + 2, 2), nullptr, 16);
        }
    return -1;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& wanted) {
    for (const std::string& line : lines)
        if (line == wanted) return true;
    return false;
}

TEST(WindowsOnUnit, RomBreaksAndPeripheralsAgainstGpdasmAndGpsim) {
    zul::testing::TempFolder folder;
    const std::string base =
        zul::testing::CompileForSession(folder, ZUL_SOURCE_DIR "/ide/debugger/tests/data/windows-18f452.c", "+DF");
    ASSERT_FALSE(base.empty()) << "zulc failed";
    const std::string source = base + ".c";
    drv::testing::UnitProcess unit({"--usb", folder / "unit.sock", "--part", "PIC18F452"});
    setenv("ZULICD_USB_EMULATOR", unit.path().c_str(), 1);
    const std::string library = folder / "zultvku.so";
    std::filesystem::copy_file(ZUL_STAGE_DIR "/dll/zultvku.so", library);

    Host host;
    Editors editors;
    editors.base = base;
    const std::string devices = ZUL_STAGE_DIR "/utils/devices.dat";
    DebugSeams s;
    s.iniPath = folder / "qev.ini";
    s.devicesFile = devices;
    s.watchLibrary = ZUL_STAGE_DIR "/watch/zulwatch.so";
    s.coffTarget = [devices](const std::string& file) { return CoffTargetName(devices, file); };
    s.partRecord = [devices](const std::string& part, int& family, std::vector<uint8_t>& map) {
        return LookUpDebugPart(devices, part, family, map);
    };
    RomLogic* romPointer = nullptr;
    s.loadHexImage = [&](const std::string& file) { romPointer->LoadHexImage(file); };
    IniFile ini(s.iniPath);
    ini.save();
    ConfigureLogic configure;
    configure.SetDebuggers({library}, {"TVK-USB"}, ini);
    DebugController c(host, editors, configure, s);
    RomLogic rom(RomSessionOf(c));
    romPointer = &rom;
    BreaksLogic breaks(c, editors);
    PeripheralsLogic peripherals;
    peripherals.sfrFile = ZUL_STAGE_DIR "/mivc/sfr.txt";
    peripherals.partRecord = [&](DeviceFileRecord& part) {
        return LookUpPartRecord(devices, configure.GetRowValue("Processor"), part);
    };
    peripherals.readRam = [&](std::vector<uint8_t>& ram) {
        ram.assign(4096, 0);
        uint8_t err[256] = {};
        for (uint16_t at = 0; at < 4096; at += 256)
            if (!c.GetDriverProxy()->ReadRam(at, 256, ram.data() + at, err)) return false;
        return true;
    };
    peripherals.showError = [&](const std::string& e) { host.errors.push_back(e); };
    Windows windows(breaks, peripherals);
    c.SetWindow(DebugController::Breaks, &windows);

    c.StartSession();
    ASSERT_EQ(c.State(), 3) << (host.errors.empty() ? "" : host.errors.back());

    // ROM: every program word as gpdasm reads it; the PC's row after reset is row 0.
    const auto gpdasm = zul::testing::disassembleWithGpdasm(base + ".hex", "p18f452");
    uint32_t highest = 0;
    int compared = 0;
    for (const auto& line : gpdasm) {
        if (line.byteAddress >= 0x40000) continue;
        highest = std::max(highest, line.byteAddress);
        const int row = static_cast<int>(line.byteAddress / 2);
        const std::string text = rom.RowText(row);
        char head[32];
        std::snprintf(head, sizeof head, "%04X:  %04X   ", line.byteAddress, line.word);
        ASSERT_EQ(text.substr(0, 14), head) << text;
        EXPECT_EQ(Ours(text.substr(14)), Theirs(line.text))
            << "ours \"" << text << "\", gpdasm \"" << line.text << "\"";
        ++compared;
    }
    EXPECT_GT(compared, 10);
    EXPECT_EQ(rom.RowCount(), static_cast<int>(highest / 2 + 1)) << "the configuration bytes add no rows";
    EXPECT_TRUE(rom.IsPcRow(0));

    // Breaks: line 20's breakpoint is a red row; the unit stops one instruction past it.
    c.ToggleBreakAt(source, 20);
    ASSERT_EQ(breaks.Count(), 1) << (host.errors.empty() ? "" : host.errors.back());
    const int32_t at = breaks.Item(0).address;
    EXPECT_TRUE(rom.IsBreakRow(at / 2));
    EXPECT_FALSE(rom.IsBreakRow(at / 2 + 1));
    c.Run();
    ASSERT_EQ(c.State(), 3);
    EXPECT_EQ(c.PC(), at + 2);
    EXPECT_TRUE(rom.IsPcRow(c.PC() / 2));
    EXPECT_FALSE(rom.IsPcRow(0));

    // Peripherals: TIMER0 and USART as gpsim shows them at the breakpoint.
    const std::vector<int> registers = {0xFD5, 0xFAC, 0xFAB, 0xFAF};
    const std::vector<int> readings = zul::testing::GpsimReadingsAt(folder, base + ".hex", at, registers);
    ASSERT_EQ(readings.size(), registers.size());
    std::map<int, int> gpsim;
    for (size_t k = 0; k < registers.size(); ++k) gpsim[registers[k]] = readings[k];
    std::vector<std::string> captions;
    for (const auto& section : peripherals.Sections()) captions.push_back(section.caption);
    const auto indexOf = [&](const std::string& caption) {
        return static_cast<int>(std::find(captions.begin(), captions.end(), caption) - captions.begin());
    };
    ASSERT_TRUE(peripherals.Choose(indexOf("Timer 0"))) << (host.errors.empty() ? "" : host.errors.back());
    EXPECT_EQ(RegisterValue(peripherals.Lines(), "T0CON"), gpsim.at(0xFD5));
    EXPECT_TRUE(HasLine(peripherals.Lines(), "On         FD5.7           1   On"));
    EXPECT_TRUE(HasLine(peripherals.Lines(), "Rate       FD5.0-3         7   1:256"));
    ASSERT_TRUE(peripherals.Choose(indexOf("Serial Comm Interface (SCI)")));
    EXPECT_EQ(RegisterValue(peripherals.Lines(), "TXSTA"), gpsim.at(0xFAC));
    EXPECT_EQ(RegisterValue(peripherals.Lines(), "RCSTA"), gpsim.at(0xFAB));
    EXPECT_EQ(RegisterValue(peripherals.Lines(), "SPBRG"), gpsim.at(0xFAF));
    EXPECT_TRUE(HasLine(peripherals.Lines(), "TXEN       FAC.5           1   On"));

    // Saving a profile keeps the breakpoint armed: the next run stops there again.
    c.SaveSettingsTo(folder / "profile.dbg");
    ASSERT_EQ(breaks.Count(), 1);
    c.Run();
    EXPECT_EQ(c.PC(), at + 2);

    // The PIC18F452 has one hardware breakpoint: a list-file breakpoint comes back from the project
    // through mode 2, then a C-line breakpoint through mode 1, each at the same address.
    uint16_t file = 0, cLine = 0, listLine = 0;
    uint32_t address = static_cast<uint32_t>(at);
    uint8_t unused = 0;
    ASSERT_EQ(c.GetWatchProxy()->Entries().ZULWATCH_FIND_LINE(3, &file, &cLine, &listLine, &address, &unused), 1);
    c.ToggleBreakAt(source, 20);
    ASSERT_EQ(breaks.Count(), 0) << "toggled twice";
    const std::string list = base + ".lst";
    for (const auto& [name, line] : {std::pair<std::string, int>{list, listLine}, {source, 20}}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(c.AddBreakAt(name, line), 0) << (host.errors.empty() ? "" : host.errors.back());
        const std::vector<std::string> before = breaks.ItemTexts();
        EXPECT_EQ(breaks.Item(0).address, at);
        c.SaveSettingsTo(base + ".pjt");
        IniFile pjt(base + ".pjt");
        pjt.load();
        EXPECT_EQ(pjt.readString("debugbreak", "f1"), name);
        breaks.LoadSettings(pjt);
        EXPECT_EQ(breaks.ItemTexts(), before);
        c.Run();
        EXPECT_EQ(c.PC(), at + 2) << "armed again";
        c.DeleteAllBreaks();
        EXPECT_EQ(breaks.Count(), 0);
    }
    EXPECT_TRUE(editors.breaks.empty());
    EXPECT_TRUE(host.errors.empty()) << host.errors.front();

    c.StopSession(true, nullptr);
    c.StopTimerTick();
    unsetenv("ZULICD_USB_EMULATOR");
}

}  // namespace
