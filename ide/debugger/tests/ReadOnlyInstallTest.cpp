// A debug session in the IDE's real main window whose driver, watch library and device database come
// from a copy of the installation that nobody may write, for a user who has no qev.ini yet: the
// session runs on the emulated unit (utils/zulunit --usb) and stops, its settings (the debug windows
// shown) land in the user's qev.ini, and neither the copy nor the installation the IDE itself runs
// from gets a file.
#include "ConfigureLogic.h"
#include "DbgForm.h"
#include "DebugController.h"
#include "IniFile.h"
#include "InstallDirs.h"
#include "QtDebugger.h"
#include "SessionFakes.h"
#include "ShellTestSupport.h"
#include "UnitProcess.h"

#include <QCoreApplication>

#include <filesystem>
#include <fstream>
#include <map>
#include <sys/stat.h>

// The driver processes the IDE's events here while it waits for the unit.
extern "C" __attribute__((visibility("default"))) void zul_host_idle(void) { QCoreApplication::processEvents(); }

using namespace zul;
using namespace zul::testing;

namespace {

// Every file and folder under `root` with its size and time of change.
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

class ReadOnlyInstallTest : public ShellTest {
protected:
    void TearDown() override {
        if (debugger.controller() && debugger.controller()->IsDebugging()) {
            debugger.StopSession(true, {});
            debugger.controller()->StopTimerTick();
        }
        ShellTest::TearDown();
    }
    QtDebugger debugger;
};

TEST_F(ReadOnlyInstallTest, ADebugSessionKeepsItsSettingsInTheUsersFileOnly) {
    namespace fs = std::filesystem;
    const std::string copy = folder / "ro";
    for (const char* part : {"/dll/zultvku.so", "/watch/zulwatch.so", "/utils/devices.dat"}) {
        fs::create_directories(fs::path(copy + part).parent_path());
        fs::copy_file(std::string(ZUL_STAGE_DIR) + part, copy + part);
    }
    ASSERT_EQ(std::system(("chmod -R a-w '" + copy + "'").c_str()), 0);
    const auto copyBefore = TreeState(copy);
    const std::string ownInstallFile = GetCompilerDir() + "qev.ini";  // where settings once went
    const bool ownInstallFileBefore = fs::exists(ownInstallFile);
    ASSERT_FALSE(fs::exists(iniPath())) << "the user starts without settings";
    ASSERT_EQ(GetUserIniFilePath(), iniPath());

    const std::string base = CompileForSession(folder, ZUL_SOURCE_DIR "/driver/tests/data/zulc-debug-18f452.c", "+DF");
    ASSERT_FALSE(base.empty()) << "zulc failed";
    drv::testing::UnitProcess unit({"--usb", folder / "unit.sock", "--part", "PIC18F452"});
    setenv("ZULICD_USB_EMULATOR", unit.path().c_str(), 1);

    debugger.AdjustSeams = [&](DebugSeams& s) {
        const DebugSeams staged = StagedSessionSeams(s.iniPath);
        s.devicesFile = copy + "/utils/devices.dat";
        s.watchLibrary = copy + "/watch/zulwatch.so";
        s.hexTarget = staged.hexTarget;
        s.coffTarget = staged.coffTarget;
        s.partRecord = staged.partRecord;
    };
    MainWindow& w = start(&debugger);
    ASSERT_GE(w.OpenFileByType(Q(base + ".c"), false), 0);
    w.SetMainFile(Q(base + ".c"));
    IniFile none;
    debugger.configureLogic().SetDebuggers({copy + "/dll/zultvku.so"}, {"TVK-USB"}, none);

    debugger.StartSession();
    ASSERT_EQ(debugger.controller()->State(), 3)
        << (debugger.controller()->ErrorList().empty() ? "" : debugger.controller()->ErrorList().back());
    debugger.Step();
    EXPECT_EQ(debugger.controller()->State(), 3);
    bool ended = false;
    debugger.StopSession(true, [&] { ended = true; });
    debugger.controller()->StopTimerTick();
    EXPECT_TRUE(ended);

    EXPECT_EQ(TreeState(copy), copyBefore) << "the read-only installation was written";
    EXPECT_EQ(fs::exists(ownInstallFile), ownInstallFileBefore) << ownInstallFile;
    std::ifstream in(iniPath());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("[DebugVisibility]"), std::string::npos) << text;
    unsetenv("ZULICD_USB_EMULATOR");
    std::system(("chmod -R u+w '" + copy + "'").c_str());
}

}  // namespace
