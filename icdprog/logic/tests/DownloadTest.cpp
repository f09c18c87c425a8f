// The download road against the fake driver: target check, burn-time IDs, voltage warning, progress
// and the verification report; and the file names that the advanced window's roads hand the driver.
#include "AdvancedControl.h"
#include "Download.h"
#include "DriverFixture.h"
#include "MRUList.h"
#include "TargetState.h"
#include "Verification.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <fstream>
#include <sstream>

using namespace zul;
using namespace zul::testing;

namespace {

// Runs whole downloads against a fake driver library and checks what reached the driver, what the
// user was shown and what was written back to disk. A test writes a small HEX file into a
// temporary install folder, sets the fake's result fields and the scripted answers, calls the
// download road, then reads the fake's counters, the recorded messages and the file again. Driver,
// state and views belong to the fixture, so calls within one test build on each other and their
// order matters. The report tests at the end feed text straight to the verification parser without
// a driver.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Stands in for the user at the ID prompt. Answers are handed out front to back; when the queue is
// empty the suggested ID comes back unchanged, as if the user had simply accepted it.
struct ScriptedBurnCode : IBurnCodeDialog {
    std::optional<std::string> AskBurnCode(const std::string& prompt, const std::string& initial,
                                           bool decimal) override {
        // Recorded before the unanswered check, so a test can also count the prompts that got no
        // answer.
        asked.push_back(prompt + "|" + initial + (decimal ? "|decimal" : ""));
        if (unanswered) return std::nullopt;
        std::string a = answers.empty() ? initial : answers.front();
        if (!answers.empty()) answers.pop_front();
        return a;
    }
    std::vector<std::string> asked;
    std::deque<std::string> answers;
    bool unanswered = false;  // nobody to ask
};

// Only show, hide and cancel changes go into the log, so a test can compare their exact order;
// caption and percent keep just the last value set.
struct RecordingProgress : IProgressView {
    void Show() override { log.push_back("show"); }
    void Hide() override { log.push_back("hide"); }
    void SetCaption(const std::string& t) override { caption = t; }
    void SetPercent(int p) override { percent = p; }
    void SetCancelEnabled(bool e) override { log.push_back(e ? "cancel on" : "cancel off"); }
    std::vector<std::string> log;
    std::string caption;
    // Starts outside 0 to 100, so an expected percentage can only come from a SetPercent call.
    int percent = -2;
};

struct RecordingVerification : IVerificationView {
    void ShowResults(const VerificationReport& r) override { shown.push_back(r); }
    std::vector<VerificationReport> shown;
};

// The advanced window's view: the file dialogs answer `file`, the rest shows nothing.
struct FileAnsweringAdvancedView : IAdvancedView {
    void SetControlsEnabled(bool, bool) override {}
    void ShowPart(const std::string&, bool) override {}
    void TickRunState(bool) override {}
    void TickModes(uint8_t, uint8_t) override {}
    void TickOptions(bool, bool, bool, uint8_t) override {}
    void ShowStatus(const std::string&) override {}
    void ShowFrame(ToolFrame, int) override {}
    std::optional<std::string> AskSaveHexFile() override { return file; }
    std::optional<std::string> AskOpenFile(const std::string&) override { return file; }
    void ShowConfiguration(const std::string&, const std::string&) override {}
    void ShowWriteOneWord() override {}
    std::string file;
};

// Member order matters here: binding takes the folder, presenter and warnings of install, and road
// takes nearly everything above it. Destruction runs the other way, so the road goes first and the
// folder with the library files goes last.
struct DownloadFixture : ::testing::Test {
    // By the time this body runs, road already holds what binding.Dbg() gave it; the driver is
    // selected only here. ControlOf needs the loaded library, so it comes after LoadDriverDlls.
    DownloadFixture() {
        binding.LoadDriverDlls();
        binding.SelectDriver(0);
        driver = ControlOf(binding, 0);
        state.SetProgramMode(kProgramNormal);
    }
    // Writes a HEX file with one data record of four zero bytes. The burn line sits before the end
    // record and the target line after it; an empty burnLine leaves a blank line and asks for no
    // ID.
    std::string Hex(const std::string& name, const std::string& burnLine, const std::string& target = ";PIC16F877") {
        return install.folder.writeFile(name, ":020000040000FA\n:0400000000000000FC\n" + burnLine + "\n:00000001FF\n" +
                                                  target + "\n");
    }
    // The bytes of the ID as the fake driver last received them, cut to the count it was given.
    std::vector<uint8_t> Written() const { return {driver->modifyData, driver->modifyData + driver->modifyCount}; }
    FakeInstall install;
    DriverBinding binding{install.folder.path(), install.presenter, &install.warnings};
    FakeDriverControl* driver = nullptr;
    TTargetState state;
    TMRUList recent;
    ScriptedBurnCode burnCode;
    RecordingProgress progressView;
    ProgressWindow progress{progressView};
    RecordingVerification verification;
    DownloadRoad road{binding.Dbg(), state, recent, {install.presenter, burnCode, progress, verification}};
};

}  // namespace

