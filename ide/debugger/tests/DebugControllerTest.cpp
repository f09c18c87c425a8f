// The controller's session and run control against in-process fakes of the driver, the watch library,
// the editors and the windows.
#include "DebugController.h"
#include "DebugTargetAccess.h"
#include "SnapshotLogic.h"
#include "FakeLibraries.h"
#include "IniFile.h"
#include "RamLogic.h"
#include "RomLogic.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>

using namespace zul;

namespace {

// Exercises session start, run control, breakpoints, loss of the unit and snapshots by driving a
// real controller against recording fakes. The fixture wires in the fake host and editors, an ini
// file and source file in a temporary folder, and a set of replaceable seams through which the
// controller gets its driver, watch library and part data. The driver and watch fakes are reached
// through global accessors, so the fixture resets them before a test body runs. A test usually
// prepares the fakes, starts a session, issues commands, and then compares the recorded driver
// calls, views, messages and editor markers. Seams, target name and ini contents that affect
// connecting must be set before the session starts.
class FakeHost : public DebugHost {
public:
    // Views are kept in order, so a test can check the whole sequence of states passed through as
    // well as the last one.
    std::vector<DebugStateView> views;
    std::vector<std::string> errors, infos, questions, statusTexts;
    std::vector<AskDefault> questionDefaults;  // the default button of each question
    // The default reply is yes, so a test that wants a refusal must clear this before the question
    // can be asked.
    bool answer = true;
    int timerStarts = 0, timerStops = 0, closes = 0;
    bool visible = false, busy = false;

    void ShowState(const DebugStateView& v) override { views.push_back(v); }
    void ShowStatusText(const std::string& t) override { statusTexts.push_back(t); }
    void ShowErrorBox(const std::string& t) override { errors.push_back(t); }
    void Inform(const std::string& t) override { infos.push_back(t); }
    bool Ask(const std::string& caption, const std::string& t, AskDefault defaultButton) override {
        // Caption and text are joined into one string, which is why an expected question starts
        // with its caption, as in "ICD: The detected target name...".
        questions.push_back(caption + ": " + t);
        questionDefaults.push_back(defaultButton);
        return answer;
    }
    void SetBusyCursor(bool b) override { busy = b; }
    void StartStopTimer() override { ++timerStarts; }
    void StopStopTimer() override { ++timerStops; }
    bool IsControllerVisible() override { return visible; }
    void ShowController() override { visible = true; }
    void CloseController() override {
        ++closes;
        visible = false;
    }
    void LoadVisibility() override {}
    void HideSessionWindows() override {}
    void SetWindowActionsEnabled(bool) override {}
    void SetDebugActions(bool, bool) override {}
    // Searches backwards for the newest view that changed the status text. A later view with
    // statusChanged false, such as the one for state 0, leaves the earlier text standing, as it
    // would on screen. With no such view the result is empty.
    std::string status() const {
        for (auto it = views.rbegin(); it != views.rend(); ++it)
            if (it->statusChanged) return it->statusText;
        return {};
    }
};

class FakeEditors : public DebugEditors {
public:
    // An empty active name stands for no active editor: ActivePosition then returns false although
    // it still fills in both outputs.
    std::string base, active;
    int choice = 4;
    int caretLine = 0;
    // The keys double as the list of open editors, so indexing with a new name, here or in a test,
    // also makes that file count as open. The value 0 means no current-line marker.
    std::map<std::string, int> currentLine;  // open editors and their current-line markers
    std::map<std::string, std::set<int>> breakMarkers;

