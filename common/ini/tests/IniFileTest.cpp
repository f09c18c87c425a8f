#include "IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using zul::IniFile;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

fs::path freshDir(const char* name) {
    fs::path d = fs::temp_directory_path() / ("zul-ini-" + std::string(name) + "-" + std::to_string(getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

}  // namespace

TEST(IniFile, LooksUpSectionsAndKeysWithoutCaseAndTrimsBlanks) {
    IniFile ini;
    ini.parse("[Directories]\r\nInclude = c:\\a;d:\\b \r\n[PROJECT]\rProcessor=0x452F\n");
    EXPECT_EQ(ini.readString("directories", "INCLUDE"), "c:\\a;d:\\b");
    EXPECT_EQ(ini.readString("project", "processor"), "0x452F");
    EXPECT_EQ(ini.readInteger("project", "processor", -1), 0x452F);
    EXPECT_EQ(ini.readString("project", "missing", "dflt"), "dflt");
    EXPECT_EQ(ini.readInteger("Directories", "Include", 7), 7);  // not a number
    EXPECT_FALSE(ini.sectionExists("nosuch"));
}

TEST(IniFile, KeepsCommentsUnknownLinesAndOrderWhenValuesChange) {
    IniFile ini;
    ini.parse("; settings\n[A]\nx=1\nodd line\n\n[B]\ny=2\n");
    ini.writeString("a", "X", "5");
    ini.writeString("A", "z", "new");
    ini.writeString("C", "w", "3");
    EXPECT_EQ(ini.text(), "; settings\n[A]\nx=5\nodd line\nz=new\n\n[B]\ny=2\n\n[C]\nw=3\n");
}

TEST(IniFile, DeletesKeysAndSectionsAndListsThem) {
    IniFile ini;
    ini.parse("[A]\nx=1\ny=2\n[B]\nk=v\n[a]\nq=9\n");
    EXPECT_EQ(ini.keys("A"), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(ini.sections(), (std::vector<std::string>{"A", "B"}));
    ini.deleteKey("A", "X");
    EXPECT_FALSE(ini.valueExists("A", "x"));
    ini.eraseSection("A");  // both spellings go
    EXPECT_EQ(ini.text(), "[B]\nk=v\n");
}

TEST(IniFile, SavesAtomicallyAndReloads) {
    fs::path d = freshDir("save");
    IniFile ini((d / "qev.ini").string());
    EXPECT_TRUE(ini.load());  // missing file reads as empty
    ini.writeInteger("compilestatus", "width", 500);
    std::string err;
    ASSERT_TRUE(ini.save(&err)) << err;
    EXPECT_EQ(readAll(d / "qev.ini"), "[compilestatus]\nwidth=500\n");
    for (auto& e : fs::directory_iterator(d)) EXPECT_EQ(e.path().filename(), "qev.ini");  // no temporary left

    IniFile again((d / "qev.ini").string());
    ASSERT_TRUE(again.load());
    EXPECT_EQ(again.readInteger("COMPILESTATUS", "WIDTH", 0), 500);
    fs::remove_all(d);
}

TEST(IniFile, FailedSaveLeavesTheOldFileAndSaysWhy) {
    IniFile ini("/nonexistent-folder/qev.ini");
    ini.writeString("a", "b", "c");
    std::string err;
    EXPECT_FALSE(ini.save(&err));
    EXPECT_NE(err.find("/nonexistent-folder/qev.ini"), std::string::npos);
}

// A settings file of one user reads the installation's defaults while it does not exist, and every
// save goes to the user's file (its folder made), the defaults left as they are.
TEST(IniFile, AUsersFileReadsTheDefaultsUntilItExists) {
    const fs::path folder = freshDir("user");
    const std::string defaults = (folder / "qev-defaults.ini").string();
    std::ofstream(defaults) << "[TVK-USB]\nPORT=TVK-U\n";
    const std::string user = (folder / "home/config/qev.ini").string();
    zul::IniFile first(user, defaults);
    ASSERT_TRUE(first.load());
    EXPECT_EQ(first.readString("TVK-USB", "PORT"), "TVK-U");
    first.writeString("ICDMRU", "Count", "0");
    std::string error;
    ASSERT_TRUE(first.save(&error)) << error;
    EXPECT_EQ(readAll(defaults), "[TVK-USB]\nPORT=TVK-U\n");

    std::ofstream(defaults) << "[TVK-USB]\nPORT=changed\n";
    zul::IniFile again(user, defaults);
    ASSERT_TRUE(again.load());
    EXPECT_EQ(again.readString("TVK-USB", "PORT"), "TVK-U") << "the user's file, once there, is what is read";
    EXPECT_EQ(again.readString("ICDMRU", "Count"), "0");
    fs::remove_all(folder);
}

// Writing one key of qev.ini keeps every other section and key as it was, byte for byte; a value with
// a line break stays one entry (it cannot start a section that would hide the real one).
TEST(IniFile, WritingOneKeyKeepsEveryOtherSectionAndKey) {
    const fs::path d = freshDir("one-key");
    const std::string before = "; qev settings\n[qevform]\ntop=10\nleft=20\n\n[MRU]\ncount=2\nf1=/p/a.c\nf2=/p/b.c\n\n"
                               "[TVK-USB]\nPORT=TVK-U\nTarget Message Text=Targets Supported: %t\n\n[DebugVisibility]\n"
                               "TDebugFormRAM=1\n";
    std::ofstream((d / "qev.ini").string(), std::ios::binary) << before;
    IniFile ini((d / "qev.ini").string());
    ASSERT_TRUE(ini.load());
    ini.writeInteger("qevform", "top", 11);
    ini.writeString("TVK-USB", "Target Message Text", "two\nlines\r\n[qevform]\ntop=99");
    std::string error;
    ASSERT_TRUE(ini.save(&error)) << error;
    std::string expected = before;
    expected.replace(expected.find("top=10"), 6, "top=11");
    const std::string message = "Targets Supported: %t";
    expected.replace(expected.find(message), message.size(), "two lines  [qevform] top=99");
    EXPECT_EQ(readAll(d / "qev.ini"), expected);
    IniFile again((d / "qev.ini").string());
    ASSERT_TRUE(again.load());
    EXPECT_EQ(again.readInteger("qevform", "top", 0), 11);
    EXPECT_EQ(again.sections(), (std::vector<std::string>{"qevform", "MRU", "TVK-USB", "DebugVisibility"}));
    fs::remove_all(d);
}

// A settings file that is there but cannot be read is never written over with the few keys a writer
// set: the save fails and says why, and the file keeps its settings.
TEST(IniFile, AFileThatCouldNotBeReadIsNotWrittenOver) {
    const fs::path d = freshDir("unread");
    const std::string settings = "[qevform]\ntop=10\n[MRU]\ncount=0\n";
    const fs::path file = d / "qev.ini";
    std::ofstream(file.string()) << settings;
    fs::permissions(file, fs::perms::none);
    IniFile ini(file.string());
    bool loaded = true;
    if (geteuid() != 0) {
        loaded = ini.load();
    } else if (seteuid(65534) == 0) {
        // root reads any file: read it as another user, as the owner of the settings would
        loaded = ini.load();
        ASSERT_EQ(seteuid(0), 0);
    } else {
        GTEST_SKIP() << "root may not act as another user here";
    }
    EXPECT_FALSE(loaded);
    ini.writeInteger("qevform", "top", 11);
    std::string error;
    EXPECT_FALSE(ini.save(&error));
    EXPECT_EQ(error, "cannot read " + file.string() + ": not written, so that the settings in it are kept");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(readAll(file), settings);

    // a folder where the file should be is no settings file either
    fs::remove(file);
    fs::create_directory(file);
    IniFile folder(file.string());
    EXPECT_FALSE(folder.load());
    folder.writeInteger("qevform", "top", 11);
    EXPECT_FALSE(folder.save(&error));
    EXPECT_TRUE(fs::is_directory(file));
    fs::remove_all(d);
}