TEST(BurnTimeImage, BytesOfTheIdForEachKindOfRange) {
    // 1234 is 0x04D2. The low byte goes first, each ID byte is followed by 0x34, and unused places
    // hold 0, so 8 bytes carry a 4-byte number.
    EXPECT_EQ(BuildIdImage("1234", true, false, 8),
              (std::vector<uint8_t>{0xD2, 0x34, 0x04, 0x34, 0x00, 0x34, 0x00, 0x34}));
    // With the third argument true there are no 0x34 bytes in between. Text is right-aligned and
    // filled with the character '0' on the left: "AB" in 4 bytes becomes "00AB".
    EXPECT_EQ(BuildIdImage("AB", false, true, 4), (std::vector<uint8_t>{0x30, 0x30, 0x41, 0x42}));
    // 305419896 is 0x12345678, stored low byte first, with zeros after it up to the 6 bytes asked
    // for.
    EXPECT_EQ(BuildIdImage("305419896", true, true, 6), (std::vector<uint8_t>{0x78, 0x56, 0x34, 0x12, 0, 0}));
    // In the interleaved form text is left-aligned and filled with 0 on the right, unlike the
    // right-aligned case above.
    EXPECT_EQ(BuildIdImage("AB", false, false, 6), (std::vector<uint8_t>{'A', 0x34, 'B', 0x34, 0, 0x34}));
    // Two bytes have room for one ID byte only, so 65535 (0xFFFF) keeps its low 0xFF and the high
    // byte is dropped without an error.
    EXPECT_EQ(BuildIdImage("65535", true, false, 2), (std::vector<uint8_t>{0xFF, 0x34}));
}

// The range 0x1FF0 to 0x1FF3 includes both ends: four words of two bytes each, hence the 8 bytes
// expected from the driver.
TEST_F(DownloadFixture, BinaryIdOnA14BitPartIsCommittedAfterTheDownload) {
    const std::string file = Hex("a.hex", ";BURNTIME 0x1FF0,0x1FF3 BINARY NEXT=1234 LOG=burn.log");
    ASSERT_TRUE(road.DownloadFile(file));
    EXPECT_EQ(driver->downloadFile, file);
    EXPECT_EQ(driver->modifyAddress, 0x1FF0);
    EXPECT_EQ(Written(), (std::vector<uint8_t>{0xD2, 0x34, 0x04, 0x34, 0x00, 0x34, 0x00, 0x34}));
    // The next ID is written back into the HEX file itself, raised by one, and the options after
    // it on the line must survive the rewrite.
    EXPECT_NE(ReadAll(file).find("NEXT=1235 LOG=burn.log"), std::string::npos);
    // The search begins at the tab before the file name, so whatever the log line starts with is
    // not compared.
    EXPECT_NE(ReadAll(install.folder / "burn.log").find("\t" + file + "\tID value: 1234\n"), std::string::npos);
    EXPECT_TRUE(burnCode.asked.empty());
    EXPECT_EQ(recent.Count(), 1u);
    EXPECT_TRUE(install.presenter.messages.empty());
}

