#include "ScreenFit.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace zul {

namespace {

// A scroll area that asks for room to show its whole content (QScrollArea asks for far less).
class ContentScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override {
        const QWidget* content = widget();
        if (!content) return QScrollArea::sizeHint();
        const int frame = 2 * frameWidth();
        return content->sizeHint() + QSize(frame, frame);
    }
    QSize minimumSizeHint() const override {
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        return {4 * bar, 4 * bar};
    }
};

}  // namespace

QScrollArea* ScrollingContent(QLayout* layout, QWidget* parent) {
    auto* area = new ContentScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    auto* content = new QWidget;
    layout->setContentsMargins(0, 0, 0, 0);
    content->setLayout(layout);
    area->setWidget(content);
    return area;
}

void FitToScreen(QWidget& window, QRect available) {
    if (available.isNull()) {
        const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
        if (!screen) return;
        available = screen->availableGeometry();
    }
    // The window frame of a desktop takes a little more than the client area.
    const QSize room = available.size() - QSize(16, 40);
    const QSize wish = window.sizeHint().expandedTo(window.minimumSizeHint());
    const QSize size = wish.boundedTo(room).expandedTo(window.minimumSize());
    window.resize(size);
    const QPoint at(
        std::clamp(window.x(), available.left(), std::max(available.left(), available.right() - size.width())),
        std::clamp(window.y(), available.top(), std::max(available.top(), available.bottom() - size.height())));
    window.move(at);
}

}  // namespace zul
