// The DBG_* entries of the core against the emulated unit: establishment, the option lines, device
// IDs and target detection, the guards (busy text from inside a wait, DBG_LOCK), and the error-text
// convention.
#include "IcdExceptions.h"
#include "SessionRig.h"

#include <gtest/gtest.h>

using namespace zul::drv;
using zul::DEVICE_RECORD;
using zul::drv::testing::SessionRig;

namespace zul::drv::testing {
// Hook a test fills to run its own code from inside a driver wait; it is empty by default. It is
// global, so it outlives the test that set it, and the lambdas stored here refer to that test's
// locals.
std::function<void()> onIdle;
}

// C linkage keeps the name unmangled and default visibility keeps the symbol exported even in a
// build that hides symbols, so that the driver can find it by name in the running program. The
// check is needed because calling an empty std::function throws.
extern "C" __attribute__((visibility("default"))) void zul_host_idle(void) {
    if (zul::drv::testing::onIdle) zul::drv::testing::onIdle();
}

namespace {

// The buffers are length-prefixed: byte 0 holds the count and the characters follow, so they
// cannot be read as C strings.
std::string text(const uint8_t* buffer) { return ReadShortString(buffer); }

const char kEnding[] = " if this is a valid id, then make sure the algorithm inside devforge is set correctly.";
// Compared byte for byte: the first break is \r\n, the second \n\r.
const char kUpdate[] = "\r\nMake sure you update the ICD to firmware that supports the target\n\rchip's device family.";

}  // namespace

TEST(Exports, HostIdleIsFoundInTheLoadingProgram) {
    SessionRig rig;
    // Both checks depend on the test program itself: it must export zul_host_idle, and its file
    // name must contain driver_test.
    EXPECT_TRUE(rig.session().app.hasHostIdle());
    EXPECT_NE(rig.session().app.ExeName().find("driver_test"), std::string::npos);
}

TEST(Exports, NameVersionAndLockOutsideAnyCall) {
    SessionRig rig;
    TDbgShortString s{};
    DBG_NAME(s);
    EXPECT_EQ(text(s), "TVK-USB");
    DBG_DLL_VERSION(s);
    EXPECT_EQ(text(s), "0.01");
    // 0 means that no guarded call is running; from inside one the same entry gives 1.
    EXPECT_EQ(DBG_LOCK(), 0);
}

TEST(Exports, EstablishmentWithAZulUnit) {
    SessionRig rig;
    std::string msg;
    // The unit starts at 19200 baud and the session moves it to 250000, so success here covers the
    // rate change as well as the version and target queries.
    EXPECT_TRUE(rig.establish(msg));
    EXPECT_EQ(msg, "");
    Session& s = rig.session();
    EXPECT_EQ(s.link.FirmwareType, 1);
    EXPECT_EQ(s.state.FirmwareText, "ZUL 1.25");
    EXPECT_EQ(s.state.ProcessorText, "PIC16F877A");
    EXPECT_EQ(s.state.PcBaudRate, 250000);
    EXPECT_EQ(rig.unit->baud, 250000) << "both sides moved to the session's rate";
    bool ok = false;
    // The listing closes and reopens the port, so the open and close counts below hold only after
    // it has run.
    std::vector<std::string> lines = rig.options(ok);
    EXPECT_TRUE(ok);
    // Each line has five fields split by semicolons: name, type code, choices, current value,
    // description. The choices field is filled only for Break Style, where commas split it. The
    // comparison covers the order of the lines too.
    const std::vector<std::string> expected = {
        "ICD F/W;SR;;ZUL 1.25;The version of the firmware in the ICD unit",
        "Processor;SR;;PIC16F877A;The target microcontroller part number",
        "Port;SR;;TVK-U emulated unit;PC USB communications device to be used for the ICD",
        "Baud Rate;IR;;250000;Speed for the serial communications from the PC to the ICD",
        "Break Style;LR;Hardware,Flash;Hardware;Specifies the method for setting breakpoint, either using hardware "
        "or by writting a break into flash",
        "Breakpoints;IR;;1;The maximum number of breakpoints that can be set at one time",
        "CPU Fuse Warning;B;;True;Warns when the CCP2MX is set to Microprocessor mode",
        "Low Voltage Warning;B;;True;Warns when the current settings are not compatible with 3V programming"};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(rig.pipe->opens, 2) << "opened at establishment and again by the option listing";
    // One close against two opens leaves the port open after the listing, and the next check shows
    // that it still runs at the session's rate.
    EXPECT_EQ(rig.pipe->closes, 1);
    EXPECT_EQ(rig.pipe->BaudRate(), 250000);
}

