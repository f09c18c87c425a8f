// Where printed pages go: the system's printer, or a PDF file.
//
// In: a printer name (the system's default when empty) or a PDF path. Out: a QPrinter set to print
// whole sheets (page coordinates start at the sheet's edge) and its page metrics for an orientation.
#pragma once

#include "PrintLayout.h"

#include <QPageLayout>
#include <QPrinter>

#include <memory>

namespace zul {

class PrintTarget {
public:
    // The default printer of the system; nullptr when no printer is installed.
    static std::unique_ptr<PrintTarget> SystemPrinter();
    // Pages written to a PDF file at a resolution in dots per inch.
    static std::unique_ptr<PrintTarget> PdfFile(const QString& path, int dpi = 300);
    // The printer of a machine without one: Qt's PDF output on a US Letter sheet, to `path` unless
    // the print dialog names another file.
    static std::unique_ptr<PrintTarget> PdfPrinter(const QString& path);

    // True when the pages go to a PDF file rather than to a printer.
    bool isPdfFile() const { return printer_.outputFormat() == QPrinter::PdfFormat; }
    // True for the PDF printer of a machine without a printer: the print dialog names its file.
    bool standsInForAPrinter() const { return standIn_; }

    QPrinter& printer() { return printer_; }
    const QPrinter& printer() const { return printer_; }
    // Takes the printer and the paper chosen on another target (the one of Printer Setup).
    void takeSetupOf(const PrintTarget& chosen);
    // Sets the orientation and reads the metrics of one sheet.
    PageMetrics metricsFor(QPageLayout::Orientation orientation);

private:
    explicit PrintTarget(QPrinter::PrinterMode mode) : printer_(mode) {}
    QPrinter printer_;
    bool standIn_ = false;
};

// The sheet used when there is no printer: 8.5 x 11 inches at the screen's resolution.
PageMetrics ScreenSheetMetrics();

}  // namespace zul
