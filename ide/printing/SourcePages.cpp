/*
 * Lays out a source text for a page size and draws it page by page on a recording printer.
 * PrintText asks LayOutSource for the line range, font size and lines per page, and draws nothing
 * if that layout cannot hold a line. It then walks the pages with one running line number, drawing
 * the header first and each line through a LineDrawer clipped to the text column. Measuring and
 * drawing both take their font from PrintFont, which is what keeps the computed layout and the
 * drawn text in step.
 */
#include "SourcePages.h"

#include "CommentRegions.h"
#include "LineSpans.h"
#include "PreviewPrinter.h"
#include "QtColors.h"
#include "SyntaxEditor.h"

#include <QFontMetrics>

#include <cmath>

namespace zul {

namespace {

// Measures with a font sized in pixels for the page's resolution, so the results are page pixels
// although no printer is involved.
class FontMeasure : public TextMeasure {
public:
    FontMeasure(const QFont& editorFont, int dpiY) : editorFont_(editorFont), dpiY_(dpiY) {}
    int textWidth(const QString& text, int points) const override {
        return QFontMetrics(PrintFont(editorFont_, points, dpiY_)).horizontalAdvance(text);
    }
    int textHeight(const QString&, int points) const override {
        return QFontMetrics(PrintFont(editorFont_, points, dpiY_)).height();
    }

private:
    QFont editorFont_;
    int dpiY_;
};

PrintedLines LinesToPrint(const PrintSource& source, const SourcePrintOptions& options) {
    PrintedLines range{1, source.lines->lineCount()};
    if (options.selectedOnly && source.selection) range = *source.selection;
    range.first = std::max(range.first, 1);
    range.last = std::min(range.last, source.lines->lineCount());
    return range;
}

void PrintPageHeader(QPainter& canvas, const PrintLayout& layout, const QString& title, int page) {
    const PageFrame& f = layout.frame;
    const int height = layout.lineHeight;
    canvas.setPen(Qt::black);
    canvas.drawText(QRect(f.leftX, f.topY, f.rightX - f.leftX, height), Qt::AlignLeft | Qt::AlignTop, title.left(255));
    canvas.drawText(QRect(f.leftX, f.topY, f.rightX - f.leftX, height), Qt::AlignRight | Qt::AlignTop,
                    QStringLiteral("Page %1 of %2").arg(page).arg(layout.pageCount));
    canvas.setPen(QPen(Qt::black, kRuleWidth));
    // The pen is 8 wide and centred on y, so the rule reaches about 4 pixels down and leaves about
    // 8 before the first text line.
    const int y = layout.firstLineTop - kRuleAboveText;
    canvas.drawLine(f.leftX, y, f.rightX, y);
    canvas.setPen(Qt::black);
}

// Draws text pieces from the left of a line, each with its pair; tabs widen to the tab stops.
class LineDrawer {
public:
    LineDrawer(QPainter& canvas, const QRect& rect, int tabSize) : canvas_(canvas), rect_(rect), tabSize_(tabSize) {}

