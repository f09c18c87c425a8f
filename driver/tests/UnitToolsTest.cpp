// On the virtual clock, against the emulated unit: the entries that look after the unit itself (its
// self-test, the target supply, the families it programs, the revision byte, the reload of its own
// firmware) and the launch of the set-up program.
#include "ComPort.h"
#include "IcdExceptions.h"
#include "PtyPair.h"
#include "SessionRig.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>

using namespace zul::drv;
using zul::drv::testing::SessionRig;

namespace {

std::string text(const uint8_t* b) { return ReadShortString(b); }

// Searching backwards from position 0 can match at the very start and nowhere else.
bool startsWith(const std::string& t, const std::string& head) { return t.rfind(head, 0) == 0; }

}  // namespace

TEST(UnitTools, SelfTestSupplyAndFamilies) {
    SessionRig rig;
    std::string msg;
    TDbgShortString e{};
    // Before an establishment every one of them refuses.
    double volts = 0;
    EXPECT_FALSE(DBG_READ_VDD(&volts, e, 255));
    EXPECT_EQ(text(e), "No communication has been established");
    uint8_t families = 0, raw = 0;
    EXPECT_FALSE(DBG_GET_SUPPORTED_TARGETS(&families, &raw, e, 255));
    EXPECT_EQ(text(e), "No communication has been established");

    ASSERT_TRUE(rig.establish(msg)) << msg;
    EXPECT_TRUE(DBG_TEST_ICD(e, 255)) << text(e);

    rig.unit->analog[0] = 191;
    ASSERT_TRUE(DBG_READ_VDD(&volts, e, 255)) << text(e);
    // The reading is a plain scale of the raw byte: 191 gives about 5.003 V, and the full scale of
    // 255 below gives 6.6797 V.
    EXPECT_DOUBLE_EQ(volts, 191 * 0.026195);
    rig.unit->analog[0] = 255;
    ASSERT_TRUE(DBG_READ_VDD(&volts, e, 255)) << text(e);
    EXPECT_NEAR(volts, 6.68, 0.005);

    // The unit's bits are mapped one by one to the host's family bits: 0x01 to 0x02, 0x02 to 0x04
    // and 0x04 to 0x10. A unit byte of 0x07 therefore gives 0x02 + 0x04 + 0x10 = 0x16.
    const struct {
        uint8_t unit, families;
    } cases[] = {{0x03, 0x06}, {0x04, 0x10}, {0x01, 0x02}, {0x00, 0x00}, {0x07, 0x16}};
    for (const auto& c : cases) {
        rig.unit->families = c.unit;
        // 0xAA is none of the expected values, so an output the entry leaves unwritten fails the
        // case, also where 0 is expected.
        families = raw = 0xAA;
        ASSERT_TRUE(DBG_GET_SUPPORTED_TARGETS(&families, &raw, e, 255)) << text(e);
        EXPECT_EQ(raw, c.unit);
        EXPECT_EQ(families, c.families) << int(c.unit);
    }

    // A link that loses data fails the self-test with the command's own text behind the entry's.
    rig.unit->faults.onlyCommand = 0x12;
    // One short reply to command 0x12 has to be enough: the self-test reports the loss and does
    // not hide it behind a repeat.
    rig.unit->faults.shortPayloadReplies = 1;
    EXPECT_FALSE(DBG_TEST_ICD(e, 255));
    EXPECT_TRUE(startsWith(text(e), "ICD test failed: ")) << text(e);
    rig.unit->faults = {};

    // A unit that needs a firmware reload is no type-1 unit.
    rig.session().link.FirmwareType = 2;
    EXPECT_FALSE(DBG_TEST_ICD(e, 255));
    EXPECT_EQ(text(e), "Current ICD type does not support this operation");
    EXPECT_FALSE(DBG_READ_VDD(&volts, e, 255));
    EXPECT_EQ(text(e), "Current ICD type does not support this operation");
}

