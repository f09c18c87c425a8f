// On the virtual clock, in process: the low-level command processor, the link test of the USB build,
// the serial build's roads over the pipe, and TD2Comm's status check, refill and remembered settings
// over a scripted D2XX layer.
#include "ComPort.h"
#include "D2Comm.h"
#include "DriverBuild.h"
#include "IcdExceptions.h"
#include "PtyPair.h"
#include "SessionRig.h"

#include <gtest/gtest.h>

using namespace zul::drv;
using zul::drv::testing::PtyPair;
using zul::drv::testing::SessionRig;

namespace {

std::string text(const uint8_t* b) { return ReadShortString(b); }

struct LL {
    bool ok = false;
    std::string reply, error;
};
// Runs one operation with zeroed buffers, so a reply or an error text seen afterwards was written
// by this very call and is not left over from an earlier one.
LL ll(int op, const std::string& args) {
    TDbgShortString a{}, r{}, e{};
    WriteShortString(a, args, 255);
    LL out;
    out.ok = DBG_SEND_LL_COMMAND(op, a, r, 255, e, 255) != 0;
    out.reply = text(r);
    out.error = text(e);
    return out;
}

// The report comes back in the same buffer whether the test passes or fails; ok carries the
// overall result.
std::string testComm(int port, bool& ok) {
    TDbgShortString r{};
    ok = DBG_TEST_COMM(port, r, 255) != 0;
    return text(r);
}

}  // namespace

TEST(LowLevelCommands, PacketsReadsParkingAndErrors) {
    SessionRig rig;
    std::string msg;
    ASSERT_TRUE(rig.establish(msg)) << msg;
    Session& s = rig.session();

    // 0x85 without its top bit is 5. The operation returns the unit's acknowledge, 06, and leaves
    // the answer to command 10 unread.
    LL r = ll(0x85, "\x10");  // bit 7 ignored: op 5
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.reply, "\x06");
    ll(9, "");  // nothing to acknowledge yet: the reply is still coming
    // Drops that answer, which the reads below would otherwise take for their own.
    s.link.Transport()->PurgeInput();

    rig.pipe->written.clear();
    // Op 6 frames the command (start byte 04, LEN 01, command 10, checksum 01^10 = 11) and only
    // sends it. The acknowledge and the answer stay in the input for op 8 or op 7 to fetch.
    r = ll(6, "\x10");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(rig.pipe->written, std::string("\x04\x01\x10\x11", 4));
    r = ll(8, "MaxChars=3");  // ack and a 7-byte reply waiting: the first three
    EXPECT_EQ(r.reply, std::string("\x06\x03\x04", 3));
    r = ll(8, "TimeOut=0");
    // Eight bytes were waiting, the acknowledge and seven of the reply; three are gone, five
    // remain.
    EXPECT_EQ(r.reply.size(), 5u) << "the rest stayed buffered";
    const uint64_t before = rig.clock->nowMs();
    r = ll(8, "TimeOut=0");
    // An empty read counts as a success, so a caller has to look at the length of the reply to
    // tell whether anything came.
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.reply, "");
    EXPECT_LE(rig.clock->nowMs() - before, 1u) << "nothing waiting, no time-out to wait";

    rig.pipe->written.clear();
    EXPECT_TRUE(ll(6, "\x33").ok);
    EXPECT_EQ(rig.pipe->written, std::string("\x04\x01\x33\x32", 4)) << "LEN 1, no payload";
    // Empties the input again, so the byte count of op 7 below starts from nothing.
    ll(8, "TimeOut=0");

    // op 7: 100 ms after each byte, then the acknowledge.
    ll(6, "\x10");
    // Cleared after the command was sent, so that only what op 7 itself writes is compared: the
    // single 06.
    rig.pipe->written.clear();
    const uint64_t start = rig.clock->nowMs();
    r = ll(7, "TimeOut=50");
    // The acknowledge plus the seven-byte reply; at 100 ms after each byte that makes the 800 ms
    // checked next.
    EXPECT_EQ(r.reply.size(), 8u);
    EXPECT_GE(rig.clock->nowMs() - start, 800u);
    EXPECT_EQ(rig.pipe->written, "\x06");

    struct Case {
        int op;
        std::string args;
        bool ok;
        std::string error;
    };
    // A value that is not a number fails with the conversion text, quoting the value. Op 11 fails
    // with an empty text, so the result and not the text decides about success. The Port and Baud
    // case shows that arguments are separated by line breaks, here in the order \n\r.
    for (const Case& c : std::vector<Case>{{5, "", false, "Internal error"},
                                           {11, "", false, ""},
                                           {7, "TimeOut=soon", false, "'soon' is not a valid integer value"},
                                           {2, "Port=x", false, "'x' is not a valid integer value"},
                                           {2, "Port=3\n\rBaud=19200", true, ""},
                                           {10, "", true, ""}}) {
        r = ll(c.op, c.args);
        EXPECT_EQ(r.ok, c.ok) << c.op << " " << c.args;
        EXPECT_EQ(r.error, c.error) << c.op << " " << c.args;
    }

    // Park and restore.
    EXPECT_TRUE(ll(0, "").ok);
    // Op 0 takes the transport out of the link and op 1 puts it back. In between the link has
    // none, which is why the reset, op 4, is refused there.
    EXPECT_FALSE(s.link.Transport());
    r = ll(0, "");
    EXPECT_FALSE(r.ok) << "a second park would lose the first parked transport";
    EXPECT_EQ(r.error, "A port is already parked");
    r = ll(4, "");
    EXPECT_EQ(r.error, "Cannot reset: the port was not opened");
    EXPECT_TRUE(ll(1, "").ok);
    ASSERT_TRUE(s.link.Transport());
    EXPECT_TRUE(ll(1, "").ok) << "nothing parked: the current transport stays";
    ASSERT_TRUE(s.link.Transport());
    // Establishing the session has already reset the unit, so the count is compared with its value
    // just before op 4.
    const int resets = rig.unit->resets;
    EXPECT_TRUE(ll(4, "").ok);
    EXPECT_EQ(rig.unit->resets, resets + 1);
    // Comes last because it leaves the link without a transport.
    EXPECT_TRUE(ll(3, "").ok);
    EXPECT_FALSE(s.link.Transport());
}

