// The line compare: the output's form, the options, random pairs against `diff --minimal`, and
// compiler listings of one program built at two addresses.
#include "FileCompare.h"
#include "LineDiff.h"

#include "TempFolder.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <regex>
#include <sstream>

namespace zul {
namespace {

using testing::readFile;
using testing::TempFolder;

class FileCompareTest : public ::testing::Test {
protected:
    // The output of comparing two texts, without its "Comparing" line.
    std::string compare(const std::string& one, const std::string& two, CompareOptions options = {}) {
        const std::string a = folder.writeFile("one.txt", one), b = folder.writeFile("two.txt", two);
        result = CompareFiles(a, b, folder / "compare.$$$", options);
        const std::string text = readFile(folder / "compare.$$$");
        const std::string first = "Comparing " + a + " and " + b + "\n";
        EXPECT_EQ(text.substr(0, first.size()), first);
        return text.substr(std::min(first.size(), text.size()));
    }

    TempFolder folder;
    CompareResult result;
};

TEST_F(FileCompareTest, OutputMarksDeletedAndInsertedLines) {
    EXPECT_EQ(compare("a\nb\nc\n", "a\nb\nc\n"), "  a\n  b\n  c\n");
    EXPECT_EQ(compare("", "x\ny\nz\n"), "I !> x\nI !> y\nI !> z\n");
    EXPECT_EQ(compare("a\nonly\nb\n", "a\nb\n"), "  a\nD <! only\n  b\n");
    EXPECT_EQ(compare("a\nold\nb\n", "a\nnew\nb\n"), "  a\nD <! old\nI !> new\n  b\n");
    EXPECT_EQ(compare("a\r\nb\r\n", "a\nb\nc"), "  a\n  b\nI !> c\n");  // line ends of either kind
    EXPECT_EQ(result.deleted, 0u);
    EXPECT_EQ(result.inserted, 1u);
    EXPECT_TRUE(result.written);
}

TEST_F(FileCompareTest, EqualHashesAreNoEqualLines) {
    ASSERT_EQ(CompareLineHash("AC"), CompareLineHash("CB"));
    EXPECT_EQ(compare("x\nAC\n", "x\nCB\n"), "  x\nD <! AC\nI !> CB\n");
}

TEST_F(FileCompareTest, IgnoreCaseAndMovlb) {
    EXPECT_EQ(compare("Movlw 5\nx\n", "MOVLW 5\nX\n", {.ignoreCase = true}), "  Movlw 5\n  x\n");
    EXPECT_EQ(compare("Movlw 5\n", "MOVLW 5\n"), "D <! Movlw 5\nI !> MOVLW 5\n");
    // MOVLB lines take no part: not compared, not written
    EXPECT_EQ(compare("a\nMOVLB 1\nb\n", "a\nb\nMOVLB 2\n", {.ignoreMovlb = true}), "  a\n  b\n");
}

TEST_F(FileCompareTest, ListingModeNeedsTwoListings) {
    const std::string text = folder.writeFile("one.txt", "plain text here\n"),
                      zul = folder.writeFile("two.lst", "ZUL listing\n");
    result = CompareFiles(text, zul, folder / "compare.$$$", {.romAddresses = true});
    EXPECT_EQ(readFile(folder / "compare.$$$"), "Files are not list file\n");
    EXPECT_EQ(result.error, "Error! One of the file is not a compatible list file.");
    EXPECT_TRUE(result.written);
    const std::string empty = folder.writeFile("empty.lst", "");
    EXPECT_FALSE(CompareFiles(empty, empty, folder / "compare.$$$", {.ramAddresses = true}).error.empty());
}

TEST(FileCompareNormalise, ListingColumns) {
    const CompareOptions rom{.romAddresses = true};
    // ZUL listing: the address before the first blank, and the target of a branch
    EXPECT_EQ(NormaliseCompareLine("0012:  MOVLW  05", rom, ListingDialect::Zul), "MOVLW  05");
    EXPECT_EQ(NormaliseCompareLine("00A4:  GOTO   0B2", rom, ListingDialect::Zul), "GOTO");
    EXPECT_EQ(NormaliseCompareLine("01A4:  CALL   0B2", rom, ListingDialect::Zul), "CALL");
    EXPECT_EQ(NormaliseCompareLine(".................... x = 1;", rom, ListingDialect::Zul),
              ".................... x = 1;");
    // MPASM and other PIC listings: the columns after a leading hexadecimal number
    EXPECT_EQ(NormaliseCompareLine("0004   3005           0012 movlw 5", rom, ListingDialect::Mpasm), " movlw 5");
    EXPECT_EQ(NormaliseCompareLine("0004 3005 movlw 5 ; a comment long", rom, ListingDialect::Pic), "a comment long");
    // lines shorter than what a step reads are left alone and never read past their end
    for (const char* line : {"", "0:", "0012:", "0012: F", "0012: FF", "ABCD", "1 F"})
        for (auto dialect : {ListingDialect::Zul, ListingDialect::Mpasm, ListingDialect::Pic})
            for (const CompareOptions& options :
                 {CompareOptions{.ramAddresses = true, .romAddresses = true}, CompareOptions{.ramAddresses = true}})
                NormaliseCompareLine(line, options, dialect);
    // RAM addresses: the register operand after an F in the operand columns
    EXPECT_EQ(
        NormaliseCompareLine("0012:  MOVWF  25", {.ramAddresses = true, .romAddresses = true}, ListingDialect::Zul),
        "MOVWF  ");
    EXPECT_EQ(NormaliseCompareLine("0012:  MOVWF  25", rom, ListingDialect::Zul), "MOVWF  25");
    EXPECT_EQ(CompareLineHash(""), 256u);
    EXPECT_EQ(CompareLineHash("AB"), 256u + 1 * 256 * 'A' + 2 * 256 * 'B');
}

// The edit script applied to A gives B; D and I counts are the shortest there are.
std::vector<int> apply(const std::vector<int>& a, const std::vector<int>& b, const std::vector<EditEntry>& script) {
    std::vector<int> result;
    size_t next = 1;
    for (const EditEntry& e : script) {
        const size_t upTo = e.kind == EditEntry::Delete ? e.a - 1 : e.a;
        for (; next <= upTo; ++next) result.push_back(a[next - 1]);
        if (e.kind == EditEntry::Delete)
            next = e.a + 1;
        else
            result.push_back(b[e.b - 1]);
    }
    for (; next <= a.size(); ++next) result.push_back(a[next - 1]);
    return result;
}

size_t lcsLength(const std::vector<int>& a, const std::vector<int>& b) {
    std::vector<size_t> row(b.size() + 1, 0), previous(b.size() + 1, 0);
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j)
            row[j] = a[i - 1] == b[j - 1] ? previous[j - 1] + 1 : std::max(previous[j], row[j - 1]);
        std::swap(row, previous);
    }
    return previous[b.size()];
}