// An ID counts as used only when it was patched in and the download succeeded. The same file goes
// through a failed download, a refused patch and a clean run, and only the last may change NEXT or
// write the log.
TEST_F(DownloadFixture, FailedDownloadOrRefusedWriteLeavesTheIdUnused) {
    const std::string file = Hex("a.hex", ";BURNTIME 0x1FF0,0x1FF3 BINARY NEXT=100 LOG=burn.log");
    driver->downloadOk = 0;
    EXPECT_FALSE(road.DownloadFile(file));
    EXPECT_EQ(install.presenter.messages.back(), "ICD Error: fake driver error");
    // The space after the number is part of the search, so a longer number beginning with 100
    // would not pass.
    EXPECT_NE(ReadAll(file).find("NEXT=100 "), std::string::npos);
    driver->downloadOk = 1;
    driver->modifyOk = 0;  // the ID cannot be patched in: the download goes on, the ID stays
    EXPECT_TRUE(road.DownloadFile(file));
    EXPECT_NE(ReadAll(file).find("NEXT=100 "), std::string::npos);
    // Checked after both earlier runs: neither the failed download nor the one that went through
    // without its ID may leave a log entry.
    EXPECT_FALSE(std::filesystem::exists(install.folder / "burn.log"));
    driver->modifyOk = 1;
    EXPECT_TRUE(road.DownloadFile(file));
    // 101 and not more: the two earlier runs used up no number.
    EXPECT_NE(ReadAll(file).find("NEXT=101 "), std::string::npos);
}

// The driver takes a file name of at most 255 characters. Cut there, ".../program12.hex.hex" would
// name ".../program12.hex", another file beside it, and the part would get that one while the road
// counted the bytes of the first: the longer name is refused before anything reaches the part (no ID
// patched in, no mode set, nothing downloaded), and the refusal names the file.
TEST_F(DownloadFixture, FileNameLongerThanTheDriverTakesIsRefusedBeforeTheDriverIsCalled) {
    // The folder is sized so that its path plus "program12.hex" is exactly 255 characters. The
    // second file in it, with another ".hex" added, comes to 259.
    const std::string folder = FolderForLength(install.folder, 255, "program12.hex");
    // Hex takes names relative to the install folder, so the leading install path is cut off
    // again.
    const std::string relative = folder.substr(install.folder.path().size());
    const std::string fits = Hex(relative + "program12.hex", "");
    const std::string longer = Hex(relative + "program12.hex.hex", ";BURNTIME 0x1FF0,0x1FF3 BINARY NEXT=7");
    ASSERT_EQ(fits.size(), 255u);
    ASSERT_EQ(longer.size(), 259u);
    // Taken as a baseline because the counter may already have moved during the fixture's setup;
    // the refused name must leave it alone and the accepted one must raise it.
    const int modeCalls = driver->eraseModeCalls;

    EXPECT_FALSE(road.DownloadFile(longer));
    EXPECT_EQ(driver->downloadCalls, 0);
    EXPECT_EQ(driver->modifyCalls, 0);
    EXPECT_EQ(driver->eraseModeCalls, modeCalls);
    EXPECT_NE(ReadAll(longer).find("NEXT=7"), std::string::npos);
    ASSERT_EQ(install.presenter.messages.size(), 1u);
    EXPECT_EQ(install.presenter.messages[0], "ICD Error: The file name " + longer +
                                                 " has 259 characters; the ICD driver takes at most 255. Nothing "
                                                 "was done: use a shorter path.");

    ASSERT_TRUE(road.DownloadFile(fits));  // at the limit the driver gets the whole name
    EXPECT_EQ(driver->downloadFile, fits);
    EXPECT_GT(driver->eraseModeCalls, modeCalls);
}

