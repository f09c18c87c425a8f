// The emulator back end of the D2XX layer: a Unix socket to `zulunit --usb PATH` (UnitSocket.h).
#include "SocketD2xx.h"
#include "UnitSocket.h"

#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace zul::drv {

namespace {

namespace us = emu::unitsocket;

// Turns D2XX calls into requests on one socket connection, where fd_ >= 0 means a device is open.
// Device operations go through call(), which hands back the unit's status number or its own 3 or
// 4. A lost connection closes fd_, so the first call that notices it returns 4 and later ones 3
// until the next open.
class SocketD2xx final : public D2xx {
public:
    explicit SocketD2xx(std::string path) : path_(std::move(path)) {}
    ~SocketD2xx() override { Close(); }

    int ListDevices(std::vector<TransportDevice>& units) override {
        units.clear();
        // Listing uses a connection of its own, so it works with no device open and leaves fd_
        // alone.
        const int fd = connectUnit();
        if (fd < 0) return 0;  // no unit listening: nothing attached
        uint8_t status = 4;
        std::string answer;
        const bool ok = us::SendMessage(fd, us::kList, {}) && us::ReceiveMessage(fd, status, answer);
        ::close(fd);
        if (!ok) return 4;
        int32_t index = 0;
        // Each line is split at its first tab: "Unit<TAB>A1" gives description "Unit" and serial
        // "A1", while a line without a tab is all description. A last line without a newline still
        // counts. Indexes follow the order of the answer, from 0.
        for (size_t pos = 0; pos < answer.size();) {
            size_t end = answer.find('\n', pos);
            if (end == std::string::npos) end = answer.size();
            const std::string line = answer.substr(pos, end - pos);
            const size_t tab = line.find('\t');
            units.push_back({line.substr(0, tab), tab == std::string::npos ? "" : line.substr(tab + 1), index++});
            pos = end + 1;
        }
        return status;
    }

    int OpenByIndex(int index) override {
        // One object holds one connection, so an earlier device is given up even if the new open
        // fails.
        Close();
        fd_ = connectUnit();
        if (fd_ < 0) {
            error_ = "no emulated unit at " + path_;
            return 2;
        }
        const int status = call(us::kOpen, us::Le32(static_cast<uint32_t>(index)));
        if (status != 0) Close();
        // call() has already set a text if the connection broke; the text is empty when the unit
        // itself refused the index, and is filled in here.
        if (status != 0 && error_.empty()) error_ = "the emulated unit is not index " + std::to_string(index);
        return status;
    }
    int OpenBySerial(const std::string& serial) override { return openMatching(serial, true); }
    int OpenByDescription(const std::string& text) override { return openMatching(text, false); }

    int Close() override {
        // May be called repeatedly. error_ is left alone, so the reason for a failure outlives the
        // closing that follows it.
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        return 0;
    }

    int QueueStatus(size_t& waiting) override {
        std::string answer;
        const int status = call(us::kQueue, {}, &answer);
        // An answer shorter than four bytes also counts as 0 waiting.
        waiting = status == 0 ? us::FromLe32(answer) : 0;
        return status;
    }
    int Read(Bytes& into, size_t most) override {
        // With no connection, or one that breaks, into keeps its old content; otherwise the answer
        // replaces it, whatever the status.
        return call(us::kRead, us::Le32(static_cast<uint32_t>(most)), &into);
    }
    int Write(const Bytes& bytes) override { return call(us::kWrite, bytes); }
    // As D2XX answers it, without a round trip: the connection is there until the unit's side ends it
    // (an unplugged unit); the unit never sends anything unasked, so a readable socket is an ended one.
    int Status() override {
        if (fd_ < 0) return 3;
        struct pollfd p {
            fd_, POLLIN | POLLRDHUP, 0
        };
        // The zero timeout makes this a look at the socket that never blocks.
        if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR | POLLRDHUP))) {
            error_ = "the emulated unit was unplugged";
            Close();
            return 4;
        }
        return 0;
    }
    int Purge(bool receive, bool transmit) override {
        // The two directions are bits of one byte: receive 1, transmit 2, both together 3.
        return call(us::kPurge, std::string(1, static_cast<char>((receive ? 1 : 0) | (transmit ? 2 : 0))));
    }
    int SetBaudRate(int baud) override { return call(us::kBaud, us::Le32(static_cast<uint32_t>(baud))); }
    int SetDtr(bool on) override { return call(us::kDtr, std::string(1, on ? 1 : 0)); }
    int SetRts(bool on) override { return call(us::kRts, std::string(1, on ? 1 : 0)); }
    int ModemStatus(uint8_t& status) override {
        std::string answer;
        const int s = call(us::kModem, {}, &answer);
        status = answer.empty() ? 0 : static_cast<uint8_t>(answer[0]);
        return s;
    }
    std::string ErrorText() const override { return error_; }
    bool Await(size_t count, uint32_t timeoutMs, size_t& waiting) override {
        waiting = 0;
        if (fd_ < 0) return false;
        // a unit gone answers at once; the next status check tells
        std::string answer;
        // The timeout goes first, then the count, four bytes each. A failed request leaves waiting
        // at 0 and still returns true; false is kept for a device that is not open.
        if (call(us::kAwait, us::Le32(timeoutMs) + us::Le32(static_cast<uint32_t>(count)), &answer) == 0)
            waiting = us::FromLe32(answer);
        return true;
    }

private:
    int connectUnit() const {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        struct sockaddr_un a {};
        a.sun_family = AF_UNIX;
        // The path must be shorter than sun_path to leave room for its closing zero byte; the
        // strcpy() below relies on this check.
        if (fd < 0 || path_.size() >= sizeof a.sun_path) {
            if (fd >= 0) ::close(fd);
            return -1;
        }
        std::strcpy(a.sun_path, path_.c_str());
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    // One request; 3 when not open, 4 when the unit is gone (unplugged).
    int call(uint8_t op, const std::string& payload, std::string* answer = nullptr) {
        // The text belongs to the latest request: a nonzero status sent by the unit leaves it
        // empty.
        error_.clear();
        if (fd_ < 0) return 3;
        uint8_t status = 4;
        std::string reply;
        if (!us::SendMessage(fd_, op, payload) || !us::ReceiveMessage(fd_, status, reply)) {
            error_ = "the emulated unit was unplugged";
            // After a message that broke off, the stream has no known message boundary, so the
            // connection is not used again.
            Close();
            return 4;
        }
        if (answer) *answer = reply;
        return status;
    }

    int openMatching(const std::string& text, bool serial) {
        std::vector<TransportDevice> units;
        // A failed listing leaves units empty and so ends as "not found". The first match wins,
        // and without a match a device already open stays open.
        ListDevices(units);
        for (const TransportDevice& u : units)
            if ((serial ? u.serial : u.description) == text) return OpenByIndex(u.index);
        error_ = "no emulated unit " + text;
        return 2;
    }

    std::string path_;
    int fd_ = -1;
    std::string error_;
};

}  // namespace

std::unique_ptr<D2xx> MakeSocketD2xx(const std::string& socketPath) { return std::make_unique<SocketD2xx>(socketPath); }

}  // namespace zul::drv
