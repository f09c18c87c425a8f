#include "DockTitleBar.h"

#include "DockingLib.h"

#include <QApplication>
#include <QDockWidget>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

namespace zul {

DockTitleBar::DockTitleBar(QDockWidget& window, std::function<QString()> caption, DockingLib* docking)
    : QWidget(&window),
      window_(window),
      caption_(std::move(caption)),
      close_(new QToolButton(this)),
      docking_(docking) {
    close_->setObjectName(QStringLiteral("dockClose"));
    close_->setAutoRaise(true);
    close_->setFocusPolicy(Qt::NoFocus);
    close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, this));
    connect(close_, &QToolButton::clicked, &window_, &QDockWidget::close);
    // The dock window lays a bar that turns out anew.
    connect(&window_, &QDockWidget::featuresChanged, this, [this] {
        updateGeometry();
        if (QLayout* layout = window_.layout()) layout->invalidate();
    });
}

bool DockTitleBar::isVertical() const { return window_.features() & QDockWidget::DockWidgetVerticalTitleBar; }

int DockTitleBar::thickness() const { return std::max(fontMetrics().height() + 4, 16); }

// The dock window takes the thickness of a vertical bar from the width of the hint.
QSize DockTitleBar::sizeHint() const {
    const int length = fontMetrics().horizontalAdvance(caption()) + thickness() + 8;
    return isVertical() ? QSize(thickness(), length) : QSize(length, thickness());
}

QSize DockTitleBar::minimumSizeHint() const { return QSize(thickness(), thickness()); }

void DockTitleBar::resizeEvent(QResizeEvent*) { placeButton(); }

void DockTitleBar::placeButton() {
    const int side = thickness() - 2;
    // Horizontal: the button at the right end; vertical: at the top, the caption running up from the bottom.
    close_->setGeometry(isVertical() ? QRect(1, 1, side, side) : QRect(width() - side - 1, 1, side, side));
}

void DockTitleBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Highlight));
    painter.setPen(palette().color(QPalette::HighlightedText));
    int length = width(), across = height();
    if (isVertical()) {
        painter.translate(0, height());
        painter.rotate(-90);
        std::swap(length, across);
    }
    const QRect area(4, 0, length - thickness() - 6, across);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(caption(), Qt::ElideRight, area.width()));
}

// A drag on the bar moves the window, or the whole tab window it is a page of, by the docking
// library's drop zones; a double click is the dock window's.
void DockTitleBar::mousePressEvent(QMouseEvent* event) {
    if (!docking_ || event->button() != Qt::LeftButton) return event->ignore();
    pressed_ = event->globalPosition().toPoint();
    pressing_ = true;
}

void DockTitleBar::mouseMoveEvent(QMouseEvent* event) {
    if (!docking_ || !pressing_) return event->ignore();
    const QPoint global = event->globalPosition().toPoint();
    if (!docking_->dragging()) {
        if ((global - pressed_).manhattanLength() <= QApplication::startDragDistance()) return;
        docking_->BeginDrag(&window_, true, pressed_);
    }
    docking_->DragMove(global);
}

void DockTitleBar::mouseReleaseEvent(QMouseEvent* event) {
    if (!docking_ || !pressing_) return event->ignore();
    pressing_ = false;
    if (docking_->dragging()) docking_->EndDrag(event->globalPosition().toPoint());
}

void DockTitleBar::mouseDoubleClickEvent(QMouseEvent* event) { event->ignore(); }

}  // namespace zul