TEST(LineDiff, ShortestScriptsOfSmallRandomArrays) {
    std::mt19937 random(37);
    for (int round = 0; round < 3000; ++round) {
        std::vector<int> a(random() % 12), b(random() % 12);
        const int alphabet = 1 + int(random() % 4);
        for (int& x : a) x = int(random() % unsigned(alphabet));
        for (int& x : b) x = int(random() % unsigned(alphabet));
        const auto script = IntArrayDiff(a, b);
        ASSERT_EQ(apply(a, b, script), b);
        ASSERT_EQ(script.size(), a.size() + b.size() - 2 * lcsLength(a, b));
    }
}

// The matched pairs of a list of runs, checked to ascend and to pair equal keys.
std::vector<std::pair<size_t, size_t>> matchedPairs(const std::vector<CommonRun>& runs, const std::vector<int>& a,
                                                    const std::vector<int>& b) {
    std::vector<std::pair<size_t, size_t>> pairs;
    for (const CommonRun& run : runs)
        for (size_t k = 0; k < run.length; ++k) {
            const size_t x = run.a + k, y = run.b + k;
            EXPECT_TRUE(x >= 1 && x <= a.size() && y >= 1 && y <= b.size() && a[x - 1] == b[y - 1]);
            if (!pairs.empty()) {
                EXPECT_TRUE(x > pairs.back().first && y > pairs.back().second);
            }
            pairs.emplace_back(x, y);
        }
    return pairs;
}

// Lines without a partner in the other array are set aside before the search: the common lines
// found are as many as the longest common subsequence has, with keys drawn from small alphabets
// (most lines have partners) and from large ones (most have none).
TEST(LineDiff, SettingAsideLinesWithoutPartnerKeepsTheScriptShortest) {
    std::mt19937 random(91);
    for (int round = 0; round < 2000; ++round) {
        std::vector<int> a(random() % 40), b(random() % 40);
        const unsigned alphabet = 1 + random() % (round % 2 ? 6 : 60);
        for (int& x : a) x = int(random() % alphabet);
        for (int& x : b) x = int(random() % alphabet) - (round % 3 == 0 ? 1000000 : 0);  // keys far apart
        ASSERT_EQ(matchedPairs(SetAsideCommonRuns(a, b), a, b).size(), lcsLength(a, b)) << round;
    }
}

// Two 6,000-line arrays that share a fifth of their lines: CommonRuns sets the others aside, and
// finds a script as short as the search over the whole arrays.
TEST(LineDiff, LongArraysOfMostlyUnmatchedLinesGiveAsShortAScript) {
    std::mt19937 random(5);
    std::vector<int> a, b;
    for (int i = 0; i < 6000; ++i) {
        const bool common = random() % 5 == 0;
        a.push_back(common ? int(random() % 50) : 1000 + i);
        b.push_back(common ? a.back() : 100000 + i);
    }
    const auto setAside = matchedPairs(CommonRuns(a, b), a, b);
    const auto whole = matchedPairs(SearchCommonRuns(a, b), a, b);
    EXPECT_EQ(setAside.size(), whole.size());
    const auto script = IntArrayDiff(a, b);
    EXPECT_EQ(apply(a, b, script), b);
    EXPECT_EQ(script.size(), a.size() + b.size() - 2 * whole.size());
}

