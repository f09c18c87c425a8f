/*
 * Drives one terminal device as a byte transport. A number becomes a device path, open() locks and
 * configures that device, and fd_ >= 0 then marks the port as open. Input goes from the device
 * through Refill() into the ring, and ReadByte(), ReadBytes() and PeekByte() serve from there;
 * output goes straight to the device. A hang-up noticed while waiting or reading is kept in
 * hungUp_ and raised once the ring is empty. The process-wide tracker follows when a port takes or
 * gives up its device.
 */
#include "ComPort.h"

#include "IniFile.h"
#include "InstallDirs.h"
#include "LineSpeed.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <cctype>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace zul::drv {

namespace {

std::string& serialPortsFile() {
    static std::string path;
    return path;
}

const char kNotOpen[] = "The com port is not open";
// How many byte times before the last awaited byte a wait stops sleeping and watches the line again.
constexpr size_t kEarlyBytes = 3;

// Opens path the way a COM port is opened: read and write, no controlling terminal, reads that never
// block, held by nobody else (flock sees earlier holders; TIOCEXCL keeps later opens out). -1 on failure.
int openExclusive(const std::string& path) {
    if (path.empty()) return -1;
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    // The lock goes away with the descriptor, so a probe that closes it leaves the port free
    // again.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The answers of a device that has no modem lines (pseudo-terminals: ENOTTY).
bool noModemLines(int error) { return error == ENOTTY || error == EINVAL; }

}  // namespace

// A change reaches lookups made afterwards; a TComPort keeps the path it resolved until
// SetPortNumber() looks it up again.
void SetSerialPortsFile(const std::string& path) { serialPortsFile() = path; }

std::string ComPortDevicePath(int n) {
    // The empty path makes openExclusive() fail, so a number below 1 opens nothing.
    if (n < 1) return {};
    try {
        IniFile ini = SettingsIniFile(serialPortsFile().empty() ? GetUserIniFilePath() : serialPortsFile());
        ini.load();
        std::string path = ini.readString("Serial Ports", "COM" + std::to_string(n));
        if (!path.empty()) return path;
    } catch (const std::exception&) {
        // no settings file: the default device
    }
    return "/dev/ttyS" + std::to_string(n - 1);
}

TPortTracker& TPortTracker::Instance() {
    static TPortTracker tracker;
    return tracker;
}

bool IsComPortAvailable(int n) {
    // A second open of a port held here would fail on this process's own lock, so the tracker is
    // asked first.
    if (TPortTracker::Instance().IsOpen(n)) return true;
    const int fd = openExclusive(ComPortDevicePath(n));
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

TComPort::~TComPort() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        TPortTracker::Instance().MarkClosed(number_);
    }
}

void TComPort::requireOpen() const {
    if (fd_ < 0) throw TComException(kNotOpen);
}

void TComPort::open() {
    const int fd = openExclusive(name_);
    if (fd < 0) throw TComException("Could not open device: " + name_);
    struct termios t;
    if (::ioctl(fd, TIOCEXCL) != 0 || ::tcgetattr(fd, &t) != 0) {
        ::close(fd);
        throw TComException("Could not setup COMM device");
    }
    ::cfmakeraw(&t);
    // Clearing HUPCL keeps the modem lines from dropping on close; CLOCAL below lets the line work
    // without a carrier signal.
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS | HUPCL);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    // The speed comes last: SetLineSpeed() changes just the rate in the settings now in force,
    // while a later tcsetattr() with t would bring back the old one.
    if (::tcsetattr(fd, TCSANOW, &t) != 0 || !SetLineSpeed(fd, baud_)) {
        ::close(fd);
        throw TComException("Could not setup COMM device");
    }
    // Set only after the setup succeeded, so a failure up to here leaves the port closed; SetDTR()
    // below needs it.
    fd_ = fd;
    start_ = 0;
    count_ = 0;
    modemLines_ = true;
    hungUp_ = false;
    TPortTracker::Instance().MarkOpen(number_);
    SetDTR(true);
}

void TComPort::SetActive(bool active) {
    if (active && fd_ < 0) {
        open();
    } else if (!active && fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        TPortTracker::Instance().MarkClosed(number_);
    }
}