TEST(UnitTools, RevisionByteIsWrittenAndReadBack) {
    SessionRig rig;
    std::string msg;
    ASSERT_TRUE(rig.establish(msg)) << msg;
    TDbgShortString e{};
    ASSERT_TRUE(DBG_WRITE_REVISION(0x61, e, 255)) << text(e);
    // The revision lives in byte 0 of the unit's EEPROM; looking there directly keeps a write and
    // a read that share the same mistake from agreeing with each other.
    EXPECT_EQ(rig.unit->eeprom[0], 0x61);
    uint8_t revision = 0;
    ASSERT_TRUE(DBG_READ_REVISION(&revision, e, 255)) << text(e);
    EXPECT_EQ(revision, 0x61);
    // An erased byte reads as what it is.
    rig.unit->eeprom[0] = 0xFF;
    ASSERT_TRUE(DBG_READ_REVISION(&revision, e, 255)) << text(e);
    EXPECT_EQ(revision, 0xFF);

    // A read that brings no byte is a failure, never 255 reported as read.
    for (int fault = 0; fault < 2; ++fault) {
        // Pass 0 cuts one byte off the reply, pass 1 drops everything after the acknowledge. The
        // count of 10 keeps the fault going through repeated attempts, and clearing first keeps
        // the two faults apart.
        rig.unit->faults = {};
        rig.unit->faults.onlyCommand = 0x18;
        if (fault == 0) {
            rig.unit->faults.shortPayloadReplies = 10;
            rig.unit->faults.shortBy = 1;
        } else {
            rig.unit->faults.dropAfterAck = 10;
        }
        // A value that neither the unit nor a failed read would give, so the check at the end of
        // the pass shows that the caller's byte was left alone.
        revision = 0x12;
        // Empties the short string through its length byte, so that the message of the pass before
        // cannot satisfy the check.
        e[0] = 0;
        EXPECT_FALSE(DBG_READ_REVISION(&revision, e, 255)) << fault;
        EXPECT_TRUE(startsWith(text(e), "Could not read the revision number: ")) << text(e);
        EXPECT_EQ(revision, 0x12);
    }
    rig.unit->faults = {};

    // A unit that does not take the write even after a reset of the link.
    rig.unit->faults.onlyCommand = 0x17;
    // Large enough to outlast the attempts made after the link has been reset.
    rig.unit->faults.dropAfterAck = 100;
    EXPECT_FALSE(DBG_WRITE_REVISION(0x22, e, 255));
    EXPECT_TRUE(startsWith(text(e), "Could not write the revision number: ")) << text(e);
    rig.unit->faults = {};

    rig.session().link.FirmwareType = 2;
    EXPECT_FALSE(DBG_WRITE_REVISION(0x22, e, 255));
    EXPECT_EQ(text(e), "Current ICD type does not support this operation");
}

TEST(UnitTools, LaunchConfigurationRunsTheProgramAndReadsItsSettings) {
    SessionRig rig;
    std::string msg;
    ASSERT_TRUE(rig.establish(msg)) << msg;
    std::string dir = rig.folder.path();
    // The expected message below puts its own "/" before "icd", so the folder goes in without one
    // at its end.
    if (!dir.empty() && dir.back() == '/') dir.pop_back();
    TDbgShortString folder{}, e{};
    WriteShortString(folder, dir, 255);
    // Neither -1 is a result the entry gives, so an untouched structure can be told from one
    // filled with defaults.
    TDbgLaunchResult settings{-1, -1};

    // No program in the folder: the transport stays closed.
    EXPECT_FALSE(DBG_LAUNCH_CONFIGURATION(folder, &settings, e, 255));
    EXPECT_EQ(text(e), "Could not run " + dir + "/icd: Could not start the program");
    EXPECT_EQ(settings.Port, -1);
    EXPECT_FALSE(rig.session().link.Transport()->IsOpen());

    // A stand-in for the program that leaves its settings behind.
    const std::string program = rig.folder.writeFile(
        "icd", "#!/bin/sh\nprintf '[CONNECTION]\\nPort=4\\nBaud=57600\\n' > \"$(dirname \"$0\")/tvks.ini\"\n");
    // The kernel starts a script only if its execute bit is set; without this the launch would
    // fail as in the case above.
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    // Taken before the call so that the growth afterwards proves that the transport was opened
    // again once the program had ended.
    const int opens = rig.pipe->opens;
    ASSERT_TRUE(DBG_LAUNCH_CONFIGURATION(folder, &settings, e, 255)) << text(e);
    EXPECT_EQ(settings.Port, 4);
    EXPECT_EQ(settings.Baud, 57600);
    EXPECT_GT(rig.pipe->opens, opens);
    EXPECT_TRUE(rig.session().link.Transport()->IsOpen());

    // A settings file without the section gives the defaults.
    rig.folder.writeFile("icd", "#!/bin/sh\nprintf '[OTHER]\\nPort=9\\n' > \"$(dirname \"$0\")/tvks.ini\"\n");
    // The rewritten script still has its execute bit, and its ">" replaces the earlier tvks.ini.
    // Port=9 stands under another section and must not be taken; the result is port 1 at 19200.
    ASSERT_TRUE(DBG_LAUNCH_CONFIGURATION(folder, &settings, e, 255)) << text(e);
    EXPECT_EQ(settings.Port, 1);
    EXPECT_EQ(settings.Baud, 19200);
}

