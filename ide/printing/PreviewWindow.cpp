/*
 * Shows a printer's recorded pages in one or two page boxes inside a scroll area, with tools to
 * turn pages, zoom, pan and print. The zoom list's index, the two-page button and zoom_ are the
 * input of LayOut, which has LayOutPreview work out the geometry and then applies it to the
 * widgets. currentPage_ picks what the boxes paint, so turning a page needs a repaint but no new
 * layout. Code that changes the page calls SetPage and then UpdateButtons; code that changes the
 * zoom sets the list's index and then calls LayOut.
 */
#include "PreviewWindow.h"

#include "PreviewPrinter.h"
#include "ScreenFit.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusTipEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace zul {

namespace {

// The zoom tool's cursor: a magnifying glass.
QCursor ZoomCursor() {
    QPixmap glass(32, 32);
    glass.fill(Qt::transparent);
    QPainter painter(&glass);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 2));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPoint(12, 12), 8, 8);
    painter.setPen(QPen(Qt::black, 4));
    painter.drawLine(18, 18, 28, 28);
    // The hot spot is the centre of the lens, so a click zooms at the point seen through the
    // glass.
    return QCursor(glass, 12, 12);
}

constexpr const char* kPageBoxHint =
    "Page View.  With Zoom Tool, left or right click to zoom in/out.  Click && drag with Hand Tool to pan.";

}  // namespace

// A page panel's paint box: one recorded page scaled to fill it, with the inch grid on request.
class PreviewWindow::PageBox : public QWidget {
public:
    PageBox(PreviewWindow& window, int offset, QWidget* parent) : QWidget(parent), window_(window), offset_(offset) {
        setStatusTip(QLatin1String(kPageBoxHint));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        const PreviewPrinter& printer = window_.printer_;
        const int page = window_.currentPage_ + offset_;
        // The second box draws a page while two pages are on; otherwise, and past the last page,
        // the sheet stays white.
        if (offset_ == 1 && !window_.twoPageBut_->isChecked()) return;
        if (page >= printer.PageCount()) return;
        const PageMetrics& m = printer.metrics();
        // Without a page size the scale below would divide by zero.
        if (m.pageWidth <= 0 || m.pageHeight <= 0) return;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // From here on coordinates are in the page's own pixels, which the grid lines below use
        // directly.
        painter.scale(double(width()) / m.pageWidth, double(height()) / m.pageHeight);
        painter.drawPicture(0, 0, printer.GetPage(page));
        if (window_.gridBut_->isChecked()) {
            // A pen of width 0 is cosmetic and stays one pixel wide at any scale.
            painter.setPen(QPen(QColor(192, 192, 192), 0));
            // The dpi test stands before the division by it. A page 5100 pixels wide at 600 dpi
            // gets lines at inches 1 to 8.
            for (int i = 1; m.dpiX > 0 && i <= m.pageWidth / m.dpiX; ++i)
                painter.drawLine(i * m.dpiX, 0, i * m.dpiX, m.pageHeight);
            for (int i = 1; m.dpiY > 0 && i <= m.pageHeight / m.dpiY; ++i)
                painter.drawLine(0, i * m.dpiY, m.pageWidth, i * m.dpiY);
        }
    }

private:
    PreviewWindow& window_;
    int offset_;
};

QToolButton* PreviewWindow::speedButton(const QString& text, const QString& hint) {
    auto* button = new QToolButton(this);
    button->setText(text);
    // Qt sends the status tip up to the window when the mouse enters the button, and event() shows
    // it in hintLabel_.
    button->setStatusTip(hint);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    return button;
}

