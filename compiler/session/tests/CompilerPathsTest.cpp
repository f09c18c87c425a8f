// SetCompilerPaths, the project include list and the IDE's record of MPLAB.
#include "CompileRunner.h"

#include "CompilerPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zul::compiler {
namespace {

using test::TempFolder;

TEST(CompilerPaths, FolderIncludePathAndDeviceDatabase) {
    TempFolder folder;
    const std::string base = folder.path().string();
    CompilerPaths paths;
    // The first argument names a file here, so the folder is what precedes its last "/". With an
    // empty second argument the search path is the third one.
    paths.SetCompilerPaths(base + "/bin/tool.so", "", "/usr/inc");
    EXPECT_EQ(paths.GetCompileBaseDirectory(), base + "/bin/");
    EXPECT_EQ(paths.includeSearchPath(), "/usr/inc");
    EXPECT_EQ(paths.deviceDatabasePath(), base + "/bin/devices.dat");

    // Once this file exists, even empty, the expected database path moves from bin/ to bin/utils/.
    folder.write("bin/utils/devices.dat", "");
    // A non-empty second argument replaces "/usr/inc" instead of joining it.
    paths.SetCompilerPaths(base + "\\bin\\", "a\\inc;b", "/usr/inc");
    EXPECT_EQ(paths.GetCompileBaseDirectory(), base + "/bin/");
    EXPECT_EQ(paths.includeSearchPath(), "a/inc;b");
    EXPECT_EQ(paths.deviceDatabasePath(), base + "/bin/utils/devices.dat");

    // Project folders go in front, so a left-to-right search such as ResolveIncludeFile's tries
    // them first.
    paths.PrependProjectIncludes("p\\one;p2");
    EXPECT_EQ(paths.includeSearchPath(), "p/one;p2;a/inc;b");
    paths.PrependProjectIncludes("");
    EXPECT_EQ(paths.includeSearchPath(), "p/one;p2;a/inc;b");
}

// Points XDG_CONFIG_HOME into the temporary folder, so the tests read their own settings and not
// the user's.
class MplabRecord : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // Copied before setenv, which may invalidate getenv's pointer; nullopt keeps an unset
        // variable apart from an empty one.
        saved = old ? std::optional<std::string>(old) : std::nullopt;
        setenv("XDG_CONFIG_HOME", folder.file("config").c_str(), 1);
    }
    void TearDown() override {
        if (saved)
            setenv("XDG_CONFIG_HOME", saved->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

    TempFolder folder;
    std::optional<std::string> saved;
};

TEST_F(MplabRecord, DefaultsWithoutARecord) {
    const MplabSettings settings = ReadMplabSettings(folder.path().string() + "/");
    EXPECT_EQ(settings.mplabPath, "");
    EXPECT_EQ(settings.developmentMode, "2");
}

TEST_F(MplabRecord, PathFromTheIdeSettingsAndModeFromMplabsOwnFile) {
    const std::string mplab = folder.file("mplab/mplab.exe");
    folder.write("config/qev.ini", "[Registry]\nHKEY_LOCAL_MACHINE\\Software\\ZUL, Inc\\QEV\\MPLAB=" + mplab + "\n");
    // The record already names mplab.exe, but without an mplab.ini beside it the mode stays at the
    // default.
    EXPECT_EQ(ReadMplabSettings(folder.path().string() + "/").developmentMode, "2");
    // The CR LF ends must not leak into the value: "3" is expected, not "3\r".
    folder.write("mplab/mplab.ini", "[Configuration]\r\nDevelopment_Mode=3\r\n");
    const MplabSettings settings = ReadMplabSettings(folder.path().string() + "/");
    EXPECT_EQ(settings.mplabPath, mplab);
    EXPECT_EQ(settings.developmentMode, "3");
}

}  // namespace
}  // namespace zul::compiler