TEST(UnitTools, LaunchConfigurationBeforeAnyEstablishmentOnlyRunsTheProgram) {
    SessionRig rig;
    std::string dir = rig.folder.path();
    if (!dir.empty() && dir.back() == '/') dir.pop_back();
    // An exit status other than zero does not count as a failed launch, and since this program
    // writes no tvks.ini the defaults are returned.
    const std::string program = rig.folder.writeFile("icd", "#!/bin/sh\nexit 3\n");
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    TDbgShortString folder{}, e{};
    WriteShortString(folder, dir, 255);
    TDbgLaunchResult settings{-1, -1};
    ASSERT_TRUE(DBG_LAUNCH_CONFIGURATION(folder, &settings, e, 255)) << text(e);
    EXPECT_EQ(settings.Port, 1);
    EXPECT_EQ(settings.Baud, 19200);
    // No transport has been made yet, and the launch must not make one just to open it again.
    EXPECT_FALSE(rig.session().link.Transport());
}

namespace {

// An Intel HEX data record.
std::string hexRecord(uint16_t address, const std::string& data) {
    char head[16];
    std::snprintf(head, sizeof head, ":%02X%04X00", static_cast<unsigned>(data.size()), address);
    std::string line = head;
    // The checksum covers the length, both address bytes and the data; the record type is 00 and
    // adds nothing.
    unsigned sum = static_cast<unsigned>(data.size()) + (address >> 8) + (address & 0xFF);
    for (char c : data) {
        char two[3];
        // Without the cast a byte from 0x80 up would be sign-extended where char is signed, and
        // the two-character buffer would receive the wrong digits.
        std::snprintf(two, sizeof two, "%02X", static_cast<uint8_t>(c));
        line += two;
        sum += static_cast<uint8_t>(c);
    }
    char tail[4];
    // Two's complement of the sum's low byte; the outer mask turns 0x100 into 00 when that byte is
    // 0. Data 03 0A at address 0 sums to 02 + 03 + 0A = 0F, so the record is :02000000030AF1.
    std::snprintf(tail, sizeof tail, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
    return line + tail + "\n";
}

// A firmware file of `count` bytes from byte address 0 in 16-byte records, with an optional last line.
std::map<uint32_t, uint8_t> writeFirmware(const std::string& path, int count, const std::string& lastLine) {
    std::map<uint32_t, uint8_t> image;
    std::string text;
    // 200 bytes make twelve full records and one of 8 bytes. Addresses are written with 16 bits
    // and no extended-address record, so count has to stay within 64 KiB.
    for (int a = 0; a < count; a += 16) {
        std::string data;
        for (int i = a; i < std::min(count, a + 16); ++i) {
            // The pattern runs 03, 0A, 11 and so on, and repeats only after 256 bytes because 7 is
            // odd. A 64-byte block that lands at another block's address in a 200-byte file
            // therefore shows up as wrong bytes.
            data += static_cast<char>((i * 7 + 3) & 0xFF);
            image[static_cast<uint32_t>(i)] = static_cast<uint8_t>((i * 7 + 3) & 0xFF);
        }
        text += hexRecord(static_cast<uint16_t>(a), data);
    }
    text += ":00000001FF\n";
    // The line goes behind the end-of-file record, which is where the driver has to look for the
    // part's name.
    if (!lastLine.empty()) text += lastLine + "\n";
    std::ofstream(path) << text;
    return image;
}

// A null progress is allowed and means that nobody is asked about cancelling. err receives the
// entry's text on success as well.
bool update(const std::string& file, TDbgProgressProc progress, std::string& err) {
    TDbgShortString name{}, e{};
    WriteShortString(name, file, 255);
    const bool ok = DBG_UPDATE_FIRMWARE(name, progress, e, 255) != 0;
    err = text(e);
    return ok;
}

// Shared by the tests that cancel: each sets progressCalls to 0 first. The calls count up from 1,
// so a cancelAtCall of -1 is never reached.
int progressCalls = 0, cancelAtCall = -1;
// Returning 0 asks the driver to cancel, 1 lets it go on.
uint8_t countingProgress(int32_t, uint8_t, const uint8_t*) { return ++progressCalls == cancelAtCall ? 0 : 1; }

}  // namespace

// The unit receives the file's bytes in 64-byte blocks at its own addresses: word addresses for its
// PIC16 firmware, byte addresses when the file's last line names a PIC18 part (in any case).
TEST(UnitFirmware, AFileGoesIntoTheUnitFromTheZulAndFromTheBootLoader) {
    const struct {
        const char* lastLine;
        bool pic18;
        bool fromBootLoader;
    } cases[] = {{"", false, false},
                 {"; zul firmware for the PIC16F876A", false, false},
                 {"; zul firmware for the pic18f252", true, false},
                 {"", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastLine);
        SessionRig rig;
        // Has to be set before the establishment, which is when the driver finds out whether it is
        // talking to the ZUL or to the boot loader.
        rig.unit->needsReload = c.fromBootLoader;
        std::string msg;
        ASSERT_TRUE(rig.establish(msg)) << msg;
        EXPECT_EQ(rig.session().link.FirmwareType, c.fromBootLoader ? 2 : 1);
        const auto image = writeFirmware(rig.folder / "fw.hex", 200, c.lastLine);
        ASSERT_TRUE(update(rig.folder / "fw.hex", nullptr, msg)) << msg;
        EXPECT_FALSE(rig.unit->needsReload);
        EXPECT_FALSE(rig.unit->bootMode);
        std::map<uint32_t, uint8_t> received;
        for (const auto& [address, data] : rig.unit->firmwareBlocks) {
            EXPECT_LE(data.size(), 64u);
            // Brings both kinds of address back to file bytes: the second block, at byte 64,
            // arrives as address 32 for a PIC16 and as 64 for a PIC18.
            const uint32_t byteAddress = c.pic18 ? address : address * 2;
            for (size_t i = 0; i < data.size(); ++i)
                received[byteAddress + static_cast<uint32_t>(i)] = static_cast<uint8_t>(data[i]);
        }
        for (const auto& [address, byte] : image) {
            auto it = received.find(address);
            // An ASSERT and not an EXPECT, since the next line would otherwise dereference the end
            // iterator.
            ASSERT_NE(it, received.end()) << address;
            EXPECT_EQ(it->second, byte) << address;
        }
        EXPECT_EQ(rig.unit->firmwareBlocks.size(), 4u);  // 200 bytes: 64 + 64 + 64 + 8
        // The restarted unit runs its firmware again.
        ASSERT_TRUE(rig.establish(msg)) << msg;
        EXPECT_EQ(rig.session().link.FirmwareType, 1);
    }
}

TEST(UnitFirmware, CancelledBeforeTheFirstBlockOrBrokenOff) {
    SessionRig rig;
    std::string msg;
    ASSERT_TRUE(rig.establish(msg)) << msg;
    writeFirmware(rig.folder / "fw.hex", 200, "");

    // A cancel at the first report: the unit never left its firmware.
    progressCalls = 0;
    cancelAtCall = 1;
    EXPECT_FALSE(update(rig.folder / "fw.hex", countingProgress, msg));
    EXPECT_EQ(msg, "Canceled by the user");
    EXPECT_FALSE(rig.unit->bootMode);
    EXPECT_FALSE(rig.unit->needsReload);
    EXPECT_TRUE(rig.unit->firmwareBlocks.empty());
    // The first byte of a frame is its command code; a cancel at this point must come before
    // command 0x31 is sent.
    for (const auto& frame : rig.unit->framesRun) EXPECT_NE(static_cast<uint8_t>(frame[0]), 0x31);

    // A cancel after the first block: the unit is left with half a firmware and says so.
    progressCalls = 0;
    // Call 1 is answered with 1 and lets the first block through; call 2 stops the update before
    // the second one.
    cancelAtCall = 2;
    EXPECT_FALSE(update(rig.folder / "fw.hex", countingProgress, msg));
    EXPECT_EQ(msg, "Canceled by the user");
    EXPECT_EQ(rig.unit->firmwareBlocks.size(), 1u);
    cancelAtCall = -1;
    // The establishment succeeds and still carries a text: the link is usable for another update,
    // and the message is a notice to the user.
    EXPECT_TRUE(rig.establish(msg));
    EXPECT_EQ(msg, "The ZUL firmware needs to be reloaded");
    EXPECT_EQ(rig.session().link.FirmwareType, 2);

    // The update can be repeated from there.
    ASSERT_TRUE(update(rig.folder / "fw.hex", nullptr, msg)) << msg;
    // Four and not five: the unit's list starts afresh with the repeated update, which sends the
    // whole file and does not resume after the first block.
    EXPECT_EQ(rig.unit->firmwareBlocks.size(), 4u);
    ASSERT_TRUE(rig.establish(msg)) << msg;
    EXPECT_EQ(rig.session().link.FirmwareType, 1);
}

TEST(UnitFirmware, UpdateErrors) {
    SessionRig rig;
    std::string msg;
    // The file does not exist yet either, so the message shows that the link is checked before the
    // file.
    EXPECT_FALSE(update(rig.folder / "fw.hex", nullptr, msg));
    EXPECT_EQ(msg, "No communication has been established");
    ASSERT_TRUE(rig.establish(msg)) << msg;
    EXPECT_FALSE(update(rig.folder / "missing.hex", nullptr, msg));
    EXPECT_EQ(msg, "Could not open file: " + (rig.folder / "missing.hex"));
    std::ofstream(rig.folder / "bad.hex") << ":10000000ZZ\n";
    EXPECT_FALSE(update(rig.folder / "bad.hex", nullptr, msg));
    EXPECT_EQ(msg, (rig.folder / "bad.hex") + ":1: 'Z' is not a hexadecimal digit");
    // Neither the missing file nor the malformed one may cost the unit its firmware: both are
    // refused before a block is sent.
    EXPECT_TRUE(rig.unit->firmwareBlocks.empty());
    EXPECT_FALSE(rig.unit->needsReload);
    // The boot loader's own file is never cancelled.
    writeFirmware(rig.folder / "BooLoad.HEX", 64, "");
    progressCalls = 0;
    // Would cancel an ordinary file at its first report, as the test above shows; here the answer
    // must have no effect.
    cancelAtCall = 1;
    EXPECT_TRUE(update(rig.folder / "BooLoad.HEX", countingProgress, msg)) << msg;
    cancelAtCall = -1;
    EXPECT_EQ(rig.unit->firmwareBlocks.size(), 1u);
}

// --- the production tests ---

namespace {

struct Production {
    // 0xEE marks a byte the entry did not write; the tests below rely on it where a reading fails.
    uint8_t current = 0xEE, analog0 = 0xEE, analog1 = 0xEE;
    TDbgShortString version{}, err{};
    bool ok = false;
    std::string error;
};
// Bits 5 to 7 of hardwareType are the hardware group: 0x60 is group 3. versionMax limits the
// length of the version text that is returned.
Production production(uint8_t test, uint8_t hardwareType, int32_t versionMax = 255) {
    Production p;
    p.ok = DBG_TEST_PRODUCTION(test, hardwareType, p.version, versionMax, &p.current, &p.analog0, &p.analog1, p.err,
                               255) != 0;
    p.error = text(p.err);
    return p;
}

// The test fixture on COM2 (the port the fixture has without a TVKS.INI): answers a digit with the
// letters its table holds for the unit's last signal-state block, and "C" with `currentAnswer`.
struct Fixture {
    zul::drv::testing::PtyPair pty;
    zul::testing::TempFolder folder;
    // A second descriptor on the driver's side of the pair. It lets serve() see when an answer has
    // arrived, and on Linux it keeps the master from reporting a hang-up while the driver has the
    // port closed.
    int slave = -1;
    zul::emu::EmulatedUnit* unit = nullptr;
    std::string currentAnswer = "250\r\n";
    // Makes the fixture listen without answering; what it hears is still recorded.
    bool silent = false;
    std::map<Bytes, std::string> letters;
    std::string heard;

