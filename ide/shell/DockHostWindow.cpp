/*
 * Holds several dock windows side by side in one floating tool window and dissolves itself once
 * fewer than two parts remain. `adopt` takes a window from its former owner and starts listening
 * to it; a window leaving, by dragging or through TakeOut, ends in ClientLeft, which checks later
 * what is left. `order_` keeps the order of adoption, but `docked` decides afresh which of its
 * entries are still here.
 */
#include "DockHostWindow.h"

#include <QDockWidget>
#include <QTimer>

#include <algorithm>

namespace zul {

DockHostWindow::DockHostWindow(QWidget* parent, int tag, const QString& caption)
    : QMainWindow(parent, Qt::Tool | Qt::WindowStaysOnTopHint), tag_(tag) {
    setWindowTitle(caption);
}

// The windows still here go with the host; they report no more to it on their way.
DockHostWindow::~DockHostWindow() {
    // The children are deleted by the base class, when this class's part is already gone, so their
    // signals must be cut here.
    for (QDockWidget* window : findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly))
        disconnect(window, nullptr, this, nullptr);
}

void DockHostWindow::TakeOut(QDockWidget* window) {
    auto* owner = qobject_cast<QMainWindow*>(window->parentWidget());
    if (!owner) return;
    owner->removeDockWidget(window);
    if (auto* host = qobject_cast<DockHostWindow*>(owner)) {
        disconnect(window, nullptr, host, nullptr);
        // Called by hand, since the host has just been disconnected from the window and would not
        // hear of its leaving.
        host->ClientLeft();
    }
}

// Only prepares the window: until it is given a dock area here, `docked` leaves it out.
void DockHostWindow::adopt(QDockWidget* window) {
    // A window moved within this host leaves its old place first.
    if (window->parentWidget() != this)
        TakeOut(window);
    else if (dockWidgetArea(window) != Qt::NoDockWidgetArea)
        removeDockWidget(window);
    window->setFloating(false);
    order_.removeAll(window);
    order_.append(window);
    connect(window, &QDockWidget::topLevelChanged, this, &DockHostWindow::ClientLeft, Qt::UniqueConnection);
    // A lambda can't be connected as unique, so the old connection is dropped first; otherwise
    // each repeated adoption would add another caption update.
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

QList<QList<QDockWidget*>> DockHostWindow::parts() const {
    QList<QList<QDockWidget*>> parts;
    for (QDockWidget* window : docked()) parts.append({window});
    return parts;
}

int DockHostWindow::visibleDocked(const QDockWidget* except) const {
    int count = 0;
    // A part counts once if one of its windows is not hidden. `isHidden` looks at the window's own
    // state, so the count also holds while the host itself isn't shown.
    for (const QList<QDockWidget*>& part : parts())
        if (std::any_of(part.begin(), part.end(),
                        [except](QDockWidget* window) { return window != except && !window->isHidden(); }))
            ++count;
    return count;
}

void DockHostWindow::UpdateCaption(const QDockWidget* excluded) {
    QStringList captions;
    for (QDockWidget* window : docked())
        if (window != excluded && !window->isHidden()) captions << window->windowTitle();
    setWindowTitle(captions.join(QStringLiteral(", ")));
}

// A window dragged out floats as the main window's; with one part left, it floats too (a tab window
// as a floating tab window) and the host goes.
void DockHostWindow::ClientLeft() {
    // Runs from the event loop, after the current move has finished, so the windows are counted in
    // their new places. With `this` as context the call lapses if the host is destroyed first.
    QTimer::singleShot(0, this, [this] {
        for (QDockWidget* window : findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly))
            if (window->isFloating()) FloatClient(window);
        UpdateCaption();
        const QList<QList<QDockWidget*>> left = parts();
        // Three parts losing one leave two, and the host stays; losing another leaves one, which
        // is floated before the host goes.
        if (left.size() > 1) return;
        if (!left.isEmpty()) {
            const QList<QDockWidget*>& last = left.first();
            if (last.size() > 1 && FloatTabWindow) {
                // The tab window's place is that of its current page.
                QDockWidget* shown = last.first();
                for (QDockWidget* page : last)
                    if (!page->visibleRegion().isEmpty()) shown = page;
                FloatTabWindow(last, QRect(shown->mapToGlobal(QPoint(0, 0)), shown->size()));
                shown->raise();
            } else {
                for (QDockWidget* window : last) FloatClient(window);
            }
        }
        deleteLater();
    });
}

void DockHostWindow::FloatClient(QDockWidget* window) {
    // Place and visibility are read first, because removing the window from the layout hides it
    // and loses its position.
    const QRect place =
        window->isFloating() ? window->geometry() : QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
    const bool visible = !window->isHidden();
    // Cut before `setFloating`, whose signal would otherwise call ClientLeft again.
    disconnect(window, nullptr, this, nullptr);
    removeDockWidget(window);
    // Makes the main window the owner, so the window isn't deleted with the host. The geometry is
    // set only after floating, since a docked window's is ruled by the layout.
    if (auto* main = qobject_cast<QMainWindow*>(parentWidget())) main->addDockWidget(Qt::RightDockWidgetArea, window);
    window->setFloating(true);
    window->setGeometry(place);
    window->setVisible(visible);
}

}  // namespace zul
