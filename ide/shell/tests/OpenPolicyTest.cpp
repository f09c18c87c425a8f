/*
 * Checks the rules that decide how a file is opened and what a project remembers, using small real
 * files in a temporary folder. A path is routed by its extension first; where that says nothing,
 * the leading bytes decide between text and hex, and the open type picked in the dialog can
 * override both. Further tests cover the helpers around this choice: file identity and time
 * stamps, the search through include folders, and the entries written to a project file. Each test
 * has its own folder, but inside a test later checks often build on files and permissions set
 * earlier.
 */
#include "IniFile.h"
#include "OpenPolicy.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace zul;
using namespace zul::testing;

TEST(OpenPolicy, TheExtensionChoosesTheWayToOpen) {
    TempFolder folder;
    struct Case {
        const char* name;
        const char* content;
        OpenRoute route;
    };
    // The letter case of the extension is ignored, as "A.H" and "a.HEX" show. Content matters for
    // the rows with an unknown or no extension: valid UTF-8 goes to the text editor, while the
    // stray bytes 0x90 and 0xFF send image.bin to the hex viewer.
    const Case cases[] = {
        {"a.c", "", OpenRoute::SourceFile},
        {"A.H", "", OpenRoute::SourceFile},
        {"a.lst", "", OpenRoute::ListFile},
        {"a.HEX", "", OpenRoute::ReadOnly},
        {"a.sym", "", OpenRoute::ReadOnly},
        {"a.tre", "", OpenRoute::CallTree},
        {"out.$$$", "x", OpenRoute::DiffView},
        {"a.cod", "", OpenRoute::CodDump},
        {"a.cof", "", OpenRoute::CoffDump},
        {"a.o", "", OpenRoute::CoffDump},
        {"a.pjt", "", OpenRoute::Project},
        {"notes.txt", "plain\n", OpenRoute::TextEditor},
        {"image.bin", "\x01\x02\x90\xff", OpenRoute::HexViewer},
        {"utf8.txt", "gr\xc3\xbc\xc3\x9f dich \xe2\x82\xac\n", OpenRoute::TextEditor},
        {"noext", "text", OpenRoute::TextEditor},
    };
    for (const auto& c : cases) EXPECT_EQ(RouteByType(folder.writeFile(c.name, c.content)), c.route) << c.name;
    EXPECT_EQ(RouteByType(""), OpenRoute::Nothing);
    // The dot belongs to the folder, so the file has no extension. Searching the whole path for
    // the last dot would give "B/C".
    EXPECT_EQ(GetFileExtUpper("/a.b/c"), "");
    EXPECT_EQ(GetFileExtUpper("/a/x.Lst"), "LST");

    // Open types of the open dialog; type 0 looks at the content.
    const std::string compare = folder.writeFile("compare.$$$", "Comparing a.c and b.c\n");
    // The length 5 is given because the text holds a zero byte; built from the bare literal, the
    // string would end after "ab" and count as text.
    const std::string binary = folder.writeFile("x.dat", std::string("ab\0cd", 5));
    EXPECT_EQ(RouteForOpenType(compare, kOpenByContent), OpenRoute::DiffView);
    EXPECT_EQ(RouteForOpenType(binary, kOpenByContent), OpenRoute::HexViewer);
    // A type chosen by the user beats the content: the same binary file goes to the text editor,
    // to the read-only view or to the project, without a look at its bytes.
    EXPECT_EQ(RouteForOpenType(binary, kOpenText), OpenRoute::TextEditor);
    EXPECT_EQ(RouteForOpenType(binary, kOpenReadOnly), OpenRoute::ReadOnly);
    EXPECT_EQ(RouteForOpenType(binary, kOpenProject), OpenRoute::Project);
}