// clang-format off
TEST(Exports, EstablishmentOutcomes) {
    // setup changes a fresh rig before establishment; the other fields are the return value, the
    // link's FirmwareType afterwards and the complete message. A true result may still carry a
    // message: a unit that needs reloading, or a target that is unknown or absent, is reported
    // without failing the call.
    struct Case {
        const char* what;
        std::function<void(SessionRig&)> setup;
        bool result;
        uint8_t firmwareType;
        std::string text;
    } cases[] = {
        {"needs reload", [](SessionRig& r) { r.unit->needsReload = true; }, true, 2,
         "The ZUL firmware needs to be reloaded"},
        {"silent", [](SessionRig& r) { r.unit->faults.silent = true; }, false, 0, "No response from icd"},
        {"garbage after reset", [](SessionRig& r) { r.unit->faults.garbageAfterReset = "\x55\x11"; }, false, 3,
         "The current ICD firmware is not supported"},
        {"cannot open", [](SessionRig& r) { r.failOpen = true; }, false, 0, "Could not open the USB port. Unable to open"},
        {"version not acknowledged", [](SessionRig& r) { r.unit->faults.onlyCommand = 0x10; r.unit->faults.ignoreFrames = 9; },
         false, 1, "Cannot get firmware version: Check ICD power"},
        {"unknown 14-bit part", [](SessionRig& r) { r.unit->target = {"PIC16F999", 0x1234, false}; }, true, 1,
         std::string("Unknown PIC12/16 device, ID: 1234") + kEnding},
        {"empty socket", [](SessionRig& r) { r.unit->target = {}; }, true, 1, "Could not detect target chip"},
        {"PIC18 part", [](SessionRig& r) { r.unit->target = {"PIC18F452", 0x0427, true}; }, true, 1, ""},
        {"unknown PIC18 part", [](SessionRig& r) { r.unit->target = {"PIC18F999", 0x7777, true}; }, true, 1,
         std::string("Unknown PIC18 device, ID: 7777") + kEnding},
        {"unit of the PIC16 family only, erased ID", [](SessionRig& r) { r.unit->families = 1; r.unit->target = {}; },
         true, 1, std::string("Unknown PIC18 device, ID: 3FFF") + kEnding + kUpdate},
        {"no chip model for the part yet", [](SessionRig& r) { r.session().chips.makeChip = nullptr; }, true, 1,
         std::string("Unknown PIC12/16 device, ID: 0E20") + kEnding},
    };
    // A new rig for each case keeps one case's faults out of the next. Example: ID 0x1234 in a
    // 14-bit part gives true, type 1 and "Unknown PIC12/16 device, ID: 1234" plus the common
    // ending, while a unit that ignores command 0x10 also reaches type 1 but returns false.
    for (const Case& c : cases) {
        SessionRig rig;
        c.setup(rig);
        std::string msg;
        EXPECT_EQ(rig.establish(msg), c.result) << c.what;
        EXPECT_EQ(msg, c.text) << c.what;
        EXPECT_EQ(rig.session().link.FirmwareType, c.firmwareType) << c.what;
        // The guard must be released on the failing paths too, or every later guarded call would
        // be refused as busy.
        EXPECT_EQ(DBG_LOCK(), 0) << c.what;
    }
}
// clang-format on