PreviewWindow::PreviewWindow(PreviewPrinter& printer, QWidget* parent) : QDialog(parent), printer_(printer) {
    setObjectName(QStringLiteral("PreviewForm"));
    setWindowTitle(printer.previewCaption.isEmpty() ? QStringLiteral("Preview Form") : printer.previewCaption);
    resize(640, 504);
    const auto button = [this](const QString& text, const QString& hint) {
        auto* b = new QPushButton(text, this);
        b->setStatusTip(hint);
        b->setToolTip(hint);
        return b;
    };
    const auto toggle = [this](const QString& text, const QString& hint, bool checked) {
        QToolButton* b = speedButton(text, hint);
        b->setCheckable(true);
        b->setChecked(checked);
        return b;
    };
    printBut_ = button(QStringLiteral("&Print..."), QStringLiteral("Print the Current Document"));
    prevPageBut_ = button(QStringLiteral("Pre&v"), QStringLiteral("Move to Previous Page in Document"));
    prevPageBut_->setEnabled(false);
    nextPageBut_ = button(QStringLiteral("&Next"), QStringLiteral("Advance to Next Page in Document"));
    zoomBox_ = new QComboBox(this);
    for (int k = 0; k < kZoomEntryCount; ++k) zoomBox_->addItem(QLatin1String(ZoomEntryText(k)));
    fitPageBut_ = toggle(QStringLiteral("Page"), QStringLiteral("Fit to Page"), false);
    fitWidthBut_ = toggle(QStringLiteral("Width"), QStringLiteral("Fit to Width"), false);
    gridBut_ = toggle(QStringLiteral("Grid"), QStringLiteral("Turns Grid On/Off"), printer.showGrid);
    zoomCursorBut_ = toggle(QStringLiteral("Zoom"), QStringLiteral("Selects the Zoom Tool to zoom in or out"), true);
    handCursorBut_ =
        toggle(QStringLiteral("Hand"), QStringLiteral("Selects the Hand Tool to pan across the Page"), false);
    zoomCursorBut_->setAutoExclusive(true);
    handCursorBut_->setAutoExclusive(true);
    onePageBut_ = toggle(QStringLiteral("&1"), QStringLiteral("Display One page at a time"), true);
    twoPageBut_ = toggle(QStringLiteral("&2"), QStringLiteral("Display Two pages side by side"), false);
    onePageBut_->setAutoExclusive(true);
    twoPageBut_->setAutoExclusive(true);
    closeBut_ = button(QStringLiteral("&Close"), QStringLiteral("Close the Print Preview window"));

    firstPageSpeed_ = speedButton(QStringLiteral("|<"), QStringLiteral("Go to First Page in Document"));
    prevPageSpeed_ = speedButton(QStringLiteral("<"), QStringLiteral("Move to Previous Page in Document"));
    nextPageSpeed_ = speedButton(QStringLiteral(">"), QStringLiteral("Advance to Next Page in Document"));
    lastPageSpeed_ = speedButton(QStringLiteral(">|"), QStringLiteral("Go to Last Page in Document"));
    pageNumSpeed_ = speedButton(QStringLiteral("#"), QStringLiteral("Go to Page by Page Number"));
    curPageLabel_ = new QLabel(this);
    curPageLabel_->setStatusTip(QStringLiteral("Displays the Current Page of the Document"));
    zoomLabel_ = new QLabel(this);
    zoomLabel_->setStatusTip(QStringLiteral("Displays the Current Zoom Level (100% = normal)"));
    hintLabel_ = new QLabel(this);
    hintLabel_->setStatusTip(QStringLiteral("Displays Help for the object beneath the mouse"));
    for (QLabel* label : {curPageLabel_, zoomLabel_, hintLabel_}) label->setFrameShape(QFrame::Panel);

    scrollBox_ = new QScrollArea(this);
    container_ = new QWidget;
    container_->setAutoFillBackground(true);
    QPalette grey = container_->palette();  // the desktop's dark grey around the white sheets
    grey.setColor(QPalette::Window, grey.color(QPalette::Dark));
    container_->setPalette(grey);
    scrollBox_->setWidget(container_);
    // LayOut sets the container's size itself; a resizable widget would be sized by the scroll
    // area instead.
    scrollBox_->setWidgetResizable(false);
    const auto panel = [this](int offset, PageBox*& box) {
        auto* frame = new QFrame(container_);
        frame->setFrameShape(QFrame::Box);
        frame->setAutoFillBackground(true);
        QPalette white = frame->palette();
        white.setColor(QPalette::Window, Qt::white);
        frame->setPalette(white);
        box = new PageBox(*this, offset, frame);
        auto* layout = new QVBoxLayout(frame);
        // One pixel is left free so that the page box does not cover the frame's line.
        layout->setContentsMargins(1, 1, 1, 1);
        layout->addWidget(box);
        return frame;
    };
    pagePanel1_ = panel(0, pb1_);
    pagePanel2_ = panel(1, pb2_);
    pagePanel2_->hide();
    pb1_->installEventFilter(this);
    pb1_->setCursor(ZoomCursor());
    pb2_->setCursor(ZoomCursor());
    // The viewport's resize events are watched because both fit zooms depend on its size.
    scrollBox_->viewport()->installEventFilter(this);

    auto* top = new QHBoxLayout;
    for (QWidget* w :
         std::initializer_list<QWidget*>{printBut_, prevPageBut_, nextPageBut_, zoomBox_, fitPageBut_, fitWidthBut_,
                                         gridBut_, zoomCursorBut_, handCursorBut_, onePageBut_, twoPageBut_, closeBut_})
        top->addWidget(w);
    top->addStretch();
    auto* status = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{firstPageSpeed_, prevPageSpeed_, nextPageSpeed_, lastPageSpeed_,
                                                      pageNumSpeed_, curPageLabel_, zoomLabel_})
        status->addWidget(w);
    status->addWidget(hintLabel_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(scrollBox_, 1);
    layout->addLayout(status);

    connect(printBut_, &QPushButton::clicked, this, [this] {
        QString error;
        // Print also returns false for a cancelled dialog, but then the text is empty and no
        // message is shown.
        if (printer_.Print(this, &error) || error.isEmpty()) return;
        if (printer_.showError)
            printer_.showError(error);
        else
            QMessageBox::warning(this, windowTitle(), error);
    });
    connect(closeBut_, &QPushButton::clicked, this, &QDialog::reject);
    connect(nextPageBut_, &QPushButton::clicked, this, &PreviewWindow::NextPage);
    connect(prevPageBut_, &QPushButton::clicked, this, &PreviewWindow::PrevPage);
    connect(nextPageSpeed_, &QToolButton::clicked, this, &PreviewWindow::NextPage);
    connect(prevPageSpeed_, &QToolButton::clicked, this, &PreviewWindow::PrevPage);
    connect(firstPageSpeed_, &QToolButton::clicked, this, &PreviewWindow::FirstPage);
    connect(lastPageSpeed_, &QToolButton::clicked, this, &PreviewWindow::LastPage);
    connect(pageNumSpeed_, &QToolButton::clicked, this, &PreviewWindow::PageNumSpeedClick);
    // activated is emitted for the user's choices and not for setCurrentIndex, so LayOut can write
    // the index back without ending up in SelectZoom again.
    connect(zoomBox_, &QComboBox::activated, this, &PreviewWindow::SelectZoom);
    connect(fitPageBut_, &QToolButton::clicked, this, [this] { SelectZoom(kZoomFitPage); });
    connect(fitWidthBut_, &QToolButton::clicked, this, [this] { SelectZoom(kZoomFitWidth); });
    // A repaint is enough: the boxes read the button while painting, and the grid does not change
    // the layout.
    connect(gridBut_, &QToolButton::toggled, this, [this] {
        pb1_->update();
        pb2_->update();
    });
    connect(zoomCursorBut_, &QToolButton::clicked, this, [this] {
        pb1_->setCursor(ZoomCursor());
        pb2_->setCursor(ZoomCursor());
    });
    connect(handCursorBut_, &QToolButton::clicked, this, [this] {
        pb1_->setCursor(Qt::PointingHandCursor);
        pb2_->setCursor(Qt::PointingHandCursor);
    });
    connect(onePageBut_, &QToolButton::clicked, this, [this] { ShowTwoPages(false); });
    connect(twoPageBut_, &QToolButton::clicked, this, [this] { ShowTwoPages(true); });

    if (printer.zoomOption == ZoomOption::FitToWidth)
        zoomBox_->setCurrentIndex(kZoomFitWidth);
    else
        zoomBox_->setCurrentIndex(kZoomFitPage);
    // Two pages need the fit to page chosen above, as LayOutPreview turns them off at other zooms.
    // The button is set before LayOut, which reads it.
    if (printer.zoomOption == ZoomOption::TwoPages) twoPageBut_->setChecked(true);
    OpenMaximized(*this);
    SetPage(0);
    UpdateButtons();
    LayOut();
}