TEST(OpenPolicy, FilterIndexOfTheOpenDialog) {
    struct Case {
        const char* path;
        int index;
    };
    // Filters count from 1, and 0 means that none fits. The extension is looked up as a piece of
    // the filter text, so "x.t" finds entry 2. A dot in a folder name, as in "dir.d/x", is no
    // extension.
    const Case cases[] = {
        {"x.hex", 2}, {"x.o", 5}, {"x.t", 2},  // "*.T" is inside "*.TRE"
        {"x.bin", 0}, {"X.C", 1}, {"dir.d/x", 0}, {"x.pjt", 6}, {"x.txt", 3}, {"x.cod", 4}, {"x.out", 5},
    };
    for (const auto& c : cases) EXPECT_EQ(FilterIndexForFile(c.path, kOpenDialogFilter), c.index) << c.path;
}

TEST(OpenPolicy, BinaryAndDiffFilesByTheirFirstBytes) {
    TempFolder folder;
    struct Case {
        const char* name;
        // A std::string, since some rows hold a zero byte that a char pointer would take for the
        // end.
        std::string bytes;
        bool binary;
    };
    // Only the first 1024 bytes are examined. "cut" is 1023 + 1 bytes long, so 0xE2, which opens a
    // three-byte sequence, is the last byte of the sample and is forgiven. "late" has its zero
    // byte at offset 1024, the first one outside.
    const Case cases[] = {
        {"ascii", "int main(void) {}\n", false},
        {"utf8", "// \xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\n", false},  // valid UTF-8 is text
        {"zero", std::string("a\0b", 3), true},
        {"latin1", "caf\xe9\n", true},  // a lone 0xE9 is no UTF-8
        {"overlong", "\xc0\xaf", true},
        {"cut", std::string(1023, 'a') + "\xe2", false},                 // a sequence cut by the 1024-byte sample
        {"late", std::string(1024, 'a') + std::string(1, '\0'), false},  // past the sample
    };
    for (const auto& c : cases) EXPECT_EQ(IsBinaryFile(folder.writeFile(c.name, c.bytes)), c.binary) << c.name;
    EXPECT_FALSE(IsBinaryFile(folder / "missing"));

    // The mark "Comparing " with its blank is 10 bytes long, and the extension has to be $$$ as
    // well: neither the content nor the name is enough alone.
    EXPECT_TRUE(IsDiffFile(folder.writeFile("a.$$$", "Comparing x")));
    EXPECT_FALSE(IsDiffFile(folder.writeFile("b.$$$", "Comparing")));  // fewer than 10 bytes
    EXPECT_FALSE(IsDiffFile(folder.writeFile("c.txt", "Comparing files")));
    EXPECT_FALSE(IsDiffFile(folder / "gone.$$$"));
}

TEST(OpenPolicy, ReadOnlySameFileAndStamps) {
    TempFolder folder;
    const std::string file = folder.writeFile("a.c", "x");
    EXPECT_FALSE(IsReadOnlyFile(file));
    // permissions() replaces the whole mode by default, so naming the two read bits takes the
    // write bits away.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    EXPECT_TRUE(IsReadOnlyFile(file));  // no write bit: read-only also for root

    // Files are compared by what the paths lead to, not by their text, so a link equals its
    // target. A missing file equals nothing.
    std::filesystem::create_symlink(file, folder / "link.c");
    EXPECT_TRUE(SameFile(folder / "link.c", file));
    EXPECT_FALSE(SameFile(folder.writeFile("A.c", "y"), file));  // another file, whatever its case
    EXPECT_FALSE(SameFile(folder / "missing.c", file));

    EXPECT_EQ(FileStamp(folder / "missing.c"), -1);
    const int64_t before = FileStamp(file);
    // The time is moved by hand, so the test need not sleep; two whole seconds show even in a
    // stamp that counts seconds.
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(2));
    EXPECT_GT(FileStamp(file), before);
}

