#include "DockHostWindow.h"

#include <QDockWidget>
#include <QTimer>

namespace zul {

DockHostWindow::DockHostWindow(QWidget* parent, int tag, const QString& caption)
    : QMainWindow(parent, Qt::Tool | Qt::WindowStaysOnTopHint), tag_(tag) {
    setWindowTitle(caption);
}

// The windows still here go with the host; they report no more to it on their way.
DockHostWindow::~DockHostWindow() {
    for (QDockWidget* window : findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly))
        disconnect(window, nullptr, this, nullptr);
}

void DockHostWindow::TakeOut(QDockWidget* window) {
    auto* owner = qobject_cast<QMainWindow*>(window->parentWidget());
    if (!owner) return;
    owner->removeDockWidget(window);
    if (auto* host = qobject_cast<DockHostWindow*>(owner)) {
        disconnect(window, nullptr, host, nullptr);
        host->ClientLeft();
    }
}

void DockHostWindow::adopt(QDockWidget* window) {
    if (window->parentWidget() != this) TakeOut(window);
    window->setFloating(false);
    order_.removeAll(window);
    order_.append(window);
    connect(window, &QDockWidget::topLevelChanged, this, &DockHostWindow::ClientLeft, Qt::UniqueConnection);
    disconnect(window, &QDockWidget::visibilityChanged, this, nullptr);
    connect(window, &QDockWidget::visibilityChanged, this, [this] { UpdateCaption(); });
}

QList<QDockWidget*> DockHostWindow::docked() const {
    QList<QDockWidget*> windows;
    for (QDockWidget* window : order_)
        if (window && window->parentWidget() == this && !window->isFloating() &&
            dockWidgetArea(window) != Qt::NoDockWidgetArea)
            windows << window;
    return windows;
}

int DockHostWindow::visibleDocked(const QDockWidget* except) const {
    int count = 0;
    for (QDockWidget* window : docked())
        if (window != except && !window->isHidden()) ++count;
    return count;
}

void DockHostWindow::UpdateCaption(const QDockWidget* excluded) {
    QStringList captions;
    for (QDockWidget* window : docked())
        if (window != excluded && !window->isHidden()) captions << window->windowTitle();
    setWindowTitle(captions.join(QStringLiteral(", ")));
}

// A window dragged out floats as the main window's; with one window left, it floats too and the
// host goes.
void DockHostWindow::ClientLeft() {
    QTimer::singleShot(0, this, [this] {
        for (QDockWidget* window : findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly))
            if (window->isFloating()) FloatClient(window);
        UpdateCaption();
        const QList<QDockWidget*> last = docked();
        if (last.size() > 1) return;
        if (!last.isEmpty()) FloatClient(last.first());
        deleteLater();
    });
}

void DockHostWindow::FloatClient(QDockWidget* window) {
    const QRect place =
        window->isFloating() ? window->geometry() : QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
    const bool visible = !window->isHidden();
    disconnect(window, nullptr, this, nullptr);
    removeDockWidget(window);
    if (auto* main = qobject_cast<QMainWindow*>(parentWidget())) main->addDockWidget(Qt::RightDockWidgetArea, window);
    window->setFloating(true);
    window->setGeometry(place);
    window->setVisible(visible);
}

}  // namespace zul
