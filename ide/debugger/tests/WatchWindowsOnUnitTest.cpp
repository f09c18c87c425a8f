// The Watches, Eval and Break Log windows' logic in a live session on the emulated unit (utils/zulunit
// --usb) with a zulc PIC18 program: watch values in every format, an assignment evaluated with its side
// effects reaching the target, and a Break Log that logs at its breakpoint only and runs on.
#include "DebugController.h"
#include "SessionFakes.h"
#include "EvalLogic.h"
#include "HexCommentInfo.h"
#include "IniFile.h"
#include "PartLookup.h"
#include "UnitProcess.h"
#include "WatchesLogic.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <regex>

using namespace zul;

namespace {

const char* const kProgram = R"(#device PIC18F452 ICD=TRUE
#fuses HS,NOWDT,NOLVP,NOPROTECT
#use delay(clock=20000000)

int8 x;
int8 y;
int16 big;
int8 count;
float fl;
char letter;

void main() {
   x = 200;
   big = 0x1234;
   fl = 3.25;
   letter = 'h';
   count = 0;
   while (1) {
      y = x + 1;
      count = count + 1;
      big = big + 1;
   }
}
)";
constexpr int kLineY = 19, kLineCount = 20;

using Host = zul::testing::RecordingHost;

class Editors : public DebugEditors {
public:
    std::string base, active;
    std::string MainFileBase() override { return base; }
    int DebugFileChoice() override { return 4; }
    bool ActivePosition(std::string& f, int& l) override {
        f = active;
        l = kLineY;
        return true;
    }
    std::string ActiveFile() override { return active; }
    bool IsOpen(const std::string&) override { return true; }
    bool Open(const std::string&) override { return true; }
    void Activate(const std::string& f) override { active = f; }
    std::vector<std::string> OpenEditors() override { return {}; }
    void SetDebug(const std::string&, bool) override {}
    void SetCurrentLine(const std::string&, int) override {}
    void GotoLine(const std::string&, int, bool) override {}
    void SetBreakMarker(const std::string&, int, bool) override {}
    void ClearBreakMarkers() override {}
};

