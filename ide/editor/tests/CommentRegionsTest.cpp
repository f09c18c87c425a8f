#include "CommentRegions.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace zul;
using zul::testing::RegionsText;

namespace {

std::vector<CommentRegion> scan(const char* text) {
    return ScanCommentRegions(StringLines::fromText(QString::fromUtf8(text)));
}

}  // namespace

TEST(CommentRegions, FullScanFindsBlockCommentsOutsideStringsAndLineComments) {
    struct Case {
        const char* text;
        std::vector<CommentRegion> regions;
    };
    const Case cases[] = {
        // A closed comment, code, an unclosed one that ends on the last line at its length + 2.
        {"/* a */ x; /* b\n y;\n z;", {{1, 1, 1, 7}, {1, 12, 3, 5}}},
        {"x = \"/*\"; y;", {}},
        {"a; // c /* d\nb;", {}},
        {"a /* b */ c /* d */", {{1, 3, 1, 9}, {1, 13, 1, 19}}},
        {"/*/ x */", {{1, 1, 1, 8}}},
        {"/* a\n\n b */ c", {{1, 1, 3, 5}}},
        {"s = \"a\\\"/*\"; /**/", {{1, 14, 1, 17}}},  // an escaped quote keeps the string open
        {"c = '\"'; /* x */", {{1, 10, 1, 16}}},      // a quote between single quotes starts no string
        {"c = '\\''; /* x */", {{1, 11, 1, 17}}},
        {"don't /* x */", {{1, 7, 1, 13}}},  // a lone apostrophe is no character literal
        {"x = \"//\"; /* y */", {{1, 11, 1, 17}}},
        {"/* a */ // b /* c", {{1, 1, 1, 7}}},
        {"", {}},
        {"/*", {{1, 1, 1, 4}}},
    };
    for (const Case& c : cases) EXPECT_EQ(RegionsText(scan(c.text)), RegionsText(c.regions)) << c.text;
}

TEST(CommentRegions, RegionsOnALineComeFromTheListInColumnRanges) {
    const StringLines text = StringLines::fromText("a /* b */ c /* d\ne\nf */ g");
    CommentRegions regions;
    regions.rescanAll(text);
    EXPECT_EQ(regions.regionsOnLine(1, 16), (std::vector<ColumnRange>{{3, 9}, {13, 16}}));
    EXPECT_EQ(regions.regionsOnLine(2, 1), (std::vector<ColumnRange>{{1, 1}}));
    EXPECT_EQ(regions.regionsOnLine(3, 6), (std::vector<ColumnRange>{{1, 4}}));
    EXPECT_TRUE(regions.regionsOnLine(4, 0).empty());
    // Out of order (as after a jump), then in order again.
    EXPECT_EQ(regions.regionsOnLine(1, 16).size(), 2u);
    EXPECT_TRUE(regions.inCommentAtLineEnd(1));
    EXPECT_TRUE(regions.inCommentAtLineEnd(2));
    EXPECT_FALSE(regions.inCommentAtLineEnd(3));
    ASSERT_NE(regions.firstRegionOnLine(2), nullptr);
    EXPECT_EQ(regions.firstRegionOnLine(2)->startLine, 1);
}

namespace {

// Applies one edit to a text model as the document would, and tells the regions which lines
// changed, the way the editor does from the document's change notice.
struct EditModel {
    QString text;
    CommentRegions regions;

    StringLines lines() const { return StringLines::fromText(text); }
    static int lineOf(const QString& t, int position) { return int(t.left(position).count(u'\n')) + 1; }

    void edit(int position, int removed, const QString& added) {
        const int oldLines = int(text.count(u'\n')) + 1;
        text.replace(position, removed, added);
        const StringLines now = lines();
        regions.linesChanged(now, lineOf(text, position), lineOf(text, position + int(added.size())),
                             now.lineCount() - oldLines);
    }
};

}  // namespace

TEST(CommentRegions, RandomEditsLeaveTheListEqualToAFullRescan) {
    // C text rich in the characters that open and close comments and strings.
    const QString alphabet = QStringLiteral("//**\"\"\n\n\n'\\ a;(){}");
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        auto pick = [&](int n) { return int(random() % unsigned(n)); };
        auto randomText = [&](int length) {
            QString s;
            for (int i = 0; i < length; ++i) s += alphabet[pick(int(alphabet.size()))];
            return s;
        };
        EditModel model;
        model.text = randomText(120);
        model.regions.rescanAll(model.lines());
        for (int step = 0; step < 300; ++step) {
            const int size = int(model.text.size());
            const int position = pick(size + 1);
            const int removed = pick(4) == 0 ? pick(std::min(12, size - position) + 1) : 0;
            const QString added = pick(3) == 0 ? QString() : randomText(1 + pick(6));
            model.edit(position, removed, added);
            const auto expected = ScanCommentRegions(model.lines());
            ASSERT_EQ(RegionsText(model.regions.regions()), RegionsText(expected))
                << "seed " << seed << " step " << step << " text:\n"
                << model.text.toStdString();
        }
    }
}

TEST(CommentRegions, TypingACommentStartMakesARegionToTheEndAndDeletingItRemovesIt) {
    EditModel model;
    model.text = QStringLiteral("int a;\nint b = 1 / 2;\nint c;\nint d;");
    model.regions.rescanAll(model.lines());
    model.edit(18, 0, QStringLiteral("*"));  // "1 /* 2;"
    EXPECT_EQ(RegionsText(model.regions.regions()), RegionsText({{2, 11, 4, 8}}));
    model.edit(18, 1, QString());
    EXPECT_TRUE(model.regions.regions().empty());
    // Enter inside a block comment moves the later regions down and extends this one.
    model.text = QStringLiteral("/* a\nb */\n/* c */");
    model.regions.rescanAll(model.lines());
    model.edit(3, 0, QStringLiteral("\n"));
    EXPECT_EQ(RegionsText(model.regions.regions()), RegionsText({{1, 1, 3, 4}, {4, 1, 4, 7}}));
}