// The advanced window's roads that name a file to the driver (download from a file, read the part
// into a file, verify the part against a file) refuse a name the driver would get cut short, and
// hand one at the limit over whole.
TEST_F(DownloadFixture, AdvancedWindowRoadsRefuseAFileNameTheDriverWouldCut) {
    FileAnsweringAdvancedView view;
    TAdvancedCtrl advanced({binding.Dbg(), state, road, progress, install.presenter, verification, nullptr}, view);
    const std::string folder = FolderForLength(install.folder, 255, "image.hex");
    const std::string relative = folder.substr(install.folder.path().size());
    const std::string fits = Hex(relative + "image.hex", ""), longer = Hex(relative + "image.hex.hex", "");
    // One table row for each road. The member pointers name the fake's call counter and its name
    // buffer for that road, so one loop can check all of them; 256 characters hold a 255-character
    // name and its terminator.
    struct Road {
        const char* name;
        std::function<void()> run;
        int FakeDriverControl::*calls;
        char (FakeDriverControl::*received)[256];
    };
    const Road roads[] = {
        {"From File", [&] { advanced.FromFile(); }, &FakeDriverControl::downloadCalls,
         &FakeDriverControl::downloadFile},
        {"To Hexfile", [&] { advanced.ToHexFile(); }, &FakeDriverControl::uploadCalls, &FakeDriverControl::uploadFile},
        {"Verify Hex file", [&] { advanced.VerifyAgainstFile(); }, &FakeDriverControl::verifyFileCalls,
         &FakeDriverControl::verifyFile},
    };
    for (const Road& r : roads) {
        SCOPED_TRACE(r.name);
        install.presenter.messages.clear();
        // The counter before the refused call; the accepted call further down must raise it by
        // exactly one.
        const int calls = driver->*r.calls;
        view.file = longer;
        r.run();
        EXPECT_EQ(driver->*r.calls, calls);
        ASSERT_FALSE(install.presenter.messages.empty());
        EXPECT_EQ(install.presenter.messages.back(), "ICD Error: " + FileNameTooLongText(longer));
        // The line above compares with the helper's own text, which would also match if that text
        // left the name out; this one makes sure the full name is in the message.
        EXPECT_NE(install.presenter.messages.back().find(longer), std::string::npos);
        // A refusal must also release the window, and the next pass through the same object
        // depends on it.
        EXPECT_FALSE(advanced.Busy());

        view.file = fits;
        r.run();
        EXPECT_EQ(driver->*r.calls, calls + 1);
        // The whole name is compared, since a call count alone would not reveal a name that was
        // cut on its way to the driver.
        EXPECT_EQ(std::string(driver->*r.received), fits);
    }
}

// List IDs follow the same rule as counted ones: a line leaves the list only after a download that
// worked. The range 0x200 to 0x203 gives 4 bytes here, one for each address, where a 14-bit part
// would get 8.
TEST_F(DownloadFixture, StringIdFromAListOnAPic18) {
    // The detected part has to match the target line of the HEX file, or the road would stop at
    // the mismatch question.
    std::strcpy(driver->targetName, "PIC18F452");
    const std::string list = install.folder.writeFile("ids.txt", "AB\nCDE\n");
    const std::string file = Hex("b.hex", ";BURNTIME 0x200,0x203 STRING LISTFILE=ids.txt", ";PIC18F452");
    ASSERT_TRUE(road.DownloadFile(file));
    EXPECT_EQ(Written(), (std::vector<uint8_t>{0x30, 0x30, 0x41, 0x42}));
    // The first line, "AB", was used and taken out of the list file; the next ID moves up to the
    // front.
    EXPECT_EQ(ReadAll(list), "CDE\n");
    driver->downloadOk = 0;
    EXPECT_FALSE(road.DownloadFile(file));
    // The failed download had "CDE" next in line and must leave it there for the following run.
    EXPECT_EQ(ReadAll(list), "CDE\n");
    driver->downloadOk = 1;
    ASSERT_TRUE(road.DownloadFile(file));
    EXPECT_EQ(ReadAll(list), "");
    // The list is used up: the user is asked, and any text will do for a STRING list.
    burnCode.answers = {"TOOLONG", "XY"};
    ASSERT_TRUE(road.DownloadFile(file));
    // The same question appears twice with an empty suggestion, and without the decimal mark
    // because this ID is text.
    EXPECT_EQ(burnCode.asked,
              (std::vector<std::string>{"There is a missing or invalid ID code. Please provide one.|",
                                        "There is a missing or invalid ID code. Please provide one.|"}));
    EXPECT_EQ(install.presenter.messages.back(), "ICD Error: The ID code is too big for the memory location");
    EXPECT_EQ(Written(), (std::vector<uint8_t>{0x30, 0x30, 'X', 'Y'}));
}