PreviewWindow::~PreviewWindow() = default;

// The viewport may get its final size only when the window is shown, so the constructor's layout
// is done again here. The view also goes back to the first page.
void PreviewWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    SetPage(0);
    UpdateButtons();
    LayOut();
}

// Status tips of the child widgets travel up to the window and end here, in place of a status bar.
// When the mouse leaves a widget Qt sends an empty tip, which clears the label.
bool PreviewWindow::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        hintLabel_->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QDialog::event(event);
}

// Takes an index from 0 and shows it from 1. The index is not checked here, so callers keep it in
// range, and they call UpdateButtons afterwards.
void PreviewWindow::SetPage(int page) {
    currentPage_ = page;
    curPageLabel_->setText(QStringLiteral("Page %1 of %2").arg(page + 1).arg(printer_.PageCount()));
    pb1_->update();
    pb2_->update();
}

// Follows currentPage_ and the page count: on index 2 of 3 pages, 2 + 1 < 3 is false, so the
// forward buttons go off and the backward ones stay on.
void PreviewWindow::UpdateButtons() {
    const bool next = currentPage_ + 1 < printer_.PageCount();
    const bool prev = currentPage_ > 0;
    nextPageBut_->setEnabled(next);
    prevPageBut_->setEnabled(prev);
    nextPageSpeed_->setEnabled(next);
    lastPageSpeed_->setEnabled(next);
    prevPageSpeed_->setEnabled(prev);
    firstPageSpeed_->setEnabled(prev);
    pageNumSpeed_->setEnabled(printer_.PageCount() > 1);
}

