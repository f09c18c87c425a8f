/*
 * Turns page size, margins and text into the numbers printing needs: the frame in pixels, font
 * size, lines per page and page count, with helpers for titles, selections and tabs. The functions
 * keep no state. LayOutText settles the font size first, because line height, text start and page
 * count follow from it.
 */
#include "PrintLayout.h"

#include <QLocale>

#include <cmath>

namespace zul {

// The frame holds edge positions, not widths: a page 5100 pixels wide at 600 dpi with a right
// margin of 1.0 gives rightX 4500. Oversized margins are not caught here.
PageFrame MarginsInPixels(const PageMetrics& metrics, const PrintMargins& margins) {
    PageFrame frame;
    frame.topY = int(std::lround(margins.top * metrics.dpiY));
    frame.rightX = int(std::lround(metrics.pageWidth - margins.right * metrics.dpiX));
    frame.bottomY = int(std::lround(metrics.pageHeight - margins.bottom * metrics.dpiY));
    frame.leftX = int(std::lround(margins.left * metrics.dpiX));
    return frame;
}

int DecimalDigits(int number) { return int(QString::number(number).size()); }

QString FormatLineNumber(int line, int digits) {
    return QString::number(line).leftJustified(digits, QLatin1Char(' ')) + QLatin1Char(':');
}

// Rounds up: 101 lines at 50 a page give 3 pages.
int PageCount(int lines, int linesPerPage) {
    if (lines <= 0 || linesPerPage <= 0) return 0;
    return (lines + linesPerPage - 1) / linesPerPage;
}

PrintLayout LayOutText(const PageMetrics& metrics, const PrintMargins& margins, PrintedLines lines,
                       const QString& longestLine, const LayoutOptions& options, const TextMeasure& measure) {
    PrintLayout layout;
    layout.frame = MarginsInPixels(metrics, margins);
    layout.lines = lines;
    const PageFrame& frame = layout.frame;

    QString numberColumn;  // the widest number of the column with its colon and a blank
    if (options.lineNumbers) {
        layout.numberDigits = DecimalDigits(lines.last);
        numberColumn = QString::number(lines.last) + QStringLiteral(": ");
    }
    const auto textLeftAt = [&](int points) {
        return frame.leftX + (options.lineNumbers ? measure.textWidth(numberColumn, points) : 0);
    };
    layout.textLeft = textLeftAt(layout.points);
    if (options.fitToPage) {
        // Measured at the starting size and kept while shrinking. The loop stops at
        // kSmallestFitPoints even if the line is still too wide.
        const int columnWidth = frame.rightX - layout.textLeft;
        while (layout.points > kSmallestFitPoints && measure.textWidth(longestLine, layout.points) > columnWidth)
            --layout.points;
        layout.textLeft = textLeftAt(layout.points);
    }

    layout.lineHeight = int(std::lround(measure.textHeight(QStringLiteral("MMgg"), layout.points) * 1.1));
    layout.firstLineTop = frame.topY + layout.lineHeight + kHeaderGap;
    // An override of 60 gives 59 lines. Otherwise the division drops a part line at the bottom.
    if (options.printLinesOverride != 0)
        layout.linesPerPage = options.printLinesOverride - 1;
    else if (layout.lineHeight > 0)
        layout.linesPerPage = (frame.bottomY - layout.firstLineTop) / layout.lineHeight;
    layout.pageCount = PageCount(lines.count(), layout.linesPerPage);
    return layout;
}

QString PrintDateText(const QDateTime& time) {
    const QLocale c = QLocale::c();
    const QTime clock = time.time();
    // Hour 0 becomes 12 am, hour 13 becomes 01 pm.
    const int hour12 = clock.hour() % 12 == 0 ? 12 : clock.hour() % 12;
    return c.toString(time.date(), QStringLiteral("dd-MMM-yy")) +
           QStringLiteral(" %1:%2 %3")
               .arg(hour12, 2, 10, QLatin1Char('0'))
               .arg(clock.minute(), 2, 10, QLatin1Char('0'))
               .arg(clock.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm"));
}

QString PrintTitle(const QString& fileName, const QString& dateText) {
    return fileName + QStringLiteral("    ") + dateText;
}

PrintedLines SelectedLines(TextPosition start, TextPosition end) {
    PrintedLines range{start.line, end.line};
    if (end.column <= 1 && end.line > start.line) --range.last;
    return range;
}

QString ExpandTabs(const QString& text, int tabSize) {
    if (!text.contains(QLatin1Char('\t'))) return text;
    // With size 4, a tab after "ab" adds 2 blanks and one after "abcd" adds 4.
    const int size = tabSize > 0 ? tabSize : 1;
    QString out;
    for (QChar c : text) {
        if (c == QLatin1Char('\t'))
            out.append(QString(size - int(out.size()) % size, QLatin1Char(' ')));
        else
            out.append(c);
    }
    return out;
}

QString LongestLine(const TextLines& lines, int tabSize) {
    QString longest;
    for (int n = 1; n <= lines.lineCount(); ++n) {
        QString text = ExpandTabs(lines.line(n), tabSize);
        // Compares character counts, not measured widths.
        if (text.size() > longest.size()) longest = std::move(text);
    }
    return longest;
}

}  // namespace zul
