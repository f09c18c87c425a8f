// The link layer against the emulated unit: framing, the acknowledge and resend handshakes, the done
// byte, user-stream frames, the start-up packet and the texts of the link failures.
#include "DriverFixture.h"
#include "IcdExceptions.h"

#include <gtest/gtest.h>

using namespace zul::drv;
using zul::drv::testing::LinkRig;

namespace {

// BuildPacket fills both parts: Data gets LEN, the command and the payload, and Checksum is kept
// beside it. LEN counts the command plus the payload, so four payload bytes give 05.
ZULPacket packetOf(uint8_t cmd, const Bytes& payload = {}) {
    ZULPacket p;
    BuildPacket(p, cmd, payload);
    return p;
}

// The handler for E has to come before the one for EICDException, or a derived E would be caught
// as its base and reported as the wrong class. An exception outside that family passes through to
// the test framework.
template <typename E, typename F>
std::string raisedText(F&& f) {
    try {
        f();
    } catch (const E& e) {
        return e.Message();
    } catch (const EICDException& e) {
        return "wrong class: " + e.Message();
    }
    return "nothing raised";
}

}  // namespace

TEST(Packet, BuildChecksumAndParse) {
    ZULPacket p = packetOf(0x44, Bytes{0x06, 0x20, 0x00, 0x02});
    EXPECT_EQ(p.Data, (Bytes{0x05, 0x44, 0x06, 0x20, 0x00, 0x02}));
    // LEN takes part in the XOR: 05^44 = 41, ^06 = 47, ^20 = 67, ^00 = 67, ^02 = 65.
    EXPECT_EQ(p.Checksum, 0x05 ^ 0x44 ^ 0x06 ^ 0x20 ^ 0x00 ^ 0x02);
    uint8_t cmd = 0;
    Bytes payload;
    ParsePacket(p, cmd, payload);
    EXPECT_EQ(cmd, 0x44);
    EXPECT_EQ(payload, (Bytes{0x06, 0x20, 0x00, 0x02}));
    EXPECT_EQ(PacketChecksum(ZULPacket{}), 0);
}

TEST(Packet, ParseNeverReadsPastData) {
    ZULPacket p;
    p.Data = Bytes{0x09, 0x44, 0x01};  // LEN claims 8 bytes after itself, 2 are there
    uint8_t cmd = 0;
    Bytes payload;
    ParsePacket(p, cmd, payload);
    EXPECT_EQ(cmd, 0x44);
    EXPECT_EQ(payload, Bytes(1, 0x01));
    // cmd and payload still hold 0x44 and 0x01 from the parse above, so the checks below also show
    // that a frame without a command byte resets both.
    p.Data = Bytes(1, 0x00);
    ParsePacket(p, cmd, payload);
    EXPECT_EQ(cmd, 0);
    EXPECT_TRUE(payload.empty());
}

TEST(Packet, BaudCodes) {
    const std::pair<int, int> table[] = {{9600, 0}, {19200, 1}, {38400, 2}, {57600, 3}, {115200, 6}, {250000, 7}};
    for (auto [baud, code] : table) {
        EXPECT_EQ(BaudToCode(baud), code) << baud;
        EXPECT_EQ(BaudFromCode(code), baud) << code;
    }
    // Code 0 already stands for 9600, so an unknown rate needs a value of its own, 255. In the
    // other direction an unknown code, here one from the gap between 3 and 6, gives 0.
    EXPECT_EQ(BaudToCode(4800), 255);
    EXPECT_EQ(BaudFromCode(4), 0);
}

TEST(Link, CommandAndReplyRoundTrip) {
    LinkRig rig;
    rig.link.SendPacket(packetOf(0x10));
    ZULPacket reply;
    rig.link.ReceiveExpected(0x90, 1000, reply);
    EXPECT_EQ(reply.Data, (Bytes{0x04, static_cast<char>(0x90), 0x01, 0x25, 0x40}));
    EXPECT_EQ(rig.pipe.written.back(), 0x06) << "the reply is acknowledged";
}

TEST(Link, DoneByteIsAPacketOfCommand07) {
    LinkRig rig;
    rig.link.SendPacket(packetOf(0x47));
    ZULPacket reply;
    rig.link.ReceiveExpected(0x07, 1000, reply);
    EXPECT_EQ(reply.Data, (Bytes{0x01, 0x07}));
}

TEST(Link, BadChecksumIsRefusedAfterADrainAndTheResendAccepted) {
    LinkRig rig;
    rig.unit.faults.badXorReplies = 1;
    rig.link.SendPacket(packetOf(0x10));
    const uint64_t before = rig.clock.nowMs();
    ZULPacket reply;
    ASSERT_TRUE(rig.link.ReceivePacket(reply, 1000));
    EXPECT_GE(rig.clock.nowMs() - before, 100u) << "100 ms drain before the 0x05";
    EXPECT_EQ(static_cast<uint8_t>(reply.Data[1]), 0x90);
    // The command itself goes out as 04 01 10 11, so a 05 among the written bytes can only be the
    // refusal.
    EXPECT_NE(rig.pipe.written.find(Bytes{0x05}), Bytes::npos);
}

