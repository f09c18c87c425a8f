// The bindings of the debugger and watch libraries, the unload protocol, the download progress gate,
// plug-in discovery and the warning callback.
#include "DbgProxy.h"
#include "DebuggerPlugins.h"
#include "FakeLibraries.h"
#include "IniFile.h"
#include "SettingsFile.h"
#include "WatchProxy.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace zul;

namespace {

// Gives the text of the refusal, or "(accepted)" when nothing was thrown. An exception of another
// type passes through and fails the calling test.
std::string MessageOf(const std::function<void()>& make) {
    try {
        make();
    } catch (const DebuggerLibraryError& e) {
        return e.what();
    }
    return "(accepted)";
}

}  // namespace

TEST(DbgProxyTest, BindsAWholeLibraryAndRefusesOneWithoutAnEntryNamingTheFirstMissing) {
    EXPECT_EQ(MessageOf([] { TDbgProxy p(ZUL_STUB_DEBUGGER); }), "(accepted)");
    // This stub lacks one entry, and the message must name it. The misspelt word in the expected
    // texts is part of the message and has to match.
    const std::string noClock = ZUL_STUB_DEBUGGER_NOCLOCK;
    EXPECT_EQ(MessageOf([&] { TDbgProxy p(noClock); }), "The file \"" + noClock +
                                                            "\" doesn't seem to be a valid ZUL debugging library. "
                                                            "The function DBG_GET_CLOCK_SPEED coudln't be found");
    EXPECT_EQ(MessageOf([] { TDbgProxy p("/nowhere/x.so"); }),
              "Couldn't load the debugging library. The file \"/nowhere/x.so\" couldn't be found.");
    EXPECT_EQ(
        MessageOf([] {
            // Two entries are missing, and the message names DBG_NAME although DBG_STOP is listed
            // first here: the binding order decides, not the order of this list.
            TDbgProxy p("lib", fake::DriverResolver({"DBG_STOP", "DBG_NAME"}));
        }),
        "The file \"lib\" doesn't seem to be a valid ZUL debugging library. The function DBG_NAME coudln't be found");
    // The stub has no DBG_DISCONNECT nor DBG_ERASE_CHIP: neither is needed.
    EXPECT_EQ(MessageOf([] {
                  TDbgProxy p("lib", fake::DriverResolver({"DBG_DISCONNECT", "DBG_ERASE_CHIP"}));
              }),
              "(accepted)");
}

// A true answer means that no call is in progress and the library may go at once. From then on a
// call throws before it reaches the driver, which the empty call list shows.
TEST(DbgProxyTest, UnloadWithoutACallAnswersAtOnceAndCallsNothing) {
    fake::D().Reset();
    TDbgProxy p("lib", fake::DriverResolver());
    EXPECT_TRUE(p.RequestUnload());
    EXPECT_TRUE(fake::D().calls.empty());
    uint8_t err[256] = {};
    EXPECT_THROW(p.Reset(err), TRequestUnloadException);
    EXPECT_TRUE(fake::D().calls.empty());
}

TEST(DbgProxyTest, UnloadWhileGoWaitsStopsOnceAndEndsTheRunCallAfterItReturns) {
    fake::D().Reset();
    TDbgProxy p("lib", fake::DriverResolver());
    std::vector<bool> answers;
    // The fake runs this inside the driver's run call, so each request finds a call in progress
    // and is answered with false.
    fake::D().duringGo = [&] {
        for (int i = 0; i < 3; ++i) answers.push_back(p.RequestUnload());
    };
    int32_t pc = 0;
    uint8_t w = 0, reason = 0, err[256] = {};
    // The driver's call returns normally first. The exception comes afterwards from the proxy, in
    // place of a result.
    EXPECT_THROW(p.Go1(pc, w, reason, true, err), TRequestUnloadException);
    EXPECT_EQ(answers, std::vector<bool>({false, false, false}));
    // Three requests lead to a single stop of the target.
    EXPECT_EQ(fake::D().stopCount, 1);
    EXPECT_EQ(p.CallsInProgress(), 0);
    // With the run call over, the same request is answered with true, and it sends no further
    // stop.
    EXPECT_TRUE(p.RequestUnload());
    EXPECT_EQ(fake::D().stopCount, 1);
}