    void draw(const QString& piece, QColor foreground, QColor background) {
        QString shown;
        for (QChar c : piece) {
            // Columns count from the start of the line, earlier pieces included. With tabs of 3
            // and "ab" already there, a tab adds 3 - 2 % 3 = 1 blank; at column 3 it adds 3.
            if (c == QLatin1Char('\t'))
                shown.append(QString(tabSize_ - int(drawn_.size() + shown.size()) % tabSize_, QLatin1Char(' ')));
            else
                shown.append(c);
        }
        // Each piece starts where the text before it ends, so pieces never overlap.
        const QFontMetrics metrics(canvas_.font());
        const int left = rect_.left() + metrics.horizontalAdvance(drawn_);
        const int width = metrics.horizontalAdvance(shown);
        const QRect box(left, rect_.top(), width, rect_.height());
        canvas_.fillRect(box, background);
        canvas_.setPen(foreground);
        canvas_.drawText(box, Qt::AlignLeft | Qt::AlignTop, shown);
        // Added after drawing, because the left edge above is the width of what came before this
        // piece.
        drawn_ += shown;
    }

private:
    QPainter& canvas_;
    QRect rect_;
    int tabSize_;
    QString drawn_;  // the line so far, tabs widened
};

}  // namespace

QFont PrintFont(const QFont& editorFont, int points, int dpiY) {
    QFont font = SyntaxEditor::FixedPitchFont(editorFont);
    font.setFixedPitch(true);
    font.setStyleHint(QFont::Monospace);
    // 10 points at 300 dpi are 41.67, so 42 pixels; at 96 dpi they are 13. The lower bound of 1 is
    // there because Qt takes no pixel size of 0.
    font.setPixelSize(std::max(1, int(std::lround(points * dpiY / 72.0))));
    return font;
}

PrintLayout LayOutSource(const PageMetrics& metrics, const PrintSource& source, const SourcePrintOptions& options) {
    const FontMeasure measure(options.editorFont, metrics.dpiY);
    // The longest line is sought in the whole text, not in the selected range, so a long line
    // outside the selection counts for fit to page too. Without fit to page the search is skipped.
    return LayOutText(metrics, options.margins, LinesToPrint(source, options),
                      options.layout.fitToPage ? LongestLine(*source.lines, source.tabSize) : QString(), options.layout,
                      measure);
}

bool PrintText(PreviewPrinter& printer, const PrintSource& source, const SourcePrintOptions& options,
               QString* errorText) {
    if (!source.lines || source.lines->lineCount() == 0) return true;
    const PrintLayout layout = LayOutSource(printer.metrics(), source, options);
    // Tested before the empty range below, so margins that are too wide are reported even when no
    // line is in range.
    if (!layout.paginates()) {
        if (errorText)
            *errorText = QStringLiteral("The margins leave no room for a line on the page: nothing was printed.");
        return false;
    }
    if (layout.lines.count() <= 0) return true;

    ColorPairs colors = options.colors;
    // The whole set is swapped, not just the backgrounds: light text chosen for a dark background
    // would hardly show on white. The set is a local copy, so the caller's options keep theirs.
    if (options.painting != LinePainting::Plain && colors[0].background != ColorValue(255, 255, 255))
        colors = ColorSet().GetColorPairs();
    const ColorPair& plain = colors[size_t(ColorElement::Font)];

    QPainter& canvas = printer.Canvas();
    // The size comes from the layout, since fit to page may have brought it below 10 points; the
    // line height and text column were worked out for that size.
    canvas.setFont(PrintFont(options.editorFont, layout.points, printer.metrics().dpiY));
    // A tab size of 0 would make LineDrawer divide by zero.
    const int tabSize = source.tabSize > 0 ? source.tabSize : 1;
    int line = layout.lines.first;
    for (int page = 1; page <= layout.pageCount; ++page) {
        if (page > 1) printer.NewPage();
        QPainter& pageCanvas = printer.Canvas();
        PrintPageHeader(pageCanvas, layout, source.title, page);
        int y = layout.firstLineTop;
        for (int k = 0; k < layout.linesPerPage && line <= layout.lines.last; ++k, ++line, y += layout.lineHeight) {
            if (layout.numberDigits > 0) {
                pageCanvas.setPen(Qt::black);
                pageCanvas.drawText(
                    QRect(layout.frame.leftX, y, layout.textLeft - layout.frame.leftX, layout.lineHeight),
                    Qt::AlignLeft | Qt::AlignTop, FormatLineNumber(line, layout.numberDigits));
            }
            const QRect rect(layout.textLeft, y, layout.frame.rightX - layout.textLeft, layout.lineHeight);
            const QString text = source.lines->line(line);
            // Saving and restoring confines the clip to this line; otherwise it would also cut off
            // the next line's number and the next header.
            pageCanvas.save();
            pageCanvas.setClipRect(rect);
            LineDrawer drawer(pageCanvas, rect, tabSize);
            switch (options.painting) {
            case LinePainting::Plain:
                drawer.draw(text, Qt::black, Qt::white);
                break;
            case LinePainting::Syntax: {
                const std::vector<ColumnRange> regions =
                    source.regions ? source.regions->regionsOnLine(line, int(text.size())) : std::vector<ColumnRange>{};
                for (const LineSpan& span : LineSpans(text, regions)) {
                    const ColorPair& pair = colors[size_t(span.element)];
                    // Span columns start at 1 and include both ends: columns 5 to 7 are mid(4, 3).
                    drawer.draw(text.mid(span.from - 1, span.to - span.from + 1), ToQColor(pair.foreground),
                                ToQColor(pair.background));
                }
                break;
            }
            case LinePainting::Diff: {
                const DiffLineKind kind = DiffLineKindOf(text);
                const QColor fill = kind == DiffLineKind::Plain ? ToQColor(plain.background)
                                                                : QColor::fromRgb(DiffLineFill(kind, true));
                // Fills the column as far as the right margin, since LineDrawer colours just the
                // width of the text.
                pageCanvas.fillRect(rect, fill);
                drawer.draw(text, ToQColor(plain.foreground), fill);
                break;
            }
            }
            pageCanvas.restore();
        }
    }
    return true;
}

}  // namespace zul