TEST(Exports, SilentUnitKeepsTheTransportSoOnlyTheTypeGateRefuses) {
    SessionRig rig;
    rig.unit->faults.silent = true;
    std::string msg;
    EXPECT_FALSE(rig.establish(msg));
    TDbgShortString ids{}, err{};
    // The type stayed 0, yet the refusal is about the type and not about a missing connection: the
    // transport is still attached, so the connection check passes and the type check is the one
    // that stops the call.
    EXPECT_FALSE(DBG_GET_DEVICE_ID(6, ids, 255, err, 255));
    EXPECT_EQ(text(err), "Current ICD type does not support this operation");
    TDbgShortString name{};
    // This entry is not refused in the same state: it succeeds with an empty name.
    EXPECT_TRUE(DBG_GET_TARGET_NAME(name, 255, 0, err, 255));
    EXPECT_EQ(text(name), "");
}

TEST(Exports, FailedZulEstablishmentReleasesTheTransport) {
    SessionRig rig;
    // Only command 0x10 goes unanswered, so the unit type is already known when the version query
    // fails. Unlike with the silent unit, the next call then finds no connection.
    rig.unit->faults.onlyCommand = 0x10;
    rig.unit->faults.ignoreFrames = 9;
    std::string msg;
    EXPECT_FALSE(rig.establish(msg));
    TDbgShortString ids{}, err{};
    EXPECT_FALSE(DBG_GET_DEVICE_ID(6, ids, 255, err, 255));
    EXPECT_EQ(text(err), "No communication has been established");
}

TEST(Exports, BeforeEstablishment) {
    SessionRig rig;
    TDbgShortString err{};
    // Disconnecting with nothing connected counts as success.
    EXPECT_TRUE(DBG_DISCONNECT(err, 255));
    bool ok = true;
    auto list = std::make_unique<TDbgOptionList>();
    // 42 is a marker: a failed listing must leave the caller's count as it was.
    int32_t count = 42;
    EXPECT_FALSE(DBG_GET_OPTIONS(list.get(), &count));
    EXPECT_EQ(count, 42);
    TDbgShortString ids{};
    EXPECT_FALSE(DBG_GET_DEVICE_ID(6, ids, 255, err, 255));
    EXPECT_EQ(text(err), "No communication has been established");
    (void)ok;
}

TEST(Exports, DeviceIds) {
    SessionRig rig;
    std::string msg;
    ASSERT_TRUE(rig.establish(msg));
    TDbgShortString ids{}, err{};
    // The first argument selects families by bits: 6 returns both lines, 2 only the PIC16 one.
    ASSERT_TRUE(DBG_GET_DEVICE_ID(6, ids, 255, err, 255)) << text(err);
    EXPECT_EQ(text(ids), "PIC16=0E20\r\nPIC18=0000FFFF\r\n");
    ASSERT_TRUE(DBG_GET_DEVICE_ID(2, ids, 255, err, 255));
    EXPECT_EQ(text(ids), "PIC16=0E20\r\n");
    // The limit cuts the text without failing the call: 8 characters of "PIC16=0E20" leave
    // "PIC16=0E".
    ASSERT_TRUE(DBG_GET_DEVICE_ID(6, ids, 8, err, 255));
    EXPECT_EQ(text(ids), "PIC16=0E");
    EXPECT_FALSE(rig.unit->vppOn) << "programming voltage off again";
}

TEST(Exports, ErrorTextTakesAtMost255CharactersWhateverMaxLen) {
    SessionRig rig;  // not established: the connected guard's text
    const std::string full = "No communication has been established";
    // Zero and negative limits give an empty text, and 10 gives "No communi". 256 would become 0
    // if it were narrowed to a byte, so expecting the full text there shows that the limit is
    // capped and does not wrap.
    const std::pair<int32_t, std::string> cases[] = {{0, ""},     {-5, ""},    {10, full.substr(0, 10)},
                                                     {255, full}, {256, full}, {300, full}};
    for (auto& [maxLen, expected] : cases) {
        TDbgShortString ids{}, err{};
        err[0] = 0;
        DBG_GET_DEVICE_ID(6, ids, 255, err, maxLen);
        EXPECT_EQ(text(err), expected) << maxLen;
    }
    TDbgShortString err{};
    std::string longText(400, 'x');
    // 400 characters with a limit of 300 must end at 255, the largest count the length byte can
    // hold.
    WriteShortString(err, longText, 300);
    EXPECT_EQ(err[0], 255);
}

