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

namespace {

// The regions a full scan gives line by line, compared on the lines the list knows.
void expectKnownLinesMatchAFullScan(const CommentRegions& regions, const StringLines& text, const std::string& where) {
    CommentRegions full;
    full.rescanAll(text);
    const int known = std::min(regions.scannedLines(), text.lineCount());
    for (int line = 1; line <= known; ++line) {
        const int length = int(text.line(line).size());
        ASSERT_EQ(regions.regionsOnLine(line, length), full.regionsOnLine(line, length)) << where << " line " << line;
        ASSERT_EQ(regions.inCommentAtLineEnd(line), full.inCommentAtLineEnd(line)) << where << " line " << line;
    }
}

}  // namespace

TEST(CommentRegions, RandomEditsLeaveTheListEqualToAFullRescan) {
    // C text rich in the characters that open and close comments and strings. Between edits the
    // list is scanned completely, part of the way (as far as a screen reaches) or not at all.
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
            const StringLines now = model.lines();
            const std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step) + " text:\n" +
                                      model.text.toStdString();
            switch (pick(3)) {
            case 0:
                model.regions.completeScan(now);
                ASSERT_TRUE(model.regions.complete());
                ASSERT_EQ(RegionsText(model.regions.regions()), RegionsText(ScanCommentRegions(now))) << where;
                break;
            case 1:
                model.regions.scanTo(now, 1 + pick(now.lineCount()));
                ASSERT_NO_FATAL_FAILURE(expectKnownLinesMatchAFullScan(model.regions, now, where));
                break;
            default:
                model.regions.scanSome(now, pick(3));
                ASSERT_NO_FATAL_FAILURE(expectKnownLinesMatchAFullScan(model.regions, now, where));
                break;
            }
        }
        model.regions.completeScan(model.lines());
        ASSERT_EQ(RegionsText(model.regions.regions()), RegionsText(ScanCommentRegions(model.lines())));
    }
}

TEST(CommentRegions, AnEditScansOnlyUntilTheCommentStateMeetsTheOldList) {
    // 20,000 lines with comments: typing on line 5000 rescans that line and takes the old list
    // for the rest; a "/*" on line 1 of a text without comments is known on the screen at once and
    // the rest only as far as it is scanned.
    QStringList lines;
    for (int i = 0; i < 2000; ++i)
        lines << QStringLiteral("/* block %1").arg(i) << QStringLiteral(" */ int a%1;").arg(i)
              << QStringLiteral("x = 1; // c") << QStringLiteral("char *s = \"/*\";") << QString()
              << QStringLiteral("{") << QStringLiteral("  y = 2; /* z */") << QStringLiteral("}")
              << QStringLiteral("int b;") << QString();
    EditModel model;
    model.text = lines.join(u'\n');
    model.regions.rescanAll(model.lines());
    const int line5000 = int(model.text.indexOf(QStringLiteral("  y = 2; /* z */\n}\nint b;\n\n/* block 500")));
    model.edit(line5000, 0, QStringLiteral("q"));
    model.regions.scanTo(model.lines(), 4998);
    EXPECT_TRUE(model.regions.complete());
    EXPECT_EQ(RegionsText(model.regions.regions()), RegionsText(ScanCommentRegions(model.lines())));

    model.text = QString(QStringLiteral("int x;\n")).repeated(20000);
    model.regions.rescanAll(model.lines());
    model.edit(0, 0, QStringLiteral("/*"));
    model.regions.scanTo(model.lines(), 40);
    EXPECT_FALSE(model.regions.complete());
    EXPECT_LT(model.regions.scannedLines(), 100);
    EXPECT_EQ(model.regions.regionsOnLine(40, 6), (std::vector<ColumnRange>{{1, 6}}));
    EXPECT_TRUE(model.regions.inCommentAtLineEnd(40));
    model.regions.completeScan(model.lines());
    EXPECT_EQ(RegionsText(model.regions.regions()), RegionsText({{1, 1, 20001, 2}}));
}

TEST(CommentRegions, TypingACommentStartMakesARegionToTheEndAndDeletingItRemovesIt) {
    EditModel model;
    model.text = QStringLiteral("int a;\nint b = 1 / 2;\nint c;\nint d;");
    model.regions.rescanAll(model.lines());
    model.edit(18, 0, QStringLiteral("*"));  // "1 /* 2;"
    model.regions.completeScan(model.lines());
    EXPECT_EQ(RegionsText(model.regions.regions()), RegionsText({{2, 11, 4, 8}}));
    model.edit(18, 1, QString());
    model.regions.completeScan(model.lines());
    EXPECT_TRUE(model.regions.regions().empty());
    // Enter inside a block comment moves the later regions down and extends this one.
    model.text = QStringLiteral("/* a\nb */\n/* c */");
    model.regions.rescanAll(model.lines());
    model.edit(3, 0, QStringLiteral("\n"));
    model.regions.completeScan(model.lines());
    EXPECT_EQ(RegionsText(model.regions.regions()), RegionsText({{1, 1, 3, 4}, {4, 1, 4, 7}}));
}
