// The page layout of printed sources, with a fixed-pitch stand-in measure: a character is `points`
// pixels wide and a line 2 * `points` high.
#include "PrintLayout.h"

#include <gtest/gtest.h>

namespace zul {
namespace {

class FixedMeasure : public TextMeasure {
public:
    // The width depends on the character count alone, so the expected pixel values below can be
    // worked out by hand.
    int textWidth(const QString& text, int points) const override { return int(text.size()) * points; }
    int textHeight(const QString&, int points) const override { return 2 * points; }
};

// A letter sheet at 100 dpi: 850 x 1100 pixels.
const PageMetrics kSheet{100, 100, 850, 1100, 0, 0};

// The printed range is 1 to `lines`, both ends included, so `lines` is also the number of lines to
// paginate.
PrintLayout Lay(int lines, LayoutOptions options = {}, const QString& longest = QString(), PrintMargins margins = {}) {
    return LayOutText(kSheet, margins, {1, lines}, longest, options, FixedMeasure());
}

TEST(PrintLayout, MarginsArePagePixelsFromTheSheetEdges) {
    // Margins are in inches in the order left, top, right, bottom. Horizontal ones scale by 300
    // dpi and vertical ones by 200, so the right edge is 2550 - 0.75 * 300.
    const PageFrame frame = MarginsInPixels({300, 200, 2550, 2200, 0, 0}, {1.0, 0.5, 0.75, 0.25});
    EXPECT_EQ(frame.leftX, 300);
    EXPECT_EQ(frame.topY, 100);
    EXPECT_EQ(frame.rightX, 2550 - 225);
    EXPECT_EQ(frame.bottomY, 2200 - 50);
}

TEST(PrintLayout, LinesPerPageComeFromTheFontAndTheMargins) {
    const PrintLayout layout = Lay(10);
    EXPECT_EQ(layout.lineHeight, 22);                      // 20 * 1.1
    EXPECT_EQ(layout.firstLineTop, 50 + 22 + kHeaderGap);  // top margin, header line, gap
    // 1050 is the sheet height less the bottom margin, and 109 is the first line top checked
    // above. 941 / 22 leaves 42 whole lines; a partial line is not counted.
    EXPECT_EQ(layout.linesPerPage, (1050 - 109) / 22);
}

TEST(PrintLayout, PageCountIsRoundedUpWithoutAnEmptyPage) {
    LayoutOptions fifty;
    fifty.printLinesOverride = 51;  // 50 lines per page
    struct Case {
        int lines, pages;
    };
    // 100 and 50 are exact multiples of the page size, where a careless round-up would add a blank
    // page; 101 spills one line onto a third page.
    for (const Case c : {Case{120, 3}, Case{100, 2}, Case{101, 3}, Case{50, 1}, Case{1, 1}}) {
        const PrintLayout layout = Lay(c.lines, fifty);
        EXPECT_EQ(layout.linesPerPage, 50);
        EXPECT_EQ(layout.pageCount, c.pages) << c.lines << " lines";
    }
    EXPECT_EQ(PageCount(0, 50), 0);
}

TEST(PrintLayout, PrintLinesGivesOneLineLessWhateverTheFont) {
    LayoutOptions sixty;
    sixty.printLinesOverride = 60;
    EXPECT_EQ(Lay(500, sixty).linesPerPage, 59);
    // Four-inch margins at top and bottom leave 300 pixels, far too few for 59 lines of 22, yet
    // the override still decides.
    EXPECT_EQ(Lay(500, sixty, QString(), {1, 4, 1, 4}).linesPerPage, 59);
}

TEST(PrintLayout, FewerThanOneLinePerPageIsRefused) {
    LayoutOptions one;
    one.printLinesOverride = 1;
    EXPECT_FALSE(Lay(10, one).paginates());
    // 5.5 inches at top and bottom use up all 1100 pixels of the sheet.
    EXPECT_FALSE(Lay(10, {}, QString(), {1, 5.5, 1, 5.5}).paginates());  // margins leave no room
    EXPECT_TRUE(Lay(10).paginates());
}

TEST(PrintLayout, LineNumbersTakeTheWidthOfTheLastNumberAColonAndABlank) {
    LayoutOptions numbers;
    numbers.lineNumbers = true;
    const PrintLayout layout = Lay(1234, numbers);
    EXPECT_EQ(layout.numberDigits, 4);
    EXPECT_EQ(layout.textLeft, 100 + 6 * 10);  // "1234: "
    // The number is padded on the right up to the colon. The blank after the colon is part of
    // textLeft but not of this text.
    EXPECT_EQ(FormatLineNumber(7, 4), QStringLiteral("7   :"));
    EXPECT_EQ(FormatLineNumber(1234, 4), QStringLiteral("1234:"));
    EXPECT_EQ(Lay(10).textLeft, 100);
}

TEST(PrintLayout, FitToPageShrinksStepByStepAndStopsAtSixPoints) {
    LayoutOptions fit;
    fit.fitToPage = true;
    // The text column is 650 pixels: 65 characters at 10 points, 81 at 8.
    EXPECT_EQ(Lay(5, fit, QString(60, QLatin1Char('x'))).points, 10);
    // 80 characters need 800 pixels at 10 points, 720 at 9 and 640 at 8, the first size that fits
    // into 650.
    EXPECT_EQ(Lay(5, fit, QString(80, QLatin1Char('x'))).points, 8);
    // Even at the smallest size this line is too wide; shrinking stops there regardless.
    EXPECT_EQ(Lay(5, fit, QString(500, QLatin1Char('x'))).points, kSmallestFitPoints);
    EXPECT_EQ(Lay(5, {}, QString(500, QLatin1Char('x'))).points, 10);
    // A smaller font gives smaller lines.
    EXPECT_EQ(Lay(5, fit, QString(80, QLatin1Char('x'))).lineHeight, 18);
}

TEST(PrintLayout, TitleCarriesTheDateInTwelveHourForm) {
    EXPECT_EQ(PrintDateText(QDateTime(QDate(2026, 12, 14), QTime(19, 5))), QStringLiteral("14-Dec-26 07:05 pm"));
    // Midnight and noon both show as 12, and only the suffix tells them apart.
    EXPECT_EQ(PrintDateText(QDateTime(QDate(2026, 3, 2), QTime(0, 30))), QStringLiteral("02-Mar-26 12:30 am"));
    EXPECT_EQ(PrintDateText(QDateTime(QDate(2026, 3, 2), QTime(12, 0))), QStringLiteral("02-Mar-26 12:00 pm"));
    EXPECT_EQ(PrintTitle(QStringLiteral("/src/a.c"), QStringLiteral("D")), QStringLiteral("/src/a.c    D"));
}

TEST(PrintLayout, ASelectionEndingInColumnOneEndsOnTheLineBefore) {
    EXPECT_EQ(SelectedLines({3, 5}, {20, 1}), (PrintedLines{3, 19}));
    EXPECT_EQ(SelectedLines({3, 5}, {20, 2}), (PrintedLines{3, 20}));
    // An empty selection in column one keeps its own line; stepping back would end it at 19,
    // before its start.
    EXPECT_EQ(SelectedLines({20, 1}, {20, 1}), (PrintedLines{20, 20}));
}

TEST(PrintLayout, TabsWidenToTheirStopsAndTheLongestLineCountsThem) {
    EXPECT_EQ(ExpandTabs(QStringLiteral("a\tb"), 4), QStringLiteral("a   b"));
    EXPECT_EQ(ExpandTabs(QStringLiteral("\t\tx"), 3), QStringLiteral("      x"));
    const StringLines lines(QStringList{QStringLiteral("abcdef"), QStringLiteral("\t\tx"), QStringLiteral("abcdefg")});
    // Two tabs of 8 make 17 characters with the x, more than the 7 of "abcdefg"; with tabs of 2 it
    // is 5. The result is the expanded text.
    EXPECT_EQ(LongestLine(lines, 8), QStringLiteral("                x"));
    EXPECT_EQ(LongestLine(lines, 2), QStringLiteral("abcdefg"));
}

}  // namespace
}  // namespace zul