TEST(Exports, GuardedCallInsideAWaitGetsTheBusyTextAndLockIsOne) {
    SessionRig rig;
    std::vector<std::string> refusals;
    std::vector<int> locks;
    std::vector<std::string> optionsSeen;
    // Runs inside the waits of the establishment below. The first line lets the body run only
    // once, since a wait may call the hook many times and the counts below expect a single pass.
    zul::drv::testing::onIdle = [&] {
        if (!refusals.empty()) return;
        locks.push_back(DBG_LOCK());
        TDbgShortString ids{}, err{};
        EXPECT_FALSE(DBG_GET_DEVICE_ID(6, ids, 255, err, 255));
        refusals.push_back(text(err));
        TDbgShortString name{};
        EXPECT_FALSE(DBG_FORCE_CHIP(name, err, 255));
        refusals.push_back(text(err));
    };
    std::string msg;
    EXPECT_TRUE(rig.establish(msg));
    // Fatal on purpose: the next checks index both entries, which exist only if the hook ran.
    ASSERT_EQ(refusals.size(), 2u);
    const std::string busy = "Cannot perform command, the ICD is still executing the last command: ";
    // The text names the call that is running, not the one refused, so both refusals end alike.
    EXPECT_EQ(refusals[0], busy + "DBG_ESTABLISH_COMMUNICATION");
    EXPECT_EQ(refusals[1], busy + "DBG_ESTABLISH_COMMUNICATION");
    EXPECT_EQ(locks, std::vector<int>{1});
    EXPECT_EQ(DBG_LOCK(), 0);
    // Emptied here because the lambda refers to locals of this test.
    zul::drv::testing::onIdle = nullptr;
    TDbgShortString ids{}, err{};
    EXPECT_TRUE(DBG_GET_DEVICE_ID(6, ids, 255, err, 255)) << "the same call succeeds afterwards";
}

TEST(Exports, ForceChipBusyNameAndOptionsDuringAGuardedCallLeaveTheLinkAlone) {
    SessionRig rig;
    std::string msg;
    ASSERT_TRUE(rig.establish(msg));
    std::string refusal;
    std::vector<std::string> lines;
    size_t writtenBefore = 0, writtenAfter = 0;
    int closesBefore = 0, closesAfter = 0;
    bool optionsOk = false;
    // The refused ID request proves that the hook runs within a guarded call. The snapshots are
    // taken after it and right around the listing, so that any byte written or port closed between
    // them is the listing's doing.
    zul::drv::testing::onIdle = [&] {
        if (!refusal.empty()) return;
        TDbgShortString ids{}, err{};
        DBG_GET_DEVICE_ID(6, ids, 255, err, 255);
        refusal = text(err);
        writtenBefore = rig.pipe->written.size();
        closesBefore = rig.pipe->closes;
        lines = rig.options(optionsOk);
        writtenAfter = rig.pipe->written.size();
        closesAfter = rig.pipe->closes;
    };
    TDbgShortString name{}, err{};
    WriteShortString(name, "PIC18F452", 255);
    EXPECT_TRUE(DBG_FORCE_CHIP(name, err, 255)) << text(err);
    // The busy text gives this call as DBG_FORCE_CHIP_ID, which differs from the entry's own name.
    EXPECT_EQ(refusal, "Cannot perform command, the ICD is still executing the last command: DBG_FORCE_CHIP_ID");
    EXPECT_TRUE(optionsOk);
    EXPECT_EQ(lines.size(), 8u);
    // Outside a guarded call the listing closes and reopens the port; here that would break the
    // exchange in progress, so it has to answer without touching the link.
    EXPECT_EQ(writtenAfter, writtenBefore) << "no recovery ping";
    EXPECT_EQ(closesAfter, closesBefore) << "no close or reopen";
}

