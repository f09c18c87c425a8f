// Programming throughput of the serial build: a full 18F452 image (32 KB of program memory) downloaded
// through zulicd at 115200 baud to utils/zulunit --pty --pace --part PIC18F452, then read back by an
// upload; each effective rate (image bytes per second) against the link's byte rate (115200 / 10).
// With --pace the unit sends its bytes at the link's byte time; the PC's bytes cross the pty at once.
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

}  // namespace

int main() {
    constexpr int kImageBytes = 32768;
    constexpr double kLinkBytesPerSecond = 115200.0 / 10.0;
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

    zul::drv::testing::UnitProcess unit({"--pty", "--pace", "--part", "PIC18F452"});
    std::ofstream(dir + "qev.ini") << "[Serial Ports]\nCOM3=" << unit.path() << "\n";
    std::ofstream(dir + "debugger.ini") << "[TVK-SERIAL]\nPORT=Com3\nBAUD_RATE=115200\n";
    void* lib = dlopen(ZUL_STAGE_DIR "/debuggers/ZULICD/zulicd.so", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        std::cerr << dlerror() << "\n";
        return 1;
    }
    TDbgShortString s{}, err{};
    put(s, ZUL_STAGE_DIR "/utils/devices.dat");
    entry<decltype(DBG_SET_DIRECTORY)>(lib, "DBG_SET_DIRECTORY")(s);
    put(s, dir + "debugger.ini");
    if (!entry<decltype(DBG_ESTABLISH_COMMUNICATION)>(lib, "DBG_ESTABLISH_COMMUNICATION")(s, err, 255)) {
        std::cerr << "no connection: " << text(err) << "\n";
        return 1;
    }
    auto timed = [&](const char* what, auto&& call) {
        const auto start = std::chrono::steady_clock::now();
        if (!call()) {
            std::cerr << what << " failed: " << text(err) << "\n";
            std::exit(1);
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double rate = kImageBytes / seconds;
        std::printf("%-9s %6d bytes in %6.2f s: %7.0f bytes/s, %5.1f %% of the link's %.0f bytes/s\n", what,
                    kImageBytes, seconds, rate, 100.0 * rate / kLinkBytesPerSecond, kLinkBytesPerSecond);
    };
    TDbgShortString file{};
    timed("download", [&] {
        put(file, dir + "full.hex");
        uint8_t debugMode = 0;
        return entry<decltype(DBG_DOWNLOAD_TO_TARGET)>(lib, "DBG_DOWNLOAD_TO_TARGET")(file, &debugMode, nullptr, err,
                                                                                      255);
    });
    timed("upload", [&] {
        put(file, dir + "back.hex");
        return entry<decltype(DBG_UPLOAD_FROM_TARGET)>(lib, "DBG_UPLOAD_FROM_TARGET")(file, nullptr, err, 255);
    });
    entry<decltype(DBG_DISCONNECT)>(lib, "DBG_DISCONNECT")(err, 255);
    std::filesystem::remove_all(pattern);
    return 0;
}
