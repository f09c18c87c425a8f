// The unattended road `icd -T file` as a script runs it, with no screen (QT_QPA_PLATFORM=offscreen):
// the staged program against the emulated unit utils/zulunit (--usb for the USB build, --pty mapped to
// COM1 for the serial build). No message box may wait for an answer there; the exit code tells the
// result, every failure prints its reason, a success prints one line, and Qt prints nothing.
#include "HexImage.h"
#include "TempFolder.h"
#include "UnitProcess.h"

#include <zul/debugger_api.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <cerrno>
#include <chrono>
#include <dlfcn.h>
#include <pty.h>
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

// What Qt says about itself on a run with no screen: none of it may reach the output.
void ExpectNoQtNotices(const std::string& output) {
    for (const char* notice : {"propagateSizeHints", "QStandardPaths", "qt.qpa", "QWidget"})
        EXPECT_EQ(output.find(notice), std::string::npos) << output;
}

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
    EXPECT_NE(run.output.find("Could not connect to the ICD on the USB unit (the emulated unit's socket " +
                              (home / "no-unit.sock") + "): Could not open the USB port."),
              std::string::npos)
        << run.output;
    ExpectNoQtNotices(run.output);
}

// No unit on the serial build: a COM port whose device is missing, and a pseudo-terminal nobody
// answers on. Both runs end with exit code 1 and name the port, its device and the driver's reason.
TEST(UnattendedRoad, AMissingSerialUnitIsNamed) {
    zul::testing::TempFolder home;
    chmod(home.path().c_str(), 0700);
    const std::string hex = zul::drv::testing::gpasmHex(home.path(), "p", kProgram);
    ASSERT_FALSE(hex.empty());
    int master = -1, slave = -1;
    char name[256] = {0};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    const std::pair<std::string, std::string> ports[] = {
        {home / "no-such-tty", "COMM port does not exist"},
        {name, "No response from icd"},
    };
    for (const auto& [device, reason] : ports) {
        SCOPED_TRACE(device);
        std::ofstream(home / "qev.ini") << "[Serial Ports]\nCOM1=" << device << "\n";
        const IcdRun run = RunIcd({"+S", "-T" + hex}, home.path(), "", 30000);
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find("Could not connect to the ICD on COM1 (" + device + "): "), std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find(reason), std::string::npos) << run.output;
        ExpectNoQtNotices(run.output);
    }
    close(master);
    close(slave);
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

// The driver takes a file name of at most 255 characters: cut there, ".../program12.hex.hex" would
// name ".../program12.hex" beside it, and the part would get that file while the run reported the
// other. Such a name is refused before anything reaches the part: exit code 1, the file named. The
// staged program runs from a private install folder whose USB driver is the tests' fake library.
TEST(UnattendedRoad, AFileNameTheDriverWouldCutIsRefused) {
    zul::testing::TempFolder home;
    chmod(home.path().c_str(), 0700);
    std::filesystem::create_directories(home / "install/dll");
    std::filesystem::copy_file(kStage + "/icd", home / "install/icd");
    std::filesystem::copy_file(ZUL_FAKE_DRIVER, home / "install/dll/zultvku.so");
    std::string folder = home / (std::string(200, 'd') + "/");
    folder += std::string(255 - folder.size() - std::string("/program12.hex").size(), 'e') + "/";
    const std::string fits = folder + "program12.hex", longer = fits + ".hex";
    ASSERT_EQ(fits.size(), 255u);
    for (const std::string& file : {fits, longer})
        home.writeFile(file.substr(home.path().size()),
                       ":020000040000FA\n:0400000000000000FC\n:00000001FF\n;PIC16F877\n");

    const IcdRun refused = RunIcd({"+U", "-T" + longer}, home.path(), "", 30000, home / "install/icd");
    EXPECT_EQ(refused.exitCode, 1) << refused.output;
    EXPECT_NE(refused.output.find("The file name " + longer + " has 259 characters; the ICD driver takes at most 255."),
              std::string::npos)
        << refused.output;
    EXPECT_EQ(refused.output.find("downloaded"), std::string::npos) << refused.output;

    const IcdRun whole = RunIcd({"+U", "-T" + fits}, home.path(), "", 30000, home / "install/icd");
    EXPECT_EQ(whole.exitCode, 0) << whole.output;
    EXPECT_NE(whole.output.find("downloaded and verified"), std::string::npos) << whole.output;
}

