// utils/zulunit: the emulated debugger unit as a program, for the driver's builds and for users who try
// the programmer without hardware.
//
//   zulunit --pty [--part NAME] [--faults FILE] [--pace] [--clock MHZ] [--type N] [--fixture] [--mc]
//       serves the serial build on a pseudo-terminal; prints the slave's path as its first line (map it
//       to a COM port in [Serial Ports] of qev.ini). The PC's rate is read from the terminal; bytes
//       sent at another rate than the unit's arrive corrupted. A pty carries no DTR, so the unit
//       restarts whenever the PC opens the port, 500 ms after the last open.
//   zulunit --usb PATH [--part NAME] [--faults FILE] [--pace] [--clock MHZ] [--type N] [--fixture] [--mc]
//       serves the USB build's emulator back end (ZULICD_USB_EMULATOR=PATH) on a Unix socket.
//   zulunit --help
//       prints the usage and the options on standard output.
//
// --part NAME puts that part (from utils/devices.dat) in the target socket; --faults FILE reads a
// fault plan (one "name value" a line, README.md of the emulator); --pace sends the unit's bytes at
// the link's byte time (10 bits a byte). Every line after the first on standard output is an event:
// "restart", "rate N", "unplug", "plug", and "firmware ADDR BYTES" for each firmware block the unit
// receives during a reload (its address and data in hexadecimal). --clock MHZ is the target program's
// clock on the debug side (20). --type N is the unit's hardware type and revision byte (0x40 unless given;
// 0xC0 and above: a unit that cannot tell its kind).
// --fixture adds the production-test fixture on a pseudo-terminal of its own (9600 baud; map it to the
// fixture's COM port): its path is the event "fixture PATH" right after the first line. The fault file's
// "fixturesilent", "fixturewrong" and "fixturecurrent N" make it silent, answer wrong letters, or read
// N for the supply current (250 unless given); its "analog1 N" is the unit's analog input 1 (0 unless
// given) and "cutmodemlines N" cuts the modem lines to port B. --mc makes the unit run MC (ICD-1)
// firmware instead of the ZUL firmware (README.md of the emulator); over the socket it answers only on
// the RTS handshake of that firmware, on the pty (no RTS) at once.
#include "EmulatedUnit.h"
#include "TestFixture.h"
#include "LineSpeed.h"
#include "UnitSocket.h"

#include "DeviceDatabase.h"
#include "InstallDirs.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

using namespace zul;
using emu::Bytes;