TEST_F(FileCompareTest, RandomPairsAgreeWithDiffMinimal) {
    std::mt19937 random(4711);
    const char* const words[] = {"alpha", "beta", "gamma", "delta", "  x = 1;", "}", "{", "return 0;"};
    for (int round = 0; round < 40; ++round) {
        std::string one, two;
        const size_t n = random() % 300, m = random() % 300;
        for (size_t i = 0; i < n; ++i) one += std::string(words[random() % 8]) + "\n";
        // file 2 is file 1 edited in a few places, or unrelated
        if (round % 4 == 0) {
            for (size_t i = 0; i < m; ++i) two += std::string(words[random() % 8]) + "\n";
        } else {
            std::istringstream lines(one);
            for (std::string line; std::getline(lines, line);) {
                const unsigned dice = random() % 20;
                if (dice == 0) continue;
                if (dice == 1) two += std::string(words[random() % 8]) + "\n";
                two += line + "\n";
            }
        }
        const std::string output = compare(one, two);
        // file 2 from the output; file 1 from its kept and deleted lines
        std::string rebuilt2, rebuilt1;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("  ", 0) == 0 || line.rfind("D <! ", 0) == 0)
                rebuilt1 += line.substr(line[0] == ' ' ? 2 : 5) + "\n";
            if (line.rfind("  ", 0) == 0 || line.rfind("I !> ", 0) == 0)
                rebuilt2 += line.substr(line[0] == ' ' ? 2 : 5) + "\n";
        }
        ASSERT_EQ(rebuilt1, one);
        ASSERT_EQ(rebuilt2, two);

        const testing::ToolRun diff = testing::runTool({"diff", "--minimal", "one.txt", "two.txt"}, folder.path(),
                                                       std::chrono::milliseconds(60000));
        size_t deleted = 0, inserted = 0;
        std::istringstream diffLines(diff.output);
        for (std::string line; std::getline(diffLines, line);) {
            deleted += line.rfind("< ", 0) == 0;
            inserted += line.rfind("> ", 0) == 0;
        }
        EXPECT_EQ(result.deleted, deleted) << round;
        EXPECT_EQ(result.inserted, inserted) << round;
    }
}

// One program built twice by zulc, a function placed by #org at 0x1000 and at 0x1400: with ROM
// addresses ignored every code line compares equal, only the #org line and the header differ.
TEST_F(FileCompareTest, ListingsOfOneProgramMovedByAnOrgCompareEqual) {
    const std::string program = "#device PIC18F452\nint a, b;\n#org ORG\nint twice(int v) { return v + v; }\n"
                                "void main(void) { a = twice(3); b = a + 1; while (1) {} }\n";
    for (const auto& [name, org] :
         {std::pair<const char*, const char*>{"one", "0x1000, 0x10FF"}, {"two", "0x1400, 0x14FF"}}) {
        const std::string source = std::string(name) + ".c";
        folder.writeFile(source, std::regex_replace(program, std::regex("ORG"), org));
        const testing::ToolRun zulc = testing::runTool({std::string(ZUL_STAGE_DIR) + "/zulc/zulc", "+FH", source},
                                                       folder.path(), std::chrono::milliseconds(60000));
        ASSERT_EQ(zulc.exitStatus, 0) << zulc.output;
    }
    const auto changes = [&](CompareOptions options) {
        CompareFiles(folder / "one.lst", folder / "two.lst", folder / "compare.$$$", options);
        std::vector<std::string> lines;
        std::istringstream output(readFile(folder / "compare.$$$"));
        for (std::string line; std::getline(output, line);)
            if (line.rfind("D <! ", 0) == 0 || line.rfind("I !> ", 0) == 0) lines.push_back(line.substr(5));
        return lines;
    };
    const std::regex codeLine("^[0-9A-F]{4}:  .*");
    const auto codeLines = [&](const std::vector<std::string>& lines) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return std::regex_match(l, codeLine); });
    };
    EXPECT_GT(codeLines(changes({})), 0);
    const std::vector<std::string> moved = changes({.romAddresses = true});
    EXPECT_EQ(codeLines(moved), 0);
    EXPECT_LE(moved.size(), 8u);  // file name, free fragment and the #org line, in each file
}

TEST_F(FileCompareTest, FilesThatCannotBeReadOrWritten) {
    const std::string one = folder.writeFile("one.txt", "a\n");
    CompareResult r = CompareFiles(folder / "none.txt", one, folder / "compare.$$$", {});
    EXPECT_EQ(r.error, folder / "none.txt" + ": Error reading the file");
    EXPECT_FALSE(r.written);
    EXPECT_FALSE(testing::fileExists(folder / "compare.$$$"));
    r = CompareFiles(one, one, folder / "no/folder/compare.$$$", {});
    EXPECT_EQ(r.error, folder / "no/folder/compare.$$$" + ": Error creating the file");
    EXPECT_FALSE(r.written);
}

}  // namespace
}  // namespace zul
