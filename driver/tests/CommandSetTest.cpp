// The ZUL command set against the emulated unit: what each operation sends and returns, and one table
// of fault plans and the exact texts the operations then raise, all on the virtual clock.
#include "DriverFixture.h"
#include "IcdExceptions.h"
#include "ZulCommands.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zul::drv;
using zul::drv::testing::LinkRig;

namespace {

// Adds the command set to the rig of link, unit, pipe and clock. firmwareType must stand before
// zul, since members are initialised in the order of declaration and zul's constructor is given
// it.
struct CommandRig : LinkRig {
    uint8_t firmwareType = 1;
    ZulCommands zul{link, firmwareType};
};

// Builds the expected buffer dumps, in which the same frame returns once for each try; n of 0
// gives an empty string.
std::string repeat(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

// One row: plan sets the faults, operation must then raise an EICDException, and text is its whole
// message, or just its start when textIsPrefix is set. what only names the row in a failure.
struct FaultCase {
    const char* what;
    std::function<void(zul::emu::EmulatedUnit&)> plan;
    std::function<void(CommandRig&)> operation;
    std::string text;
    bool textIsPrefix = false;
};

}  // namespace

// clang-format off
TEST(CommandSet, FaultPlansGiveTheseTexts) {
    using Unit = zul::emu::EmulatedUnit;
    // Counts such as badXorReplies are used up reply by reply, so 99 or 9999 outlasts the retries.
    // Ten bad checksums are one too many: the dump holds ten frames ending in AA and an eleventh
    // ending in F0, the right XOR of 04 90 01 25 40, yet the read fails, while nine still succeed.
    // That row throws its own EICDException after the read, since a row must raise something.
    // Where a row resets into the debugger before the command it tests, onlyCommand keeps the
    // fault off that reset.
    const FaultCase cases[] = {
        {"unit ignores 0x41", [](Unit& u) { u.faults.onlyCommand = 0x41; u.faults.ignoreFrames = 99; },
         [](CommandRig& r) { r.zul.SetTargetRomAccess(0); },
         "Could not set target ROM access: Did not ack message 41"},
        {"unit refuses every 0x41 with 0x05", [](Unit& u) { u.faults.onlyCommand = 0x41; u.faults.nakFrames = 9999; },
         [](CommandRig& r) { r.zul.SetTargetRomAccess(7); },
         "Could not set target ROM access: Did not ack message 41"},
        {"unit refuses every 0x10", [](Unit& u) { u.faults.nakFrames = 9999; },
         [](CommandRig& r) { r.zul.GetFirmwareVersion(1000); }, "Cannot get firmware version: Check ICD power"},
        {"silent unit", [](Unit& u) { u.faults.silent = true; },
         [](CommandRig& r) { r.zul.GetFirmwareVersion(1000); }, "Cannot get firmware version: Check ICD power"},
        {"reply loses its last two bytes",
         [](Unit& u) { u.faults.onlyCommand = 0x44; u.faults.dropReplyTail = 2; },
         [](CommandRig& r) { memdata m; r.zul.ReadTargetRom(0x2006, 2, m); },
         "Could not read target ROM: No response from the ICD Data in buffer: " +
             repeat("03 06 C4 06 20 00 FF ", 10) + "03 06 C4 06 20 00 FF"},
        {"ten bad checksums", [](Unit& u) { u.faults.badXorReplies = 10; },
         [](CommandRig& r) { r.zul.GetFirmwareVersion(1000); },
         "Cannot get firmware version: No response from the ICD Data in buffer: " +
             repeat("03 04 90 01 25 40 AA ", 10) + "03 04 90 01 25 40 F0"},
        {"nine bad checksums are still read", [](Unit& u) { u.faults.badXorReplies = 9; },
         [](CommandRig& r) { EXPECT_EQ(r.zul.GetFirmwareVersion(1000), "1.25"); throw EICDException("read"); },
         "read"},
        {"LEN 0 frames only", [](Unit& u) { u.faults.lenZeroReplies = 99; },
         [](CommandRig& r) { r.zul.GetFirmwareVersion(1000); },
         "Cannot get firmware version: No response from the ICD Data in buffer: 03 00 00", true},
        {"unit answers 0xFF", [](Unit&) {}, [](CommandRig& r) { r.zul.GetTargetSpeed(); },
         "Cannot determine the target speed: Unit in wrong mode or command not supported"},
        {"wrong reply code", [](Unit& u) { u.faults.wrongCodeReplies = 1; },
         [](CommandRig& r) { r.zul.GetSupportedFamily(); },
         "Cannot get the supported target family: An unexpected response 99, Need e5"},
        {"ROM read answers another address", [](Unit& u) { u.faults.wrongAddressReplies = 1; },
         [](CommandRig& r) { memdata m; r.zul.ReadTargetRom(0x100, 4, m); },
         "Could not read target ROM: The returned address was not the one requested"},
        {"EEPROM read answers another address", [](Unit& u) { u.faults.wrongAddressReplies = 1; },
         [](CommandRig& r) { memdata m; r.zul.ReadTargetEeprom(0x10, 4, m); },
         "Could not read target data EEPROM: The returned address was not the one requested"},
        {"short version", [](Unit& u) { u.faults.shortPayloadReplies = 1; u.faults.shortBy = 2; },
         [](CommandRig& r) { r.zul.GetFirmwareVersion(1000); },
         "Cannot get firmware version: The ICD returned too little data"},
        {"short signal states", [](Unit& u) { u.faults.shortPayloadReplies = 1; },
         [](CommandRig& r) { r.zul.ReportSignalStates(); },
         "Cannot report signal states: The ICD returned too little data"},
        {"short ROM read", [](Unit& u) { u.faults.shortPayloadReplies = 1; },
         [](CommandRig& r) { memdata m; r.zul.ReadTargetRom(0x100, 4, m); },
         "Could not read target ROM: The ICD returned too little data"},
        {"short ICD EEPROM read", [](Unit& u) { u.faults.shortPayloadReplies = 1; },
         [](CommandRig& r) { memdata m; r.zul.ReadIcdEeprom(0, 4, m); }, "The ICD returned too little data"},
        {"short RAM read", [](Unit& u) { u.faults.onlyCommand = 0x60; u.faults.shortPayloadReplies = 1; },
         [](CommandRig& r) { r.zul.ResetIntoDebugger(); memdata m; r.zul.DebuggerReadRam(0x20, 8, m); },
         "The ICD returned too little data"},
        {"short speed", [](Unit& u) { u.faults.onlyCommand = 0x66; u.faults.shortPayloadReplies = 1; },
         [](CommandRig& r) { r.zul.ResetIntoDebugger(); r.zul.GetTargetSpeed(); },
         "Cannot determine the target speed: The ICD returned too little data"},
        {"short target status", [](Unit& u) { u.faults.shortPayloadReplies = 1; },
         [](CommandRig& r) { r.zul.HoldReset(); }, "The ICD returned too little data"},
        {"reset not released", [](Unit& u) { u.faults.forceStatus = 0; },
         [](CommandRig& r) { r.zul.ReleaseReset(); }, "The ICD did not release the reset"},
        {"reset not held", [](Unit& u) { u.faults.forceStatus = 1; },
         [](CommandRig& r) { r.zul.HoldReset(); }, "The ICD did not hold the reset"},
        {"target running after a debugger reset", [](Unit& u) { u.faults.forceStatus = 1; },
         [](CommandRig& r) { r.zul.ResetIntoDebugger(); }, "The target was not halted after reset"},
        {"target not halted", [](Unit& u) { u.faults.onlyCommand = 0x53; u.faults.forceStatus = 1; },
         [](CommandRig& r) { r.zul.ResetIntoDebugger(); r.zul.HaltTarget(); }, "The target was not halted"},
        {"no such algorithm", [](Unit&) {}, [](CommandRig& r) { r.zul.SetTargetRomAccess(24); },
         "Internal error with programming algorithm."},
        {"no such rate", [](Unit&) {}, [](CommandRig& r) { r.zul.ChangeBaudRate(4800, 1000); },
         "Invalid baud rate 4800"},
        {"link test not acknowledged", [](Unit& u) { u.faults.ignoreFrames = 1; },
         [](CommandRig& r) { r.zul.TestRs232Link(1000); }, "RS232 link test failed: Did not ack message 12"},
        {"link test echo short", [](Unit& u) { u.faults.shortPayloadReplies = 1; },
         [](CommandRig& r) { r.zul.TestRs232Link(1000); },
         "RS232 link failed: The data recieved did not have the correct length"},
        {"garbage after a reset", [](Unit& u) { u.faults.garbageAfterReset = "\x55\x11\x2A"; },
         [](CommandRig& r) { r.link.ResetIcdLink(); r.link.ReadStartupPacket(); }, "Bad response from the ICD."},
        {"no start-up packet", [](Unit& u) { u.faults.silent = true; },
         [](CommandRig& r) { r.link.ResetIcdLink(); r.link.ReadStartupPacket(); }, "No response from the ICD."},
        {"start-up packet cut short", [](Unit& u) { u.faults.dropReplyTail = 3; },
         [](CommandRig& r) { r.link.ResetIcdLink(); r.link.ReadStartupPacket(); },
         "No response from the ICD. Data in buffer: 03 04 90 01", true},
        {"unit at another rate", [](Unit& u) { u.baud = 250000; },
         [](CommandRig& r) { r.zul.GetFirmwareVersion(1000); }, "Cannot get firmware version: Check ICD power"},
    };
    for (const FaultCase& c : cases) {
        // A fresh rig for each row, because a plan leaves its fault counts, and in one row another
        // baud rate, behind in the unit.
        CommandRig rig;
        c.plan(rig.unit);
        // Stays in place when the operation returns normally, so a fault that goes unnoticed fails
        // the comparison below.
        std::string text = "nothing raised";
        // Time is read from the virtual clock, so long time-outs cost no real waiting.
        const uint64_t start = rig.clock.nowMs();
        try {
            c.operation(rig);
        } catch (const EICDException& e) {
            // Just EICDException counts: an exception of an unrelated type leaves the loop and
            // ends the test, and the rows after it do not run.
            text = e.Message();
        }
        // substr starts at 0, so a message shorter than the expected start gives a mismatch and
        // does not throw.
        if (c.textIsPrefix) EXPECT_EQ(text.substr(0, c.text.size()), c.text) << c.what;
        else EXPECT_EQ(text, c.text) << c.what;
        // A retry loop that waits far too long would still pass on its text alone; this limits it
        // to sixty seconds of virtual time.
        EXPECT_LT(rig.clock.nowMs() - start, 60000u) << c.what << ": bounded by the time-outs";
    }
}
// clang-format on

TEST(CommandSet, NothingIsSentForAnUnknownAlgorithm) {
    // 24 is the first index past the valid ones, 0 to 23. The empty pipe shows that the index is
    // checked before a frame goes out.
    CommandRig rig;
    EXPECT_THROW(rig.zul.SetTargetRomAccess(24), EICDException);
    EXPECT_TRUE(rig.pipe.written.empty());
}

TEST(CommandSet, VersionText) {
    // The unit starts with the version bytes 01 and 25, and the text shows them as hexadecimal
    // digits.
    CommandRig rig;
    EXPECT_EQ(rig.zul.GetFirmwareVersion(500), "1.25");
    rig.unit.major = 2;
    rig.unit.minor = 5;
    // The minor number is padded to two digits, the major one is not: 2 and 5 give 2.05, not 2.5.
    EXPECT_EQ(rig.zul.GetFirmwareVersion(500), "2.05");
    rig.unit.major = 0x1A;
    rig.unit.minor = 0x0;
    // 0x1A shows as 1a, not as the decimal 26.
    EXPECT_EQ(rig.zul.GetFirmwareVersion(500), "1a.00");
}

TEST(CommandSet, PayloadsOnTheWire) {
    CommandRig rig;
    memdata m;
    // The address has two different bytes so that their order shows on the wire: 34 12, low byte
    // first. Five data bytes make the length odd.
    m.Address = 0x1234;
    m.Data = "ABCDE";
    rig.zul.StartFirmwareReload(1000);  // firmware type 1: the link first goes to 19200 baud
    rig.zul.WriteIcdRom(m);
    rig.zul.FinishFirmwareReload();
    rig.zul.EraseTarget(5);
    rig.zul.EraseTarget(2);
    // The frames come back as command and payload, without start byte, LEN or XOR. Six are due:
    // one for the rate, three for the reload and two for the erases.
    auto frames = rig.takeFramesRun();
    // Stops the test on a wrong count, since the indexing below could otherwise run past the end.
    ASSERT_EQ(frames.size(), 6u);
    // 01 is the code of 19200 baud. The extra parentheses keep the macro from taking the comma
    // inside the braces as the end of an argument.
    EXPECT_EQ(frames[0], (Bytes{0x11, 0x01}));
    EXPECT_EQ(frames[1], (Bytes{0x31}));
    EXPECT_EQ(frames[2], (Bytes{0x32, 0x34, 0x12}) + "ABCD") << "the odd last byte is dropped";
    EXPECT_EQ(frames[3], (Bytes{0x33}));
    EXPECT_EQ(frames[4], (Bytes{0x43})) << "an unknown erase kind sends no payload";
    EXPECT_EQ(frames[5], (Bytes{0x43, 0x02}));
}

TEST(CommandSet, RomAccessCodesAndDeviceIds) {
    CommandRig rig;
    // The second value is the word that the read at 0x2006 must return, low byte first: 0E20
    // arrives as 20 0E.
    rig.unit.target = {"PIC16F877A", 0x0E20, false};
    memdata m;
    rig.zul.SetTargetRomAccess(0);
    // Callers pass a table index and the unit sees the code: index 0 arrives as 11, index 7
    // further down as 28.
    EXPECT_EQ(rig.unit.romAccess, 0x11);
    rig.zul.ReadTargetRom(0x2006, 2, m);
    EXPECT_EQ(m.Data, (Bytes{0x20, 0x0E}));
    EXPECT_EQ(m.Address, 0x2006);
    rig.zul.SetTargetRomAccess(7);
    EXPECT_EQ(rig.unit.romAccess, 0x28);
    rig.zul.ReadTargetRom(0x3FFFFE, 2, m);
    // The casts are needed because 0xFF does not fit a signed char, and braces refuse a narrowing
    // conversion.
    EXPECT_EQ(m.Data, (Bytes{static_cast<char>(0xFF), static_cast<char>(0xFF)})) << "no PIC18 in the socket";
    // Each index from 0 to 23 must reach the unit as its own entry of kRomAccessCodes.
    for (int i = 0; i < 24; ++i) {
        rig.zul.SetTargetRomAccess(i);
        EXPECT_EQ(rig.unit.romAccess, kRomAccessCodes[static_cast<size_t>(i)]);
    }
}

TEST(CommandSet, BaudChangeMovesBothSides) {
    CommandRig rig;
    const uint64_t start = rig.clock.nowMs();
    rig.zul.ChangeBaudRate(250000, 1000);
    EXPECT_GE(rig.clock.nowMs() - start, 200u);
    EXPECT_EQ(rig.unit.baud, 250000);
    EXPECT_EQ(rig.pipe.BaudRate(), 250000);
    // A further command proves that both sides talk at the new rate; with the unit alone at 250000
    // the same call fails in the fault table.
    EXPECT_EQ(rig.zul.GetFirmwareVersion(500), "1.25");
}

TEST(CommandSet, SignalStatesEepromAndFamilies) {
    CommandRig rig;
    rig.unit.inputLevels = {0x0F, 0xF0, 0x55};
    rig.unit.analog = {0xBF, 0x12};
    // The first reply byte is the input level 0F, where FF was sent; the second and third are the
    // sent AA and 00, where the matching one of the first three bytes is 00, so the inputs F0 and
    // 55 do not show. The last two are the analog bytes.
    Bytes levels = rig.zul.SetSignalStates(Bytes{static_cast<char>(0xFF), 0, 0, 0, static_cast<char>(0xAA), 0});
    EXPECT_EQ(levels, (Bytes{0x0F, static_cast<char>(0xAA), 0x00, static_cast<char>(0xBF), 0x12}));
    memdata m;
    m.Address = 0x10;
    m.Data = "xyz";
    rig.zul.WriteIcdEeprom(m);
    // Starts one byte before the written data: 0x0F was not written and reads FF, then x, y and z
    // follow from 0x10. The read also replaces the address in m, which was 0x10.
    rig.zul.ReadIcdEeprom(0x0F, 4, m);
    EXPECT_EQ(m.Address, 0x0F);
    // The escape ends at x, which is not a hexadecimal digit, so the literal has four characters.
    EXPECT_EQ(m.Data, "\xFFxyz");
    rig.zul.ReadIcdEeprom(0, 1, m);
    EXPECT_EQ(static_cast<uint8_t>(m.Data[0]), 0x40) << "byte 0: hardware type and revision";
    rig.unit.families = 1;
    EXPECT_EQ(rig.zul.GetSupportedFamily(), 1);
    EXPECT_EQ(rig.zul.GetMaxPacketSize(), 64);
    // FF is the unit's answer to a command it does not support. GetMaxPacketSize turns it into 0,
    // whereas GetTargetSpeed raises an exception for it in the fault table.
    rig.unit.faults.onlyCommand = 0x1B;
    rig.unit.faults.wrongCodeReplies = 1;
    rig.unit.faults.wrongCode = 0xFF;
    EXPECT_EQ(rig.zul.GetMaxPacketSize(), 0) << "a unit that does not know 0x1B";
}

TEST(CommandSet, DebuggerCommands) {
    CommandRig rig;
    // Leaves the target halted at address 0, from which the step below reaches 1.
    rig.zul.ResetIntoDebugger();
    memdata m;
    m.Address = 0x20;
    m.Data = "\x01\x02";
    rig.zul.DebuggerWriteRam(m);
    rig.zul.DebuggerReadRam(0x20, 2, m);
    EXPECT_EQ(m.Data, "\x01\x02");
    EXPECT_EQ(rig.zul.StepTarget(), 1u);
    // The address needs three bytes, so a program counter cut to 16 bits would come back as 3456.
    rig.zul.ContinueTarget(0x123456, 1);
    EXPECT_TRUE(rig.unit.running);
    // This call and the halt return the address the target was started from, since the emulated
    // target does not advance while it runs.
    EXPECT_EQ(rig.zul.CheckDebugger(), 0x123456u);
    EXPECT_EQ(rig.zul.HaltTarget(), 0x123456u);
    EXPECT_EQ(rig.zul.GetTargetSpeed(), 0x0010);
}

TEST(CommandSet, DebuggerEepromWriteWaitsLongerForLongerData) {
    CommandRig rig;
    rig.zul.ResetIntoDebugger();
    // Set after the reset, so that it hits the EEPROM write: the unit acknowledges the frame and
    // then sends no reply, and the wait runs to its full length.
    rig.unit.faults.dropAfterAck = 1;
    memdata m;
    m.Data = Bytes(8, 'x');
    const uint64_t start = rig.clock.nowMs();
    EXPECT_THROW(rig.zul.DebuggerWriteEeprom(m), EICDZULNoRsp);
    const uint64_t waited = rig.clock.nowMs() - start;
    // The wait for eight bytes must lie between 5100 and 5400 ms of virtual time; the upper bound
    // catches a second wait of the same length.
    EXPECT_GE(waited, 5100u);
    EXPECT_LT(waited, 5100u + 300u);
}