namespace {

volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

// The events' stream: the standard output the program was started with. The simulator library of
// the debug side prints on standard output, so main moves that to standard error first.
FILE* events = stdout;

void event(const std::string& line) {
    std::fprintf(events, "%s\n", line.c_str());
    std::fflush(events);
}

struct Options {
    enum { None, Pty, Usb } mode = None;
    std::string socketPath, part, faults;
    bool pace = false;
    double clockMhz = 20.0;
    int unplugOn = 0;       // the USB unit is unplugged once, right after running a frame of this command
    int hardwareType = -1;  // --type: the unit's hardware type and revision byte, when given
    bool fixture = false;
    bool mc = false;
    bool fixtureSilent = false, fixtureWrong = false;
    long fixtureCurrent = 250;
    long analog1 = -1;  // the unit's analog input 1 (the programming voltage's reading), when given
    std::vector<std::pair<uint32_t, uint16_t>> stuck;  // program-memory bits that read 0: address, mask
};

// The fault file: "name value" lines; '#' starts a comment.
// clang-format off
bool readFaults(const std::string& path, emu::FaultPlan& plan, Options& options, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the fault file " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string name;
        if (!(words >> name)) continue;
        long value = 1, second = 0;
        std::string text;
        words >> std::ws;
        if (!words.eof()) {
            words >> text;
            char* end = nullptr;
            value = std::strtol(text.c_str(), &end, 0);
            if (end == text.c_str() || *end != 0) {
                error = path + ":" + std::to_string(number) + ": not a number: " + text;
                return false;
            }
            // the second number in C notation too (0x...)
            if (std::string more; words >> more) second = std::strtol(more.c_str(), nullptr, 0);
        }
        if (name == "silent") plan.silent = value != 0;
        else if (name == "only") plan.onlyCommand = static_cast<uint8_t>(value);
        else if (name == "ignore") plan.ignoreFrames = static_cast<int>(value);
        else if (name == "nak") plan.nakFrames = static_cast<int>(value);
        else if (name == "dropafterack") plan.dropAfterAck = static_cast<int>(value);
        else if (name == "badxor") plan.badXorReplies = static_cast<int>(value);
        else if (name == "lenzero") plan.lenZeroReplies = static_cast<int>(value);
        else if (name == "short") {
            plan.shortPayloadReplies = static_cast<int>(value);
            if (second > 0) plan.shortBy = static_cast<int>(second);
        } else if (name == "wrongcode") {
            plan.wrongCodeReplies = static_cast<int>(value);
            if (second > 0) plan.wrongCode = static_cast<uint8_t>(second);
        } else if (name == "wrongaddress") plan.wrongAddressReplies = static_cast<int>(value);
        else if (name == "droptail") plan.dropReplyTail = static_cast<int>(value);
        else if (name == "status") plan.forceStatus = static_cast<int>(value);
        else if (name == "refuserate") plan.refuseRate = static_cast<int>(value);
        else if (name == "cutmodemlines") plan.cutModemLines = static_cast<int>(value);
        else if (name == "analog1") options.analog1 = value & 0xFF;
        else if (name == "stuck") options.stuck.push_back({static_cast<uint32_t>(value), static_cast<uint16_t>(second)});
        else if (name == "unplug") options.unplugOn = static_cast<int>(value);
        else if (name == "fixturesilent") options.fixtureSilent = value != 0;
        else if (name == "fixturewrong") options.fixtureWrong = value != 0;
        else if (name == "fixturecurrent") options.fixtureCurrent = value;
        else {
            error = path + ":" + std::to_string(number) + ": unknown fault " + name;
            return false;
        }
    }
    return true;
}
// clang-format on

bool putPart(const std::string& name, emu::EmulatedUnit& unit, std::string& error) {
    DeviceDatabase devices(GetUtilsDir() + "devices.dat");
    DEVICE_RECORD record;
    if (!devices.FindDeviceRecord(name, record)) {
        error = "no part " + name + " in " + devices.deviceFile();
        return false;
    }
    unit.target.partName = record.name();
    unit.target.deviceId = static_cast<uint16_t>(record.get(device_field::hw_device_id));
    unit.target.pic18 = record.isPic18();
    unit.socket.emplace(emu::TargetPart::FromRecord(record, devices));  // a modelled part, programmable
    return true;
}

// The unit's bytes on their way to the PC: at once, or at the link's byte time with --pace.
// Milliseconds with their fraction, for the byte times of a paced link.
double exactMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class Outgoing {
public:
    explicit Outgoing(bool pace) : pace_(pace) {}
    void add(const Bytes& bytes, double nowMs, int baud) {
        for (char c : bytes) {
            const double start = std::max(static_cast<double>(nowMs), last_);
            last_ = pace_ ? start + 10000.0 / std::max(baud, 1) : start;
            queue_.push_back({last_, c});
        }
    }
    Bytes take(double nowMs, size_t most = SIZE_MAX) {
        Bytes out;
        while (!queue_.empty() && out.size() < most && queue_.front().at <= static_cast<double>(nowMs)) {
            out += queue_.front().byte;
            queue_.pop_front();
        }
        return out;
    }
    // When the next byte is due, or a negative time when nothing waits.
    double nextAt() const { return queue_.empty() ? -1.0 : queue_.front().at; }
    // When the n-th byte from now (1-based) is due, or the last one queued; negative when none is.
    double nthAt(size_t n) const {
        if (queue_.empty()) return -1.0;
        return n >= 1 && n <= queue_.size() ? queue_[n - 1].at : queue_.back().at;
    }
    size_t due(double nowMs) const {
        size_t n = 0;
        for (const auto& q : queue_)
            if (q.at <= static_cast<double>(nowMs)) ++n;
        return n;
    }
    void clear() { queue_.clear(); }

private:
    struct Byte {
        double at;
        char byte;
    };
    bool pace_;
    double last_ = 0;
    std::deque<Byte> queue_;
};