// With PROMPT the stored number is only a suggestion. The answer 41 replaces 7 in the part, and
// NEXT continues from the answer, so the file then says 42.
TEST_F(DownloadFixture, PromptAsksWithTheCurrentIdAndCommitsTheAnswer) {
    const std::string file = Hex("c.hex", ";BURNTIME 0,0 BINARY NEXT=7 PROMPT=\"Board number?\"");
    burnCode.answers = {"41"};
    ASSERT_TRUE(road.DownloadFile(file));
    EXPECT_EQ(burnCode.asked, (std::vector<std::string>{"Board number?|7|decimal"}));
    // The range 0,0 is a single word: one ID byte and its 0x34.
    EXPECT_EQ(Written(), (std::vector<uint8_t>{41, 0x34}));
    EXPECT_NE(ReadAll(file).find("NEXT=42 "), std::string::npos);
}

// A prompt nobody can answer (a run with no screen) stops the road before anything reaches the part:
// no ID written, nothing downloaded, the ID unused, and the reason shown.
TEST_F(DownloadFixture, UnansweredPromptStopsTheDownload) {
    const std::string file = Hex("d.hex", ";BURNTIME 0,0 BINARY NEXT=7 PROMPT=\"Board number?\"");
    burnCode.unanswered = true;
    EXPECT_FALSE(road.DownloadFile(file));
    // Asked once only. An answer that does not fit leads to another question, but no answer at all
    // ends the road.
    EXPECT_EQ(burnCode.asked.size(), 1u);
    EXPECT_EQ(driver->modifyCalls, 0);
    EXPECT_EQ(driver->downloadCalls, 0);
    EXPECT_NE(ReadAll(file).find("NEXT=7 "), std::string::npos);
    ASSERT_FALSE(install.presenter.messages.empty());
    EXPECT_NE(install.presenter.messages.back().find(kNoBurnCodeAnswer), std::string::npos);
}

// One test walks through the reasons to stop before the download; downloadCalls is checked along
// the way, so a stop that still reached the driver would show up in the count.
TEST_F(DownloadFixture, TargetMismatchAsksAndNoLeavesTheTargetUntouched) {
    const std::string same = Hex("same.hex", "");
    ASSERT_TRUE(road.DownloadFile(same));
    EXPECT_TRUE(install.presenter.messages.empty());
    const std::string other = Hex("other.hex", "", ";PIC16F628A");
    // No answer is scripted here, so the question falls back on its default.
    EXPECT_FALSE(road.DownloadFile(other));
    EXPECT_EQ(install.presenter.messages.back(),
              "ICD: The detected target name: PIC16F877 does not match the code's target: PIC16F628A. Do you want "
              "to continue anyway?");
    // Still 1 from the matching file above: the refused question started no second download.
    EXPECT_EQ(driver->downloadCalls, 1);
    // No is the default button: Return alone writes nothing into the other part.
    ASSERT_EQ(install.presenter.questions.size(), 1u);
    EXPECT_EQ(install.presenter.questions[0].second, MessageAnswer::No);
    install.presenter.answers = {MessageAnswer::Yes};
    EXPECT_TRUE(road.DownloadFile(other));
    EXPECT_EQ(driver->downloadCalls, 2);

    // The file is one that matched before, so only the failed detection can stop it now. The
    // fake's families value 4 must appear in the message as PIC18.
    driver->targetOk = 0;
    driver->families = 4;
    EXPECT_FALSE(road.DownloadFile(same));
    EXPECT_NE(install.presenter.messages.back().find("supports the following targets:\nPIC18 \n"), std::string::npos);
    // The range ends at 0x0F, before its start at 0x10. The road must give up on the file although
    // the target is detected again.
    const std::string invalid = Hex("bad.hex", ";BURNTIME 0x10,0x0F BINARY NEXT=1");
    driver->targetOk = 1;
    EXPECT_FALSE(road.DownloadFile(invalid));
    // Neither the failed detection nor the invalid range added to the two downloads made so far.
    EXPECT_EQ(driver->downloadCalls, 2);
}