    std::string MainFileBase() override { return base; }
    int DebugFileChoice() override { return choice; }
    bool ActivePosition(std::string& f, int& l) override {
        f = active;
        l = caretLine;
        return !active.empty();
    }
    std::string ActiveFile() override { return active; }
    bool IsOpen(const std::string& f) override { return currentLine.count(f) != 0; }
    bool Open(const std::string& f) override {
        // Opening starts the file without a marker, and opening it again would wipe the one it
        // has.
        currentLine[f] = 0;
        return true;
    }
    void Activate(const std::string& f) override { active = f; }
    std::vector<std::string> OpenEditors() override {
        std::vector<std::string> v;
        for (auto& [f, l] : currentLine) v.push_back(f);
        return v;
    }
    void SetDebug(const std::string&, bool) override {}
    void SetCurrentLine(const std::string& f, int l) override { currentLine[f] = l; }
    void GotoLine(const std::string&, int, bool) override {}
    // Removing the last marker leaves the file's key with an empty set, so tests check that the
    // set is empty, not that the key is gone.
    void SetBreakMarker(const std::string& f, int l, bool on) override {
        if (on)
            breakMarkers[f].insert(l);
        else
            breakMarkers[f].erase(l);
    }
    void ClearBreakMarkers() override { breakMarkers.clear(); }
};

// The fixture owns all the parts a controller works with. Tests that need different seams build
// the controller themselves and do not call Start.
class DebugControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These fakes outlive a single test, so calls, armed breakpoints or failure switches set
        // by one test must be cleared before the next.
        fake::D().Reset();
        fake::W().Reset();
        // The base has no extension; expected file names are formed from it by adding .cof, .cod,
        // .hex or .lst.
        editors.base = folder / "main";
        std::ofstream(folder / "main.c") << "void main() {\n  int a;\n  a = 1;\n  a = 2;\n}\n";
        // The position in this list is the file number used by the line table and the source
        // queries, so main.c is file 0.
        fake::W().files = {folder / "main.c"};
        // main.c: function f from 0x10 (run-over 0x30): line 3 at 0x10, a call of @delay at 0x12 (the
        // routine at 0x40..0x4E, run-over 0x14), line 4 at 0x14.
        fake::W().lines = {{0x0, 0, 1, 10}, {0x10, 0, 3, 12}, {0x14, 0, 4, 14}, {0x40, 0, 1, 30}, {0x50, 0, 5, 16}};
        // An entry holds the first address, the last address, the run-over address and the name.
        // The call to @delay sits at 0x12, so its run-over address is the instruction after it,
        // 0x14.
        fake::W().functions = {{0x10, 0x30, 0x30, "f"}, {0x40, 0x4E, 0x14, "@delay"}};
        IniFile ini(folder / "qev.ini");
        // Saving at once puts the file on disk, where the controller finds it through the path in
        // the seams and where tests load it again to add settings.
        ini.save();
        configure.SetDebuggers({"fake.so"}, {"TVK-USB"}, ini);
    }

    // Builds a fresh set for each call, so a test can replace single entries before passing it to
    // a controller. The lambdas that capture this read the fixture when they are called, not when
    // the set is built.
    DebugSeams Seams() {
        DebugSeams s;
        s.iniPath = folder / "qev.ini";
        // Reports the target name without looking at the file, so a session can start although no
        // .cof exists in the folder.
        s.coffTarget = [this](const std::string&) { return codeTarget; };
        s.hexTarget = [this](const std::string&, std::string& t) {
            t = codeTarget;
            return true;
        };
        s.partRecord = [](const std::string&, int& family, std::vector<uint8_t>& map) {
            family = 3;
            // A blank map of 512 bytes is enough here: the record only has to be found, with a
            // family number, for the connection to go on.
            map.assign(512, 0);
            return true;
        };
        // The proxies are the real ones; just the functions they resolve come from the fakes.
        // Checks and error handling inside the proxies are therefore exercised too.
        s.makeDriver = [](const std::string& f) { return std::make_unique<TDbgProxy>(f, fake::DriverResolver()); };
        s.makeWatch = [](const std::string& f) { return std::make_unique<TWatchProxy>(f, fake::WatchResolver()); };
        return s;
    }

    // Builds a new controller and starts its session, leaving it to the caller to check whether it
    // became ready. Calling it again replaces the previous controller, so references to the old
    // one must not be used afterwards.
    DebugController& Start() {
        controller = std::make_unique<DebugController>(host, editors, configure, Seams());
        controller->StartSession();
        return *controller;
    }

    zul::testing::TempFolder folder;
    FakeHost host;
    FakeEditors editors;
    ConfigureLogic configure;
    // Matches the processor the fake driver reports by default. A different value makes the
    // controller ask before it downloads.
    std::string codeTarget = "PIC18F452";
    // Declared last so that it is destroyed first, while the host, editors, configuration and
    // folder it was given still exist.
    std::unique_ptr<DebugController> controller;
};

TEST_F(DebugControllerTest, EnablingConnectsDownloadsResetsAndLoadsSymbolsUntilReady) {
    DebugController& c = Start();
    // The streamed message is evaluated only if the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(host.errors.empty()) << host.errors.front();
    EXPECT_EQ(c.State(), 3);
    EXPECT_EQ(host.status(), "Ready MCU at 20.00 MHz");
    EXPECT_EQ(c.SourceFileCount(), 1);
    EXPECT_EQ(c.PC(), 0);
    std::vector<int> states;
    for (const DebugStateView& v : host.views) states.push_back(v.state);
    // After the two opening states the session attaches (5), becomes ready (3), loads (2), and
    // then passes through the busy states 9, 7 and 9, each time returning to ready. An extra or
    // missing state change fails the test, even if the final state is right.
    EXPECT_EQ(states, std::vector<int>({0, 1, 5, 3, 2, 3, 9, 3, 7, 3, 9, 3}));
    EXPECT_EQ(fake::D().calls.front(), "SET_WARNING_CALLBACK");
    EXPECT_EQ(fake::W().calls, std::vector<std::string>({"LOAD_COFF " + editors.base + ".cof"}));
    EXPECT_EQ(editors.currentLine[folder / "main.c"], 1) << "the current line is shown, the file opened";
}

TEST_F(DebugControllerTest, StateTableRows) {
    // No session is started, so the rows are checked through SetState alone. That is why the ready
    // text shows 0.00 MHz and the PC text is PC=0000.
    DebugController c(host, editors, configure, Seams());
    struct Row {
        int state;
        const char* text;
        const char* fill;
        const char* colour;
        bool pcw, run, halt, reset, reload;
    };
    const Row rows[] = {
        {1, "Not Ready", "red", "white", false, false, false, true, true},
        {2, "Loading", "aqua", "black", false, false, false, false, false},
        {3, "Ready MCU at 0.00 MHz", "buttonface", "black", true, true, false, true, true},
        {4, "Running", "yellow", "black", false, false, true, false, false},
        {5, "Attaching", "aqua", "black", false, false, false, false, false},
        {6, "No Communication", "red", "white", false, false, false, true, true},
        {7, "Busy", "aqua", "black", true, false, false, false, false},
        {8, "Reading RAM", "yellow", "black", false, false, false, false, false},
        {9, "Busy", "aqua", "black", true, false, false, false, false},
        {DebugController::kConnectionLost, "Connection Lost", "red", "white", false, false, false, true, true},
    };
    // The connection-lost row has to stay last, because a lost session ignores a later SetState to
    // an ordinary state such as 3.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.state);
        c.SetState(r.state);
        const DebugStateView& v = host.views.back();
        EXPECT_EQ(v.statusText, r.text);
        EXPECT_STREQ(v.fill, r.fill);
        EXPECT_STREQ(v.textColour, r.colour);
        EXPECT_EQ(v.showPcW, r.pcw);
        // The PC text is blank in the states that do not show PC and W, so an outdated address is
        // not displayed while the target runs or is unreachable.
        EXPECT_EQ(v.pcText, r.pcw ? "PC=0000" : "");
        EXPECT_EQ(v.run, r.run);
        EXPECT_EQ(v.halt, r.halt);
        // Run and Halt share one place: Run is hidden exactly where Halt is enabled, which among
        // these rows is state 4.
        EXPECT_EQ(v.runVisible, !r.halt);
        EXPECT_EQ(v.reset, r.reset);
        EXPECT_EQ(v.reloadButtons, r.reload);
    }
    // State 0 leaves the status text alone, so what was displayed before remains.
    c.SetState(0);
    EXPECT_FALSE(host.views.back().statusChanged);
    EXPECT_FALSE(host.views.back().windowActions);
}