// Moves by one page even when two are shown, so the last page can stand on the left beside a white
// sheet.
void PreviewWindow::NextPage() {
    if (currentPage_ + 1 < printer_.PageCount()) SetPage(currentPage_ + 1);
    UpdateButtons();
}

void PreviewWindow::PrevPage() {
    if (currentPage_ > 0) SetPage(currentPage_ - 1);
    UpdateButtons();
}

void PreviewWindow::FirstPage() {
    SetPage(0);
    UpdateButtons();
}

void PreviewWindow::LastPage() {
    // With no pages the count less one would be -1; the index then stays at 0.
    SetPage(std::max(0, printer_.PageCount() - 1));
    UpdateButtons();
}

void PreviewWindow::PageNumSpeedClick() {
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("GoPageForm"));
    dialog.setWindowTitle(QStringLiteral("Go to Page Number"));
    QFont bold = dialog.font();
    bold.setBold(true);
    dialog.setFont(bold);
    auto* pageNum = new QSpinBox(&dialog);
    pageNum->setObjectName(QStringLiteral("PageNum"));
    // UpdateButtons enables this button from two pages up, so the range is not empty. The spin box
    // keeps typed values inside it, and the value needs no further check.
    pageNum->setRange(1, printer_.PageCount());
    pageNum->setValue(currentPage_ + 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(pageNum);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) return;
    SetPage(pageNum->value() - 1);
    UpdateButtons();
}

// Laying out can show or hide scroll bars and so change the viewport's size. The resize this
// causes is ignored while laying_ is set, so the second pass fits the pages to the new size.
void PreviewWindow::SelectZoom(int index) {
    zoomBox_->setCurrentIndex(index);
    LayOut();
    LayOut();
}

// Either choice goes back to fit to page, the zoom at which LayOutPreview allows two pages.
void PreviewWindow::ShowTwoPages(bool on) {
    (on ? twoPageBut_ : onePageBut_)->setChecked(true);
    zoomBox_->setCurrentIndex(kZoomFitPage);
    LayOut();
}