// Reports rate changes, restarts and received firmware blocks of the unit on standard output.
struct Watcher {
    int baud = 0, resets = 0;
    size_t blocks = 0;
    void check(const emu::EmulatedUnit& unit) {
        if (unit.firmwareBlocks.size() < blocks) blocks = 0;  // a new reload began
        for (; blocks < unit.firmwareBlocks.size(); ++blocks) {
            const auto& [address, data] = unit.firmwareBlocks[blocks];
            char text[16];
            std::snprintf(text, sizeof text, "%04X ", static_cast<unsigned>(address));
            std::string line = std::string("firmware ") + text;
            for (char c : data) {
                std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(static_cast<uint8_t>(c)));
                line += text;
            }
            event(line);
        }
        if (unit.resets != resets) {
            resets = unit.resets;
            event("restart");
            baud = 0;
        }
        if (unit.baud != baud) {
            baud = unit.baud;
            event("rate " + std::to_string(baud));
        }
    }
};

// The production-test fixture on a pseudo-terminal of its own; served on every turn of the loops.
class FixturePty {
public:
    FixturePty(const emu::EmulatedUnit& unit, const Options& options) : fixture_(unit) {
        fixture_.silent = options.fixtureSilent;
        fixture_.wrongLetters = options.fixtureWrong;
        fixture_.currentReading = std::to_string(options.fixtureCurrent);
    }
    ~FixturePty() {
        if (own_ >= 0) ::close(own_);
        if (master_ >= 0) ::close(master_);
    }
    bool open() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return false;
        path_ = ptsname(master_);
        own_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        struct termios t;
        if (own_ < 0 || tcgetattr(own_, &t) != 0) return false;
        cfmakeraw(&t);
        tcsetattr(own_, TCSANOW, &t);
        drv::SetLineSpeed(own_, 9600);
        return true;
    }
    const std::string& path() const { return path_; }
    void serve() {
        char buffer[256];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) return;
        const Bytes answer = fixture_.FromPc(Bytes(buffer, static_cast<size_t>(n)));
        if (!answer.empty() && ::write(master_, answer.data(), answer.size()) < 0) return;
    }

private:
    emu::TestFixture fixture_;
    int master_ = -1, own_ = -1;
    std::string path_;
};

// ------------------------------------------------------------------------------------------ --pty

int servePty(emu::EmulatedUnit& unit, drv::Clock& clock, const Options& options, FixturePty* fixture) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::fprintf(stderr, "zulunit: cannot create a pseudo-terminal: %s\n", std::strerror(errno));
        return 1;
    }
    const std::string slave = ptsname(master);
    // The unit holds the slave too, so the master never hangs up while no PC has the port open; raw,
    // so nothing is echoed back.
    const int own = ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    struct termios t;
    if (own < 0 || tcgetattr(own, &t) != 0) {
        std::fprintf(stderr, "zulunit: cannot open %s\n", slave.c_str());
        return 1;
    }
    cfmakeraw(&t);
    tcsetattr(own, TCSANOW, &t);
    drv::SetLineSpeed(own, 19200);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0 || inotify_add_watch(watch, slave.c_str(), IN_OPEN | IN_CLOSE) < 0) {
        std::fprintf(stderr, "zulunit: cannot watch %s\n", slave.c_str());
        return 1;
    }
    event(slave);
    if (fixture) event("fixture " + fixture->path());
    unit.rtsWired = false;  // a pty carries no RTS: the MC firmware's bytes leave without the handshake
    unit.SetDtr(false);     // no PC yet: the unit waits for the first open
    Watcher watcher;
    Outgoing out(options.pace);
    uint64_t restartAt = 0;
    while (!stopRequested) {
        struct pollfd fds[2] = {{master, POLLIN, 0}, {watch, POLLIN, 0}};
        // Paced bytes leave when they are due, not at the next 2 ms turn of the loop.
        double wait = 2.0;
        if (const double next = out.nextAt(); next >= 0) wait = std::clamp(next - exactMs(), 0.0, 2.0);
        const struct timespec timeout { 0, static_cast<long>(wait * 1e6) };
        ::ppoll(fds, 2, &timeout, nullptr);
        const uint64_t now = clock.nowMs();
        if (fds[1].revents & POLLIN) {
            alignas(struct inotify_event) char buffer[4096];
            const ssize_t n = ::read(watch, buffer, sizeof buffer);
            for (ssize_t at = 0; at < n;) {
                auto* e = reinterpret_cast<struct inotify_event*>(buffer + at);
                if (e->mask & IN_OPEN) {
                    // The PC opened the port: the unit restarts once the driver's purge is past.
                    unit.SetDtr(false);
                    out.clear();
                    restartAt = now + 500;
                }
                at += static_cast<ssize_t>(sizeof(struct inotify_event) + e->len);
            }
        }
        if (restartAt != 0 && now >= restartAt) {
            restartAt = 0;
            unit.SetDtr(true);
        }
        const int pcBaud = drv::GetLineSpeed(master);
        if (fds[0].revents & POLLIN) {
            char buffer[4096];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0) unit.FromPc(Bytes(buffer, static_cast<size_t>(n)), pcBaud);
        }
        watcher.check(unit);
        if (fixture) fixture->serve();
        out.add(unit.TakeDue(pcBaud), exactMs(), unit.baud);
        const Bytes ready = out.take(exactMs());
        if (!ready.empty() && ::write(master, ready.data(), ready.size()) < 0 && errno != EAGAIN) break;
    }
    return 0;
}