TEST_F(DebugControllerTest, MissingWatchLibraryIsReportedWithoutAStateChangeAndTriedAgain) {
    DebugSeams s = Seams();
    // Without this seam the controller loads the library from the path given next, and nothing was
    // put there.
    s.makeWatch = nullptr;
    s.watchLibrary = folder / "watch/zulwatch.so";
    DebugController c(host, editors, configure, s);
    c.StartSession();
    c.StartSession();
    // Two identical messages are expected, one for each StartSession. This shows that a failed
    // load is not remembered and the second call really tries again.
    EXPECT_EQ(host.errors, std::vector<std::string>(2, "Couldn't load the watch library. The file \"" + s.watchLibrary +
                                                           "\" couldn't be found."));
    EXPECT_EQ(c.State(), 0);
    EXPECT_FALSE(c.IsDebugging());
}

TEST_F(DebugControllerTest, ALibraryWithoutClockSpeedIsRefusedAndTheSessionFallsBack) {
    DebugSeams s = Seams();
    // Dropping the fake driver makes the controller load the stub library named below as a real
    // shared library, so the lookup of its exported functions is tested for real. The watch
    // library stays faked.
    s.makeDriver = nullptr;
    IniFile ini(folder / "qev.ini");
    configure.SetDebuggers({ZUL_STUB_DEBUGGER_NOCLOCK}, {"Stub"}, ini);
    DebugController c(host, editors, configure, s);
    c.StartSession();
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find("The function DBG_GET_CLOCK_SPEED coudln't be found"), std::string::npos);
    EXPECT_EQ(c.State(), 0);
    EXPECT_FALSE(c.IsDebugging());
}

TEST_F(DebugControllerTest, AnotherPartAsksAndNoLeavesNotReadyWithoutDownloading) {
    // Must be set before Start, since the comparison with the detected part happens while the
    // session connects.
    codeTarget = "PIC16F877A";
    host.answer = false;
    DebugController& c = Start();
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0],
              "ICD: The detected target name: PIC18F452 does not match the code's target: PIC16F877A. "
              "Do you want to continue anyway?");
    EXPECT_EQ(host.questionDefaults, std::vector<AskDefault>{AskDefault::No}) << "Return alone answers No";
    EXPECT_EQ(c.State(), 1);
    // rfind with position 0 can match only at the start of the string, so this tests for calls
    // beginning with DOWNLOAD, whatever file name follows.
    for (const std::string& call : fake::D().calls) EXPECT_EQ(call.rfind("DOWNLOAD", 0), std::string::npos);
}

TEST_F(DebugControllerTest, TheSimulatorIsGivenTheProgramsPartAndSkipsTheFirmwareChecks) {
    IniFile ini(folder / "qev.ini");
    configure.SetDebuggers({"sim.so"}, {"simulator"}, ini);
    // Replaces all rows, so there is no firmware row at all. A session with a hardware unit would
    // have nothing to check its firmware against, while the simulator must still become ready.
    fake::D().options = {"Processor;SR;;PIC18F452;Part"};
    DebugController& c = Start();
    EXPECT_EQ(c.State(), 3) << (host.errors.empty() ? "" : host.errors.back());
    EXPECT_EQ(c.DetectedTarget(), "PIC18F452");
    const auto& calls = fake::D().calls;
    // The simulator is told which part to be and is not asked for one, so the detected name ends
    // up equal to the program's own.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "FORCE_CHIP"), calls.end());
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "GET_TARGET_NAME"), calls.end());
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "READ_REVISION"), calls.end());
}

TEST_F(DebugControllerTest, FirmwareThatIsNotOursStopsInAttaching) {
    // Only the firmware row changes, the other default rows stay. Its value is Unknown, so the
    // session stops before it asks about the target or downloads.
    fake::D().options[0] = "ICD F/W;SR;;Unknown;Firmware";
    DebugController& c = Start();
    EXPECT_EQ(host.errors, std::vector<std::string>({"ICD unit does not have ZUL firmware loaded."}));
    EXPECT_EQ(c.State(), 5);
    EXPECT_EQ(host.status(), "Attaching");
}

