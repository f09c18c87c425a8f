/*
 * Records drawing calls into pictures, one for a page, and plays them back on a printer or in the
 * preview window. A drawer calls BeginDoc, draws through Canvas with NewPage between pages, and
 * finishes with EndDoc; the pages then stay until the next BeginDoc or ClearPages. The current
 * painter, the page list and the used mark are shared by these calls, and a painter has to end
 * before its picture is removed.
 */
#include "PreviewPrinter.h"

#include "PreviewWindow.h"
#include "PrintTarget.h"

#include <QApplication>
#include <QPrintDialog>

namespace zul {

PreviewPrinter::PreviewPrinter(PrintTarget* printer) : printer_(printer) {}

PreviewPrinter::~PreviewPrinter() { ClearPages(); }

void PreviewPrinter::ClearPages() {
    // The painter goes first because it may still be drawing on the last picture; removing that
    // picture first would leave an active painter on a destroyed device.
    canvas_.reset();
    pages_.clear();
}

void PreviewPrinter::BeginDoc() {
    printing_ = true;
    ClearPages();
    NewPage();
}

void PreviewPrinter::NewPage() {
    pages_.push_back(std::make_unique<QPicture>());
    metrics_ = printer_ ? printer_->metricsFor(orientation) : ScreenSheetMetrics();
    auto canvas = std::make_unique<QPainter>(pages_.back().get());
    // Font, brush and pen carry over from the page before, so a drawer can set them once; other
    // painter state, such as the transform, starts afresh.
    if (canvas_) {
        canvas->setFont(canvas_->font());
        canvas->setBrush(canvas_->brush());
        canvas->setPen(canvas_->pen());
    } else {
        QFont font(QStringLiteral("Arial"));
        // Points to device pixels: a 12 point size at 600 dpi would be 12 * 600 / 72 = 100 pixels.
        font.setPixelSize(kPrintPoints * metrics_.dpiY / 72);
        canvas->setFont(font);
        canvas->setBrush(Qt::NoBrush);
    }
    canvas_ = std::move(canvas);  // the previous page's painter ends here, completing its picture
    pageUsed_ = false;
    status(QStringLiteral("Paginating page %1").arg(PageCount()), PageCount(), StatusType::Paginating);
}

// Call it between BeginDoc and EndDoc, as canvas_ is empty after EndDoc. Asking for the canvas
// counts as use even if nothing is drawn.
QPainter& PreviewPrinter::Canvas() {
    pageUsed_ = true;
    return *canvas_;
}

void PreviewPrinter::EndDoc() {
    printing_ = false;
    canvas_.reset();
    // A document whose single page was not used ends up with no pages, which Print reports as an
    // error.
    if (!pageUsed_ && !pages_.empty()) pages_.pop_back();
    status(QStringLiteral("Pagination Complete"), -1, StatusType::PaginationFinished);
}

bool PreviewPrinter::PrintRange(PrintTarget& target, int first, int last) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct RestoreCursor {
        ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;
    QPrinter& printer = target.printer();
    // Orientation and name are set before begin, which starts the job and its first page; that is
    // also why newPage is skipped for the first page below.
    printer.setPageOrientation(orientation);
    printer.setDocName(title);
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    for (int page = first; page <= last; ++page) {
        status(QStringLiteral("Printing page %1").arg(page), page, StatusType::Printing);
        if (page > first) printer.newPage();
        // A picture plays scaled by the ratio of the device's resolution to its own; the pages are
        // recorded in the printer's pixels already.
        const QPicture& picture = GetPage(page);
        painter.save();
        painter.scale(double(picture.logicalDpiX()) / printer.logicalDpiX(),
                      double(picture.logicalDpiY()) / printer.logicalDpiY());
        painter.drawPicture(0, 0, picture);
        painter.restore();
    }
    painter.end();
    status(QStringLiteral("Print Job Complete"), -1, StatusType::PrintFinished);
    return true;
}

bool PreviewPrinter::Print(QWidget* parent, QString* errorText) {
    const auto fail = [&](const QString& text) {
        if (errorText) *errorText = text;
        return false;
    };
    if (!printer_) return fail(QStringLiteral("No printer is installed"));
    if (PageCount() == 0) return fail(QStringLiteral("There are no pages to print"));
    QPrinter& printer = printer_->printer();
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, PageCount());
    printer.setFromTo(1, PageCount());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    // A cancel leaves errorText untouched, which is how the caller tells it from a failure.
    if (dialog.exec() != QDialog::Accepted) return false;
    int first = 0;
    int last = PageCount() - 1;
    // The dialog counts from 1 and PrintRange from 0: pages 5 to 99 of a 7 page document become
    // indexes 4 to 6. A from page of 0 means no range was given, and all pages are printed.
    if (printer.printRange() != QPrinter::AllPages && printer.fromPage() > 0) {
        first = printer.fromPage() - 1;
        last = std::min(printer.toPage(), PageCount()) - 1;
    }
    // Qt's printer makes the copies itself when it can; the rest are printed as further jobs.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    for (int copy = 0; copy < copies; ++copy)
        if (!PrintRange(*printer_, first, last))
            return fail(printer_->isPdfFile()
                            ? QStringLiteral("The PDF file %1 could not be written.").arg(printer.outputFileName())
                            : QStringLiteral("The printer could not start the print job."));
    return true;
}

void PreviewPrinter::Preview(QWidget* parent) {
    PreviewWindow window(*this, parent);
    if (runPreview)
        runPreview(window);
    else
        window.exec();
}

}  // namespace zul