TEST(Exports, ForcedParts) {
    SessionRig rig;
    std::string msg;
    ASSERT_TRUE(rig.establish(msg));
    TDbgShortString name{}, err{}, part{};
    const std::string unsupported =
        "The currently selected chip does not support ICD debugging. Edit the device database to provide this support.";

    // With nothing forced, the part reported is the one found in the unit.
    EXPECT_TRUE(DBG_TEST_TARGET(part, 255, err, 255)) << text(err);
    EXPECT_EQ(text(part), "PIC16F877A");

    WriteShortString(name, "PIC18F452", 255);
    ASSERT_TRUE(DBG_FORCE_CHIP(name, err, 255));
    err[0] = 0;
    // The unit still holds the PIC16F877A; the forced name takes precedence over it.
    EXPECT_TRUE(DBG_TEST_TARGET(part, 255, err, 255)) << "the forced part is the detected one";
    EXPECT_EQ(text(part), "PIC18F452");

    WriteShortString(name, "PIC16F999", 255);
    // A refused name must not disturb the setting already in force.
    EXPECT_FALSE(DBG_FORCE_CHIP(name, err, 255));
    EXPECT_EQ(text(err), unsupported);
    EXPECT_EQ(rig.session().state.ForcedPartName, "PIC18F452") << "the previous forced part stays";

    WriteShortString(name, "", 255);
    EXPECT_TRUE(DBG_FORCE_CHIP(name, err, 255));
    EXPECT_EQ(rig.session().state.ForcedPartName, "");
}

TEST(Exports, TestTargetWithAForcedPartAndNoChipModelFails) {
    SessionRig rig;
    std::string msg;
    ASSERT_TRUE(rig.establish(msg));
    TDbgShortString name{}, err{}, part{};
    WriteShortString(name, "PIC16F84A", 255);
    ASSERT_TRUE(DBG_FORCE_CHIP(name, err, 255));
    // Done after the forcing has succeeded. The chips are forgotten as well as the factory
    // removed, so that a chip made earlier cannot stand in for the missing model.
    rig.session().chips.Forget();
    rig.session().chips.makeChip = nullptr;  // the part has no chip model
    EXPECT_FALSE(DBG_TEST_TARGET(part, 255, err, 255));
    EXPECT_EQ(text(err),
              "The currently selected chip does not support ICD debugging. Edit the device database to provide this "
              "support.");
}

TEST(Exports, TestTargetReportsADifferentForcedPart) {
    SessionRig rig;
    std::string msg;
    ASSERT_TRUE(rig.establish(msg));
    Session& s = rig.session();
    // A forced name that finds its record by name but whose record carries another name cannot happen
    // with exact look-ups; a chip model that reports another part can.
    s.state.ForcedPartName = "PIC16F84A";
    // Ignores the record it is asked for and always reports a PIC16F877A, so the forced PIC16F84A
    // can never match.
    s.chips.makeChip = [](const DEVICE_RECORD&) {
        DEVICE_RECORD other;
        other.setName("PIC16F877A");
        return std::make_shared<TVirtualChip>(other);
    };
    s.chips.Forget();
    TDbgShortString err{}, part{};
    EXPECT_FALSE(DBG_TEST_TARGET(part, 255, err, 255));
    EXPECT_EQ(text(err), "The ICD's advanced options has selected a different chip thanthe one detected. A "
                         "PIC16F877A was detected");
}

TEST(Exports, TargetName) {
    SessionRig rig;
    std::string msg;
    ASSERT_TRUE(rig.establish(msg));
    TDbgShortString name{}, err{};
    EXPECT_TRUE(DBG_GET_TARGET_NAME(name, 255, 0, err, 255));
    EXPECT_EQ(text(name), "PIC16F877A");
    // The part is swapped after establishment, so the failure shows that the name is found anew on
    // each call and not kept from before. Establishment describes this same part as an unknown
    // device; here the text is the general one and the name comes back empty.
    rig.unit->target = {"PIC16F999", 0x1234, false};
    EXPECT_FALSE(DBG_GET_TARGET_NAME(name, 255, 0, err, 255));
    EXPECT_EQ(text(name), "");
    EXPECT_EQ(text(err), "Could not detect target chip");
}