// The debug file is the one the last compile wrote, whatever Options > File Formats says; without
// one the message names the option to set and the session is Not Ready, where Reset tries again,
// never stuck in "Attaching".
TEST_F(DebugControllerTest, TheDebugFileOfTheLastCompileIsReadAndAMissingOneLeavesResetEnabled) {
    namespace fs = std::filesystem;
    DebugSeams s = Seams();
    // Unlike the default seam, this one fails for a missing file. The exception's text is what
    // appears in parentheses in the expected message.
    s.coffTarget = [this](const std::string& file) {
        if (!fs::exists(file)) throw std::runtime_error("cannot open the file");
        return codeTarget;
    };
    editors.choice = 4;  // COFF asked for
    controller = std::make_unique<DebugController>(host, editors, configure, s);
    DebugController& c = *controller;
    c.StartSession();
    EXPECT_EQ(c.State(), 1);
    EXPECT_EQ(host.status(), "Not Ready");
    ASSERT_FALSE(host.views.empty());
    EXPECT_TRUE(host.views.back().reset) << "Reset is enabled";
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0], "Error loading the COF file: \"" + editors.base + ".cof\" (cannot open the file)\n\n" +
                                  DebugController::kDebugFileHint);
    EXPECT_NE(host.errors[0].find("Options > File Formats > Debug File"), std::string::npos);

    // zulc's default: an expanded .cod. Reset connects again and reads it, downloading the HEX file.
    std::ofstream(editors.base + ".cod") << "cod";
    fake::D().calls.clear();
    fake::W().calls.clear();
    // Reset is enough to recover from Not Ready: it chooses the debug file afresh, so the .cod
    // written since the failed start is found.
    c.Reset();
    EXPECT_EQ(c.State(), 3) << host.errors.back();
    EXPECT_EQ(fake::W().calls, std::vector<std::string>({"LOAD_COD " + editors.base + ".cod"}));
    EXPECT_NE(std::find(fake::D().calls.begin(), fake::D().calls.end(), "DOWNLOAD " + editors.base + ".hex"),
              fake::D().calls.end());

    // Both files: the newer one is the last compile's.
    std::ofstream(editors.base + ".cof") << "cof";
    // The times are set explicitly, five seconds apart, because two files written in quick
    // succession could carry the same timestamp and leave the choice undecided.
    fs::last_write_time(editors.base + ".cof", fs::last_write_time(editors.base + ".cod") + std::chrono::seconds(5));
    fake::W().calls.clear();
    c.ReloadTarget();
    EXPECT_EQ(fake::W().calls, std::vector<std::string>({"LOAD_COFF " + editors.base + ".cof"}));
    // Now the order is reversed while both files stay in place, which proves that the time decides
    // and not a fixed preference for one extension.
    fs::last_write_time(editors.base + ".cod", fs::last_write_time(editors.base + ".cof") + std::chrono::seconds(5));
    fake::W().calls.clear();
    c.ReloadTarget();
    EXPECT_EQ(fake::W().calls, std::vector<std::string>({"LOAD_COD " + editors.base + ".cod"}));
    EXPECT_EQ(c.State(), 3);

    // A .cod the watch library cannot read (a standard one): the message says which option to set.
    fake::W().loadCod = 0;
    c.ReloadTarget();
    EXPECT_EQ(c.State(), 1);
    EXPECT_EQ(host.errors.back(), std::string("Can not read .COD file.\n\n") + DebugController::kDebugFileHint);
}

// A first connection that fails says which debugger type and port it tried and where to change
// them, and the Configure window then holds the driver's rows it gives unconnected (the serial
// build's Port among them), so that the port can be chosen before Reset tries again.
TEST_F(DebugControllerTest, AFailedConnectionSaysWhatItTriedAndWhereToChangeIt) {
    {
        IniFile ini(folder / "qev.ini");
        ini.load();
        // The port name is mapped to a device in its own section. The entry says COM3 while the
        // setting says Com3, and the section name differs in case from the debugger type, so the
        // lookups must ignore case.
        ini.writeString("Serial Ports", "COM3", "/dev/pts/9");
        ini.writeString("TVK-SERIAL", "PORT", "Com3");
        ini.save();
        configure.SetDebuggers({"fake.so"}, {"TVK-Serial"}, ini);
    }
    // The driver loads and answers queries, but the connection itself fails with the text set on
    // the next line.
    fake::D().establishOk = false;
    fake::D().error = "No response from icd";
    fake::D().options = {"ICD F/W;SR;;Unknown;Firmware", "Processor;SR;;Unknown;Part",
                         "Port;L;Com1,Com3;Com1;PC Serial communications port to be used for the ICD",
                         "Baud Rate;I;;115200;Speed"};
    DebugController& c = Start();
    EXPECT_EQ(c.State(), 6);
    const std::string advice =
        " Choose the debugger type in the list at the top of the Debug Configure window and the port in its row "
        "\"Port\" (then Apply), and press Reset to connect again.";
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0],
              "No response from icd\n\nThe debugger type \"TVK-Serial\" tried the port Com3 (/dev/pts/9)." + advice);
    // The driver's row offers Com1 as its value, but the stored setting Com3 takes its place.
    EXPECT_EQ(configure.GetRowValue("Port"), "Com3") << "the row shows the port stored in qev.ini";
    EXPECT_EQ(configure.GetRowValue("Baud Rate"), "115200");

    // A port without a device named in qev.ini is the serial device of its number.
    {
        IniFile ini(folder / "qev.ini");
        ini.load();
        // Only the file on disk is changed; the configuration object is not told. The next Reset
        // therefore has to read the port from the file again. Com1 has no device entry, and its
        // number less one gives /dev/ttyS0.
        ini.writeString("TVK-SERIAL", "PORT", "Com1");
        ini.save();
    }
    c.Reset();
    EXPECT_EQ(host.errors.back(),
              "No response from icd\n\nThe debugger type \"TVK-Serial\" tried the port Com1 (/dev/ttyS0)." + advice);

    // A debugger that gives no rows unconnected (the USB build): its first unit.
    fake::D().options.clear();
    c.Reset();
    EXPECT_EQ(host.errors.back(),
              "No response from icd\n\nThe debugger type \"TVK-Serial\" tried its first unit." + advice);
    EXPECT_EQ(c.State(), 6);

    // The unit answers: Reset connects.
    fake::D().establishOk = true;
    // The rows must change together with the switch above: with the firmware still Unknown the
    // session would stop in Attaching, and the processor must match the program's part to avoid
    // the question.
    fake::D().options = {"ICD F/W;SR;;ZUL 2.05;Firmware", "Processor;SR;;PIC18F452;Part"};
    c.Reset();
    EXPECT_EQ(c.State(), 3);
}

TEST_F(DebugControllerTest, RefusedEraseModeIsChangedOnceAndSentAgain) {
    {
        IniFile ini(folder / "qev.ini");
        ini.load();
        ini.writeString("EraseSettings", "EraseMode", "deNoErase");
        ini.writeString("ProgramSettings", "ProgramMode", "pmProgramOnly");
        ini.save();
    }
    // Makes the driver refuse the erase settings, so that the controller's retry can be observed.
    fake::D().eraseOk = false;
    Start();
    // The first number falls from 2 to 0 for the second attempt while the other stays 0. Comparing
    // the whole list also rules out a third attempt.
    EXPECT_EQ(fake::D().eraseCalls, (std::vector<std::pair<int, int>>{{2, 0}, {0, 0}}));
}