TEST(OpenPolicy, SourceFilesAreLookedForInTheCurrentAndIncludeFolders) {
    TempFolder folder;
    const std::string devices = folder.makeFolder("devices");
    const std::string drivers = folder.makeFolder("drivers");
    const std::string header = folder.writeFile("drivers/16F877.h", "");
    // "drivers" has no closing slash, so the search must add one. The empty entry after the last
    // semicolon is not tried: for the missing lcd.c below, the last path tried is still the one in
    // drivers.
    const std::string includes = devices + ";" + folder.path() + "drivers;";
    EXPECT_EQ(FindSourceFile("16F877.h", true, folder / "src", includes), header);
    // With false there is no search and the name comes back as it was given.
    EXPECT_EQ(FindSourceFile("16F877.h", false, folder / "src", includes), "16F877.h");
    EXPECT_EQ(FindSourceFile("lcd.c", true, folder.path(), includes), folder / "drivers/lcd.c");  // the last tried
    folder.writeFile("src/16F877.h", "");
    // The same call found the header in drivers before; now the copy in the current folder wins,
    // because that folder is tried first.
    EXPECT_EQ(FindSourceFile("16F877.h", true, folder / "src", includes), folder / "src/16F877.h");
    // Backslashes in an include name are turned into slashes before the path is built.
    EXPECT_EQ(FindSourceFile("drivers\\16F877.h", true, folder.path(), ""), folder / "drivers/16F877.h");
    EXPECT_EQ(WithSourceExtension("/a.b/new"), "/a.b/new.c");
    EXPECT_EQ(WithSourceExtension("/a/new.h"), "/a/new.h");
}

TEST(OpenPolicy, TheProjectKeepsItsOpenFilesEndedByAnEmptyKey) {
    TempFolder folder;
    const std::string project = folder.writeFile("blink.pjt", "[PROJECT]\nProcessor=0x7F70\n");
    ASSERT_TRUE(SaveOpenFileList(project, {"/a/blink.c", "/a/lcd.c", "/a/blink.lst"}));
    IniFile written(project);
    ASSERT_TRUE(written.load());
    EXPECT_EQ(written.readString("Opened Files", "3"), "/a/blink.lst");
    // Asked separately because readString gives "" both for an empty key and for a missing one.
    EXPECT_TRUE(written.valueExists("Opened Files", "4"));
    EXPECT_EQ(written.readString("Opened Files", "4"), "");
    EXPECT_EQ(written.readString("PROJECT", "Processor"), "0x7F70");
    EXPECT_EQ(LoadOpenFileList(project), (std::vector<std::string>{"/a/blink.c", "/a/lcd.c", "/a/blink.lst"}));
    // A shorter list ends at its own empty key.
    ASSERT_TRUE(SaveOpenFileList(project, {"/a/main.c"}));
    EXPECT_EQ(LoadOpenFileList(project), std::vector<std::string>{"/a/main.c"});
    // Without a project file nothing is written.
    EXPECT_TRUE(SaveOpenFileList(folder / "none.pjt", {"/a/x.c"}));
    EXPECT_FALSE(FileExists(folder / "none.pjt"));
    EXPECT_TRUE(LoadOpenFileList(folder / "none.pjt").empty());
}

TEST(OpenPolicy, TheCompiledPartIsRecordedInTheProject) {
    TempFolder folder;
    const std::string project =
        folder.writeFile("blink.pjt", "[PROJECT]\nProcessor=0x7F70\n[Target Data]\nFileList=blink.c\n");
    ASSERT_TRUE(WriteProjectProcessor(project, 0x452F));
    // The whole text is compared, so the other section and the order of the lines must survive the
    // change.
    EXPECT_EQ(readFile(project), "[PROJECT]\nProcessor=0x452F\n[Target Data]\nFileList=blink.c\n");
    // Unlike the list of open files, the processor is written even if the project file does not
    // exist yet. The number is padded to four digits: 0x0A becomes 0x000A.
    ASSERT_TRUE(WriteProjectProcessor(folder / "new.pjt", 0x0A));
    EXPECT_EQ(readFile(folder / "new.pjt"), "[PROJECT]\nProcessor=0x000A\n");
}
