/*
 * Sizes windows from what their content asks for and holds them to the screen. ScrollingContent()
 * builds an area whose size hint follows its content; FitToScreen() reads the window's hint and
 * ResizeOnScreen() cuts it to the room available. OpenMaximized() takes the whole available area
 * instead, and TextBoxWidthForLines() measures a text box without changing it.
 */
#include "ScreenFit.h"

#include <QGuiApplication>
#include <QLayout>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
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
        // Four scroll bar widths each way let the area shrink far below its content.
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
    // The layout goes on before setWidget(), since Qt does not show content laid out later. It
    // must not belong to another widget yet; the area then owns the content.
    content->setLayout(layout);
    area->setWidget(content);
    return area;
}

void FitToScreen(QWidget& window, QRect available) {
    ResizeOnScreen(window, window.sizeHint().expandedTo(window.minimumSizeHint()), available);
}

void ResizeOnScreen(QWidget& window, QSize wanted, QRect available) {
    if (available.isNull()) {
        const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
        if (!screen) return;
        available = screen->availableGeometry();
    }
    // The window frame of a desktop takes a little more than the client area.
    const QSize room = available.size() - QSize(16, 40);
    // The minimum size is applied last and wins. For 800 x 600 available the room is 784 x 560, so
    // a wanted 1000 x 500 becomes 784 x 500.
    const QSize size = wanted.boundedTo(room).expandedTo(window.minimumSize());
    window.resize(size);
    // A window not shown yet is placed when it is shown (a dialog centred on its parent).
    if (!window.isVisible()) return;
    // std::clamp needs a low bound no higher than the high one. The inner max ensures that for a
    // window larger than the area, which then lands at the left or top edge.
    const QPoint at(
        std::clamp(window.x(), available.left(), std::max(available.left(), available.right() - size.width())),
        std::clamp(window.y(), available.top(), std::max(available.top(), available.bottom() - size.height())));
    window.move(at);
}

void OpenMaximized(QWidget& window) {
    const QWidget* parent = window.parentWidget();
    const QScreen* screen = parent && parent->screen() ? parent->screen() : window.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) window.setGeometry(screen->availableGeometry());
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

int TextBoxWidthForLines(const QPlainTextEdit& box) {
    const QFontMetrics metrics(box.font());
    const int tab = std::max(1, int(box.tabStopDistance()));
    int widest = 0;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next())
        widest = std::max(widest, metrics.size(Qt::TextExpandTabs, block.text(), tab).width());
    const int margins = int(2 * box.document()->documentMargin()) + box.contentsMargins().left() +
                        box.contentsMargins().right() + 2 * box.frameWidth();
    // A widest line of 300, margins and frame of 10 and a bar of 16 give 300 + 10 + 16 + 4 = 330.
    return widest + margins + box.style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
}

}  // namespace zul