void TComPort::SetPortNumber(int n) {
    // A closed port goes on even for the same number, so its path is looked up again.
    if (fd_ >= 0 && n == number_) return;
    if (n < 1 || !(fd_ >= 0 || IsComPortAvailable(n)))
        throw TComException("Invalid com port number: " + std::to_string(n));
    const bool wasOpen = fd_ >= 0;
    SetActive(false);
    number_ = n;
    name_ = ComPortDevicePath(n);
    if (wasOpen) SetActive(true);
}

std::vector<TransportDevice> TComPort::ListDevices() { return {{"COM" + std::to_string(number_), "", number_}}; }

bool TComPort::OpenByIndex(int32_t index) {
    try {
        // The index is the COM number itself, not a position in a list.
        SetPortNumber(index);
        SetActive(true);
        return true;
    } catch (const TComException& e) {
        lastError_ = e.Message();
        return false;
    }
}

bool TComPort::Reopen() {
    // Closing first frees the lock that would make the new open fail. Number, path and rate stay;
    // a successful open starts with an empty ring.
    SetActive(false);
    try {
        SetActive(true);
        return true;
    } catch (const TComException& e) {
        lastError_ = e.Message();
        return false;
    }
}

void TComPort::Close() { SetActive(false); }

void TComPort::Refill() {
    requireOpen();
    while (count_ < kRingSize) {
        uint8_t chunk[kRingSize];
        // Reading at most the free space keeps unread bytes from being overwritten. The write
        // position wraps: start_ 4095 with count_ 3 gives 4098 % 4097 = 1.
        const ssize_t got = ::read(fd_, chunk, kRingSize - count_);
        if (got < 0 && errno != EAGAIN && errno != EINTR) hungUp_ = true;  // EIO: the other side is gone
        if (got <= 0) break;
        for (ssize_t i = 0; i < got; ++i) {
            ring_[(start_ + count_) % kRingSize] = chunk[i];
            ++count_;
        }
    }
    // What arrived before the hang-up is still read; after it, the lost line is an error.
    if (hungUp_ && count_ == 0) throw TComException("Connection Lost: the line of " + name_ + " hung up");
}

bool TComPort::WaitForData(size_t count, uint32_t timeoutMs) {
    // False means the port is closed. True can also follow a timeout or a hang-up, so the caller
    // still has to ask how many bytes came.
    if (fd_ < 0) return false;
    if (count_ >= count) return true;
    const auto start = std::chrono::steady_clock::now();
    struct pollfd p {
        fd_, POLLIN, 0
    };
    int ready;
    do ready = ::poll(&p, 1, static_cast<int>(timeoutMs));
    while (ready < 0 && errno == EINTR);
    if (ready > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) hungUp_ = true;
    if (ready <= 0 || hungUp_ || baud_ <= 0) return true;
    // The bytes still missing cross the line one byte time (10 bits) apart: no use looking before. The
    // sleep ends a few byte times early, so the last of them wakes the next wait as it arrives.
    int queued = 0;
    if (::ioctl(fd_, FIONREAD, &queued) != 0) return true;
    const size_t have = count_ + static_cast<size_t>(std::max(queued, 0));
    if (have + kEarlyBytes >= count) return true;
    // Waiting for 10 bytes at 19200 baud with 1 there sleeps (10 - 1 - 3) * 10,000,000 / 19200 =
    // 3125 microseconds.
    const auto lineTime =
        std::chrono::microseconds(static_cast<int64_t>(count - have - kEarlyBytes) * 10'000'000 / baud_);
    // What poll() already used comes off, so the two waits share one timeoutMs.
    const auto left = std::chrono::milliseconds(timeoutMs) - (std::chrono::steady_clock::now() - start);
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(lineTime, left));
    return true;
}

size_t TComPort::BytesAvailable(size_t n) {
    // n only decides whether the device is read; the result can be below or above it.
    if (count_ < n) Refill();
    return count_;
}

uint8_t TComPort::ReadByte() {
    if (count_ == 0) Refill();
    if (count_ == 0) throw TComException("No data on COM port");
    const uint8_t b = ring_[start_];
    start_ = (start_ + 1) % kRingSize;
    --count_;
    return b;
}

