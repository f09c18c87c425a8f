// The communication log: decoded frames against golden texts, a whole session's file, and a disk that
// fails while the log is on.
#include "DebugLog.h"
#include "SessionRig.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/resource.h>

using namespace zul::drv;
using zul::drv::testing::SessionRig;

namespace {

// Takes ints so that bytes above 7F can stand in the braces without a cast, which a list of signed
// chars would refuse.
Bytes frame(std::initializer_list<int> bytes) {
    Bytes b;
    for (int v : bytes) b += static_cast<char>(v);
    return b;
}

// A frame with its XOR appended.
Bytes packet(std::initializer_list<int> bytes) {
    Bytes b = frame(bytes);
    uint8_t x = 0;
    // Starts at 1 because the start byte is not part of the checksum: 03 02 91 07 gives 02 ^ 91 ^
    // 07 = 94.
    for (size_t i = 1; i < b.size(); ++i) x ^= static_cast<uint8_t>(b[i]);
    return b + static_cast<char>(x);
}

std::string readFile(const std::string& path) {
    // A file that cannot be opened gives an empty string, so callers see a missing log as an empty
    // one.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The log's lines without their time stamps; every entry line must carry one.
std::string withoutTimeStamps(const std::string& log) {
    // Matches minutes, seconds and milliseconds at the start of a line. Continuation lines of an
    // entry have no stamp and pass through as they are.
    static const std::regex stamp(R"(^\d\d:\d\d:\d\d\d:\t)");
    std::istringstream in(log);
    std::string line, out;
    while (std::getline(in, line))
        out += std::regex_replace(line, stamp, "", std::regex_constants::format_first_only) + "\n";
    return out;
}

// Points the per-user settings folder at a folder of the test for the life of the object.
struct SettingsFolder {
    std::string old;
    // Tells a variable that was not set from one set to an empty text, so that the destructor can
    // restore either state.
    bool had;
    explicit SettingsFolder(const std::string& folder) {
        const char* v = std::getenv("XDG_CONFIG_HOME");
        had = v != nullptr;
        // Copied before setenv, which may make the pointer from getenv invalid.
        if (had) old = v;
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
    ~SettingsFolder() {
        if (had)
            setenv("XDG_CONFIG_HOME", old.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
};

}  // namespace

TEST(DebugLog, DecodedFrames) {
    // Rows made with packet have a right checksum; frame leaves the bytes as given, such as AA in
    // place of F0, which adds the BAD CS mark and a hex dump. received matters too: 08 41 is
    // display data when it comes from the unit, but a bare User Stream when sent. Addresses arrive
    // low byte first, so 34 12 00 reads 001234 and 20 01 reads 0120.
    const struct {
        Bytes bytes;
        bool received;
        std::string text;
    } cases[] = {
        {packet({0x03, 0x04, 0x90, 0x01, 0x25, 0x40}), true,
         "Report firmware version \n\tMajor version number: 01\n\tMinor version number: 25\t"},
        {frame({0x03, 0x04, 0x90, 0x01, 0x25, 0x40, 0xAA}), true,
         "Report firmware version \n\tMajor version number: 01\n\tMinor version number: 25\t*** BAD CS *** \n"
         "\t\t\t\t\t03 04 90 01 25 40 aa "},
        {packet({0x03, 0x05, 0xD0, 0x00, 0x34, 0x12, 0x00}), true,
         "Target status \n\tTarget halted\n\tCurrent PC: 001234\t"},
        {packet({0x03, 0x05, 0xD0, 0x01, 0x34, 0x12, 0x00}), true,
         "Target status \n\tTarget running\n\tCurrent PC: 001234\t"},
        {packet({0x03, 0x05, 0xE0, 0x20, 0x01, 0xAB, 0xCD}), true,
         "ICD reads target RAM \n\tAddress: 0120\n\tData: ab cd \t"},
        {packet({0x03, 0x02, 0x91, 0x07}), true, "Change baud rate \n\tBaud rate: 250000\t"},
        {packet({0x03, 0x02, 0xE5, 0x03}), true, "ICD reads supported target family\n\tPIC16 and PIC18\t"},
        {packet({0x03, 0x02, 0xE4, 0x60}), true, "Bootloader hardware revision \n\tICD type: TVK-U 40,18f252\t"},
        {packet({0x03, 0x01, 0xFF}), true, "The ICD unit is in the wrong mode \t"},
        {packet({0x03, 0x01, 0x99}), true, "Unknown Response \t"},
        {packet({0x04, 0x02, 0x41, 0x11}), false, "Set target ROM access \n\tPIC16 program only\t"},
        {packet({0x04, 0x05, 0x44, 0x06, 0x20, 0x00, 0x02}), false,
         "Read from the target ROM \n\tAddress: 002006\n\tCount: 02\t"},
        {packet({0x04, 0x02, 0x43, 0x02}), false, "Erase the target \n\tBulk erase\t"},
        {packet({0x04, 0x02, 0x40, 0x00}), false, "Turn on progamming voltage \n\tstd tvk-s running at 5 volts\t"},
        {packet({0x04, 0x01, 0x10}), false, "Report firmware version \t"},
        {frame({0x04, 0x01}), false, "Packet length is too short "},
        {frame({0x05}), true, "Packet not accepted "},
        {frame({0x06}), false, "Packet accepted "},
        {frame({0x07}), true, "Acknowledgment "},
        {frame({0x08, 0x02, 0x08, 0x41}), true, "User Stream \tPush data 08 02 08 41 "},
        {frame({0x08, 0x41}), true, "User Stream \tDisplay data 08 41 "},
        {frame({0x08}), true, "Packet length is too short "},
        {frame({0x08, 0x41}), false, "User Stream "},
        {frame({0x55, 0x11}), true, "\tUnknown data: 55 11 "},
        {Bytes(), true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeLogFrame(c.bytes, c.received), c.text) << ::testing::PrintToString(c.bytes);
}

TEST(DebugLog, SessionLogInTheSettingsFolder) {
    SessionRig rig;
    // Must come after rig, whose folder it uses, and before DBG_STARTLOG, which creates the log
    // under this folder.
    SettingsFolder settings(rig.folder / "config");
    // A fixed text lets the header and footer be compared to the letter.
    rig.session().log.dateTimeText = [] { return std::string("2026-12-15 12:00:00"); };
    TDbgShortString err{};
    ASSERT_TRUE(DBG_STARTLOG(err, 255)) << ReadShortString(err);
    std::string msg;
    // The log is already on here, so the frames of the connection, with the change to 250000 baud,
    // are in it too.
    ASSERT_TRUE(rig.establish(msg));
    Session& s = rig.session();
    s.link.zul.ResetIntoDebugger();
    rig.unit->ram[0x120] = 0xAB;
    rig.unit->ram[0x121] = 0xCD;
    memdata m;
    s.link.zul.DebuggerReadRam(0x120, 2, m);
    // Spoils one reply: the PC refuses it with 05 and is sent the frame again, so the call
    // succeeds and the log shows the refusal.
    rig.unit->faults.badXorReplies = 1;
    s.link.zul.GetFirmwareVersion(1000);
    // Finishing writes the footer, so it has to come before the file is read.
    ASSERT_TRUE(DBG_FINISHLOG(err, 255)) << ReadShortString(err);

    const std::string path = rig.folder / "config/tvkUlog.txt";
    const std::string log = readFile(path);
    ASSERT_FALSE(log.empty()) << path;
    // 87 is the length of the expected start: 81 characters of header and the six of 00:00:, the
    // minutes and seconds of the first stamp. Its milliseconds are left out.
    EXPECT_EQ(log.substr(0, 87),
              "******ZULICD.DLL communication log file******\nLog created: 2026-12-15 12:00:00\n\n\n00:00:");
    const std::string footer = "\n\nLog finished: 2026-12-15 12:00:00\n***************End of log********************\n";
    // Without this check a shorter log would make the unsigned subtraction below wrap and substr
    // throw.
    ASSERT_GE(log.size(), footer.size());
    EXPECT_EQ(log.substr(log.size() - footer.size()), footer);

    const std::string lines = withoutTimeStamps(log);
    // The pieces are searched one by one, so their order in the log is not tested. Only within a
    // piece is the sequence fixed: the last one demands that the bad reply, its dump and the PC's
    // refusal follow each other directly.
    const std::string golden[] = {
        "Device: PC\tReport firmware version \t\n",
        "Device: ICD\tPacket accepted \n",
        "Device: ICD\tReport firmware version \n\tMajor version number: 01\n\tMinor version number: 25\t\n",
        "Device: PC\tChange baud rate \n\tBaud rate: 250000\t\n",
        "Device: ICD\tTarget status \n\tTarget halted\n\tCurrent PC: 000000\t\n",
        "Device: PC\tDebugger read RAM \n\tAddress: 0120\n\tCount: 02\t\n",
        "Device: ICD\tICD reads target RAM \n\tAddress: 0120\n\tData: ab cd \t\n",
        "Device: ICD\tReport firmware version \n\tMajor version number: 01\n\tMinor version number: 25\t*** BAD CS *** \n"
        "\t\t\t\t\t03 04 90 01 25 40 aa \n"
        "Device: PC\tPacket not accepted \n",
    };
    for (const std::string& g : golden) EXPECT_NE(lines.find(g), std::string::npos) << g;
}

TEST(DebugLog, AFailingWriteClosesTheLogAndNeverFailsTheOperation) {
    SessionRig rig;
    SettingsFolder settings(rig.folder / "config");
    TDbgShortString err{};
    ASSERT_TRUE(DBG_STARTLOG(err, 255));
    std::string msg;
    ASSERT_TRUE(rig.establish(msg));

    // From here on no file of this process may grow: the next log write fails.
    std::signal(SIGXFSZ, SIG_IGN);
    // With the signal ignored, a write past the limit fails with an error; by default it would end
    // the process.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit tight = old;
    // The limit is the size the log has now, so the next byte is too many. Only the soft limit is
    // lowered: the hard one stays, which lets the process raise it again afterwards.
    tight.rlim_cur = static_cast<rlim_t>(readFile(rig.folder / "config/tvkUlog.txt").size());
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    TDbgShortString ids{};
    const bool ok = DBG_GET_DEVICE_ID(2, ids, 255, err, 255);
    // Restored before the checks, since the limit holds for whatever file the process writes, a
    // test report included.
    setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_TRUE(ok) << ReadShortString(err);
    EXPECT_EQ(ReadShortString(ids), "PIC16=0E20\r\n");
    EXPECT_FALSE(rig.session().log.Enabled());
    // The first call hands over the kept write error and the second one succeeds, so the caller
    // hears of the failure a single time.
    EXPECT_FALSE(DBG_FINISHLOG(err, 255));
    EXPECT_EQ(ReadShortString(err).rfind("I/O error writing the communication log: ", 0), 0u) << ReadShortString(err);
    EXPECT_TRUE(DBG_FINISHLOG(err, 255)) << "reported once";
}

TEST(DebugLog, NothingIsWrittenWhileDisabledAndEmptyFramesWriteNothing) {
    zul::testing::TempFolder folder;
    VirtualClock clock;
    TDebugLog log(clock);
    log.LogText("x");
    std::string error;
    ASSERT_TRUE(log.Start(folder / "log.txt", error));
    // Taken after Start, so the header is already in it and the comparison shows that the empty
    // calls add nothing, not even a stamp.
    const std::string before = readFile(folder / "log.txt");
    log.LogSent(Bytes());
    log.LogText("");
    EXPECT_EQ(readFile(folder / "log.txt"), before);
    log.LogText("hello");
    // 61234 ms are 1 minute, 1 second and 234 ms, hence the stamp 01:01:234.
    clock.advance(61234);
    log.LogText("later");
    ASSERT_TRUE(log.Finish(error));
    const std::string text = readFile(folder / "log.txt");
    // One search for both entries together shows that they stand on adjacent lines.
    EXPECT_NE(text.find("\n00:00:000:\thello\n01:01:234:\tlater\n"), std::string::npos) << text;
}
