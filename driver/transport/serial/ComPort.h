// The serial build's transport: a COM port over a POSIX terminal device.
//
// In: a COM port number, mapped to a device path by key "COMn" of section [Serial Ports] in qev.ini
// (default /dev/ttyS<n-1>); the rate, DTR and RTS. Out: the bytes the unit sent, through a ring of
// 4,097 bytes that is refilled from the device without ever blocking; a wait for bytes blocks on the
// device (poll), and a line that hangs up (an unplugged adapter, the emulated unit's end closed) is a
// lost connection.
//
// The device is opened O_RDWR|O_NOCTTY|O_NONBLOCK and held exclusively (TIOCEXCL and flock), raw 8N1
// without flow control. A device without modem lines (a pseudo-terminal answers ENOTTY) keeps DTR and
// RTS remembered without an error; GetCTS then fails. Every failure raises TComException.
//
// TPortTracker remembers the ports this process holds open, so a port busy only because the driver
// itself holds it still counts as available (IsComPortAvailable, the body of DBG_IS_PORT_AVALIBLE).
#pragma once

#include "ByteTransport.h"
#include "ComPorts.h"
#include "IcdExceptions.h"

#include <array>
#include <cstdint>
#include <string>

namespace zul::drv {

class TComException : public EICDException {
public:
    explicit TComException(std::string message) : EICDException(std::move(message)) {}
};

// The device path of COM port n: [Serial Ports] COMn of the settings file, else /dev/ttyS<n-1>;
// empty for n < 1.
std::string ComPortDevicePath(int n);
// The settings file the mapping is read from: qev.ini of the process unless set (tests).
void SetSerialPortsFile(const std::string& path);

// Which ports (0..99) this process holds open; one for the whole library.
class TPortTracker {
public:
    static TPortTracker& Instance();
    bool IsOpen(int n) const { return n >= 0 && n <= 99 && open_[static_cast<size_t>(n)]; }
    void MarkOpen(int n) {
        if (n >= 0 && n <= 99) open_[static_cast<size_t>(n)] = true;
    }
    void MarkClosed(int n) {
        if (n >= 0 && n <= 99) open_[static_cast<size_t>(n)] = false;
    }

private:
    std::array<bool, 100> open_{};
};

// True when this process holds port n, or when its device opens exclusively right now.
bool IsComPortAvailable(int n);

// The COM ports of the driver over this transport: IsComPortAvailable, and a TComPort with the port's
// number and rate, opened (a TComException with its text when it does not open).
ComPorts SerialComPorts();

class TComPort final : public ByteTransport {
public:
    static constexpr size_t kRingSize = 4097;

    TComPort() = default;
    ~TComPort() override;
    TComPort(const TComPort&) = delete;
    TComPort& operator=(const TComPort&) = delete;

    // --- the port ---
    void SetActive(bool open);
    bool Active() const { return fd_ >= 0; }
    void SetPortNumber(int n);
    int GetPortNumber() const { return number_; }
    const std::string& PortName() const { return name_; }

    // --- ByteTransport ---
    std::vector<TransportDevice> ListDevices() override;
    bool OpenByIndex(int32_t index) override;  // SetPortNumber(index) and open
    bool Reopen() override;
    void Close() override;
    bool IsOpen() const override { return fd_ >= 0; }
    std::string LastErrorText() const override { return lastError_; }

    size_t BytesAvailable(size_t n) override;
    Bytes ReadBytes(size_t n) override;
    uint8_t PeekByte(size_t n) override;  // raises "The COM buffer is too small" when fewer are there
    uint8_t ReadByte();                   // raises "No data on COM port" when nothing is there
    void WriteBytes(const Bytes& bytes) override;
    void WriteComByte(uint8_t b);
    void PurgeInput() override;
    void PurgeOutput() override;
    // Raises "Connection Lost: ..." once the line has hung up (the device or the other end is gone) and
    // every byte that came before is read.
    void Refill();
    // Waits on the device; once bytes come, sleeps the time the rest of count takes on the line.
    bool WaitForData(size_t count, uint32_t timeoutMs) override;

    void SetBaudRate(int32_t baud) override;
    int32_t BaudRate() const override { return baud_; }
    void SetDTR(bool on) override;
    void SetRTS(bool on) override;
    bool GetCTS() override;
    bool DTR() const { return dtr_; }
    bool RTS() const { return rts_; }
    // False once the device answered that it has no modem lines.
    bool HasModemLines() const { return modemLines_; }

    // The ring (tests): position of the oldest unread byte and the unread count.
    size_t RingStart() const { return start_; }
    size_t RingCount() const { return count_; }

private:
    void purge(int queue);
    void open();
    void requireOpen() const;
    bool setModemLine(int line, bool on);

    int fd_ = -1;
    int number_ = 1;
    std::string name_ = ComPortDevicePath(1);
    bool dtr_ = false, rts_ = false, modemLines_ = true, hungUp_ = false;
    int32_t baud_ = 19200;
    std::array<uint8_t, kRingSize> ring_{};
    size_t start_ = 0, count_ = 0;
    std::string lastError_;
};

}  // namespace zul::drv