// +U when the USB driver library cannot be loaded: exit code 1 with the library's path and the
// loader's reason. The serial build is not used in its place, so qev.ini keeps its serial port.
TEST(UnattendedRoad, AUsbLibraryThatCannotBeLoadedIsNamedAndChangesNoSetting) {
    zul::testing::TempFolder home;
    chmod(home.path().c_str(), 0700);
    std::filesystem::create_directories(home / "install/debuggers/ZULICD");
    std::filesystem::create_directories(home / "install/dll");  // the install folder, without zultvku.so
    std::filesystem::copy_file(kStage + "/icd", home / "install/icd");
    std::filesystem::copy_file(kStage + "/debuggers/ZULICD/zulicd.so", home / "install/debuggers/ZULICD/zulicd.so");
    const std::string settings = "[TVK-SERIAL]\nPORT=Com1\nBAUD_RATE=115200\n";
    const std::string ini = home.writeFile("qev.ini", settings);
    const std::string hex = home.writeFile("x.hex", ":0400000000000000FC\n:00000001FF\n");

    const IcdRun run = RunIcd({"+U", "-T" + hex}, home.path(), "", 30000, home / "install/icd");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("The USB driver library " + (home / "install/dll/zultvku.so") +
                              " could not be loaded: cannot open shared object file: No such file or directory"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("nothing was downloaded"), std::string::npos) << run.output;
    EXPECT_EQ(zul::testing::readFile(ini), settings);
    ExpectNoQtNotices(run.output);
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
    dlclose(lib);  // the unit is free again for the next program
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

// A unit running MC firmware (serial build): its driver refuses the ZUL firmware's operations, the
// road ends with exit code 1 and says why once (the erase and program modes are not offered to it).
TEST(UnattendedRoad, AUnitOfTheOtherKindSaysWhyOnce) {
    zul::testing::TempFolder home;
    chmod(home.path().c_str(), 0700);
    const std::string hex = zul::drv::testing::gpasmHex(home.path(), "p", kProgram);
    ASSERT_FALSE(hex.empty());
    UnitProcess unit({"--pty", "--mc", "--part", "PIC16F877A"});
    std::ofstream(home / "qev.ini") << "[Serial Ports]\nCOM1=" << unit.path() << "\n";
    const IcdRun run = RunIcd({"+S", "-T" + hex}, home.path(), "", 60000);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    const std::string reason = "Current ICD type does not support this operation";
    const size_t first = run.output.find(reason);
    ASSERT_NE(first, std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(reason, first + 1), std::string::npos) << "said twice: " << run.output;
    ExpectNoQtNotices(run.output);
}

namespace {

// A bad file of one kind for `part`; its name, the file's text, and the place and text the message
// begins with after "file:".
struct BadFile {
    const char* kind;
    std::string content, message;
};

BadFile MakeBadFile(const std::string& kind, const std::string& part) {
    using zul::drv::testing::hexRecord;
    const std::string eof = ":00000001FF\n", data = hexRecord(0, 0, std::string("\x01\x02", 2));
    if (kind == "empty") return {"an empty file", "", "1: the file is empty"};
    if (kind == "no data") return {"no data record", "; only a comment\n" + eof, "2: no data record"};
    if (kind == "no end")
        return {"no end-of-file record", data + data, "2: the file ends without an end-of-file record"};
    if (kind == "checksum") return {"a bad checksum", data + ":020000000102FC\n" + eof, "2: bad checksum"};
    if (kind == "cut") return {"a record cut short", data + ":0400000001\n" + eof, "2: record cut short"};
    // data just past the part's program memory
    if (part == "PIC18F452")
        return {"data outside the part", data + hexRecord(0x8000, 0, std::string(2, '\0')) + eof,
                "2: address 8000 lies outside the PIC18F452"};
    return {"data outside the part", data + hexRecord(part == "PIC12F675" ? 0x0800 : 0x4010, 0, "\xFF\x3F") + eof,
            std::string("2: address ") + (part == "PIC12F675" ? "0800" : "4010") + " lies outside the " + part};
}

// One build (+S over zulunit --pty mapped to COM1, or +U over zulunit --usb) and one part: a good
// file programs and runs (one line, exit 0); each bad file ends with exit 1 and its file and line
// named, and the part still holds the good file; a file for another part is refused after the
// question nobody can answer; a file the part cannot hold (a stuck bit) ends with exit 1 and the
// headed verification report.
void CheckTheRoad(bool serial, const std::string& part, const std::vector<std::string>& badKinds,
                  const std::string& otherPart) {
    zul::testing::TempFolder home;
    chmod(home.path().c_str(), 0700);
    const bool pic18 = part.rfind("PIC18", 0) == 0;
    // bit 0 of the program byte 0x400 (PIC18) or of the word 0x200 reads 0: the good file leaves it alone
    const std::string faults =
        home.writeFile("faults.txt", std::string("stuck ") + (pic18 ? "0x400" : "0x200") + " 1\n");
    std::vector<std::string> unitArguments{"--pty", "--part", part, "--faults", faults};
    if (!serial) unitArguments = {"--usb", home / "unit.sock", "--part", part, "--faults", faults};
    UnitProcess unit(unitArguments);
    if (serial) std::ofstream(home / "qev.ini") << "[Serial Ports]\nCOM1=" << unit.path() << "\n";
    auto icd = [&](const std::string& file) {
        return RunIcd({serial ? "+S" : "+U", "-T" + file}, home.path(), serial ? "" : unit.path(), 60000);
    };

    const std::string good =
        zul::drv::testing::gpasmHex(home.path(), "good", zul::drv::testing::downloadSource(part, false));
    ASSERT_FALSE(good.empty());
    IcdRun run = icd(good);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find(part + ": "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(" bytes downloaded and verified in "), std::string::npos) << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << "one line: " << run.output;

    for (const std::string& kind : badKinds) {
        const BadFile bad = MakeBadFile(kind, part);
        SCOPED_TRACE(bad.kind);
        const std::string file = home.writeFile("bad.hex", bad.content);
        run = icd(file);
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find(file + ":" + bad.message), std::string::npos) << run.output;
        ExpectNoQtNotices(run.output);
    }
    if (!otherPart.empty()) {
        std::ifstream in(good);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string wrong = home.writeFile("wrong.hex", text + ";" + otherPart + "\n");
        run = icd(wrong);
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(
            run.output.find("The detected target name: " + part + " does not match the code's target: " + otherPart),
            std::string::npos)
            << run.output;
    }
    // The part still holds the good file: no bad file erased or wrote it.
    if (serial) {
        std::ofstream(home / "debugger.ini") << "[TVK-SERIAL]\nPORT=Com1\nBAUD_RATE=115200\n";
        setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
        Upload("/debuggers/ZULICD/zulicd.so", home / "debugger.ini", home / "serial.so", home / "back.hex");
    } else {
        setenv("ZULICD_USB_EMULATOR", unit.path().c_str(), 1);
        Upload("/dll/zultvku.so", "", home / "usb.so", home / "back.hex");
        unsetenv("ZULICD_USB_EMULATOR");
    }
    zul::drv::testing::expectImageHeld(zul::drv::testing::hexImage(good),
                                       zul::drv::testing::hexImage(home / "back.hex"));

    // A file that sets the stuck bit: the part cannot hold it.
    std::ifstream in(good);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t end = text.find(":00000001FF");
    ASSERT_NE(end, std::string::npos);
    text.insert(end, zul::drv::testing::hexRecord(0, 4, std::string(2, '\0')) +
                         zul::drv::testing::hexRecord(0x400, 0, std::string("\x01\x00", 2)));
    run = icd(home.writeFile("stuck.hex", text));
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("Verification failed: 1 byte differs\nprogram memory " +
                              std::string(pic18 ? "00000400: read 00, expected 01" : "0200: read 0000, expected 0001")),
              std::string::npos)
        << run.output;
    ExpectNoQtNotices(run.output);
}

}  // namespace