TEST(WatchWindowsOnUnit, WatchFormatsEvalSideEffectsAndBreakLog) {
    zul::testing::TempFolder folder;
    const std::string base = folder / "watch";
    std::ofstream(base + ".c") << kProgram;
    const std::string command =
        std::string(ZUL_STAGE_DIR "/zulc/zulc +FH +DF \"") + base + ".c\" > \"" + base + ".out\" 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "zulc failed";
    drv::testing::UnitProcess unit({"--usb", folder / "unit.sock", "--part", "PIC18F452"});
    setenv("ZULICD_USB_EMULATOR", unit.path().c_str(), 1);
    const std::string library = folder / "zultvku.so";
    std::filesystem::copy_file(ZUL_STAGE_DIR "/dll/zultvku.so", library);

    Host host;
    Editors editors;
    editors.base = base;
    BreakLogLogic* breakLog = nullptr;
    DebugSeams s = zul::testing::StagedSessionSeams(folder / "qev.ini");
    // The Break Log takes part in Run's loop as the Debug window wires it.
    s.isLogStop = [&](int32_t pc) { return breakLog && breakLog->IsLogStop(pc); };
    s.appendLogLine = [&] {
        if (breakLog) breakLog->AppendLogLine();
    };
    IniFile ini(s.iniPath);
    ini.save();
    ConfigureLogic configure;
    configure.SetDebuggers({library}, {"TVK-USB"}, ini);
    DebugController c(host, editors, configure, s);
    c.StartSession();
    ASSERT_EQ(c.State(), 3) << (host.errors.empty() ? "" : host.errors.back());
    const std::string source = base + ".c";
    editors.active = source;

    const WatchContext context =
        MakeWatchContext(c, [&](std::string& f, int& l) { return editors.ActivePosition(f, l); });
    WatchesLogic watches(context);
    EvalLogic eval(context);
    BreakLogLogic log(context);
    breakLog = &log;

    // The part has one hardware breakpoint: two need break words in flash (a setting the driver's
    // DBG_SET_BREAK_MODE takes; the library is the one the session loaded).
    void* driver = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(driver, nullptr);
    auto setBreakMode = reinterpret_cast<uint8_t (*)(uint8_t, uint8_t*, int32_t)>(dlsym(driver, "DBG_SET_BREAK_MODE"));
    ASSERT_NE(setBreakMode, nullptr);
    uint8_t modeError[256] = {};
    ASSERT_TRUE(setBreakMode(1, modeError, 255)) << modeError;
    dlclose(driver);
    c.ToggleBreakAt(source, kLineY);
    c.ToggleBreakAt(source, kLineCount);
    ASSERT_EQ(c.Breakpoints().size(), 2u) << (host.errors.empty() ? "" : host.errors.back());
    log.SetBreakCount(2);
    c.Run();  // to the first breakpoint: nothing logs yet
    ASSERT_EQ(c.State(), 3) << (host.errors.empty() ? "" : host.errors.back());
    EXPECT_EQ(c.CurrentLine(), kLineY);

    // The variables in scope and the program's values in every format.
    const WatchSymbols symbols = watches.Symbols();
    EXPECT_NE(std::find(symbols.variables.begin(), symbols.variables.end(), "x unsigned int8"),
              symbols.variables.end());
    const std::pair<const char*, const char*> formats[] = {
        {"x", "200"},   {"x,h", "0xC8"},    {"x,b", "0b11001000"}, {"letter,c", "'h'"},
        {"fl", "3.25"}, {"fl,.3", "3.250"}, {"big,h", "0x1234"},   {"count", "0"},
    };
    for (const auto& [expression, value] : formats) watches.Insert(expression);
    watches.EvaluateAllWatches();
    for (size_t i = 0; i < std::size(formats); ++i)
        EXPECT_EQ(watches.Entries()[i].value, formats[i].second) << formats[i].first;

    // Eval "x = 5" without side effects leaves the target alone; with them the unit's RAM changes and
    // the program computes with the new value.
    eval.Expression = "x = 5";
    ASSERT_TRUE(eval.EvaluateExpression());
    EXPECT_EQ(eval.Result(), "5");
    watches.EvaluateAllWatches();
    EXPECT_EQ(watches.Entries()[0].value, "200");
    eval.KeepSideEffects = true;
    ASSERT_TRUE(eval.EvaluateExpression());
    char address[32] = {};
    ASSERT_EQ(c.GetWatchProxy()->Entries().ZULWATCH_EVALUATE(-1, 0, "&x", address, sizeof address), 1);
    uint8_t onUnit = 0, err[256] = {};
    ASSERT_TRUE(c.GetDriverProxy()->ReadRam(static_cast<uint16_t>(std::stoul(address, nullptr, 16)), 1, &onUnit, err));
    EXPECT_EQ(onUnit, 5);

    // Break Log at breakpoint 2: each Run logs there and runs on to breakpoint 1.
    log.LogOn = true;
    log.Break = 2;
    log.Expressions = "count; y; %time";
    c.Run();
    EXPECT_EQ(c.State(), 3);
    EXPECT_EQ(c.CurrentLine(), kLineY) << "ran on past breakpoint 2";
    c.Run();
    EXPECT_EQ(c.CurrentLine(), kLineY);
    ASSERT_EQ(log.Lines().size(), 2u);
    const std::regex line(R"((\d+)\t(\d+)\t\d\d:\d\d:\d\d)");
    std::smatch first, second;
    ASSERT_TRUE(std::regex_match(log.Lines()[0], first, line)) << log.Lines()[0];
    ASSERT_TRUE(std::regex_match(log.Lines()[1], second, line)) << log.Lines()[1];
    EXPECT_EQ(std::stoi(second[1]), std::stoi(first[1]) + 1);
    EXPECT_EQ(second[2], "6") << "y = x + 1 with the x written by Eval";
    watches.EvaluateAllWatches();
    EXPECT_EQ(watches.Entries()[0].value, "5");
    EXPECT_EQ(watches.Entries()[7].value, std::to_string(std::stoi(second[1]) + 1)) << "logged before its increment";

    // Logging off: Run stops at breakpoint 2 again.
    log.LogOn = false;
    c.Run();
    EXPECT_EQ(c.CurrentLine(), kLineCount);
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_TRUE(host.errors.empty()) << host.errors.front();
    bool ended = false;
    c.StopSession(true, [&] { ended = true; });
    c.StopTimerTick();
    breakLog = nullptr;
    unsetenv("ZULICD_USB_EMULATOR");
}

}  // namespace
