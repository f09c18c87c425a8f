#include "InstallDirs.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using zul::InstallDirs;
using zul::testing::TempFolder;

namespace {

zul::EnvironmentLookup environmentOf(std::map<std::string, std::string> values) {
    return [values](const std::string& name) -> std::optional<std::string> {
        auto it = values.find(name);
        if (it == values.end()) return std::nullopt;
        return it->second;
    };
}

InstallDirs dirsFor(const std::string& program, std::map<std::string, std::string> env = {}) {
    return InstallDirs(program, environmentOf(std::move(env)));
}

}  // namespace

TEST(InstallDirs, FindsTheInstallFolderByItsDllSubfolder) {
    struct Case {
        const char* dllFolder;  // where a "dll" folder is made, relative to the tree; "" = none
        const char* expected;   // install folder relative to the tree
    };
    const Case cases[] = {
        {"a/b/c/dll", "a/b/c/"},  // beside the program
        {"a/b/dll", "a/b/"},      // in the parent
        {"", "a/"},               // neither: the grandparent
        {"a/dll", "a/"},          // grandparent has one: still the grandparent
        {"a/b/c/DLL", "a/b/c/"},  // found without regard to case
    };
    for (const auto& c : cases) {
        TempFolder tree;
        tree.makeFolder("a/b/c");
        if (*c.dllFolder) tree.makeFolder(c.dllFolder);
        auto dirs = dirsFor(tree / "a/b/c/zulc");
        EXPECT_EQ(dirs.installDir(), tree / c.expected) << "dll at " << c.dllFolder;
    }
}

TEST(InstallDirs, ProgramInTheRootFolderGivesAnEmptyInstallFolder) {
    auto dirs = dirsFor("/zulc-no-such-program");
    EXPECT_EQ(dirs.installDir(), "");
    EXPECT_EQ(dirs.dllDir(), "dll/");
}

TEST(InstallDirs, DerivedFoldersFallBackWhenMissing) {
    TempFolder tree;
    tree.makeFolder("dll");
    auto dirs = dirsFor(tree / "prog");
    const std::string root = tree.path();
    EXPECT_EQ(dirs.dllDir(), root + "dll/");
    EXPECT_EQ(dirs.debuggerProfilesDir(), root + "Debugger Profiles/");  // not tested for existence
    EXPECT_EQ(dirs.utilsDir(), root);
    EXPECT_EQ(dirs.compilerDir(), root);
    EXPECT_EQ(dirs.cmdCompilerDir(), root);
    EXPECT_EQ(dirs.sermixDir(), root);
    EXPECT_EQ(dirs.icdDir(), root);
    EXPECT_EQ(dirs.watchDir(), root + "dll/");  // the dll folder, not the install folder
    EXPECT_EQ(dirs.deviceDatabasePath(), root + "devices.dat");
}

TEST(InstallDirs, DerivedFoldersUseTheirSubfoldersWhenPresent) {
    TempFolder tree;
    for (const char* f : {"dll", "Utils", "mivc", "zulc", "sermix", "watch", "icd"}) tree.makeFolder(f);
    auto dirs = dirsFor(tree / "zulc/zulc");
    const std::string root = tree.path();
    EXPECT_EQ(dirs.installDir(), root);
    EXPECT_EQ(dirs.utilsDir(), root + "Utils/");
    EXPECT_EQ(dirs.compilerDir(), root + "mivc/");
    EXPECT_EQ(dirs.cmdCompilerDir(), root + "zulc/");
    EXPECT_EQ(dirs.sermixDir(), root + "sermix/");
    EXPECT_EQ(dirs.watchDir(), root + "watch/");
    EXPECT_EQ(dirs.icdDir(), root + "icd/");
    EXPECT_EQ(dirs.deviceDatabasePath(), root + "Utils/devices.dat");
}

TEST(InstallDirs, AnswersAreKeptForTheLifeOfTheObject) {
    TempFolder tree;
    tree.makeFolder("dll");
    auto dirs = dirsFor(tree / "prog");
    EXPECT_EQ(dirs.utilsDir(), tree.path());
    tree.makeFolder("utils");
    EXPECT_EQ(dirs.utilsDir(), tree.path());  // created after the first call: not seen
    EXPECT_EQ(dirsFor(tree / "prog").utilsDir(), tree / "utils/");
}

TEST(InstallDirs, SettingsFilePrefersThePerUserFile) {
    TempFolder tree, home;
    tree.makeFolder("dll");
    tree.makeFolder("mivc");
    // No per-user file: the compiler folder, whether or not the file exists there.
    EXPECT_EQ(dirsFor(tree / "prog", {{"XDG_CONFIG_HOME", home.path()}}).iniFilePath(), tree / "mivc/qev.ini");
    EXPECT_EQ(dirsFor(tree / "prog").iniFilePath(), tree / "mivc/qev.ini");

    home.writeFile("qev.ini", "[x]\n");
    EXPECT_EQ(dirsFor(tree / "prog", {{"XDG_CONFIG_HOME", home.path()}}).iniFilePath(), home / "qev.ini");

    home.writeFile(".config/qev.ini", "[x]\n");
    auto viaHome = dirsFor(tree / "prog", {{"HOME", home.path().substr(0, home.path().size() - 1)}});
    EXPECT_EQ(viaHome.iniFilePath(), home / ".config/qev.ini");
    EXPECT_EQ(viaHome.userSettingsDir(), home / ".config/");
}