TEST(Exports, RecoveryRepairsAPowerCycledUnit) {
    SessionRig rig;
    std::string msg;
    ASSERT_TRUE(rig.establish(msg));
    rig.unit->SetDtr(false);
    rig.unit->SetDtr(true);  // power cycle: the unit is back at 19200 baud
    // Makes sure the two sides really disagree: the PC still uses 250000, so the call below can
    // succeed only by repairing the link first.
    ASSERT_EQ(rig.unit->baud, 19200);
    TDbgShortString ids{}, err{};
    EXPECT_TRUE(DBG_GET_DEVICE_ID(2, ids, 255, err, 255)) << text(err);
    EXPECT_EQ(text(ids), "PIC16=0E20\r\n");
    EXPECT_EQ(rig.unit->baud, 250000);
}

TEST(Exports, RecoveryAsksOnceMoreAfterAStrayReplyAndRaisesOnTheSecond) {
    SessionRig rig;
    std::string msg;
    ASSERT_TRUE(rig.establish(msg));
    Session& s = rig.session();
    rig.unit->faults.onlyCommand = 0x10;
    // One wrong reply to command 0x10 is absorbed by asking again, and the version text is still
    // read correctly.
    rig.unit->faults.wrongCodeReplies = 1;
    EXPECT_NO_THROW(s.establishment.RecoverIcdLink());
    EXPECT_EQ(s.state.FirmwareText, "ZUL 1.25");
    // The first wrong reply uses up the one repeat, so the second raises the exception.
    rig.unit->faults.wrongCodeReplies = 2;
    try {
        s.establishment.RecoverIcdLink();
        ADD_FAILURE() << "no exception";
    } catch (const EICDZULDifferentCommand& e) {
        EXPECT_EQ(e.Message(), "An unexpected response 99, Need 90");
    }
}

TEST(Exports, RecoveryOfAUnitThatNowNeedsReloading) {
    SessionRig rig;
    std::string msg;
    ASSERT_TRUE(rig.establish(msg));
    rig.unit->needsReload = true;
    // The power cycle makes the unit start again with the reload flag set; recovery accepts this
    // without an exception and the old version text is replaced.
    rig.unit->SetDtr(false);
    rig.unit->SetDtr(true);
    EXPECT_NO_THROW(rig.session().establishment.RecoverIcdLink());
    EXPECT_EQ(rig.session().state.FirmwareText, "Unknown");
}

TEST(Exports, ALibraryWithoutATransportBackEndRefusesToEstablish) {
    InstallSession(nullptr);  // the session a library gets at load: steady clock, no back end installed
    TDbgShortString settings{}, err{};
    EXPECT_FALSE(DBG_ESTABLISH_COMMUNICATION(settings, err, 255));
    EXPECT_EQ(text(err), "No transport back end is available");
    // The early refusal also has to release the guard.
    EXPECT_EQ(DBG_LOCK(), 0);
    err[0] = 0;
    EXPECT_TRUE(DBG_DISCONNECT(err, 255));
    // Replaces the session used here with a fresh one, so that nothing of it reaches later tests.
    InstallSession(nullptr);
}

TEST(Exports, OptionsWithoutAListedDeviceAndWithALostLink) {
    SessionRig rig;
    std::string msg;
    ASSERT_TRUE(rig.establish(msg));
    // With no device listed, the listing still succeeds: the Port line says so and the port is
    // opened by index instead of by a listed device.
    rig.pipe->listNothing = true;
    bool ok = false;
    std::vector<std::string> lines = rig.options(ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[2], "Port;SR;;No USB Devices found;PC USB communications device to be used for the ICD");
    EXPECT_TRUE(rig.pipe->IsOpen()) << "reopened on index 0";

    // With the port open but the unit mute, the listing fails as a whole and leaves the count
    // alone, just as it does before establishment.
    rig.unit->faults.silent = true;
    auto list = std::make_unique<TDbgOptionList>();
    int32_t count = 42;
    EXPECT_FALSE(DBG_GET_OPTIONS(list.get(), &count));
    EXPECT_EQ(count, 42);
}