Bytes TComPort::ReadBytes(size_t n) {
    // A shortage alone shortens the result instead of raising, and one call yields at most the
    // 4,097 bytes the ring holds.
    if (count_ < n) Refill();
    Bytes taken;
    while (taken.size() < n && count_ > 0) taken += static_cast<char>(ReadByte());
    return taken;
}

uint8_t TComPort::PeekByte(size_t n) {
    if (count_ < n) Refill();
    // n counts from 1, the oldest unread byte; more than 4,097 cannot succeed, since the ring
    // never holds that many.
    if (n == 0 || count_ < n) throw TComException("The COM buffer is too small");
    return ring_[(start_ + n - 1) % kRingSize];
}

void TComPort::WriteBytes(const Bytes& bytes) {
    requireOpen();
    size_t done = 0;
    // A non-blocking device takes what fits; the rest follows once the line has drained, within a bound.
    int waits = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) break;
        struct pollfd p {
            fd_, POLLOUT, 0
        };
        // Progress does not reset waits, so one call polls at most 20 times, 100 ms each, about
        // two seconds in all. Some bytes may already be sent when the exception comes.
        if (++waits > 20 || ::poll(&p, 1, 100) < 0) break;
    }
    if (done != bytes.size()) throw TComException("Could not output to " + name_);
}

void TComPort::WriteComByte(uint8_t b) {
    requireOpen();
    // One try without waiting: a full output queue raises here, unlike in WriteBytes().
    if (::write(fd_, &b, 1) != 1) throw TComException("Could not output to COM port");
}

void TComPort::PurgeInput() {
    purge(TCIFLUSH);
    // An empty ring may start anywhere, so start_ stays as it is.
    count_ = 0;
}

void TComPort::PurgeOutput() { purge(TCOFLUSH); }

// An open port that cannot be purged is named with the system's reason (a line hung up, say).
void TComPort::purge(int queue) {
    if (fd_ < 0) throw TComException("Could not purge buffers");
    if (::tcflush(fd_, queue) != 0)
        throw TComException("Could not purge buffers of " + name_ + ": " + std::strerror(errno));
}

void TComPort::SetBaudRate(int32_t baud) {
    baud_ = baud;
    // A closed port just remembers the rate, and open() applies it. An open one loses its pending
    // bytes in both directions and has DTR raised afterwards.
    if (fd_ < 0) return;
    PurgeOutput();
    PurgeInput();
    if (!SetLineSpeed(fd_, baud)) throw TComException("Could not change baud rate");
    setModemLine(TIOCM_DTR, true);
    dtr_ = true;
}

bool TComPort::setModemLine(int line, bool on) {
    int bits = line;
    // These requests touch just the given bit, so changing DTR leaves RTS alone.
    if (::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits) == 0) return true;
    if (noModemLines(errno)) {
        modemLines_ = false;
        return true;
    }
    return false;
}

void TComPort::SetDTR(bool on) {
    requireOpen();
    if (!setModemLine(TIOCM_DTR, on)) throw TComException("Error changing DTR");
    dtr_ = on;
}

void TComPort::SetRTS(bool on) {
    requireOpen();
    if (!setModemLine(TIOCM_RTS, on)) throw TComException("Error changing RTS");
    rts_ = on;
}

bool TComPort::GetCTS() {
    requireOpen();
    int bits = 0;
    if (::ioctl(fd_, TIOCMGET, &bits) != 0) throw TComException("Could not get COM port state");
    return (bits & TIOCM_CTS) != 0;
}

ComPorts SerialComPorts() {
    ComPorts ports;
    ports.available = IsComPortAvailable;
    ports.open = [](int n, int baud) -> std::unique_ptr<ByteTransport> {
        auto com = std::make_unique<TComPort>();
        // Number and rate are set while the port is closed, so the device is probed first and then
        // opened once, at its final rate.
        com->SetPortNumber(n);
        com->SetBaudRate(baud);
        com->SetActive(true);
        if (!com->Active()) throw TComException(com->LastErrorText());
        return com;
    };
    return ports;
}

}  // namespace zul::drv