TEST_F(DebugControllerTest, DisablingWhileTheTargetRunsStopsOnceAndFreesTheLibraryAfterTheRun) {
    DebugController& c = Start();
    bool continued = false;
    int ticksDuringRun = 0;
    // Runs inside the driver's go call, while Run is still on the stack. This is how the test acts
    // as a user who ends the session during a run.
    fake::D().duringGo = [&] {
        c.StopSession(true, [&] { continued = true; });
        c.StopSession(true, nullptr);  // a second stop while one is under way does nothing more
        // Ticks that arrive while the go call has not returned must not unload the library, since
        // execution would come back into code that is gone.
        for (; ticksDuringRun < 3; ++ticksDuringRun) c.StopTimerTick();
        EXPECT_TRUE(c.IsDebugging());
    };
    c.Run();
    // Both stop requests together send a single stop to the driver.
    EXPECT_EQ(fake::D().stopCount, 1);
    EXPECT_TRUE(host.busy);
    EXPECT_TRUE(c.IsDebugging()) << "the library stays until the timer's next tick";
    // With the run finished, this tick completes the stop: it frees the library, calls the
    // continuation of the first request, closes the controller window and restores the cursor. The
    // second request's null continuation did not replace the first.
    c.StopTimerTick();
    EXPECT_FALSE(c.IsDebugging());
    EXPECT_TRUE(continued);
    EXPECT_EQ(c.State(), 0);
    EXPECT_EQ(host.closes, 1);
    EXPECT_FALSE(host.busy);
}

TEST_F(DebugControllerTest, RunCommandsOutsideTheirStatesDoNothing) {
    DebugController& c = Start();
    // Any state but ready would do for the run commands; state 1 is chosen because Reset must
    // still work from it.
    c.SetState(1);
    fake::D().calls.clear();
    c.Run();
    c.Step();
    c.StepOver();
    c.RunToCursor();
    c.Halt();
    EXPECT_TRUE(fake::D().calls.empty());
    EXPECT_EQ(c.State(), 1);
    c.Reset();  // enabled in state 1: connects and loads again
    EXPECT_EQ(c.State(), 3);
}

TEST_F(DebugControllerTest, StepRunsOverACompilerRoutineAndStopsOnTheNextLine) {
    DebugController& c = Start();
    editors.active = folder / "main.c";
    // From reset (line 1) to 0x10 (line 3), then into the call: 0x10 -> 0x12 -> 0x40 (@delay).
    fake::D().step = [](int32_t& pc) { pc = pc == 0 ? 0x10 : pc == 0x10 ? 0x12 : pc == 0x12 ? 0x40 : pc + 2; };
    c.Step();
    EXPECT_EQ(c.PC(), 0x10);
    EXPECT_EQ(c.CurrentLine(), 3);
    fake::D().calls.clear();
    c.Step();
    EXPECT_EQ(c.PC(), 0x14);
    EXPECT_EQ(c.CurrentLine(), 4);
    EXPECT_EQ(editors.currentLine[folder / "main.c"], 4);
    EXPECT_NE(std::find(fake::D().calls.begin(), fake::D().calls.end(), "SET_BREAK 20"), fake::D().calls.end())
        << "ran to the routine's run-over address 0x14";
    EXPECT_EQ(c.State(), 3);

    // A step that begins inside a compiler routine runs to its run-over address at once.
    fake::D().haltPc = 0x40;
    c.Run();
    ASSERT_EQ(c.PC(), 0x40);
    fake::D().calls.clear();
    c.Step();
    EXPECT_EQ(c.PC(), 0x14);
    // No single step is sent: the starting address is already in the routine, so the breakpoint at
    // the run-over address does all the work.
    EXPECT_EQ(std::count(fake::D().calls.begin(), fake::D().calls.end(), "STEP"), 0);
}

TEST_F(DebugControllerTest, StepOverInTheListAtTheRunOverAddressStepsOneInstruction) {
    DebugController& c = Start();
    editors.active = editors.base + ".lst";
    editors.currentLine[editors.active] = 0;
    // The run-over address equals the current program counter. Running to it would mean running to
    // where the target already stands, so a single instruction step is expected instead.
    fake::W().functions.push_back({0x0, 0x20, 0x0, "main"});
    fake::D().calls.clear();
    c.StepOver();  // PC 0 is main's run-over address 0
    EXPECT_EQ(fake::D().calls, std::vector<std::string>({"STEP"}));
    EXPECT_EQ(c.PC(), 2);
    EXPECT_EQ(editors.currentLine[editors.active], 10) << "the list file's marker at the list line";
}

TEST_F(DebugControllerTest, RunToCursorRefusesForeignFilesAndLinesWithoutCode) {
    DebugController& c = Start();
    editors.active = folder / "other.c";
    editors.caretLine = 3;
    fake::D().calls.clear();
    c.RunToCursor();
    // A file outside the session is reported through Inform, whereas a line without code goes to
    // the error box. Neither case reaches the driver or changes the state.
    EXPECT_EQ(host.infos, std::vector<std::string>({"Error: The file " + (folder / "other.c") +
                                                    " does not belong to the debugging session."}));
    editors.active = folder / "main.c";
    editors.caretLine = 2;
    c.RunToCursor();
    EXPECT_EQ(host.errors.back(), "Cannot resolve the address at line 2");
    EXPECT_TRUE(fake::D().calls.empty());
    EXPECT_EQ(c.State(), 3);
}