TEST(DbgProxyTest, ProgressGateGoesOnUntilAnUnloadIsRequested) {
    fake::D().Reset();
    TDbgProxy p("lib", fake::DriverResolver());
    uint8_t err[256] = {};
    // Without a host callback the gate itself answers the driver with 1, which lets the download
    // go on.
    EXPECT_TRUE(p.DownloadToTarget("a.hex", nullptr, err));
    int hostCalls = 0;
    EXPECT_TRUE(p.DownloadToTarget(
        "a.hex",
        [&](int32_t percent, uint8_t, const std::string&) {
            ++hostCalls;
            // An unusual answer for 50 percent, so that the 7 found below can only have come from
            // this callback.
            return static_cast<uint8_t>(percent == 50 ? 7 : 0);
        },
        err));
    // One progress report per download: 1 from the gate alone, then the host's 7 passed on
    // unchanged.
    EXPECT_EQ(fake::D().progressAnswers, std::vector<int>({1, 7}));
    EXPECT_EQ(hostCalls, 1);
    p.RequestUnload();
    uint8_t text[256] = {};
    // The gate is called directly, since a new download would be refused after the unload request.
    // It now answers 0, which tells the driver to end.
    EXPECT_EQ(DownloadProgressGate(60, 1, text), 0);
}

// The driver takes names of at most 255 characters: a longer one would reach it cut, maybe naming
// another file, so it is refused with the reason and the driver is not called.
TEST(DbgProxyTest, AFileNameTheDriverWouldCutIsRefusedWithoutACall) {
    fake::D().Reset();
    TDbgProxy p("lib", fake::DriverResolver());
    // 1 + 248 + 6 characters make 255, the longest name that fits a string with a one-byte length.
    const std::string fits = "/" + std::string(248, 'd') + "/a.hex";  // 255 characters
    // 1 + 251 + 10 characters make 262. Cut to 255 it would end in "/a.", naming another file.
    const std::string cut = "/" + std::string(251, 'd') + "/a.hex.hex";
    uint8_t err[256] = {};
    ASSERT_EQ(fits.size(), 255u);
    EXPECT_TRUE(p.DownloadToTarget(fits, nullptr, err));
    const size_t callsBefore = fake::D().calls.size();
    for (const auto& call : std::vector<std::function<bool()>>{
             [&] { return p.DownloadToTarget(cut, nullptr, err); },
             [&] { return p.EstablishCommunication(cut, err); },
             [&] { return p.LaunchConfiguration(cut, err); },
         }) {
        // Sets the length byte to 0, so the text left by the previous call cannot satisfy the
        // check.
        err[0] = 0;
        EXPECT_FALSE(call());
        // Finding the text at position 0 means that the message begins with it. The message goes
        // on with the long name, so its end is not compared.
        EXPECT_EQ(
            ShortToString(err).rfind("The file name has 262 characters, more than the 255 the ICD driver takes: /", 0),
            0u)
            << ShortToString(err);
    }
    // SetDirectory has no error buffer, so the refusal shows in its result alone.
    EXPECT_FALSE(p.SetDirectory(cut));
    EXPECT_EQ(fake::D().calls.size(), callsBefore);
}

