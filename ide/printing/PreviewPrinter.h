// Pages recorded for preview and printing.
//
// In: a drawer's calls (BeginDoc, then drawing on Canvas, NewPage between pages, EndDoc) and the
// printer the pages are meant for (none: the screen's 8.5 x 11 inch sheet). Out: one QPicture per
// page in the printer's device pixels, the page metrics the drawer lays out against, the status
// texts ("Paginating page %d", "Pagination Complete", "Printing page %d", "Print Job Complete"),
// and the pages played back on a print target, shown in the preview window or given to the page
// set-up dialog's options.
//
// A last page that was never asked for its canvas is dropped at EndDoc, so a drawer may call NewPage
// after every unit of output.
#pragma once

#include "PrintLayout.h"
#include "TextOptions.h"

#include <QPainter>
#include <QPageLayout>
#include <QPicture>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace zul {

class PreviewWindow;
class PrintTarget;

enum class StatusType { Paginating, Printing, PaginationFinished, PrintFinished };
enum class ZoomOption { FitToPage, FitToWidth, TwoPages, Custom };

class PreviewPrinter {
public:
    using StatusProc = std::function<void(const QString& message, int pageNumber, StatusType type)>;

    // `printer` may be nullptr (no printer installed); it is not owned.
    explicit PreviewPrinter(PrintTarget* printer = nullptr);
    ~PreviewPrinter();

    void setPrinter(PrintTarget* printer) { printer_ = printer; }
    PrintTarget* printer() const { return printer_; }

    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QString title;
    QString previewCaption;
    TextOptions textOptions;
    PrintUnits units = PrintUnits::Inches;
    bool showGrid = false;
    ZoomOption zoomOption = ZoomOption::FitToPage;
    int zoomVal = 100;
    StatusProc onStatus;

    // --- Recording ------------------------------------------------------------------------------
    void BeginDoc();
    void NewPage();
    // The painter of the page being recorded; marks the page as used.
    QPainter& Canvas();
    void EndDoc();
    bool printing() const { return printing_; }
    const PageMetrics& metrics() const { return metrics_; }

    // --- Pages ----------------------------------------------------------------------------------
    int PageCount() const { return int(pages_.size()); }
    const QPicture& GetPage(int index) const { return *pages_.at(size_t(index)); }
    void ClearPages();

    // --- Output ---------------------------------------------------------------------------------
    // Plays pages first..last (indexes from 0) on the target as one job. False when the job cannot
    // start (the target's printer refuses to begin).
    bool PrintRange(PrintTarget& target, int first, int last);
    bool PrintAll(PrintTarget& target) { return PrintRange(target, 0, PageCount() - 1); }
    // The print dialog (range, copies; for a PDF printer the file) on the printer, then the pages
    // chosen. False when cancelled (errorText left empty) or when nothing could be printed (errorText
    // says why: no printer, or a job that could not start).
    bool Print(QWidget* parent, QString* errorText = nullptr);
    // Tells the user why printing failed (the preview's Print button); unset: a message box.
    std::function<void(const QString&)> showError;
    // Shows the recorded pages in the preview window, modally (through runPreview when it is set:
    // tests look at the window without a modal loop).
    void Preview(QWidget* parent);
    std::function<void(PreviewWindow&)> runPreview;

private:
    void status(const QString& message, int page, StatusType type) {
        if (onStatus) onStatus(message, page, type);
    }

    PrintTarget* printer_;
    bool printing_ = false;
    std::vector<std::unique_ptr<QPicture>> pages_;
    std::unique_ptr<QPainter> canvas_;
    PageMetrics metrics_;
    bool pageUsed_ = false;
};

}  // namespace zul