// ------------------------------------------------------------------------------------------ --usb

struct Client {
    int fd;
    bool opened = false;
    int baud = 0;
    Outgoing out;
    Bytes rx;                // due bytes taken from the unit, waiting for a read
    double awaitUntil = -1;  // an await waits for its answer until then (exactMs); negative: none
    size_t awaitCount = 0;   // ... or until that many bytes wait
};

int serveUsb(emu::EmulatedUnit& unit, drv::Clock& clock, const Options& options, FixturePty* fixture) {
    namespace us = emu::unitsocket;
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (options.socketPath.size() >= sizeof address.sun_path) {
        std::fprintf(stderr, "zulunit: socket path too long\n");
        return 2;
    }
    std::strcpy(address.sun_path, options.socketPath.c_str());
    ::unlink(options.socketPath.c_str());
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 8) != 0) {
        std::fprintf(stderr, "zulunit: cannot listen on %s: %s\n", options.socketPath.c_str(), std::strerror(errno));
        return 1;
    }
    event(options.socketPath);
    if (fixture) event("fixture " + fixture->path());
    unit.SetDtr(false);
    std::vector<Client> clients;
    Watcher watcher;
    bool unplugged = false, powered = false;
    while (!stopRequested) {
        std::vector<struct pollfd> fds{{listener, POLLIN, 0}};
        for (const Client& c : clients) fds.push_back({c.fd, POLLIN, 0});
        // A waiting await is answered when its paced bytes fall due, not at the next 2 ms turn.
        double wait = 2.0;
        for (const Client& c : clients) {
            if (c.awaitUntil < 0) continue;
            wait = std::min(wait, c.awaitUntil - exactMs());
            const size_t missing = c.awaitCount > c.rx.size() ? c.awaitCount - c.rx.size() : 1;
            if (const double due = c.out.nthAt(missing); due >= 0) wait = std::min(wait, due - exactMs());
        }
        const struct timespec timeout { 0, static_cast<long>(std::clamp(wait, 0.0, 2.0) * 1e6) };
        ::ppoll(fds.data(), fds.size(), &timeout, nullptr);
        if (fixture) fixture->serve();
        const double now = exactMs();
        if (fds[0].revents & POLLIN) {
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) clients.push_back({fd, false, 0, Outgoing(options.pace), {}});
        }
        std::vector<int> gone;
        for (size_t i = 0; i < clients.size(); ++i) {
            Client& c = clients[i];
            auto pump = [&] {
                if (!c.opened) return;
                c.out.add(unit.TakeDue(c.baud), now, unit.baud);
                c.rx += c.out.take(exactMs());
            };
            // A client accepted in this round was not polled yet.
            if (i + 1 >= fds.size() || !(fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR))) {
                pump();
                continue;
            }
            uint8_t op;
            std::string p;
            if (!us::ReceiveMessage(c.fd, op, p)) {
                gone.push_back(c.fd);
                continue;
            }
            uint8_t status = 0;
            std::string answer;
            switch (op) {
            case us::kList:
                answer = "ZUL TVK-U emulated unit\tEMU00001\n";
                break;
            case us::kOpen: {
                bool busy = false;
                for (const Client& o : clients) busy = busy || o.opened;
                if (us::FromLe32(p) != 0 || busy) {
                    status = 3;
                    break;
                }
                c.opened = true;
                if (unplugged || !powered) {
                    // powered up, or plugged in again: the unit starts
                    if (unplugged) event("plug");
                    unplugged = false;
                    powered = true;
                    unit.SetDtr(false);
                    unit.SetDtr(true);
                }
                break;
            }
            case us::kWrite:
                if (c.opened) unit.FromPc(p, c.baud);
                break;
            case us::kRead: {
                pump();
                const size_t n = std::min<size_t>(us::FromLe32(p), c.rx.size());
                answer = c.rx.substr(0, n);
                c.rx.erase(0, n);
                break;
            }
            case us::kQueue:
                pump();
                answer = us::Le32(static_cast<uint32_t>(c.rx.size()));
                break;
            case us::kStatus:
                break;
            case us::kPurge:
                if (!p.empty() && (p[0] & 1)) {
                    unit.DiscardDue();
                    c.out.clear();
                    c.rx.clear();
                }
                break;
            case us::kBaud:
                c.baud = static_cast<int>(us::FromLe32(p));
                break;
            case us::kDtr:
                if (c.opened) unit.SetDtr(!p.empty() && p[0] != 0);
                break;
            case us::kRts:
                if (c.opened) unit.SetRts(!p.empty() && p[0] != 0);
                break;
            case us::kModem:
                // DSR while open; CTS as the unit drives it (port B bit 5)
                answer = std::string(1, static_cast<char>(c.opened ? 0x20 | (unit.Cts() ? 0x10 : 0) : 0));
                break;
            case us::kAwait:
                // answered below, once bytes are there or the time is up
                c.awaitUntil = exactMs() + us::FromLe32(p);
                c.awaitCount = std::max<size_t>(us::FromLe32(p, 4), 1);
                break;
            default:
                status = 4;
            }
            if (op != us::kAwait && !us::SendMessage(c.fd, status, answer)) gone.push_back(c.fd);
            watcher.check(unit);
            if (options.unplugOn != 0 && c.opened && !unit.framesRun.empty() &&
                static_cast<uint8_t>(unit.framesRun.back()[0]) == options.unplugOn) {
                // Unplugged: the device goes away with everything it had not sent yet.
                event("unplug");
                const_cast<Options&>(options).unplugOn = 0;
                unplugged = true;
                unit.SetDtr(false);
                gone.push_back(c.fd);
            }
        }
        for (Client& c : clients) {
            if (c.awaitUntil < 0 || std::find(gone.begin(), gone.end(), c.fd) != gone.end()) continue;
            if (c.opened) {
                c.out.add(unit.TakeDue(c.baud), exactMs(), unit.baud);
                c.rx += c.out.take(exactMs());
            }
            if (c.rx.size() >= c.awaitCount || !c.opened || exactMs() >= c.awaitUntil) {
                c.awaitUntil = -1;
                if (!us::SendMessage(c.fd, 0, us::Le32(static_cast<uint32_t>(c.rx.size())))) gone.push_back(c.fd);
            }
        }
        for (int fd : gone) {
            ::close(fd);
            std::erase_if(clients, [fd](const Client& c) { return c.fd == fd; });
        }
        watcher.check(unit);
    }
    ::unlink(options.socketPath.c_str());
    return 0;
}