TEST(LinkTest, UsbBuildReportsEveryLine) {
    SessionRig rig;
    PtyPair pty;
    zul::testing::TempFolder folder;
    // COM1 leads to a pseudo-terminal that can be opened, COM9 to a path that does not exist. The
    // port number given to the test is looked up here.
    SetSerialPortsFile(folder.writeFile("qev.ini", "[Serial Ports]\nCOM1=" + pty.slavePath + "\nCOM9=/nonexistent\n"));
    std::string msg;
    bool ok = false;
    // Without a session the report is this one sentence and none of the four result lines.
    EXPECT_EQ(testComm(1, ok), "No communication has been established");
    EXPECT_FALSE(ok);
    ASSERT_TRUE(rig.establish(msg)) << msg;

    EXPECT_EQ(testComm(1, ok),
              "Port result: ok\r\nReset result: ok\r\nPacket result: ok\r\nBaud result: ok for all rates");
    EXPECT_TRUE(ok) << "every line says ok";
    EXPECT_EQ(rig.unit->baud, 250000) << "back at the session's rate";

    // Two failures at once, a missing port and one refused rate. Neither ends the test early:
    // reset and packet are still reported, and only the refused rate is listed.
    rig.unit->faults.refuseRate = 38400;
    std::string report = testComm(9, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(report, "Port result: Port number: 9 is not avalible\r\nReset result: ok\r\nPacket result: ok\r\n"
                      "Baud result: Baud rates that failed: 38400");
    EXPECT_EQ(rig.unit->baud, 250000);
    // The ports file is set outside the rig, so it is cleared by hand, or later tests in this
    // process would look up their ports in this test's file.
    SetSerialPortsFile({});
}

TEST(SerialBuild, SettingsPortsOptionsAndDisconnect) {
    SessionRig rig;
    Session& s = rig.session();
    // Each transport made here answers as port 12. The session owns it; rig.pipe is only a view of
    // the newest one and has to be set again each time.
    s.transportFactory = [&rig] {
        auto p = std::make_unique<zul::emu::PipeTransport>(*rig.unit);
        p->deviceIndex = 12;
        rig.pipe = p.get();
        return p;
    };
    // Ports 2 and 12 exist. The option list below offers Com2 alone, yet Com12 can be opened when
    // the settings name it.
    InstallSerialBuild(s, [](int n) { return n == 12 || n == 2; });
    TDbgShortString name{};
    DBG_NAME(name);
    EXPECT_EQ(text(name), "TVK-Serial");

    bool ok = false;
    std::vector<std::string> lines = rig.options(ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(lines.size(), 8u) << "before any establishment";
    EXPECT_EQ(lines[0], "ICD F/W;SR;;Unknown;The version of the firmware in the ICD unit");
    // The third field holds the choices and the fourth the current value. Com1 is the default even
    // though it is not among the choices.
    EXPECT_EQ(lines[2], "Port;L;Com2;Com1;PC Serial communications port to be used for the ICD");
    EXPECT_EQ(lines[3], "Baud Rate;I;;115200;Speed for the serial communications from the PC to the ICD");

    // Writes the settings file anew on each call, so nothing from an earlier attempt remains in
    // it.
    auto establish = [&](const std::string& ini, std::string& message) {
        const std::string path = rig.folder.writeFile("settings.ini", ini);
        TDbgShortString settings{}, err{};
        WriteShortString(settings, path, 255);
        const bool result = DBG_ESTABLISH_COMMUNICATION(settings, err, 255) != 0;
        message = text(err);
        return result;
    };
    std::string message;
    EXPECT_FALSE(establish("[Other]\n", message)) << "no section: Com1, which does not exist here";
    EXPECT_EQ(message, "COMM port does not exist");
    // A port name with trailing characters is refused as a whole, not read as Com12.
    EXPECT_FALSE(establish("[TVK-SERIAL]\nPORT=Com12x\n", message));
    EXPECT_EQ(message, "COMM port does not exist");

    // The case of the port name does not matter: com12 is listed as Com12 afterwards.
    ASSERT_TRUE(establish("[TVK-SERIAL]\nPORT=com12\nBAUD_RATE=57600\n", message)) << message;
    EXPECT_EQ(s.state.FirmwareText, "ZUL 1.25");
    EXPECT_EQ(rig.unit->baud, 57600);
    EXPECT_EQ(s.link.Transport()->BaudRate(), 57600);
    lines = rig.options(ok);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[2], "Port;L;Com2;Com12;PC Serial communications port to be used for the ICD");
    EXPECT_EQ(lines[3], "Baud Rate;I;;57600;Speed for the serial communications from the PC to the ICD");

    // The reset reopens the port; a power-cycled unit is brought back to the session's rate.
    const int closes = rig.pipe->closes;
    // Restarts the unit directly, past the transport, so the driver gets no notice that the unit
    // has lost its rate.
    rig.unit->SetDtr(false);
    rig.unit->SetDtr(true);
    uint8_t revision = 0;
    TDbgShortString err{};
    EXPECT_TRUE(DBG_READ_REVISION(&revision, err, 255)) << text(err);
    EXPECT_EQ(revision, 0x40);
    EXPECT_GT(rig.pipe->closes, closes);
    EXPECT_EQ(rig.unit->baud, 57600);

    EXPECT_TRUE(DBG_DISCONNECT(err, 255));
    EXPECT_FALSE(s.link.Transport());
    EXPECT_TRUE(DBG_DISCONNECT(err, 255)) << "the second call returns at once";
}

namespace {

// A scripted D2XX layer: one unit whose status can fail, with a queue of bytes to read.
struct ScriptedD2xx final : D2xx {
    // opens counts successful opens only. statusFailures is how many of the next Status calls
    // fail, one being used up per call.
    int opens = 0, statusFailures = 0, reads = 0, units = 1;
    bool failOpens = false;
    std::vector<int> bauds;
    std::vector<bool> dtrs;
    Bytes queue;
    int ListDevices(std::vector<TransportDevice>& list) override {
        list.clear();
        for (int i = 0; i < units; ++i) list.push_back({"ZUL unit " + std::to_string(i), "S" + std::to_string(i), i});
        return 0;
    }
    // Every way to open ends here, so failOpens and the count cover all three.
    int OpenByIndex(int) override {
        if (failOpens) return 3;
        ++opens;
        return 0;
    }
    int OpenBySerial(const std::string&) override { return OpenByIndex(0); }
    int OpenByDescription(const std::string&) override { return OpenByIndex(0); }
    int Close() override { return 0; }
    int QueueStatus(size_t& waiting) override {
        waiting = queue.size();
        return 0;
    }
    int Read(Bytes& into, size_t most) override {
        ++reads;
        // Hands out at most what is queued, so an empty queue gives an empty result and still
        // success.
        into = queue.substr(0, most);
        queue.erase(0, into.size());
        return 0;
    }
    int Write(const Bytes&) override { return 0; }
    int Status() override {
        if (statusFailures > 0) {
            --statusFailures;
            return 2;
        }
        return 0;
    }
    int Purge(bool, bool) override { return 0; }
    int SetBaudRate(int baud) override {
        bauds.push_back(baud);
        return 0;
    }
    int SetDtr(bool on) override {
        dtrs.push_back(on);
        return 0;
    }
    int SetRts(bool) override { return 0; }
    int ModemStatus(uint8_t& status) override {
        // The bit that GetCTS looks at, as the settings test below expects true from it.
        status = 0x10;
        return 0;
    }
    // Empty unless opening fails, so the text "Connection Lost" in the test below has to come from
    // TD2Comm itself.
    std::string ErrorText() const override { return failOpens ? "device not found" : ""; }
};

}  // namespace

TEST(D2Comm, SettingsStatusCheckAndRefill) {
    auto owned = std::make_unique<ScriptedD2xx>();
    // Taken before the move: the object stays where it is when its pointer changes hands, so the
    // test can go on steering and inspecting it inside comm.
    ScriptedD2xx& d = *owned;
    TD2Comm comm(std::move(owned));
    std::vector<std::string> logged;
    comm.errorLog = [&](const std::string& t) { logged.push_back(t); };

    comm.SetBaudRate(250000);
    comm.SetDTR(false);
    EXPECT_TRUE(d.bauds.empty()) << "only remembered while closed";
    ASSERT_TRUE(comm.OpenByIndex(0));
    EXPECT_EQ(d.bauds, std::vector<int>{250000});
    EXPECT_EQ(d.dtrs, std::vector<bool>{false});
    EXPECT_TRUE(comm.GetCTS());

    // A lost device is reopened, its settings applied again, and the callback told.
    std::vector<bool> calls;
    comm.reconnectCallback = [&](bool reopened) { calls.push_back(reopened); };
    // One failure is used up by the check before the write; the check after the reopen succeeds,
    // so the write goes on and opens moves from 1 to 2.
    d.statusFailures = 1;
    comm.WriteByte(0x10);
    EXPECT_EQ(d.opens, 2);
    EXPECT_EQ(calls, std::vector<bool>{true});
    EXPECT_EQ(d.bauds.back(), 250000);

    // Still lost after the reopen: the operation fails with "Connection Lost".
    d.statusFailures = 5;
    try {
        comm.WriteByte(0x10);
        ADD_FAILURE() << "no exception";
    } catch (const EtvkUException& e) {
        EXPECT_EQ(e.Message(), "Connection Lost");
    }
    // The same text is expected in three places: the exception, LastErrorText and the error log.
    EXPECT_EQ(comm.LastErrorText(), "Connection Lost");
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.back(), "Connection Lost");

    // A queue larger than one staging area is read in chunks until it is empty.
    d.statusFailures = 0;
    // Counts the reads of this refill only. 70000 bytes in two reads means a chunk of less than
    // 70000 and at least 35000 bytes.
    d.reads = 0;
    d.queue = Bytes(70000, 'x');
    // The argument does not limit the result: the whole buffered amount is returned, not 1.
    EXPECT_EQ(comm.BytesAvailable(1), 70000u);
    EXPECT_EQ(d.reads, 2);
    // Empties the buffer in comm; the scripted queue was already drained by the refill.
    comm.PurgeInput();
    d.queue = "A";
    // A peek beyond the buffered bytes gives 0 and removes nothing: the next read still gets the
    // A, and returns that one byte although five were asked for.
    EXPECT_EQ(comm.PeekByte(2), 0) << "fewer than two bytes buffered";
    EXPECT_EQ(comm.ReadBytes(5), "A");

    d.failOpens = true;
    comm.Close();
    // A failed open returns false instead of raising, and the reason is the layer's own text.
    EXPECT_FALSE(comm.OpenByIndex(0));
    EXPECT_EQ(comm.LastErrorText(), "device not found");
}

TEST(D2Comm, TheUnitListStopsAt128) {
    SessionRig rig;
    ScriptedD2xx* d = nullptr;
    rig.session().transportFactory = [&d] {
        auto owned = std::make_unique<ScriptedD2xx>();
        owned->units = 200;
        d = owned.get();
        return std::make_unique<TD2Comm>(std::move(owned));
    };
    // DBG_Get_Device_info is not told the size of the array, so stopping at 128 is what keeps it
    // within these entries when 200 units are listed.
    auto devices = std::make_unique<TDbgUsbDeviceInfo[]>(128);
    int32_t count = 0;
    ASSERT_TRUE(DBG_Get_Device_info(&count, devices.get()));
    EXPECT_EQ(count, 128);
    // The last entry is unit 127, so the first 128 units are kept in order and the other 72 are
    // left out.
    EXPECT_EQ(text(devices[127].Description), "ZUL unit 127");
    EXPECT_EQ(text(devices[127].Serial), "S127");
    EXPECT_EQ(devices[127].Index, 127);
}