// The driver's texts as a killed unit gives them through each build, and texts of operations the unit
// refused or could not do while the link works.
TEST(DbgProxyTest, LinkFailuresAreToldFromOperationsTheUnitRefused) {
    // The opening words do not settle the matter: "Could not single step:" and "Could not read
    // RAM:" occur in both groups, and the reason after them makes the difference. An empty text is
    // no link failure.
    const struct {
        const char* text;
        bool linkFailure;
    } cases[] = {
        {"Communication failed Cannot get firmware version: Check ICD power", true},
        {"Communication failed Cannot get firmware version: Connection Lost", true},
        {"Communication failed Cannot get firmware version: Could not output to /dev/ttyUSB0", true},
        {"Could not enter debug mode: No response from the ICD.", true},
        {"Could not enter debug mode: Could not purge buffers of /dev/ttyS0: Input/output error", true},
        {"Could not single step: No response from the ICD Data in buffer: 06", true},
        {"Could not run program: Did not ack message 54", true},
        {"Could not read RAM: Connection Lost: the line of /dev/ttyS0 hung up", true},
        {"No communication has been established", true},
        {"Could not add breakpoint address: 000001a4 it is already set", false},
        {"The target chip does not support more than 1 breakpoints", false},
        {"Could not single step: The target was not halted", false},
        {"Could not start target: Could not detect target chip Check the target oscillator and MCLR.", false},
        {"Cannot perform command, the ICD is still executing the last command: DBG_GO", false},
        {"Current ICD type does not support this operation", false},
        {"Could not read RAM: Unit in wrong mode or command not supported", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsLinkFailure(c.text), c.linkFailure) << c.text;
}

// A call the driver fails because the unit is gone loses the link: one notice, the operation ends as at
// an unload, and the calls that talk to the unit no longer reach the library until an establishment
// succeeds. The calls that do not talk to it still do.
TEST(DbgProxyTest, ALostLinkRefusesTheUnitsCallsUntilAnEstablishmentSucceeds) {
    fake::D().Reset();
    TDbgProxy p("lib", fake::DriverResolver());
    std::vector<std::string> notices;
    p.OnLinkLost = [&](const std::string& text) { notices.push_back(text); };
    uint8_t err[256] = {};
    int32_t pc = 0;
    uint8_t w = 0;
    fake::D().error = "Could not add breakpoint address: 00000010 it is already set";
    // The fake refuses this one address with the error above, while the link itself works.
    fake::D().refused = {0x10};
    EXPECT_FALSE(p.SetBreak(0x10, err)) << "a refusal of the unit's is an error, not a lost link";
    EXPECT_FALSE(p.LinkLost());

    // From here the fake fails the unit's calls with this text, as if the unit had lost power.
    fake::D().gone = "Communication failed Cannot get firmware version: Check ICD power";
    // The lost link comes as an exception and not as false, so a caller cannot take it for an
    // ordinary refusal.
    EXPECT_THROW(p.Step(pc, w, 0, err), TLinkLostException);
    EXPECT_TRUE(p.LinkLost());
    EXPECT_EQ(notices, std::vector<std::string>({fake::D().gone}));
    // The count of running calls must return to 0 even when a call ends by an exception, as an
    // unload waits for it.
    EXPECT_EQ(p.CallsInProgress(), 0);
    // Emptied so that the calls made after the loss can be checked on their own.
    fake::D().calls.clear();
    uint8_t byte = 0;
    // Checked against the unload exception because callers that handle only that type, such as the
    // watch context's RAM read, must handle a lost link too.
    EXPECT_THROW(p.ReadRam(0x20, 1, &byte, err), TRequestUnloadException);
    EXPECT_THROW(p.Reset(err), TLinkLostException);
    EXPECT_TRUE(fake::D().calls.empty()) << fake::D().calls.front();
    EXPECT_EQ(notices.size(), 1u) << "one notice for one loss";
    // Stop and GetOptions still reach the library after the loss, and so does the attempt to
    // establish communication, as the call list below shows.
    EXPECT_TRUE(p.Stop(err));
    std::vector<std::string> rows;
    p.GetOptions(rows);
    EXPECT_FALSE(p.EstablishCommunication("qev.ini", err)) << "the unit is still gone";
    // A failed attempt leaves the link marked as lost.
    EXPECT_TRUE(p.LinkLost());
    EXPECT_EQ(fake::D().calls, std::vector<std::string>({"STOP", "GET_OPTIONS", "ESTABLISH"}));

    // The fake's unit answers again, but the proxy lets its calls through only once the
    // establishment below has succeeded.
    fake::D().gone.clear();
    EXPECT_TRUE(p.EstablishCommunication("qev.ini", err));
    EXPECT_FALSE(p.LinkLost());
    EXPECT_TRUE(p.Step(pc, w, 0, err));
    EXPECT_EQ(fake::D().calls.back(), "STEP");
    // Neither the failed attempt nor the recovery adds a notice.
    EXPECT_EQ(notices.size(), 1u);

    // Found by a call made while the target runs (the Monitor's input): the run call, begun before,
    // fails too, without a second notice.
    uint8_t reason = 0;
    // Runs inside Go1, so the loss is found by the inner call while the outer one is still in
    // progress.
    fake::D().duringGo = [&] {
        fake::D().gone = "Could not send the input: Connection Lost";
        // A buffer of its own, because `err` belongs to the run call that is still waiting.
        uint8_t inner[256] = {};
        EXPECT_THROW(p.ReadRam(0x20, 1, &reason, inner), TLinkLostException);
    };
    EXPECT_THROW(p.Go1(pc, w, reason, true, err), TLinkLostException);
    // The second loss adds one notice, though both the inner and the outer call fail because of
    // it.
    EXPECT_EQ(notices.size(), 2u);
    EXPECT_EQ(p.CallsInProgress(), 0);
}

TEST(DbgProxyTest, WatchLibraryIsRefusedWithItsOwnTexts) {
    // This path does not exist, so the refusal comes from loading the file.
    EXPECT_EQ(MessageOf([] { TWatchProxy p("/w/zulwatch.so"); }),
              "Couldn't load the watch library. The file \"/w/zulwatch.so\" couldn't be found.");
    // The look-up stands in for the file, so the same path gets as far as binding. Unlike the
    // debugger's message, this one does not name the missing entry.
    EXPECT_EQ(MessageOf([] { TWatchProxy p("/w/zulwatch.so", fake::WatchResolver({"ZULWATCH_DEBUGGER_IO"})); }),
              "The file \"/w/zulwatch.so\" doesn't seem to be a valid watch library.");
    EXPECT_EQ(MessageOf([] { TWatchProxy p("w", fake::WatchResolver()); }), "(accepted)");
}

TEST(DbgProxyTest, DiscoveryKeepsOnlyLibrariesThatAnswerANameInParallelLists) {
    // The stub without a clock entry stays in the list although TDbgProxy refuses it: discovery
    // asks for a name and does not bind everything.
    std::vector<std::string> candidates = {ZUL_STUB_DEBUGGER, "/nowhere/none.so", ZUL_STUB_DEBUGGER_NOCLOCK};
    std::vector<std::string> names;
    // A value left in the environment would change the name the stub answers.
    unsetenv("STUB_DEBUGGER_NAME");
    ProbeDebuggerLibraries(candidates, names);
    EXPECT_EQ(candidates, std::vector<std::string>({ZUL_STUB_DEBUGGER, ZUL_STUB_DEBUGGER_NOCLOCK}));
    EXPECT_EQ(names, std::vector<std::string>({"Stub Debugger", "Stub Debugger"}));
    // An empty name counts as no answer, so both stubs are dropped. The names of the first probe
    // must vanish as well, or the two lists would no longer match.
    setenv("STUB_DEBUGGER_NAME", "", 1);
    ProbeDebuggerLibraries(candidates, names);
    unsetenv("STUB_DEBUGGER_NAME");
    EXPECT_TRUE(candidates.empty());
    EXPECT_TRUE(names.empty());
}

TEST(DbgProxyTest, WarningCallbackFollowsTheSettingAndStoresTheBox) {
    zul::testing::TempFolder dir;
    const std::string ini = dir / "qev.ini";
    // The callback answers 0 to continue and 1 to stop. "OFF " shows that case and a trailing
    // blank do not matter. A shown dialog stores its box as "on" or "off" even after a stop, while
    // a suppressed one does not rewrite the setting.
    struct Case {
        const char* setting;  // nullptr: no key
        bool shown;
        bool continueAnswer, keepShowing;
        uint8_t answer;
        const char* stored;
    } cases[] = {
        {nullptr, true, true, true, 0, "on"},  {"ON", true, false, true, 1, "on"},
        {"on", true, true, false, 0, "off"},   {"OFF ", false, true, true, 0, "OFF"},
        {"off", false, false, true, 0, "off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "(none)");
        {
            // Saved to disk before the callback runs, since the host is given the file's path and
            // not this object.
            IniFile f(ini);
            f.eraseSection("ICD-WARNINGS");
            if (c.setting) f.writeString("ICD-WARNINGS", "warnings", c.setting);
            f.save();
        }
        std::string shownText, shownCaption;
        // The host stands in for the dialog: it records what it was given and answers as the case
        // says.
        SetWarningHost(ini, [&](const std::string& text, const std::string& caption, bool& show) {
            shownText = text;
            shownCaption = caption;
            show = c.keepShowing;
            return c.continueAnswer;
        });
        // 256 bytes hold the length byte and up to 255 characters.
        uint8_t text[256], caption[256];
        StringToShort("Low voltage", text);
        StringToShort("ICD Warning", caption);
        EXPECT_EQ(DebuggerWarningCallback(text, caption), c.answer);
        // Only the host fills this text, so an empty one means that no dialog was asked for.
        EXPECT_EQ(!shownText.empty(), c.shown);
        if (c.shown) {
            EXPECT_EQ(shownCaption, "ICD Warning");
        }
        // A fresh object reads the file again, so the value must really have been written to it.
        IniFile after(ini);
        after.load();
        EXPECT_EQ(after.readString("ICD-WARNINGS", "warnings", "?"), c.stored);
    }
    // The last host refers to locals of the loop that no longer exist, so it is removed before
    // another test can reach it.
    SetWarningHost("", nullptr);
}

// The answer cannot be kept (a folder where qev.ini belongs): the user is told the file and the reason.
TEST(DbgProxyTest, WarningCallbackTellsWhenTheAnswerCannotBeSaved) {
    zul::testing::TempFolder dir;
    const std::string ini = dir / "qev.ini";
    // A folder under the INI file's name makes reading it fail, whatever rights the user running
    // the test has.
    std::filesystem::create_directory(ini);
    std::vector<std::string> told;
    SetWarningHost(
        ini,
        [](const std::string&, const std::string&, bool& show) {
            // Clearing the box gives the callback a changed setting that it then cannot store.
            show = false;
            return true;
        },
        [&](const std::string& text) { told.push_back(text); });
    uint8_t text[256], caption[256];
    StringToShort("Low voltage", text);
    StringToShort("ICD Warning", caption);
    // The user's choice to continue still holds when the setting could not be saved.
    EXPECT_EQ(DebuggerWarningCallback(text, caption), 0);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0],
              SettingsNotSavedText(ini, "cannot read " + ini + ": not written, so that the settings in it are kept"));
    // The failed save must not have replaced or removed what was there.
    EXPECT_TRUE(std::filesystem::is_directory(ini));
    SetWarningHost("", nullptr);
}