// After every download the road says in one line what it did: the part, the bytes and the check on
// success; else why the target was left untouched (a refused question among them) or why the
// download failed.
TEST_F(DownloadFixture, OutcomeSaysWhatEachDownloadDid) {
    const std::string same = Hex("same.hex", "");  // 4 data bytes for the detected PIC16F877
    const std::string other = Hex("other.hex", "", ";PIC16F628A");
    // arrange changes the shared driver, state or answers just before the case runs; ok is the
    // expected return value, and OutcomeFailed must be its opposite.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string file;
        bool ok;
        std::string outcome;  // on success the text up to the seconds
    };
    const Case cases[] = {
        {"a clean download", [] {}, same, true, "PIC16F877: 4 bytes downloaded and verified in "},
        {"the wrong part, No (the default)", [] {}, other, false,
         "Not downloaded: the detected target PIC16F877 does not match the code's target PIC16F628A"},
        {"the wrong part, Yes", [&] { install.presenter.answers = {MessageAnswer::Yes}; }, other, true,
         "PIC16F877: 4 bytes downloaded and verified in "},
        {"no target detected", [&] { driver->targetOk = 0; }, same, false, "Not downloaded: fake driver error"},
        {"fast mode at low voltage, No",
         [&] {
             // All three settings are needed for the question: the warning switched on, fast mode
             // and a low voltage. With no answer scripted, it counts as No.
             state.LowVoltageWarning = true;
             state.ProgramMode = kProgramFast;
             driver->vdd = 3.3;
         },
         same, false, "Not downloaded: fast program mode at 3.30 V was not confirmed"},
        {"the driver refuses", [&] { driver->downloadOk = 0; }, same, false, "Download failed: fake driver error"},
        {"the part does not hold the file",
         [&] { std::strcpy(driver->verification, "0010\t0000\t3FFF\t\r\n\r\n\r\n"); }, same, false,
         "Download failed: PIC16F877 does not hold the file: 2 bytes differ"},
        {"the report cannot be read", [&] { driver->verificationOk = 0; }, same, false,
         "Download failed: fake driver error"},
    };
    for (const Case& c : cases) {
        // Every case starts from a working driver, since the cases share one fixture. The voltage
        // stays at 3.3 after the low-voltage case, which has no effect once the mode is back to
        // normal.
        driver->targetOk = driver->downloadOk = driver->verificationOk = 1;
        // An empty report means that no differences were found, so the check after the download
        // passes.
        driver->verification[0] = 0;
        state.LowVoltageWarning = false;
        state.ProgramMode = kProgramNormal;
        install.presenter.answers.clear();
        c.arrange();
        EXPECT_EQ(road.DownloadFile(c.file), c.ok) << c.what;
        EXPECT_EQ(road.OutcomeFailed, !c.ok) << c.what;
        if (c.ok) {
            // A starts-with test: the measured time follows this text and differs from run to run,
            // so only the closing " s" is checked after it.
            EXPECT_EQ(road.Outcome.rfind(c.outcome, 0), 0u) << c.what << ": " << road.Outcome;
            EXPECT_EQ(road.Outcome.substr(road.Outcome.size() - 2), " s") << c.what << ": " << road.Outcome;
        } else {
            EXPECT_EQ(road.Outcome, c.outcome) << c.what;
        }
    }
}

TEST_F(DownloadFixture, FastModeAtLowVoltageAsks) {
    const std::string file = Hex("v.hex", "");
    state.LowVoltageWarning = true;
    state.ProgramMode = kProgramFast;
    driver->vdd = 3.3;
    EXPECT_FALSE(road.DownloadFile(file));
    // The voltage is shown with two decimals, so 3.3 reads 3.30.
    EXPECT_NE(install.presenter.messages.back().find("The current voltage level is: 3.30\n"), std::string::npos);
    EXPECT_EQ(driver->downloadCalls, 0);
    // Same voltage and same warning setting, but normal mode: the road must go ahead without a
    // question.
    state.ProgramMode = kProgramNormal;
    driver->lastProgram = 9;
    install.presenter.messages.clear();
    EXPECT_TRUE(road.DownloadFile(file));
    EXPECT_TRUE(install.presenter.messages.empty());
}