const char* const kUsage =
    "usage: zulunit --pty | --usb SOCKET [--part NAME] [--faults FILE] [--pace] [--clock MHZ] [--type N] "
    "[--fixture] [--mc]\n";
const char* const kOptions =
    "  --pty          serve the serial build on a pseudo-terminal; its path is the first line printed\n"
    "  --usb SOCKET   serve the USB build's back end (ZULICD_USB_EMULATOR=SOCKET) on a Unix socket\n"
    "  --part NAME    that part of utils/devices.dat in the target socket\n"
    "  --faults FILE  a fault plan, one \"name value\" a line\n"
    "  --pace         send the unit's bytes at the link's byte time\n"
    "  --clock MHZ    the target program's clock on the debug side (20)\n"
    "  --type N       the unit's hardware type and revision byte (0x40)\n"
    "  --fixture      the production-test fixture on a pseudo-terminal of its own\n"
    "  --mc           the unit runs MC (ICD-1) firmware instead of the ZUL firmware\n"
    "  --help         this text\n";

// A command line that cannot be taken: the usage on standard error, status 2.
int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        if (a == "--help") {  // asked for: the usage on standard output, status 0
            std::fputs(kUsage, stdout);
            std::fputs(kOptions, stdout);
            return 0;
        } else if (a == "--pty")
            options.mode = Options::Pty;
        else if (a == "--usb") {
            options.mode = Options::Usb;
            if (!next(options.socketPath)) return usage();
        } else if (a == "--part") {
            if (!next(options.part)) return usage();
        } else if (a == "--faults") {
            if (!next(options.faults)) return usage();
        } else if (a == "--clock") {
            std::string mhz;
            if (!next(mhz)) return usage();
            char* end = nullptr;
            options.clockMhz = std::strtod(mhz.c_str(), &end);
            if (end == mhz.c_str() || *end != 0 || !(options.clockMhz > 0)) return usage();
        } else if (a == "--type") {
            std::string type;
            if (!next(type)) return usage();
            char* end = nullptr;
            const unsigned long value = std::strtoul(type.c_str(), &end, 0);
            if (end == type.c_str() || *end != 0 || value > 0xFF) return usage();
            options.hardwareType = static_cast<int>(value);
        } else if (a == "--pace")
            options.pace = true;
        else if (a == "--fixture")
            options.fixture = true;
        else if (a == "--mc")
            options.mc = true;
        else
            return usage();
    }
    // Events keep the original standard output; the library's prints go to standard error.
    std::fflush(stdout);
    if (const int fd = dup(STDOUT_FILENO); fd >= 0) {
        if (FILE* f = fdopen(fd, "w")) {
            events = f;
            dup2(STDERR_FILENO, STDOUT_FILENO);
        } else {
            close(fd);
        }
    }
    if (options.mode == Options::None) return usage();
    // Paced bytes leave at their byte time, not up to the kernel's default 50 us of timer slack later.
    if (options.pace) ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGPIPE, SIG_IGN);
    drv::SteadyClock clock;
    emu::EmulatedUnit unit(clock);
    unit.targetMhz = options.clockMhz;
    unit.mcFirmware = options.mc;
    if (options.hardwareType >= 0) {
        unit.hardwareType = static_cast<uint8_t>(options.hardwareType);
        unit.eeprom[0] = unit.hardwareType;
    }
    std::string error;
    if (!options.faults.empty() && !readFaults(options.faults, unit.faults, options, error)) {
        std::fprintf(stderr, "zulunit: %s\n", error.c_str());
        return 2;
    }
    if (options.analog1 >= 0) unit.analog[1] = static_cast<uint8_t>(options.analog1);
    if (!options.part.empty() && !putPart(options.part, unit, error)) {
        std::fprintf(stderr, "zulunit: %s\n", error.c_str());
        return 2;
    }
    for (const auto& [address, mask] : options.stuck)
        if (unit.socket) unit.socket->stuckBits[address] = {mask, 0};
    std::unique_ptr<FixturePty> fixture;
    if (options.fixture) {
        fixture = std::make_unique<FixturePty>(unit, options);
        if (!fixture->open()) {
            std::fprintf(stderr, "zulunit: cannot create the fixture's pseudo-terminal\n");
            return 1;
        }
    }
    return options.mode == Options::Pty ? servePty(unit, clock, options, fixture.get())
                                        : serveUsb(unit, clock, options, fixture.get());
}
