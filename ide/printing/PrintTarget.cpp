/*
 * Sets up QPrinter objects for whole-sheet output, on an installed printer or as PDF, and turns
 * their page layout into the pixel figures the layout works from. Each factory hands ownership of
 * its target to the caller. Reading the metrics also changes the printer, because the orientation
 * is set first. The screen sheet gives the same kind of figures without a QPrinter.
 */
#include "PrintTarget.h"

#include <QGuiApplication>
#include <QPrinterInfo>
#include <QScreen>

#include <cmath>

namespace zul {

std::unique_ptr<PrintTarget> PrintTarget::SystemPrinter() {
    if (QPrinterInfo::availablePrinterNames().isEmpty()) return nullptr;
    std::unique_ptr<PrintTarget> target(new PrintTarget(QPrinter::HighResolution));
    target->printer_.setFullPage(true);
    return target;
}

std::unique_ptr<PrintTarget> PrintTarget::PdfFile(const QString& path, int dpi) {
    std::unique_ptr<PrintTarget> target(new PrintTarget(QPrinter::HighResolution));
    QPrinter& printer = target->printer_;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setResolution(dpi);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    printer.setFullPage(true);
    return target;
}

std::unique_ptr<PrintTarget> PrintTarget::PdfPrinter(const QString& path) {
    std::unique_ptr<PrintTarget> target = PdfFile(path, 300);
    target->standIn_ = true;
    return target;
}

void PrintTarget::takeSetupOf(const PrintTarget& chosen) {
    const QPrinter& from = chosen.printer_;
    // A printer name turns a PDF target into a printer one: names pass only between printers.
    if (from.outputFormat() == QPrinter::NativeFormat && printer_.outputFormat() == QPrinter::NativeFormat)
        printer_.setPrinterName(from.printerName());
    // The paper passes between targets of either kind. The orientation is not taken over here;
    // metricsFor sets it.
    printer_.setPageSize(from.pageLayout().pageSize());
}

PageMetrics PrintTarget::metricsFor(QPageLayout::Orientation orientation) {
    // This has to come before the reads: a Letter sheet at 300 dpi is 2550 x 3300 in portrait and
    // 3300 x 2550 in landscape.
    printer_.setPageOrientation(orientation);
    PageMetrics metrics;
    metrics.dpiX = printer_.resolution();
    metrics.dpiY = printer_.resolution();
    const QRect paper = printer_.pageLayout().fullRectPixels(metrics.dpiX);
    metrics.pageWidth = paper.width();
    metrics.pageHeight = paper.height();
    const QMargins margins = printer_.pageLayout().marginsPixels(metrics.dpiX);
    metrics.offsetX = margins.left();
    metrics.offsetY = margins.top();
    return metrics;
}

PageMetrics ScreenSheetMetrics() {
    PageMetrics metrics;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen, 96 dpi gives a sheet of 816 x 1056 pixels; the offsets keep their default
    // of 0.
    const double dpiX = screen ? screen->logicalDotsPerInchX() : 96.0;
    const double dpiY = screen ? screen->logicalDotsPerInchY() : 96.0;
    metrics.dpiX = int(std::lround(dpiX));
    metrics.dpiY = int(std::lround(dpiY));
    metrics.pageWidth = int(std::lround(8.5 * dpiX));
    metrics.pageHeight = int(std::lround(11.0 * dpiY));
    return metrics;
}

}  // namespace zul