// Each bad-file kind on both builds; the three parts between them.
TEST(UnattendedRoad, SerialPic18f452) { CheckTheRoad(true, "PIC18F452", {"empty", "outside"}, "PIC16F877A"); }
TEST(UnattendedRoad, SerialPic16f877a) { CheckTheRoad(true, "PIC16F877A", {"no end", "checksum"}, ""); }
TEST(UnattendedRoad, SerialPic12f675) { CheckTheRoad(true, "PIC12F675", {"cut", "no data", "outside"}, ""); }
TEST(UnattendedRoad, UsbPic18f452) { CheckTheRoad(false, "PIC18F452", {"no data", "checksum"}, ""); }
TEST(UnattendedRoad, UsbPic16f877a) { CheckTheRoad(false, "PIC16F877A", {"empty", "cut", "outside"}, ""); }
TEST(UnattendedRoad, UsbPic12f675) { CheckTheRoad(false, "PIC12F675", {"no end", "outside"}, "PIC16F877A"); }

namespace {

// Every file and folder under `root` with its size and time of change: what a run must leave alone.
std::map<std::string, std::pair<uintmax_t, long long>> TreeState(const std::string& root) {
    std::map<std::string, std::pair<uintmax_t, long long>> state;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        struct stat s {};
        lstat(entry.path().c_str(), &s);
        state[entry.path().string()] = {entry.is_regular_file() ? entry.file_size() : 0,
                                        static_cast<long long>(s.st_mtim.tv_sec) * 1000000000 + s.st_mtim.tv_nsec};
    }
    return state;
}

}  // namespace

