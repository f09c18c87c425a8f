// The COM-port transport on pseudo-terminals: the [Serial Ports] mapping, exclusive opening, the
// remembered modem lines of a device without them, the rate the far end sees, the receive ring, and
// the errors of a closed port.
#include "ComPort.h"
#include "LineSpeed.h"
#include "PtyPair.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>

using namespace zul::drv;
using zul::drv::testing::PtyPair;
using zul::drv::testing::WaitForBytes;

namespace {

// qev.ini with a [Serial Ports] section mapping the given ports, used by the transport.
struct PortMap {
    zul::testing::TempFolder folder;
    explicit PortMap(const std::string& lines) {
        SetSerialPortsFile(folder.writeFile("qev.ini", "[Serial Ports]\n" + lines));
    }
    ~PortMap() { SetSerialPortsFile({}); }
};

std::string raised(const std::function<void()>& f) {
    try {
        f();
    } catch (const TComException& e) {
        return e.Message();
    }
    return "(nothing raised)";
}

}  // namespace

TEST(ComPort, PortNamesAndTheMapping) {
    struct Case {
        const char* text;
        int number;
    };
    for (const Case& c : std::vector<Case>{{"Com1", 1},
                                           {"COM12", 12},
                                           {"com99", 99},
                                           {"cOm7", 7},
                                           {"COM0", 0},
                                           {"COM100", 0},
                                           {"LPT1", 0},
                                           {"Com", 0},
                                           {"COM1x", 0},
                                           {"", 0}})
        EXPECT_EQ(ParseComPortName(c.text), c.number) << c.text;

    PortMap map("COM3=/dev/pts/77\n");
    EXPECT_EQ(ComPortDevicePath(3), "/dev/pts/77");
    EXPECT_EQ(ComPortDevicePath(1), "/dev/ttyS0") << "unmapped ports are the serial devices";
    EXPECT_EQ(ComPortDevicePath(12), "/dev/ttyS11");
    EXPECT_EQ(ComPortDevicePath(0), "");
}