TEST_F(DownloadFixture, ProgressWindowAndCancel) {
    const std::string file = Hex("p.hex", "");
    ASSERT_TRUE(road.DownloadFile(file));
    // Cancel is enabled before the window appears, and the window is hidden again by the time
    // DownloadFile returns.
    EXPECT_EQ(progressView.log, (std::vector<std::string>{"cancel on", "show", "hide"}));
    EXPECT_EQ(progressView.caption, "Downloading");
    EXPECT_EQ(progressView.percent, 100);
    EXPECT_FALSE(progress.Active());
    // Called directly here, in the driver's place. Progress answers 1 until a cancel is requested;
    // the next call answers 0 and the window is no longer active.
    EXPECT_EQ(progress.Progress(10, true, "Writing"), 1);
    progress.RequestCancel();
    EXPECT_EQ(progress.Progress(20, true, "Writing"), 0);
    EXPECT_FALSE(progress.Active());
}

// The success message depends on DownloadCompleteMessage, while the report window opens only for
// differences. A successful download with the switch off is silent.
TEST_F(DownloadFixture, CompletionMessageAndReport) {
    const std::string file = Hex("r.hex", "");
    ASSERT_TRUE(road.DownloadFile(file));
    EXPECT_TRUE(install.presenter.messages.empty());
    EXPECT_TRUE(verification.shown.empty());
    state.DownloadCompleteMessage = true;
    ASSERT_TRUE(road.DownloadFile(file));
    EXPECT_EQ(install.presenter.messages.back(), "ICD: Download completed. 100% success.");
    // One row of three columns: address, value read, value expected. The download itself still
    // works, so the false result comes from the check alone.
    std::strcpy(driver->verification, "0x0010\t0x3FFF\t0x2805\n");
    EXPECT_FALSE(road.DownloadFile(file)) << "a part that does not hold the file is a failed download";
    ASSERT_EQ(verification.shown.size(), 1u) << "the window shows where";
    EXPECT_EQ(verification.shown[0].program.size(), 1u);
    // A report that cannot be fetched also counts as a failed download, as nothing then confirms
    // the contents.
    driver->verificationOk = 0;
    EXPECT_FALSE(road.DownloadFile(file));
}

TEST(VerificationReport, StuckBitShows199RowsAndTheMarker) {
    std::string report;
    // The values differ in one bit on every row, as with a stuck data line; the addresses run from
    // 0x1000 to 0x1249 in decimal steps.
    for (int i = 0; i < 250; ++i) report += "0x" + std::to_string(1000 + i) + "\t0x3FFE\t0x3FFF\n";
    const VerificationReport r = ParseVerificationReport(report);
    // 199 real rows plus one marker row. The other 51 of the 250 are left out, and index 198 is
    // the last real one, 1000 + 198.
    ASSERT_EQ(r.program.size(), 200u);
    EXPECT_EQ(r.program[198].address, "0x1198");
    EXPECT_EQ(r.program[199].address, "****");
    EXPECT_EQ(r.program[199].actual, "****");
    EXPECT_EQ(r.program[199].note, "Additional verification errors not shown");
    EXPECT_TRUE(r.data.empty());
    EXPECT_EQ(r.page, VerificationReport::ProgramPage);
}

