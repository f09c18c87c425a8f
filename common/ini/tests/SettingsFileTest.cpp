/*
 * Runs SettingsFile against files in a temporary folder and checks which path a change lands in
 * and what else survives there. An update takes a function that edits an IniFile, and where a
 * write is expected the test loads the file from disk again to see what arrived. Two tests pass
 * their own writer as the third argument, one to refuse a path and one to count calls.
 */
#include "SettingsFile.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

using namespace zul;
using namespace zul::testing;

TEST(SettingsFile, UpdateReadsTheFileAgainAndChangesOnlyTheWritersKeys) {
    TempFolder folder;
    const std::string path = folder.writeFile("qev.ini", "[qevform]\nsize=2\n");
    SettingsFile settings(path, folder / "user/qev.ini");
    // This copy is held across the update so that the last checks can show it still lacks the
    // section added later.
    IniFile early = settings.read();
    // Another program writes its own section after this window read the file.
    folder.writeFile("qev.ini", "[qevform]\nsize=2\n[icd]\nport=1\n");
    ASSERT_TRUE(settings.update([](IniFile& ini) { ini.writeInteger("qevform", "size", 0); }));
    IniFile written(path);
    ASSERT_TRUE(written.load());
    EXPECT_EQ(written.readString("qevform", "size"), "0");
    EXPECT_EQ(written.readString("icd", "port"), "1");
    EXPECT_FALSE(early.valueExists("icd", "port"));
    EXPECT_FALSE(fileExists(folder / "user/qev.ini"));
}

TEST(SettingsFile, AFileThatCannotBeWrittenWhereItWasReadGoesToThePerUserFile) {
    TempFolder folder;
    const std::string installed = folder.writeFile("mivc/qev.ini", "[default]\nincludes=a/;\n");
    const std::string user = folder / "config/qev.ini";
    // The install folder refuses every write (root ignores permission bits, so the writer says so).
    auto writer = [&](const std::string& path, const std::string& text, std::string* error) {
        // Only the installed path is refused. Other paths go to the real writer, so the fallback
        // file can be loaded afterwards.
        if (path == installed) {
            if (error) *error = "cannot write " + path;
            return false;
        }
        return writeFileAtomically(path, text, error);
    };
    SettingsFile settings(installed, user, writer);
    ASSERT_TRUE(settings.update([](IniFile& ini) { ini.writeInteger("compiler", "index", 2); }));
    EXPECT_EQ(settings.path(), user);
    IniFile written(user);
    ASSERT_TRUE(written.load());
    // The key was only ever in the installed file, so finding it here proves that the settings
    // move over whole, not just the changed key.
    EXPECT_EQ(written.readString("default", "includes"), "a/;");
    EXPECT_EQ(written.readString("compiler", "index"), "2");
    EXPECT_EQ(readFile(installed), "[default]\nincludes=a/;\n");
    // From now on the per-user file is read and written.
    ASSERT_TRUE(settings.update([](IniFile& ini) { ini.writeInteger("compiler", "index", 0); }));
    EXPECT_EQ(settings.read().readString("compiler", "index"), "0");

    std::string error;
    SettingsFile nowhere(installed, "", writer);
    EXPECT_FALSE(nowhere.update([](IniFile& ini) { ini.writeInteger("compiler", "index", 1); }, &error));
    EXPECT_EQ(error, "cannot write " + installed);
}

TEST(SettingsFile, AChangeThatChangesNothingWritesNothing) {
    TempFolder folder;
    const std::string path = folder / "qev.ini";
    int writes = 0;
    // The writer reports success on every call, so an unwanted write would not make update fail;
    // only the count and the missing file would show it.
    SettingsFile settings(path, "", [&](const std::string&, const std::string&, std::string*) { return ++writes > 0; });
    EXPECT_TRUE(settings.update([](IniFile& ini) { ini.readString("a", "b"); }));
    EXPECT_EQ(writes, 0);
    EXPECT_FALSE(fileExists(path));
}
