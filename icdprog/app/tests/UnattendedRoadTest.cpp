// The unattended road `icd -T file` as a script runs it, with no screen (QT_QPA_PLATFORM=offscreen):
// the staged program against the emulated unit utils/zulunit --usb. No message box may wait for an
// answer there; the exit code tells the result.
#include "HexImage.h"
#include "TempFolder.h"
#include "UnitProcess.h"

#include <zul/debugger_api.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <cerrno>
#include <chrono>
#include <dlfcn.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using zul::drv::testing::UnitProcess;

namespace {

const std::string kStage = ZUL_STAGE_DIR;

void put(uint8_t* b, const std::string& t) {
    b[0] = static_cast<uint8_t>(t.size());
    std::copy(t.begin(), t.end(), b + 1);
}

template <typename F>
F* entry(void* lib, const char* name) {
    auto* f = reinterpret_cast<F*>(dlsym(lib, name));
    if (!f) throw std::runtime_error(std::string("missing ") + name);
    return f;
}

struct IcdRun {
    int exitCode = -1;   // -1: still running at the time limit (killed)
    std::string output;  // stdout and stderr together
};

// Runs the staged icd with `args` in a private settings and runtime folder; at most `limitMs`.
IcdRun RunIcd(const std::vector<std::string>& args, const std::string& home, const std::string& usbSocket, int limitMs,
              const std::string& program = kStage + "/icd") {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        close(out[1]);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
        if (usbSocket.empty())
            unsetenv("ZULICD_USB_EMULATOR");
        else
            setenv("ZULICD_USB_EMULATOR", usbSocket.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    IcdRun run;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        struct pollfd p {
            out[0], POLLIN, 0
        };
        int ready = 0;
        if (left.count() > 0) {
            do ready = poll(&p, 1, static_cast<int>(left.count()));
            while (ready < 0 && errno == EINTR);
        }
        if (ready <= 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            close(out[0]);
            return run;
        }
        char b[512];
        const ssize_t n = read(out[0], b, sizeof b);
        if (n <= 0) break;
        run.output.append(b, static_cast<size_t>(n));
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

const char* const kProgram = " list p=16f877a\n __config 0x3F3A\n org 0\n goto 0x100\n org 0x100\n movlw 0x55\n"
                             " goto 0x100\n org 0x2100\n de 1,2,3\n end\n";

}  // namespace

// Whatever ends the road (here: no unit, or a driver that cannot be bound), it ends with exit code 1
// and its message printed, not with a box waiting for an answer.
TEST(UnattendedRoad, ANoScreenRunNeverWaitsOnABox) {
    zul::testing::TempFolder home;
    chmod(home.path().c_str(), 0700);
    const std::string hex = zul::drv::testing::gpasmHex(home.path(), "p", kProgram);
    ASSERT_FALSE(hex.empty());
    const IcdRun run = RunIcd({"+U", "-T" + hex}, home.path(), home / "no-unit.sock", 30000);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_FALSE(run.output.empty()) << "the reason is printed";
}

// A burn-time ID that asks for its value: with no screen nobody can answer the prompt, so the road
// stops with its reason printed and exit code 1 instead of waiting on the dialog; the ID stays unused.
// The staged program runs from a private install folder whose USB driver is the tests' fake library.
TEST(UnattendedRoad, ABurnTimePromptEndsTheRunInsteadOfWaiting) {
    zul::testing::TempFolder home;
    chmod(home.path().c_str(), 0700);
    std::filesystem::create_directories(home / "install/dll");
    std::filesystem::copy_file(kStage + "/icd", home / "install/icd");
    std::filesystem::copy_file(ZUL_FAKE_DRIVER, home / "install/dll/zultvku.so");
    const std::string hex = home.writeFile("id.hex", ":020000040000FA\n:0400000000000000FC\n"
                                                     ";BURNTIME 0,0 BINARY NEXT=7 PROMPT=\"Board number?\"\n"
                                                     ":00000001FF\n;PIC16F877\n");
    const IcdRun run = RunIcd({"+U", "-T" + hex}, home.path(), "", 30000, home / "install/icd");
    ASSERT_NE(run.exitCode, -1) << "icd was stopped at the time limit (waiting on the prompt) or died; output: "
                                << run.output;
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("burn-time ID must be entered"), std::string::npos) << run.output;
    std::ifstream in(hex);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("NEXT=7 "), std::string::npos) << "the ID stays unused";
}

// What the emulated part holds, uploaded through a private copy of a driver build into `back`.
void Upload(const std::string& library, const std::string& settings, const std::string& copy, const std::string& back) {
    std::filesystem::copy_file(kStage + library, copy);
    void* lib = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    TDbgShortString s{}, err{};
    put(s, kStage + "/utils/devices.dat");
    entry<decltype(DBG_SET_DIRECTORY)>(lib, "DBG_SET_DIRECTORY")(s);
    put(s, settings);
    ASSERT_TRUE(entry<decltype(DBG_ESTABLISH_COMMUNICATION)>(lib, "DBG_ESTABLISH_COMMUNICATION")(s, err, 255));
    put(s, back);
    EXPECT_TRUE(entry<decltype(DBG_UPLOAD_FROM_TARGET)>(lib, "DBG_UPLOAD_FROM_TARGET")(s, nullptr, err, 255));
    entry<decltype(DBG_DISCONNECT)>(lib, "DBG_DISCONNECT")(err, 255);
}

// Through the USB build (+U, zulunit --usb) and the serial build (+S, COM1 mapped to zulunit --pty):
// exit 0 and the part holds the image; with an empty socket exit 1 after the detection message.
TEST(UnattendedRoad, DownloadsThroughEitherBuildToTheEmulatedPart) {
    zul::testing::TempFolder home;
    chmod(home.path().c_str(), 0700);
    const std::string hex = zul::drv::testing::gpasmHex(home.path(), "p", kProgram);
    ASSERT_FALSE(hex.empty());
    {
        SCOPED_TRACE("USB");
        UnitProcess unit({"--usb", home / "unit.sock", "--part", "PIC16F877A"});
        const IcdRun run = RunIcd({"+U", "-T" + hex}, home.path(), unit.path(), 60000);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        setenv("ZULICD_USB_EMULATOR", unit.path().c_str(), 1);
        Upload("/dll/zultvku.so", "", home / "usb.so", home / "usb.hex");
        unsetenv("ZULICD_USB_EMULATOR");
        zul::drv::testing::expectImageHeld(zul::drv::testing::hexImage(hex),
                                           zul::drv::testing::hexImage(home / "usb.hex"));
    }
    {
        SCOPED_TRACE("serial");
        UnitProcess unit({"--pty", "--part", "PIC16F877A"});
        std::ofstream(home / "qev.ini") << "[Serial Ports]\nCOM1=" << unit.path() << "\n";
        const IcdRun run = RunIcd({"+S", "-T" + hex}, home.path(), "", 60000);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
        std::ofstream(home / "debugger.ini") << "[TVK-SERIAL]\nPORT=Com1\nBAUD_RATE=115200\n";
        Upload("/debuggers/ZULICD/zulicd.so", home / "debugger.ini", home / "serial.so", home / "serial.hex");
        zul::drv::testing::expectImageHeld(zul::drv::testing::hexImage(hex),
                                           zul::drv::testing::hexImage(home / "serial.hex"));
    }
    {
        SCOPED_TRACE("no target");
        UnitProcess unit({"--usb", home / "empty.sock"});
        const IcdRun run = RunIcd({"+U", "-T" + hex}, home.path(), unit.path(), 60000);
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find("Could not detect target chip"), std::string::npos) << run.output;
    }
}