// A copy of the installation that nobody may write (the program, both driver builds, devices.dat and
// the compiler folder, where a settings file once went), run by a user with an empty settings folder:
// the download and run succeed, the settings land in the user's qev.ini, and the tree is as it was.
TEST(UnattendedRoad, AReadOnlyInstallationStaysUntouched) {
    zul::testing::TempFolder home;
    chmod(home.path().c_str(), 0700);
    const std::string install = home / "install";
    namespace fs = std::filesystem;
    fs::create_directories(install + "/utils");
    fs::copy_file(kStage + "/icd", install + "/icd");
    fs::copy(kStage + "/dll", install + "/dll", fs::copy_options::recursive);
    fs::copy(kStage + "/debuggers", install + "/debuggers", fs::copy_options::recursive);
    fs::copy(kStage + "/mivc", install + "/mivc", fs::copy_options::recursive);
    fs::copy_file(kStage + "/utils/devices.dat", install + "/utils/devices.dat");
    ASSERT_EQ(std::system(("chmod -R a-w '" + install + "'").c_str()), 0);
    const auto before = TreeState(install);
    const std::string settings = home / "settings";
    fs::create_directories(settings);
    chmod(settings.c_str(), 0700);

    const std::string hex = zul::drv::testing::gpasmHex(home.path(), "p", kProgram);
    ASSERT_FALSE(hex.empty());
    UnitProcess unit({"--usb", home / "unit.sock", "--part", "PIC16F877A"});
    const IcdRun run = RunIcd({"+U", "-T" + hex}, settings, unit.path(), 60000, install + "/icd");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    ExpectNoQtNotices(run.output);
    EXPECT_EQ(TreeState(install), before) << "the installation was written";
    std::ifstream in(settings + "/qev.ini");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("[TVK-USB]"), std::string::npos) << text;
    std::system(("chmod -R u+w '" + install + "'").c_str());
}