// An empty line closes a section, so the two at the start mean no program and no data differences.
// After the configuration values come two lines of fuse names, first those read and then those
// expected, paired by position.
TEST(VerificationReport, ConfigurationSectionGivesFusePairs) {
    const std::string report = "\n\nConfig1\t3F\t3A\nConfig2\tFF\tFF\nHS\tWDT\tPUT\nHS\tNOWDT\n"
                               "Config3\t01\t00\nConfig4\t02\t02\nLVP\nNOLVP\tCPD\n";
    const VerificationReport r = ParseVerificationReport(report);
    EXPECT_TRUE(r.program.empty() && r.data.empty());
    EXPECT_EQ(r.page, VerificationReport::ConfigurationPage);
    // The memos collect every configuration value, matching ones too, each followed by a space.
    EXPECT_EQ(r.actualMemo, "3F FF 01 02 ");
    EXPECT_EQ(r.expectedMemo, "3A FF 00 02 ");
    // Three pairs from the first two lines (HS, WDT against NOWDT, PUT alone) and two from the
    // second (LVP against NOLVP, CPD alone). The longer line decides the number of pairs.
    ASSERT_EQ(r.fuses.size(), 5u);
    EXPECT_FALSE(r.fuses[0].Mismatch());
    EXPECT_TRUE(r.fuses[1].Mismatch());
    EXPECT_EQ(r.fuses[1].expected, "NOWDT");
    EXPECT_FALSE(r.fuses[2].hasExpected);  // drawn normally
    EXPECT_EQ(r.fuses[3].actual, "LVP");
    EXPECT_TRUE(r.fuses[3].Mismatch());
    // The expected line is longer here, so the side that was read stays empty.
    EXPECT_EQ(r.fuses[4].actual, "");
    EXPECT_EQ(r.fuses[4].expected, "CPD");

    // A single empty line skips only the program section, so the row after it belongs to the data
    // section and that page is opened.
    const VerificationReport data = ParseVerificationReport("\n0x00\t01\t02\n");
    EXPECT_EQ(data.page, VerificationReport::DataPage);
    EXPECT_EQ(data.data.size(), 1u);
}

// The printed report of a verification that found differences: the heading counts the bytes that
// differ (a 14-bit word row the bytes of its word, a configuration row only when it differs), then one
// line a differing row.
TEST(VerificationReport, FailureTextCountsTheBytesThatDiffer) {
    struct Case {
        const char* what;
        std::string report, text;
    };
    // The second row shows the count by bytes: 0000 against 3FFF differs in both the high and the
    // low byte, so one row adds two. In the last case the equal pair 3A and 3A is neither counted
    // nor printed.
    const Case cases[] = {
        {"a 14-bit word, its low byte", "0010\t3FFE\t3FFF\t\r\n\r\n\r\n",
         "Verification failed: 1 byte differs\nprogram memory 0010: read 3FFE, expected 3FFF"},
        {"a 14-bit word, both bytes", "0010\t0000\t3FFF\t\r\n\r\n\r\n",
         "Verification failed: 2 bytes differ\nprogram memory 0010: read 0000, expected 3FFF"},
        {"PIC18 bytes and a data byte", "00000100\t00\t55\t\r\n00000101\tFF\t0E\t\r\n\r\n0004\tFF\t03\t\r\n\r\n",
         "Verification failed: 3 bytes differ\nprogram memory 00000100: read 00, expected 55\n"
         "program memory 00000101: read FF, expected 0E\ndata EEPROM 0004: read FF, expected 03"},
        {"a configuration pair with one byte off", "\r\n\r\n00002007\t3A\t3A\t\r\n00002008\t3F\t37\t\r\nHS\r\nHS\r\n",
         "Verification failed: 1 byte differs\nconfiguration 00002008: read 3F, expected 37"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VerificationFailureText(c.report), c.text) << c.what;
        // "Verification failed: " is 21 characters long, so index 21 is the count. This works only
        // while each case expects a single digit.
        EXPECT_EQ(DifferingBytes(c.report), static_cast<size_t>(c.text[21] - '0')) << c.what;
    }
    std::string many;
    for (int i = 0; i < 5; ++i) many += "000" + std::to_string(i) + "\t00\t01\t\r\n";
    // The limit of 2 shortens the list of rows but not the count: the heading still says 5 and the
    // last line accounts for the other 3.
    EXPECT_EQ(VerificationFailureText(many + "\r\n\r\n", 2),
              "Verification failed: 5 bytes differ\nprogram memory 0000: read 00, expected 01\n"
              "program memory 0001: read 00, expected 01\n(3 more rows)");
}