    explicit Fixture(zul::emu::EmulatedUnit& u) : unit(&u) {
        SetSerialPortsFile(folder.writeFile("qev.ini", "[Serial Ports]\nCOM2=" + pty.slavePath + "\n"));
        // Non-blocking and never read from, so it takes no byte away from the driver.
        slave = open(pty.slavePath.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        const char* group0[][2] = {{"\x2F\x00\x81\x00\x06\x30", "*HLUL"}, {"\x2F\x00\x81\x00\x04\x0A", "*LHDP"},
                                   {"\x0B\x02\x98\x04\x04\x01", "*DUHH"}, {"\x2F\x02\x80\x00\x04\x1B", "*HHHP"},
                                   {"\x0B\x02\x98\x20\x04\x20", "*UDLL"}, {"\x0B\x00\x99\x24\x06\x02", "*UUUP"},
                                   {"\x0F\x00\x91\x20\x06\x20", "*ULUL"}, {"\x2B\x02\x88\x04\x04\x00", "*LULH"},
                                   {"\x2F\x02\x80\x00\x04\x20", "*LLLL"}};
        // The length is given because the keys contain zero bytes, at which a string built from
        // the bare pointer would end.
        for (auto& v : group0) letters[Bytes(v[0], 6)] = v[1];
        // Driver and fixture share one thread, so the fixture gets its turn while the driver
        // idles. The SessionRig constructor clears onIdle, so a Fixture has to be made after its
        // rig.
        zul::drv::testing::onIdle = [this] { serve(); };
    }
    ~Fixture() {
        // Cleared first, since the procedure holds a pointer to this object.
        zul::drv::testing::onIdle = nullptr;
        if (slave >= 0) close(slave);
        SetSerialPortsFile({});
    }
    Bytes lastSignalStates() const {
        for (auto it = unit->framesRun.rbegin(); it != unit->framesRun.rend(); ++it)
            if (!it->empty() && static_cast<uint8_t>((*it)[0]) == 0x14) return it->substr(1);
        return {};
    }
    void serve() {
        struct pollfd p {
            pty.master, POLLIN, 0
        };
        // A zero time-out: with nothing to read the hook returns at once and never holds up the
        // driver's wait.
        if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) return;
        char b[64];
        const ssize_t k = read(pty.master, b, sizeof b);
        if (k <= 0) return;
        for (ssize_t i = 0; i < k; ++i) {
            // Recorded before the check for silence, so heard also holds the requests that got no
            // answer.
            heard += b[i];
            if (silent) continue;
            std::string answer;
            if (b[i] == 'C')
                answer = currentAnswer;
            else if (b[i] >= '0' && b[i] <= '7') {
                auto it = letters.find(lastSignalStates());
                answer = it == letters.end() ? "*????" : it->second;
            }
            // Bytes other than "C" and the digits 0 to 7 get no answer.
            if (answer.empty()) continue;
            pty.send(answer);
            // the answer is the driver's to read before the driver's next look
            struct pollfd q {
                slave, POLLIN, 0
            };
            // This waits in real time, at most 2 s, and does not advance the virtual clock.
            // Otherwise the driver's virtual time-outs could run out while the bytes are still
            // crossing the pty.
            poll(&q, 1, 2000);
        }
    }
};

}  // namespace

TEST(ProductionTests, TheUnitsOwnTests) {
    SessionRig rig;
    std::string msg;
    ASSERT_TRUE(rig.establish(msg)) << msg;
    // The numbers just outside tests 1 to 8, and the largest the byte can hold.
    for (uint8_t n : {0, 9, 255}) {
        const size_t frames = rig.unit->framesRun.size();
        Production p = production(n, 0x40);
        EXPECT_FALSE(p.ok);
        EXPECT_EQ(p.error, "This test is not supported in this DLL");
        EXPECT_EQ(rig.unit->framesRun.size(), frames) << "nothing sent";
    }
    EXPECT_TRUE(production(1, 0x40).ok);

    rig.unit->minor = 0x05;
    // Room for three characters cuts "1.05" to "1.0" and the test still passes; the next call has
    // room for the whole text. The minor 0x05 is shown with two digits.
    Production p = production(2, 0x40, 3);
    EXPECT_TRUE(p.ok) << p.error;
    EXPECT_EQ(text(p.version), "1.0");
    p = production(2, 0x40);
    EXPECT_EQ(text(p.version), "1.05");

    const struct {
        uint8_t test, level;
        bool ok;
        const char* error;
    } analog[] = {{6, 163, false, "Analog input 0 (163) was not in range"},
                  {6, 164, true, ""},
                  {7, 89, false, "Analog input 1 (89) was not in range"},
                  {7, 90, true, ""}};
    for (const auto& c : analog) {
        // Both inputs are zeroed first, so a test that read the other input would report 0 instead
        // of the level set here.
        rig.unit->analog = {0, 0};
        rig.unit->analog[c.test == 6 ? 0 : 1] = c.level;
        p = production(c.test, 0x40);
        EXPECT_EQ(p.ok, c.ok) << p.error;
        EXPECT_EQ(p.error, c.error);
        EXPECT_EQ(c.test == 6 ? p.analog0 : p.analog1, c.level);
        EXPECT_FALSE(rig.unit->vppOn);
    }
    // Test 7 turns the programming voltage off when the reading fails too.
    rig.unit->faults.onlyCommand = 0x15;
    // Every reading of command 0x15 is lost for the whole test, so the entry leaves through its
    // failure path and must still switch the voltage off.
    rig.unit->faults.dropAfterAck = 100;
    p = production(7, 0x40);
    EXPECT_FALSE(p.ok);
    EXPECT_FALSE(p.error.empty());
    EXPECT_FALSE(rig.unit->vppOn);
    rig.unit->faults = {};

    // Hardware groups 6 and 7 have no vectors.
    for (uint8_t type : {0xC0, 0xE0}) {
        // 0xC0 >> 5 is 6 and 0xE0 >> 5 is 7, the numbers expected in the message.
        p = production(5, type);
        EXPECT_FALSE(p.ok);
        EXPECT_EQ(p.error, "No test vectors for hardware group " + std::to_string(type >> 5));
        EXPECT_FALSE(rig.unit->vppOn);
    }

    rig.session().link.FirmwareType = 2;
    p = production(1, 0x40);
    EXPECT_EQ(p.error, "Current ICD type does not support this operation");
}

TEST(ProductionTests, FixturePinsAndSupplyCurrent) {
    SessionRig rig;
    std::string msg;
    ASSERT_TRUE(rig.establish(msg)) << msg;
    Fixture fixture(*rig.unit);

    // Groups 0, 2, 3 and 5, the type byte being the group shifted left by five.
    for (uint8_t type : {0x00, 0x40, 0x60, 0xA0}) {
        fixture.heard.clear();
        Production p = production(5, type);
        EXPECT_TRUE(p.ok) << int(type) << " " << p.error;
        // Groups 3 and 5 run four vectors, the other two here run five. The driver sends its
        // group's digit once a vector, so type 0x40 is heard as "22222" and type 0x60 as "3333".
        const size_t vectors = (type >> 5) == 3 || (type >> 5) == 5 ? 4 : 5;
        EXPECT_EQ(fixture.heard, std::string(vectors, static_cast<char>('0' + (type >> 5))));
        EXPECT_FALSE(rig.unit->vppOn);
    }

    // A wrong answer on the first vector of a group-3 unit.
    fixture.letters[Bytes("\x0B\x00\x99\x24\x06\x02", 6)] = "*UUUL";
    Production p = production(5, 0x60);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(
        p.error,
        "The test fixture provided an incorrect response: *UUUL for test #0 the response should have been *UUUP rev3");
    EXPECT_FALSE(rig.unit->vppOn);

    // A silent fixture: ten seconds on the clock, then the message.
    fixture.silent = true;
    // Read from the virtual clock, so the ten seconds are counted without being spent.
    const uint64_t before = rig.clock->nowMs();
    p = production(5, 0x00);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.error,
              "The test fixture did not provide enough data for test #0 the response should have been *HLUL rev0");
    EXPECT_GE(rig.clock->nowMs() - before, 10000u);
    EXPECT_FALSE(rig.unit->vppOn);