// Resizing the container can resize the viewport, whose event calls LayOut again through
// eventFilter; laying_ stops that recursion. Every path past the guard has to clear it, or later
// layouts would do nothing.
void PreviewWindow::LayOut() {
    if (laying_) return;
    laying_ = true;
    PreviewLayoutInput input;
    input.zoomIndex = zoomBox_->currentIndex();
    input.zoom = zoom_;
    input.twoPages = twoPageBut_->isChecked();
    input.client = scrollBox_->viewport()->size();
    // The vertical resolution serves for both directions, as the layout takes one screen dpi.
    input.screenDpi = logicalDpiY();
    input.metrics = printer_.metrics();
    if (input.metrics.pageWidth > 0 && input.metrics.pageHeight > 0) {
        const PreviewLayout layout = LayOutPreview(input);
        // An index of -1, meaning no entry is chosen, comes back as fit to page and is written to
        // the list.
        if (zoomBox_->currentIndex() != layout.zoomIndex) zoomBox_->setCurrentIndex(layout.zoomIndex);
        // The fit buttons are checkable, so a click on one that is already down releases it;
        // setting both from the layout presses it again.
        fitPageBut_->setChecked(layout.fitPageDown);
        fitWidthBut_->setChecked(layout.fitWidthDown);
        if (!layout.twoPages) onePageBut_->setChecked(true);
        container_->resize(layout.container);
        pagePanel1_->setGeometry(QRect(layout.firstPanel, layout.panel));
        pagePanel2_->setGeometry(QRect(layout.secondPanel, layout.panel));
        pagePanel2_->setVisible(layout.twoPages);
        // Kept for the next step: "Custom" in the list and ZoomAt both start from the scale now on
        // screen, even if it came from a fit.
        zoom_ = layout.zoom;
        zoomLabel_->setText(layout.zoomText);
    }
    laying_ = false;
}

// Zooms by a factor of 1.5 around a point in the first page box, so a zoom in and a zoom out
// cancel out: 0.8 becomes 1.2 and then 0.8 again. The old panel size is taken before LayOut
// changes it.
void PreviewWindow::ZoomAt(QPoint point, bool zoomOut) {
    const QSize before = pagePanel1_->size();
    zoom_ = zoomOut ? zoom_ / 1.5 : zoom_ * 1.5;
    // With the custom entry LayOutPreview takes zoom_ as it is; another entry would replace the
    // value just set.
    zoomBox_->setCurrentIndex(kZoomCustom);
    LayOut();
    const QSize after = pagePanel1_->size();
    if (before.width() > 0 && before.height() > 0) {
        // Scales the clicked point with the panel and brings it to the middle of the view. A click
        // at x 600 on a panel growing from 800 to 1200 moves to 900; in a scroll box 600 wide the
        // bar goes to 900 - 300 = 600. The scroll bar limits values outside its range.
        scrollBox_->horizontalScrollBar()->setValue(int(after.width() * double(point.x()) / before.width()) -
                                                    scrollBox_->width() / 2);
        scrollBox_->verticalScrollBar()->setValue(int(after.height() * double(point.y()) / before.height()) -
                                                  scrollBox_->height() / 2);
    }
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scrollBox_->viewport() && event->type() == QEvent::Resize) {
        LayOut();
        // Returning false lets the scroll area handle its own resize as well.
        return false;
    }
    if (watched != pb1_) return false;
    // The pointer is used in the mouse cases below and not touched for other event types, where
    // the cast would not hold.
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // With the zoom tool the left button zooms in and the right one out; other buttons are
        // taken without effect.
        if (zoomCursorBut_->isChecked()) {
            if (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton)
                ZoomAt(mouse->position().toPoint(), mouse->button() == Qt::RightButton);
        } else {
            // Global positions are used because the page box itself moves while it is panned,
            // which would shift positions relative to it.
            panStart_ = mouse->globalPosition().toPoint();
            panning_ = true;
        }
        return true;
    case QEvent::MouseMove:
        if (panning_) {
            const QPoint now = mouse->globalPosition().toPoint();
            // The bars move against the mouse so that the page follows the hand: from x 500 to 470
            // the delta is 30, and the page slides 30 pixels to the left.
            const QPoint delta = panStart_ - now;
            scrollBox_->horizontalScrollBar()->setValue(scrollBox_->horizontalScrollBar()->value() + delta.x());
            scrollBox_->verticalScrollBar()->setValue(scrollBox_->verticalScrollBar()->value() + delta.y());
            // The next move is measured from here; keeping the first position would add the
            // earlier distance again.
            panStart_ = now;
        }
        return panning_;
    case QEvent::MouseButtonRelease:
        // Also reached after a zoom click, where no pan was running and this changes nothing.
        panning_ = false;
        return true;
    default:
        return false;
    }
}

}  // namespace zul