TEST_F(DebugControllerTest, RunToCursorArmsEveryListedBreakpointAgainAndDropsARefusedOne) {
    DebugController& c = Start();
    fake::W().lines.push_back({0x60, 0, 2, 13});
    c.ToggleBreakAt(folder / "main.c", 4);  // 0x14
    c.ToggleBreakAt(folder / "main.c", 5);  // 0x50
    c.ToggleBreakAt(folder / "main.c", 2);  // 0x60
    ASSERT_EQ(c.Breakpoints().size(), 3u);
    // Set after the three breakpoints were accepted, so the refusal happens when they are armed
    // again during the run to the cursor.
    fake::D().refused = {0x60};  // the unit's breakpoints ran out
    editors.active = folder / "main.c";
    editors.caretLine = 3;
    c.RunToCursor();
    EXPECT_EQ(c.PC(), 0x10);
    // The address of the cursor line, 0x10, is absent: the temporary breakpoint is removed again
    // after the stop. 0x60 is absent because it was refused.
    EXPECT_EQ(fake::D().armed, (std::set<int32_t>{0x14, 0x50}));
    ASSERT_EQ(c.Breakpoints().size(), 2u);
    EXPECT_EQ(editors.breakMarkers[folder / "main.c"], (std::set<int>{4, 5}));
    EXPECT_NE(host.errors.back().find("line 2"), std::string::npos);
    EXPECT_EQ(c.State(), 3);
}

TEST_F(DebugControllerTest, BreakpointToggleAndRunStopsThere) {
    DebugController& c = Start();
    c.ToggleBreakAt(folder / "main.c", 4);
    EXPECT_EQ(editors.breakMarkers[folder / "main.c"], std::set<int>{4});
    c.Run();
    EXPECT_EQ(c.PC(), 0x14);
    EXPECT_EQ(c.CurrentLine(), 4);
    // Toggling the same line again removes the breakpoint from the driver as well as from the
    // editor.
    c.ToggleBreakAt(folder / "main.c", 4);
    EXPECT_TRUE(editors.breakMarkers[folder / "main.c"].empty());
    EXPECT_TRUE(fake::D().armed.empty());
    c.Run();
    // With nothing armed the fake target runs on and halts at 0x100, so the earlier stop at 0x14
    // was due to the breakpoint.
    EXPECT_EQ(c.PC(), 0x100);
}

TEST_F(DebugControllerTest, RunGoesOnPastBreaksTheLogClaims) {
    int logged = 0;
    DebugSeams s = Seams();
    s.isLogStop = [](int32_t pc) { return pc == 0x14; };
    s.appendLogLine = [&] { ++logged; };
    controller = std::make_unique<DebugController>(host, editors, configure, s);
    controller->StartSession();
    controller->ToggleBreakAt(folder / "main.c", 4);
    controller->ToggleBreakAt(folder / "main.c", 5);
    controller->Run();
    // The claimed stop adds exactly one log line before the run goes on; the final stop at 0x50
    // adds none.
    EXPECT_EQ(logged, 1);
    EXPECT_EQ(controller->PC(), 0x50);
}

TEST_F(DebugControllerTest, SourcePositionTexts) {
    DebugController& c = Start();
    EXPECT_EQ(c.SourceFileName(-1), "[Unknown file]");
    // The session has one source file, so 0 is the only valid file number and 1 is already out of
    // range.
    EXPECT_EQ(c.SourceFileName(1), "[Unknown file]");
    EXPECT_EQ(c.SourceLineText(0, 0), "Line number is invalid; probably the source file has changed.");
    EXPECT_EQ(c.SourceLineText(0, 3), "  a = 1;");
    EXPECT_EQ(c.SourceLineText(5, 1), "File number is invalid.");
    // The full path is compared without regard to case, but a bare file name does not match.
    EXPECT_EQ(c.FileNumberOf(folder / "MAIN.C"), 0);
    EXPECT_EQ(c.FileNumberOf("main.c"), -1);
}

TEST_F(DebugControllerTest, HintEvaluatesOnlyWhenHaltedAndNeverShowsErrors) {
    DebugController& c = Start();
    std::string value;
    EXPECT_TRUE(c.EvaluateForHint("a", value));
    EXPECT_EQ(value, "42");
    fake::W().evaluated = "ERROR: no such symbol";
    // The evaluator reports a failure as text starting with ERROR. A hint must be withheld then,
    // not shown with the error in it.
    EXPECT_FALSE(c.EvaluateForHint("b", value));
    c.SetState(4);
    // The library would now return a usable value, so the refusal below comes from the running
    // state alone.
    fake::W().evaluated = "1";
    EXPECT_FALSE(c.EvaluateForHint("a", value));
}
// A debug window that shows target values, as the session sees it.
struct TargetWindow : DebugWindowLogic {
    int started = 0, refreshed = 0, lost = 0;
    // Lets a test act in the middle of a refresh, for example to have the unit vanish at that
    // moment.
    std::function<void()> onRefresh;
    bool SessionStarted() override { return ++started, true; }
    void Refresh() override {
        ++refreshed;
        if (onRefresh) onRefresh();
    }
    // The window counts as visible, so a refresh count of 0 cannot be put down to it being hidden.
    bool IsShowing() override { return true; }
    void TargetLost() override { ++lost; }
};

// What a killed unit gives through the USB build (the link check before the operation).
const char kUnitGone[] = "Communication failed Cannot get firmware version: Connection Lost";