    // The fixture is still silent here, which gives the current test its own time-out message.
    p = production(8, 0x40);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.error, "The test fixture did not respond to command \"C\"");
    fixture.silent = false;

    const struct {
        const char* answer;
        bool ok;
        uint8_t current;
        const char* error;
    } currents[] = {{"250\r\n", true, 58, ""},
                    {"128\r\n", false, 0xD6, "The current(C=128 1238 ma) is not in range"},
                    {"12x\r\n", false, 0xEE, "The test fixture's answer to command \"C\" is no number: 12x"}};
    for (const auto& c : currents) {
        fixture.currentAnswer = c.answer;
        p = production(8, 0x40);
        EXPECT_EQ(p.ok, c.ok) << p.error;
        EXPECT_EQ(p.current, c.current);
        EXPECT_EQ(p.error, c.error);
    }
}

// Tests 3 and 4: the modem lines between the USB interface and the unit's port B.
TEST(ProductionTests, ModemLinesToPortB) {
    SessionRig rig;
    std::string msg;
    ASSERT_TRUE(rig.establish(msg)) << msg;
    Production p = production(3, 0x40);
    EXPECT_TRUE(p.ok) << p.error;
    p = production(4, 0x40);
    EXPECT_TRUE(p.ok) << p.error;
    // Lines that do not carry the signal, each found by the step that checks it.
    const struct {
        int cut;
        // The level the unit reads on port B once the line is cut. 0x10 holds B4 high, so the step
        // that sets RTS high passes and the fault is found when it is set low; with 0x00 the first
        // step already fails.
        uint8_t levelB, test;
        const char* error;
    } cases[] = {{1, 0x00, 3, "B4 did not reflect RTS when set high"},
                 {1, 0x10, 3, "B4 did not reflect RTS when set low"},
                 {1, 0x00, 4, "CTS did not reflect B5 when set to high"},
                 {2, 0x00, 4, "CTS did not reflect B5 when set to low"}};
    for (const auto& c : cases) {
        // Each case gets a new rig, whose session replaces the one installed by the outer rig.
        // From here on the outer rig's clock, pipe and session must not be used.
        SessionRig broken;
        ASSERT_TRUE(broken.establish(msg)) << msg;
        // Cut after the establishment, so that the fault meets nothing but the production test.
        broken.unit->faults.cutModemLines = c.cut;
        broken.unit->inputLevels[1] = c.levelB;
        p = production(c.test, 0x40);
        EXPECT_FALSE(p.ok);
        EXPECT_EQ(p.error, c.error);
    }
}
