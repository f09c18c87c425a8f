// Finding a text in files: lines and columns, case, folders with and without subfolders, link
// loops, unreadable files, open editors' text, and the history.
#include "FileSearch.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

using namespace zul;
using namespace zul::testing;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

std::vector<std::string> Lines(const FileSearch& search) {
    std::vector<std::string> lines;
    for (const FileSearchResult& r : search.results()) lines.push_back(r.text.toStdString());
    return lines;
}

TEST(FileSearch, OneResultPerLineWithTheFirstColumnAndTabsCountedAsOne) {
    TempFolder folder;
    // The four lines cover a CR LF ending, a leading tab, a line without a hit and a last line
    // with no line end.
    const std::string path = folder.writeFile("a.c", "INT x; int y;\r\n\tint z;\nnone\nint");
    FileSearch ignoring(QStringLiteral("int"), true, {});
    ignoring.SearchFile(Q(path));
    EXPECT_EQ(Lines(ignoring), (std::vector<std::string>{
                                   "... \"" + path + "\" Line 1(1,4): INT x; int y;",
                                   "... \"" + path + "\" Line 2(2,5): \tint z;",
                                   "... \"" + path + "\" Line 4(1,4): int",
                               }));
    // With case respected, INT is passed over. Seven characters stand before the lower-case int,
    // so the hit is (8,11).
    FileSearch matching(QStringLiteral("int"), false, {});
    matching.SearchFile(Q(path));
    ASSERT_EQ(matching.results().size(), 3u);
    EXPECT_EQ(matching.results()[0].text.toStdString(), "... \"" + path + "\" Line 1(8,11): INT x; int y;");
    EXPECT_EQ(matching.results()[0].file.toStdString(), path);
}

TEST(FileSearch, AnOpenEditorIsSearchedFromItsTextAndNothingIsWritten) {
    TempFolder folder;
    const std::string path = folder.writeFile("open.c", "old text\n");
    // A returned text is searched in place of the file, and nullopt sends the search to the disk.
    // The file holds no "new", so a hit can only come from the editor's text.
    FileSearch search(QStringLiteral("new"), true, [&](const QString& file) -> std::optional<QString> {
        if (file.toStdString() == path) return QStringLiteral("a new line\n");
        return std::nullopt;
    });
    search.SearchFile(Q(path));
    EXPECT_EQ(Lines(search), std::vector<std::string>{"... \"" + path + "\" Line 1(3,6): a new line"});
    EXPECT_EQ(readFile(path), "old text\n");
}

TEST(FileSearch, FoldersWithLinkLoopsAndUnreadableFilesEnd) {
    TempFolder folder;
    const std::string tree = folder.makeFolder("tree");
    folder.writeFile("tree/a.c", "INT x; int y;\n");
    folder.writeFile("tree/.hidden", "int hidden;\n");
    folder.makeFolder("tree/sub");
    folder.writeFile("tree/sub/b.h", "int b;\n");
    // The link leads back to the top of the tree, so a search that followed it would keep
    // descending into the same folders.
    std::filesystem::create_directory_symlink(tree, tree + "sub/loop");
    std::filesystem::create_symlink(tree + "nothing", tree + "dangling");
    const std::string locked = folder.writeFile("tree/locked.c", "int locked;\n");
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    // A test run as root reads the file all the same.
    std::FILE* f = std::fopen(locked.c_str(), "r");
    // Permissions do not stop root from reading, so the expected list of unreadable files depends
    // on this probe.
    const bool rootReads = f != nullptr;
    if (f) std::fclose(f);

    FileSearch flat(QStringLiteral("int"), true, {});
    // The result tells whether the folder could be searched. Files that could not be read do not
    // make it false; they are collected in unreadableFiles().
    EXPECT_TRUE(flat.SearchDirectory(Q(tree), false));
    FileSearch deep(QStringLiteral("int"), true, {});
    EXPECT_TRUE(deep.SearchDirectory(Q(tree), true));
    const auto count = [](const FileSearch& s, const std::string& name) {
        return std::count_if(s.results().begin(), s.results().end(),
                             [&](const FileSearchResult& r) { return r.file.toStdString() == name; });
    };
    EXPECT_EQ(count(flat, tree + "a.c"), 1);
    // Names that start with a dot are searched like the others.
    EXPECT_EQ(count(flat, tree + ".hidden"), 1);
    EXPECT_EQ(count(flat, tree + "sub/b.h"), 0);
    EXPECT_EQ(count(deep, tree + "sub/b.h"), 1);
    EXPECT_EQ(count(deep, tree + "a.c"), 1);  // the loop is not followed
    // The link is reported under its own name, not under that of its missing target. The lists are
    // compared in order, so the dangling link has to come before locked.c.
    QStringList expected{Q(tree + "dangling")};
    if (!rootReads) expected << Q(locked);
    EXPECT_EQ(deep.unreadableFiles(), expected);
    // The permissions are given back before the temporary folder goes out of scope.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}

TEST(FileSearch, MissingFoldersAreReported) {
    TempFolder folder;
    FileSearch search(QStringLiteral("x"), true, {});
    EXPECT_FALSE(search.SearchDirectory(Q(folder / "none/"), true));
    EXPECT_FALSE(search.SearchDirectory(QString(), true));
    // A folder that exists but has nothing in it is still a success, so true does not mean that
    // something was found.
    EXPECT_TRUE(search.SearchDirectory(Q(folder.path()), true));
}

TEST(FindHistory, NewTextOnTopTenKeptExistingStays) {
    std::vector<std::string> history;
    // Each text goes to the front, so t9 ends up first and t0 last, and the list is exactly full.
    for (int i = 0; i < 10; ++i) UpdateFindHistory(history, "t" + std::to_string(i));
    EXPECT_EQ(history.front(), "t9");
    EXPECT_EQ(history.back(), "t0");
    // The eleventh text pushes out t0, the oldest, which leaves t1 at the end.
    UpdateFindHistory(history, "t10");
    EXPECT_EQ(history.size(), 10u);
    EXPECT_EQ(history.front(), "t10");
    EXPECT_EQ(history.back(), "t1");
    // t5 is already in the list, so it is neither moved to the front nor added a second time.
    UpdateFindHistory(history, "t5");
    EXPECT_EQ(history.front(), "t10");
    EXPECT_EQ(history.size(), 10u);
}

}  // namespace