// Each run command that finds the unit gone: the session is lost (not ready) with its run controls off
// and Reset on, one message, the windows' values not current, the current line gone, and nothing more
// asked of the unit; pressing the commands again does nothing.
TEST_F(DebugControllerTest, ARunCommandThatFindsTheUnitGoneLeavesTheSessionLostWithOneMessage) {
    const struct {
        const char* name;
        void (DebugController::*command)();
        const char* failedCall;
    } commands[] = {
        {"Step", &DebugController::Step, "STEP"},    {"Step Over", &DebugController::StepOver, "STEP"},
        {"Run", &DebugController::Run, "GO1"},       {"Run to cursor", &DebugController::RunToCursor, "CLEAR_BREAK -1"},
        {"Reset", &DebugController::Reset, "RESET"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.name);
        // Clears the gone marker left by the previous pass; otherwise the next Start could not
        // connect.
        fake::D().Reset();
        host = FakeHost();
        editors.currentLine.clear();
        DebugController& c = Start();
        TargetWindow window;
        c.SetWindow(DebugController::Watches, &window);
        editors.active = folder / "main.c";
        editors.caretLine = 4;
        ASSERT_EQ(c.State(), 3);
        ASSERT_EQ(editors.currentLine[folder / "main.c"], 1);
        // Set after the session is ready, so the command itself is the first to discover the loss.
        fake::D().gone = kUnitGone;
        fake::D().calls.clear();
        (c.*command.command)();
        EXPECT_EQ(c.State(), DebugController::kConnectionLost);
        EXPECT_EQ(host.status(), "Connection Lost");
        const DebugStateView& v = host.views.back();
        EXPECT_FALSE(v.run || v.halt || v.step || v.stepOver || v.runTo || v.snapshot || v.showPcW);
        EXPECT_TRUE(v.reset);
        ASSERT_EQ(host.errors.size(), 1u) << host.errors.back();
        EXPECT_EQ(host.errors[0], std::string("The connection to the debugger unit is lost: ") + kUnitGone + "\n\n" +
                                      DebugController::kReconnectHint);
        EXPECT_EQ(window.lost, 1);
        EXPECT_EQ(window.refreshed, 0) << "nothing refreshed from the gone unit";
        EXPECT_EQ(editors.currentLine[folder / "main.c"], 0);
        // The exact list shows that the failing call is also the last: no clean-up, register read
        // or retry follows it.
        EXPECT_EQ(fake::D().calls, std::vector<std::string>({command.failedCall}));

        // Reset is left out because it is the one command still allowed in this state; it would
        // contact the unit and produce another message.
        for (const auto& again : commands)
            if (again.command != &DebugController::Reset) (c.*again.command)();
        EXPECT_EQ(c.State(), DebugController::kConnectionLost);
        EXPECT_EQ(host.errors.size(), 1u);
        EXPECT_EQ(fake::D().calls.size(), 1u);
        // The window lives for one pass while the controller lasts until the next Start, so the
        // pointer is withdrawn before it dangles.
        c.SetWindow(DebugController::Watches, nullptr);
    }
}

// A failure the unit reports while the link works is an error of its own, not a lost unit.
TEST_F(DebugControllerTest, AnOperationTheUnitRefusesLeavesTheSessionReady) {
    DebugController& c = Start();
    TargetWindow window;
    c.SetWindow(DebugController::Watches, &window);
    fake::D().error = "Could not add breakpoint address: 00000014 it is already set";
    fake::D().refused = {0x14};
    c.ToggleBreakAt(folder / "main.c", 4);
    EXPECT_EQ(host.errors, std::vector<std::string>({fake::D().error}));
    EXPECT_EQ(c.State(), 3);
    EXPECT_EQ(window.lost, 0);
}

// Reset while the unit is still gone says so once and stays lost; once it answers, Reset connects
// again: the program downloaded, the windows started and refreshed, the listed breakpoint armed.
TEST_F(DebugControllerTest, ResetConnectsAgainOnceTheUnitAnswers) {
    DebugController& c = Start();
    TargetWindow window;
    c.SetWindow(DebugController::Watches, &window);
    c.ToggleBreakAt(folder / "main.c", 4);  // 0x14
    ASSERT_EQ(fake::D().armed, std::set<int32_t>{0x14});
    fake::D().gone = kUnitGone;
    c.Step();
    ASSERT_EQ(c.State(), DebugController::kConnectionLost);
    ASSERT_EQ(host.errors.size(), 1u);
    // Remembered so that the failed Reset can be shown to start no window and the successful one
    // to start it exactly once more.
    const int started = window.started;

    c.Reset();
    EXPECT_EQ(c.State(), DebugController::kConnectionLost);
    EXPECT_EQ(host.status(), "Connection Lost");
    ASSERT_EQ(host.errors.size(), 2u);
    EXPECT_EQ(host.errors[1].rfind("The debugger unit still does not answer: No response from icd\n\n", 0), 0u)
        << host.errors[1];
    EXPECT_NE(host.errors[1].find("press Reset to connect again."), std::string::npos);
    EXPECT_EQ(window.started, started);

    fake::D().gone.clear();
    fake::D().calls.clear();
    c.Reset();
    EXPECT_EQ(c.State(), 3);
    EXPECT_EQ(host.status(), "Ready MCU at 20.00 MHz");
    EXPECT_EQ(host.errors.size(), 2u) << host.errors.back();
    const auto& calls = fake::D().calls;
    // The first connection began with SET_WARNING_CALLBACK; this one goes straight to ESTABLISH.
    EXPECT_EQ(calls.front(), "ESTABLISH");
    EXPECT_NE(std::find(calls.begin(), calls.end(), "DOWNLOAD " + editors.base + ".cof"), calls.end());
    EXPECT_EQ(fake::D().armed, std::set<int32_t>{0x14}) << "the unit starts without breakpoints";
    // Arming again reuses the listed breakpoint and must not add a second entry for it.
    EXPECT_EQ(c.Breakpoints().size(), 1u);
    EXPECT_EQ(window.started, started + 1);
    // The window was attached after the first session became ready and was skipped during the
    // loss, so this single refresh comes from the new connection.
    EXPECT_EQ(window.refreshed, 1);
    EXPECT_EQ(editors.currentLine[folder / "main.c"], 1);
    c.Step();
    EXPECT_EQ(c.State(), 3);
}

