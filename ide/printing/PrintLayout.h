// How a source text lies on printed pages, worked out without a printer.
//
// In: the page metrics of the printer (or of the screen's stand-in sheet), the margins in inches,
// the lines to print, the longest of them, the options (line numbers, fit to page, the lines per
// page given with "PRINTLINES=") and a measure of text in the print font. Out: the margins in page
// pixels, the font size in points, the text column, the line height, the top of the first text
// line, the lines per page and the page count; the texts of the line-number column and the title.
//
// A page holds a header (the title, "Page n of m" and a rule) above its lines. The page count is the
// lines divided by the lines per page, rounded up, so no page is printed that carries no line. Fewer
// than one line per page cannot be paginated: the layout says so and nothing is printed. Fit to page
// makes the font smaller a point at a time until the longest line fits, down to 6 points; longer
// lines are then cut at the right margin.
#pragma once

#include "TextLines.h"

#include <QDateTime>
#include <QString>

namespace zul {

// Device pixels of one page: resolution, the whole sheet and the unprintable offset of the device.
struct PageMetrics {
    int dpiX = 0;
    int dpiY = 0;
    int pageWidth = 0;
    int pageHeight = 0;
    int offsetX = 0;
    int offsetY = 0;
    bool operator==(const PageMetrics&) const = default;
};

// Margins in inches, measured from the sheet's edges.
struct PrintMargins {
    double left = 1.0;
    double top = 0.5;
    double right = 1.0;
    double bottom = 0.5;
    bool operator==(const PrintMargins&) const = default;
};

struct PageFrame {
    int leftX = 0;
    int topY = 0;
    int rightX = 0;
    int bottomY = 0;
};

struct PrintedLines {
    int first = 1;
    int last = 0;
    int count() const { return last - first + 1; }
    bool operator==(const PrintedLines&) const = default;
};

struct LayoutOptions {
    bool lineNumbers = false;
    bool fitToPage = false;
    int printLinesOverride = 0;  // "PRINTLINES=nn": nn - 1 lines per page; 0 = from the font
};

// Widths and heights of text in the print font at a size in points, in page pixels.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    virtual int textWidth(const QString& text, int points) const = 0;
    virtual int textHeight(const QString& text, int points) const = 0;
};

constexpr int kPrintPoints = 10;       // the body font: a cell of 10 points
constexpr int kSmallestFitPoints = 6;  // fit to page goes no smaller
constexpr int kHeaderGap = 37;         // pixels between the header line and the first text line
constexpr int kRuleAboveText = 12;     // the header rule lies this far above the first text line
constexpr int kRuleWidth = 8;

struct PrintLayout {
    PageFrame frame;
    int points = kPrintPoints;
    int textLeft = 0;      // x where the text column starts
    int numberDigits = 0;  // width of the line-number field; 0 without line numbers
    int lineHeight = 0;
    int firstLineTop = 0;
    int linesPerPage = 0;
    int pageCount = 0;
    PrintedLines lines;

    // False when not even one line fits on a page: nothing may be printed.
    bool paginates() const { return linesPerPage >= 1; }
    // The page (from 1) that prints a line of the range.
    int pageOfLine(int line) const { return (line - lines.first) / linesPerPage + 1; }
};

PageFrame MarginsInPixels(const PageMetrics& metrics, const PrintMargins& margins);
PrintLayout LayOutText(const PageMetrics& metrics, const PrintMargins& margins, PrintedLines lines,
                       const QString& longestLine, const LayoutOptions& options, const TextMeasure& measure);

// Lines divided by lines per page, rounded up; 0 for an empty range.
int PageCount(int lines, int linesPerPage);
// The line number as "%-Nd:": left-justified in a field of N digits, then a colon.
QString FormatLineNumber(int line, int digits);
int DecimalDigits(int number);

// "dd-mmm-yy hh:nn am/pm", the date and time of a page title ("14-Dec-26 07:05 pm").
QString PrintDateText(const QDateTime& time);
// The file name, four blanks and the date.
QString PrintTitle(const QString& fileName, const QString& dateText);

// The lines of an editor's selection; one that ends in column 1 of a line ends on the line before.
PrintedLines SelectedLines(TextPosition start, TextPosition end);

// The text with each tab widened to the next multiple of tabSize columns.
QString ExpandTabs(const QString& text, int tabSize);
// The first line of the greatest length (tabs expanded); empty for a text without lines.
QString LongestLine(const TextLines& lines, int tabSize);

}  // namespace zul