// The debugger programs' qev.ini is the user's file whether or not it exists yet; only a process that
// knows no per-user folder falls back to the compiler folder.
TEST(InstallDirs, TheUsersSettingsFileIsTheUsersWhetherOrNotItExists) {
    TempFolder tree, home;
    tree.makeFolder("dll");
    tree.makeFolder("mivc");
    tree.writeFile("mivc/qev.ini", "[x]\n");
    EXPECT_EQ(dirsFor(tree / "prog", {{"XDG_CONFIG_HOME", home / "cfg"}}).userIniFilePath(), home / "cfg/qev.ini");
    EXPECT_EQ(dirsFor(tree / "prog").userIniFilePath(), tree / "mivc/qev.ini");
}

// qev.ini is written to the per-user folder even when the install folder could be written, and the
// install folder is never written while a per-user folder is known.
TEST(InstallDirs, SettingsAreWrittenToThePerUserFileNeverToTheInstallFolder) {
    TempFolder tree, home;
    tree.makeFolder("dll");
    tree.makeFolder("mivc");
    const auto set = [](zul::SettingsFile settings, const char* value) {
        std::string error;
        EXPECT_TRUE(settings.update([&](zul::IniFile& ini) { ini.writeString("qevform", "width", value); }, &error))
            << error;
    };
    auto dirs = dirsFor(tree / "prog", {{"XDG_CONFIG_HOME", home / "config"}});
    set(dirs.settingsFile(), "1500");
    EXPECT_FALSE(std::filesystem::exists(tree / "mivc/qev.ini"));
    zul::IniFile written(home / "config/qev.ini");
    ASSERT_TRUE(written.load());
    EXPECT_EQ(written.readString("qevform", "width"), "1500");

    // Settings an installation ships are read until the first write, which keeps them in the user's file.
    TempFolder shipped, user;
    shipped.makeFolder("dll");
    shipped.writeFile("mivc/qev.ini", "[default]\nincludes=/opt/zul/devices/\n");
    auto fresh = dirsFor(shipped / "prog", {{"XDG_CONFIG_HOME", user.path()}});
    EXPECT_EQ(fresh.settingsFile().read().readString("default", "includes"), "/opt/zul/devices/");
    set(fresh.settingsFile(), "900");
    EXPECT_EQ(zul::testing::readFile(shipped / "mivc/qev.ini"), "[default]\nincludes=/opt/zul/devices/\n");
    zul::IniFile mine(user / "qev.ini");
    ASSERT_TRUE(mine.load());
    EXPECT_EQ(mine.readString("default", "includes"), "/opt/zul/devices/");
    EXPECT_EQ(mine.readString("qevform", "width"), "900");
    EXPECT_EQ(dirsFor(shipped / "prog", {{"XDG_CONFIG_HOME", user.path()}}).settingsFile().path(), user / "qev.ini");

    // With no per-user folder known the compiler folder stays the last resort.
    TempFolder lone;
    lone.makeFolder("dll");
    lone.makeFolder("mivc");
    set(dirsFor(lone / "prog").settingsFile(), "800");
    EXPECT_TRUE(std::filesystem::exists(lone / "mivc/qev.ini"));
}

TEST(InstallDirs, PerUserDataFolderFollowsXdgDataHome) {
    TempFolder tree;
    EXPECT_EQ(dirsFor(tree / "prog", {{"XDG_DATA_HOME", "/data/share"}, {"HOME", "/home/u"}}).userDataDir(),
              "/data/share/");
    // A relative value is not a base directory: the default under the home folder.
    EXPECT_EQ(dirsFor(tree / "prog", {{"XDG_DATA_HOME", "share"}, {"HOME", "/home/u"}}).userDataDir(),
              "/home/u/.local/share/");
    EXPECT_EQ(dirsFor(tree / "prog").userDataDir(), "");
}

TEST(InstallDirs, ListsDebuggerLibrariesFromThePluginFoldersOrTheDllFolder) {
    TempFolder tree;
    tree.makeFolder("dll");
    tree.writeFile("dll/qoi.so", "");
    tree.writeFile("dll/readme.txt", "");
    tree.writeFile("dll/.hidden.so", "");
    tree.makeFolder("dll/folder.so");
    std::vector<std::string> list{"stale entry"};

    dirsFor(tree / "prog").listDebuggerLibraries(list);
    EXPECT_EQ(list, std::vector<std::string>{tree / "dll/qoi.so"});

    // A "debuggers" folder without plug-in folders: empty, no fall-back to the dll folder.
    tree.makeFolder("debuggers");
    dirsFor(tree / "prog").listDebuggerLibraries(list);
    EXPECT_TRUE(list.empty());

    tree.writeFile("debuggers/SIMDLL/sim.so", "");
    tree.writeFile("debuggers/ZULICD/zulicd.so", "");
    tree.writeFile("debuggers/ZULICD/zultvku.so", "");
    auto dirs = dirsFor(tree / "prog");
    dirs.listDebuggerLibraries(list);
    dirs.listDebuggerLibraries(list);  // twice: the list is cleared first
    EXPECT_EQ(list, (std::vector<std::string>{tree / "debuggers/ZULICD/zulicd.so", tree / "debuggers/ZULICD/zultvku.so",
                                              tree / "debuggers/SIMDLL/sim.so"}));
}

TEST(InstallDirs, FindsEntriesByExactNameFirstThenWithoutCase) {
    TempFolder tree;
    tree.writeFile("Blink.C", "");
    EXPECT_EQ(zul::findEntryNoCase(tree.path(), "Blink.C"), "Blink.C");
    EXPECT_EQ(zul::findEntryNoCase(tree.path(), "blink.c"), "Blink.C");
    EXPECT_EQ(zul::findEntryNoCase(tree.path(), "other.c"), std::nullopt);
    EXPECT_EQ(zul::findEntryNoCase(tree / "missing/", "x"), std::nullopt);
}