TEST(Link, LenZeroReplyIsABadFrameAndIsAskedForAgain) {
    LinkRig rig;
    rig.unit.faults.lenZeroReplies = 1;
    rig.link.SendPacket(packetOf(0x10));
    ZULPacket reply;
    ASSERT_TRUE(rig.link.ReceivePacket(reply, 1000));
    EXPECT_EQ(reply.Data.size(), 5u);
    EXPECT_EQ(static_cast<uint8_t>(reply.Data[1]), 0x90);
}

TEST(Link, LenZeroForeverGivesNoPacket) {
    LinkRig rig;
    // More bad replies than the receiver has tries for. It then returns false instead of raising,
    // and leaves no part of a frame in reply.
    rig.unit.faults.lenZeroReplies = 100;
    rig.link.SendPacket(packetOf(0x10));
    ZULPacket reply;
    EXPECT_FALSE(rig.link.ReceivePacket(reply, 1000));
    EXPECT_TRUE(reply.Data.empty());
}

TEST(Link, UserStreamFrames) {
    struct Case {
        // The bytes on the wire; data is the same without the leading 08, which comes back in
        // first instead. Codes 01, 03 and 35 are complete frames by themselves, while 02 carries
        // more: followed by 08 it is accepted, by 07 refused.
        Bytes wire;
        bool result;
        Bytes data;
    } cases[] = {
        {Bytes{0x08, 0x01}, true, Bytes{0x01}},          {Bytes{0x08, 0x02, 0x08, 0x41}, true, Bytes{0x02, 0x08, 0x41}},
        {Bytes{0x08, 0x03}, true, Bytes{0x03}},          {Bytes{0x08, 0x35}, true, Bytes{0x35}},
        {Bytes{0x08, 0x02, 0x07, 0x41}, false, Bytes{}},
    };
    for (const Case& c : cases) {
        LinkRig rig;
        rig.unit.faults.garbageAfterReset = c.wire;  // the unit sends the bytes at its next restart
        rig.unit.faults.silent = false;
        rig.pipe.SetDTR(false);
        rig.pipe.SetDTR(true);
        ZULPacket p;
        uint8_t first = 0;
        EXPECT_EQ(rig.link.ReceivePacketOrStream(p, first, 0), c.result) << ::testing::PrintToString(c.wire);
        EXPECT_EQ(first, 0x08);
        if (c.result) {
            EXPECT_EQ(p.Data, c.data);
        }
    }
}

TEST(Link, ReadPortBytesLooksOnceWithTimeoutZero) {
    LinkRig rig;
    rig.pipe.SetDTR(false);
    rig.pipe.SetDTR(true);  // the start-up packet is waiting
    EXPECT_EQ(rig.link.ReadBytesTimeout(1, 0), Bytes(1, 0x03));
    // Without the purge the rest of the start-up packet would answer the second read.
    rig.pipe.PurgeInput();
    EXPECT_EQ(rig.link.ReadBytesTimeout(1, 0), Bytes());
}

// Each case takes a new rig, because faults and the reset count belong to the unit. Faults are set
// before ResetIcdLink, since the unit sends its start-up bytes at the restart and
// ReadStartupPacket only collects them.
TEST(Link, StartupPacket) {
    {
        LinkRig rig;
        rig.link.ResetIcdLink();
        EXPECT_NO_THROW(rig.link.ReadStartupPacket());
        EXPECT_EQ(rig.unit.resets, 1);
    }
    {
        LinkRig rig;
        rig.unit.needsReload = true;
        rig.link.ResetIcdLink();
        EXPECT_EQ(raisedText<EICDZULFirmwareNeedsReloading>([&] { rig.link.ReadStartupPacket(); }),
                  "The ZUL firmware needs reloading");
    }
    {
        LinkRig rig;
        rig.unit.faults.garbageAfterReset = Bytes{0x55, 0x11, 0x2A};
        rig.link.ResetIcdLink();
        EXPECT_EQ(raisedText<EICDZULBadRsp>([&] { rig.link.ReadStartupPacket(); }), "Bad response from the ICD.");
    }
    {
        LinkRig rig;
        rig.unit.faults.silent = true;
        rig.link.ResetIcdLink();
        EXPECT_EQ(raisedText<EICDZULNoRsp>([&] { rig.link.ReadStartupPacket(); }), "No response from the ICD.");
    }
}

TEST(Link, NoResponseQuotesTheBytesThatDidArrive) {
    LinkRig rig;
    // The whole reply is 03 04 90 01 25 40 and a checksum; without its last two bytes it ends at
    // 25, which gives the five bytes quoted per try.
    rig.unit.faults.dropReplyTail = 2;
    rig.link.SendPacket(packetOf(0x10));
    ZULPacket reply;
    std::string text = raisedText<EICDZULNoRsp>([&] { rig.link.ReceiveExpected(0x90, 1000, reply); });
    // Ten tries of what arrived of the frame, then the resend that the last 0x05 asked for.
    std::string tries;
    for (int i = 0; i < 11; ++i) tries += " 03 04 90 01 25";
    EXPECT_EQ(text, "No response from the ICD Data in buffer:" + tries);
}