TEST(ComPort, OpensAPtyExclusivelyAndKeepsModemLinesItDoesNotHave) {
    PtyPair pty;
    PortMap map("COM3=" + pty.slavePath + "\nCOM4=" + pty.slavePath + "\nCOM5=/nonexistent/tty\n");
    TComPort port;
    EXPECT_EQ(raised([&] { port.SetPortNumber(5); }), "Invalid com port number: 5");
    EXPECT_TRUE(IsComPortAvailable(3));
    port.SetPortNumber(3);
    EXPECT_EQ(port.PortName(), pty.slavePath);
    port.SetActive(true);
    EXPECT_TRUE(port.IsOpen());
    EXPECT_TRUE(TPortTracker::Instance().IsOpen(3));
    EXPECT_TRUE(port.DTR()) << "opening raises DTR";
    EXPECT_FALSE(port.HasModemLines());
    port.SetRTS(true);
    port.SetDTR(false);
    EXPECT_FALSE(port.DTR());
    EXPECT_TRUE(port.RTS());
    EXPECT_EQ(raised([&] { port.GetCTS(); }), "Could not get COM port state");

    EXPECT_EQ(GetLineSpeed(pty.master), 19200) << "the far end sees the port's rate";
    port.SetBaudRate(115200);
    EXPECT_EQ(GetLineSpeed(pty.master), 115200);
    EXPECT_TRUE(port.DTR()) << "a rate change raises DTR";
    port.SetBaudRate(250000);
    EXPECT_EQ(GetLineSpeed(pty.master), 250000);

    // Held by this process: available through the tracker; a second open of the device is refused.
    EXPECT_TRUE(IsComPortAvailable(3));
    EXPECT_FALSE(IsComPortAvailable(4)) << "the same device under another number is busy";
    TComPort second;
    second.SetPortNumber(3);  // accepted: the tracker counts it available
    EXPECT_EQ(raised([&] { second.SetActive(true); }), "Could not open device: " + pty.slavePath);
    EXPECT_FALSE(second.IsOpen());

    port.SetActive(false);
    EXPECT_FALSE(TPortTracker::Instance().IsOpen(3));
    // Held by someone else (a lock on the device): not available.
    int other = ::open(pty.slavePath.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    EXPECT_FALSE(IsComPortAvailable(3));
    ::close(other);
    EXPECT_TRUE(IsComPortAvailable(3));
}

TEST(ComPort, ReadsWritesAndWrapsTheRing) {
    PtyPair pty;
    PortMap map("COM2=" + pty.slavePath + "\n");
    TComPort port;
    port.SetPortNumber(2);
    port.SetActive(true);
    port.WriteBytes("\x04\x01\x10\x11");
    port.WriteComByte(0x06);
    EXPECT_EQ(pty.receive(5), std::string("\x04\x01\x10\x11\x06"));

    EXPECT_EQ(raised([&] { port.ReadByte(); }), "No data on COM port");
    pty.send("A");
    ASSERT_EQ(WaitForBytes(port, 1), 1u);
    EXPECT_EQ(port.PeekByte(1), 'A');
    EXPECT_EQ(raised([&] { port.PeekByte(2); }), "The COM buffer is too small");
    EXPECT_EQ(port.ReadByte(), 'A');

    // 1 + 2000 + 2096 bytes read: the ring is back at position 0.
    for (size_t chunk : {2000u, 2096u}) {
        std::string bytes;
        for (size_t i = 0; i < chunk; ++i) bytes += static_cast<char>(i * 7);
        pty.send(bytes);
        ASSERT_EQ(WaitForBytes(port, chunk), chunk);
        EXPECT_EQ(port.ReadBytes(chunk), bytes);
    }
    EXPECT_EQ(port.RingStart(), 0u);
    EXPECT_EQ(port.RingCount(), 0u);

    pty.send("xyz");
    ASSERT_EQ(WaitForBytes(port, 3), 3u);
    port.PurgeInput();
    EXPECT_EQ(port.RingCount(), 0u);
}

TEST(ComPort, AClosedPortRefusesWhatNeedsTheDevice) {
    TComPort port;
    EXPECT_EQ(raised([&] { port.WriteBytes("ab"); }), "The com port is not open");
    EXPECT_EQ(raised([&] { port.WriteComByte(1); }), "The com port is not open");
    EXPECT_EQ(raised([&] { port.Refill(); }), "The com port is not open");
    EXPECT_EQ(raised([&] { port.SetDTR(true); }), "The com port is not open");
    EXPECT_EQ(raised([&] { port.GetCTS(); }), "The com port is not open");
    EXPECT_EQ(raised([&] { port.PurgeInput(); }), "Could not purge buffers");
    port.SetBaudRate(57600);
    EXPECT_EQ(port.BaudRate(), 57600) << "remembered while closed";
    EXPECT_FALSE(port.OpenByIndex(0));
    EXPECT_EQ(port.LastErrorText(), "Invalid com port number: 0");
}

// A wait blocks on the device until bytes come (or its time is up); when the far end goes away the
// wait ends at once and, once the bytes taken before are read, the port says the connection is lost.
TEST(ComPort, AWaitEndsWithTheBytesAndAHungUpLineIsALostConnection) {
    auto pty = std::make_unique<PtyPair>();
    PortMap map("COM2=" + pty->slavePath + "\n");
    TComPort port;
    port.SetPortNumber(2);
    port.SetActive(true);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(port.WaitForData(1, 50));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45)) << "nothing came";
    pty->send("ab");
    EXPECT_TRUE(port.WaitForData(2, 2000));
    ASSERT_EQ(port.BytesAvailable(1), 2u);
    pty.reset();  // the far end closes
    EXPECT_TRUE(port.WaitForData(3, 2000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << "the hang-up ends the wait";
    EXPECT_EQ(port.ReadBytes(2), "ab") << "what came before the hang-up is still read";
    EXPECT_EQ(raised([&] { port.BytesAvailable(1); }), "Connection Lost: the line of " + port.PortName() + " hung up");
    EXPECT_EQ(raised([&] { port.PurgeInput(); }).rfind("Could not purge buffers of " + port.PortName() + ": ", 0), 0u)
        << "the port and the system's reason";
}