// A window's own read that finds the unit gone (the RAM window's, setting "Reading RAM" and back):
// the session stays lost, with the one message.
TEST_F(DebugControllerTest, AWindowsReadThatFindsTheUnitGoneLeavesTheSessionLost) {
    DebugController& c = Start();
    ControllerTargetAccess access(&c);
    RamLogic ram(access);
    ram.SetRamTop(0x7F);
    RomLogic rom(RomSessionOf(c));
    EXPECT_TRUE(rom.IsPcRow(0));
    fake::D().gone = kUnitGone;
    // The read fails midway, and the window's own return from the reading state must not overwrite
    // the lost state.
    EXPECT_FALSE(ram.ReadRam(true));
    EXPECT_EQ(c.State(), DebugController::kConnectionLost);
    EXPECT_EQ(host.errors.size(), 1u);
    EXPECT_FALSE(rom.IsPcRow(0)) << "the ROM window marks no PC it does not know";
    c.SetState(3);
    EXPECT_EQ(c.State(), DebugController::kConnectionLost) << "only a new connection leaves the state";
    // Emptied first, so that any status text found below must come from starting the configuration
    // program.
    host.statusTexts.clear();
    c.LaunchConfiguration(folder / "icd");
    EXPECT_EQ(c.State(), DebugController::kConnectionLost);
    EXPECT_TRUE(host.statusTexts.empty()) << "the status still says the connection is lost";
}

// The unit found gone by a window's refresh after a halt: the windows after it are not refreshed.
TEST_F(DebugControllerTest, AfterALossFoundByARefreshTheOtherWindowsAreLeftAlone) {
    DebugController& c = Start();
    TargetWindow ram, watches;
    // The step itself succeeds and the loss is found by the first window. The exception is
    // swallowed there, so the controller must learn of the loss without it passing through
    // Refresh.
    ram.onRefresh = [&] {
        fake::D().gone = kUnitGone;
        uint8_t byte = 0, err[256] = {};
        try {
            c.GetDriverProxy()->ReadRam(0x20, 1, &byte, err);
        } catch (const TRequestUnloadException&) {}
    };
    c.SetWindow(DebugController::Ram, &ram);
    c.SetWindow(DebugController::Watches, &watches);
    editors.active = folder / "main.c";
    c.Step();
    EXPECT_EQ(c.State(), DebugController::kConnectionLost);
    EXPECT_EQ(ram.refreshed, 1);
    EXPECT_EQ(watches.refreshed, 0);
    // The window that was not refreshed is still told of the loss, so that it does not present old
    // values as current.
    EXPECT_EQ(watches.lost, 1);
    EXPECT_EQ(host.errors.size(), 1u);
}

// A snapshot through the controller: its PC and W, the C lines of the watch library, the error list
// handed over and emptied, the configuration row; automatic snapshots after a step, not after a reset.
TEST_F(DebugControllerTest, SnapshotsReadTheSessionAndFollowTheWhenOptions) {
    SnapshotDialogLogic snapshot;
    // Starting values that differ from those a new connection sets, 1 and -1, so that the reset of
    // both is visible.
    snapshot.lastMonitorLine = snapshot.lastLogLine = 7;
    int automatic = 0;
    DebugSeams s = Seams();
    s.snapshotSessionConnected = [&] { snapshot.SessionConnected(); };
    // The argument tells a step from another halt and selects which option decides. Here only the
    // count is kept; no snapshot is written.
    s.snapshotAfterHalt = [&](bool step) {
        if (step ? snapshot.options.whenstep : snapshot.options.whenbreak) ++automatic;
    };
    controller = std::make_unique<DebugController>(host, editors, configure, s);
    DebugController& c = *controller;
    c.StartSession();
    ASSERT_EQ(c.State(), 3);
    EXPECT_EQ(snapshot.lastMonitorLine, 1);
    EXPECT_EQ(snapshot.lastLogLine, -1);
    // Puts an entry in the error list for the snapshot to report later.
    c.ShowError("first error");
    fake::D().step = [](int32_t& pc) { pc = pc == 0 ? 0x10 : pc + 2; };
    snapshot.options.whenstep = true;
    editors.active = folder / "main.c";
    c.Step();
    EXPECT_EQ(automatic, 1);
    c.Reset();
    // The count stays at 1, so returning to address 0 through Reset does not count as a step.
    EXPECT_EQ(automatic, 1);

    ControllerSnapshotSource source(c, configure, host, [] { return std::string("Ready MCU at 20.00 MHz"); });
    snapshot.options.status = snapshot.options.nextc = snapshot.options.lastc = snapshot.options.errors = true;
    snapshot.options.config = true;
    snapshot.options.watches = snapshot.options.rompc = false;
    snapshot.options.where = SnapshotOptions::OverwriteFile;
    snapshot.options.fileName = folder / "snap.txt";
    c.Step();  // from reset (0) to 0x10, line 3
    ASSERT_TRUE(WriteSnapshot(snapshot, source));
    const std::string text = zul::testing::readFile(folder / "snap.txt");
    EXPECT_NE(text.find("  " + editors.base + "   Ready MCU at 20.00 MHz\r\n   PC=0010,  W="), std::string::npos)
        << text;
    // The pair in parentheses is file number and line. The step went from address 0 to 0x10, so
    // the last line is (0,1) and the next is (0,3). Lines in the snapshot end with CR LF.
    EXPECT_NE(text.find("   Last =>   (0,1)  void main() {\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("   Next =>   (0,3)    a = 1;\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("   Error log: "), std::string::npos);
    EXPECT_NE(text.find("  first error\r\n"), std::string::npos) << text;
    EXPECT_NE(
        text.find("   Debugger: " + configure.DebuggerName() + "    " + configure.GetRowValue("Processor") + "\r\n"),
        std::string::npos)
        << text;
    // Writing the snapshot hands the errors over, so the same entry would not appear in the next
    // one.
    EXPECT_TRUE(c.ErrorList().empty());
}

}  // namespace
