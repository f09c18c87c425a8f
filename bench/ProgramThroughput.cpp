// Programming throughput of both driver builds: a full 18F452 image (32 KB of program memory)
// downloaded (written and read back to verify) and then read back by an upload, through the serial
// build zulicd at 115200 baud to utils/zulunit --pty --pace, and through the USB build zultvku at
// 250000 baud to utils/zulunit --usb --pace; each effective rate (image bytes per second) against the
// link's byte rate (baud / 10), and the processor time the driver's process spent meanwhile.
// With --pace the unit sends its bytes at the link's byte time; the PC's bytes reach it at once.
#include "UnitProcess.h"

#include <zul/debugger_api.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

void put(uint8_t* b, const std::string& t) {
    b[0] = static_cast<uint8_t>(t.size());
    std::copy(t.begin(), t.end(), b + 1);
}
std::string text(const uint8_t* b) { return std::string(reinterpret_cast<const char*>(b + 1), b[0]); }

template <typename F>
F* entry(void* lib, const char* name) {
    auto* f = reinterpret_cast<F*>(dlsym(lib, name));
    if (!f) throw std::runtime_error(std::string("missing ") + name);
    return f;
}

std::string record(uint16_t address, uint8_t type, const std::vector<uint8_t>& data) {
    unsigned sum = data.size() + (address >> 8) + (address & 0xFF) + type;
    char head[16];
    std::snprintf(head, sizeof head, ":%02X%04X%02X", static_cast<unsigned>(data.size()), address, type);
    std::string line = head;
    for (uint8_t b : data) {
        char h[3];
        std::snprintf(h, sizeof h, "%02X", b);
        line += h;
        sum += b;
    }
    char tail[4];
    std::snprintf(tail, sizeof tail, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
    return line + tail;
}

// User and system processor time of this process (the driver runs in it), in seconds.
double cpuSeconds() {
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Downloads and uploads the image through one build; false when the build could not be used.
bool measure(const char* build, const std::string& library, const std::string& settings, double linkBytesPerSecond,
             const std::string& dir, int imageBytes) {
    void* lib = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        std::cerr << dlerror() << "\n";
        return false;
    }
    TDbgShortString s{}, err{};
    put(s, ZUL_STAGE_DIR "/utils/devices.dat");
    entry<decltype(DBG_SET_DIRECTORY)>(lib, "DBG_SET_DIRECTORY")(s);
    put(s, settings);
    if (!entry<decltype(DBG_ESTABLISH_COMMUNICATION)>(lib, "DBG_ESTABLISH_COMMUNICATION")(s, err, 255)) {
        std::cerr << build << ": no connection: " << text(err) << "\n";
        return false;
    }
    bool ok = true;
    auto timed = [&](const char* what, auto&& call) {
        const double cpu = cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        if (!call()) {
            std::cerr << build << " " << what << " failed: " << text(err) << "\n";
            ok = false;
            return;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double used = cpuSeconds() - cpu;
        const double rate = imageBytes / seconds;
        std::printf("%-7s %-9s %6d bytes in %6.2f s: %7.0f bytes/s, %5.1f %% of the link's %.0f bytes/s; "
                    "CPU %.2f s (%.0f %% of wall)\n",
                    build, what, imageBytes, seconds, rate, 100.0 * rate / linkBytesPerSecond, linkBytesPerSecond, used,
                    100.0 * used / seconds);
    };
    TDbgShortString file{};
    timed("download", [&] {
        put(file, dir + "full.hex");
        uint8_t debugMode = 0;
        return entry<decltype(DBG_DOWNLOAD_TO_TARGET)>(lib, "DBG_DOWNLOAD_TO_TARGET")(file, &debugMode, nullptr, err,
                                                                                      255);
    });
    if (ok)
        timed("upload", [&] {
            put(file, dir + "back.hex");
            return entry<decltype(DBG_UPLOAD_FROM_TARGET)>(lib, "DBG_UPLOAD_FROM_TARGET")(file, nullptr, err, 255);
        });
    entry<decltype(DBG_DISCONNECT)>(lib, "DBG_DISCONNECT")(err, 255);
    dlclose(lib);
    return ok;
}

}  // namespace

int main() {
    constexpr int kImageBytes = 32768;
    char pattern[] = "/tmp/zul-throughput-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string dir = std::string(pattern) + "/";
    setenv("XDG_CONFIG_HOME", pattern, 1);

    // Every word programmed, none left erased (no 0xFF bytes).
    std::string hex = record(0, 4, {0, 0});
    for (int a = 0; a < kImageBytes; a += 16) {
        std::vector<uint8_t> data;
        for (int i = 0; i < 16; ++i) data.push_back(static_cast<uint8_t>(((a + i) * 37 + (a >> 8)) % 255));
        hex += record(static_cast<uint16_t>(a), 0, data);
    }
    hex += ":00000001FF\n";
    std::ofstream(dir + "full.hex") << hex;

    bool ok = true;
    {
        zul::drv::testing::UnitProcess unit({"--pty", "--pace", "--part", "PIC18F452"});
        std::ofstream(dir + "qev.ini") << "[Serial Ports]\nCOM3=" << unit.path() << "\n";
        std::ofstream(dir + "debugger.ini") << "[TVK-SERIAL]\nPORT=Com3\nBAUD_RATE=115200\n";
        ok = measure("serial", ZUL_STAGE_DIR "/debuggers/ZULICD/zulicd.so", dir + "debugger.ini", 115200.0 / 10.0, dir,
                     kImageBytes) &&
             ok;
    }
    {
        zul::drv::testing::UnitProcess unit({"--usb", dir + "unit.sock", "--pace", "--part", "PIC18F452"});
        setenv("ZULICD_USB_EMULATOR", unit.path().c_str(), 1);
        ok = measure("USB", ZUL_STAGE_DIR "/dll/zultvku.so", dir + "qev.ini", 250000.0 / 10.0, dir, kImageBytes) && ok;
        unsetenv("ZULICD_USB_EMULATOR");
    }
    std::filesystem::remove_all(pattern);
    return ok ? 0 : 1;
}
