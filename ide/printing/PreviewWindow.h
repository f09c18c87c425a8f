// The print preview window: the recorded pages of a preview printer, one or two at a time, zoomed,
// with an inch grid, the zoom and hand tools, page navigation and printing.
//
// In: a preview printer with its recorded pages and its start-up choices (grid, zoom option,
// caption); the user's clicks. Out: the pages drawn to fit their panels; "Page n of m" and the zoom
// in the status panes; the pages printed through the printer's print dialog.
#pragma once

#include "PreviewLayout.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace zul {

class PreviewPrinter;

class PreviewWindow : public QDialog {
    Q_OBJECT

public:
    explicit PreviewWindow(PreviewPrinter& printer, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    void SetPage(int page);
    int currentPage() const { return currentPage_; }
    double zoom() const { return zoom_; }
    // Lays the panels out for the zoom list's choice and the one- or two-page view.
    void LayOut();
    void UpdateButtons();

    void NextPage();
    void PrevPage();
    void FirstPage();
    void LastPage();
    void SelectZoom(int index);
    void ShowTwoPages(bool on);
    // A click of the zoom tool at a point of the first page: zoom in by 1.5 (out with `zoomOut`).
    void ZoomAt(QPoint point, bool zoomOut);

    // The widgets the tests drive and look at.
    QPushButton* printBut() const { return printBut_; }
    QPushButton* prevPageBut() const { return prevPageBut_; }
    QPushButton* nextPageBut() const { return nextPageBut_; }
    QToolButton* firstPageSpeed() const { return firstPageSpeed_; }
    QToolButton* lastPageSpeed() const { return lastPageSpeed_; }
    QToolButton* pageNumSpeed() const { return pageNumSpeed_; }
    QToolButton* gridBut() const { return gridBut_; }
    QToolButton* handCursorBut() const { return handCursorBut_; }
    QToolButton* twoPageBut() const { return twoPageBut_; }
    QComboBox* zoomBox() const { return zoomBox_; }
    QLabel* curPageLabel() const { return curPageLabel_; }
    QLabel* zoomLabel() const { return zoomLabel_; }
    QScrollArea* scrollBox() const { return scrollBox_; }
    QWidget* pagePanel(int n) const { return n == 1 ? pagePanel1_ : pagePanel2_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class PageBox;

    void PageNumSpeedClick();
    QToolButton* speedButton(const QString& text, const QString& hint);

    PreviewPrinter& printer_;
    int currentPage_ = 0;
    double zoom_ = 1.0;
    bool laying_ = false;
    bool panning_ = false;
    QPoint panStart_;

    QPushButton* printBut_ = nullptr;
    QPushButton* prevPageBut_ = nullptr;
    QPushButton* nextPageBut_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QToolButton* fitPageBut_ = nullptr;
    QToolButton* fitWidthBut_ = nullptr;
    QToolButton* gridBut_ = nullptr;
    QToolButton* zoomCursorBut_ = nullptr;
    QToolButton* handCursorBut_ = nullptr;
    QToolButton* onePageBut_ = nullptr;
    QToolButton* twoPageBut_ = nullptr;
    QPushButton* closeBut_ = nullptr;
    QToolButton* firstPageSpeed_ = nullptr;
    QToolButton* prevPageSpeed_ = nullptr;
    QToolButton* nextPageSpeed_ = nullptr;
    QToolButton* lastPageSpeed_ = nullptr;
    QToolButton* pageNumSpeed_ = nullptr;
    QLabel* curPageLabel_ = nullptr;
    QLabel* zoomLabel_ = nullptr;
    QLabel* hintLabel_ = nullptr;
    QScrollArea* scrollBox_ = nullptr;
    QWidget* container_ = nullptr;
    QWidget* pagePanel1_ = nullptr;
    QWidget* pagePanel2_ = nullptr;
    PageBox* pb1_ = nullptr;
    PageBox* pb2_ = nullptr;
};

}  // namespace zul
