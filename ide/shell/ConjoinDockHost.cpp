/*
 * Arranges dock widgets beside each other or as tabs in a floating window. The docking calls first
 * adopt a window, then place it with Qt's split and tabify functions, and finally update the
 * caption. Even sharing of the room is put off until Qt has laid the windows out.
 */
#include "ConjoinDockHost.h"

#include <QDockWidget>
#include <QTimer>

namespace zul {

namespace {
// The highest number in use, shared by all these windows. With nothing restored, the first new
// window gets 2.
int counter = 1;

Qt::Orientation directionOf(Qt::DockWidgetArea edge) {
    return edge == Qt::TopDockWidgetArea || edge == Qt::BottomDockWidgetArea ? Qt::Vertical : Qt::Horizontal;
}
}  // namespace

// Only ever raises: after tags 5 and 3 the counter is 5, and the next new window takes 6.
void ConjoinDockHost::RaiseCounter(int tag) { counter = std::max(counter, tag); }

ConjoinDockHost::ConjoinDockHost(QWidget* parent, int tag)
    : DockHostWindow(parent, tag ? tag : ++counter, QStringLiteral("ConjoinDockHost")) {
    // The parameter is 0 for a new window, so the number is read back from the base class.
    RaiseCounter(this->tag());
    setObjectName(QStringLiteral("ConjoinDockHost%1").arg(this->tag()));
    setDockOptions(AllowNestedDocks | AllowTabbedDocks);
    resize(606, 337);
}

void ConjoinDockHost::Dock(QDockWidget* window, Qt::DockWidgetArea edge) {
    const QList<QDockWidget*> here = docked();
    // The most recent entry of docked() is the neighbour; in an empty window there is none.
    DockBeside(here.isEmpty() ? nullptr : here.last(), window, edge);
}

void ConjoinDockHost::DockBeside(QDockWidget* target, QDockWidget* window, Qt::DockWidgetArea edge) {
    DockBeside(target, QList{window}, edge);
}

void ConjoinDockHost::DockBeside(QDockWidget* target, const QList<QDockWidget*>& windows, Qt::DockWidgetArea edge) {
    if (windows.isEmpty()) return;
    QDockWidget* first = windows.first();
    place(target, first, edge);
    for (QDockWidget* page : windows.mid(1)) {
        adopt(page);
        tabifyDockWidget(first, page);
        page->show();
    }
    // Tabifying can leave a later page on top, so the first is brought forward.
    first->raise();
    if (target) shareEvenly(first, directionOf(edge));
    UpdateCaption();
}

void ConjoinDockHost::place(QDockWidget* target, QDockWidget* window, Qt::DockWidgetArea edge) {
    adopt(window);
    addDockWidget(Qt::LeftDockWidgetArea, window);
    const Qt::Orientation direction = directionOf(edge);
    if (target) {
        splitDockWidget(target, window, direction);
        // splitDockWidget puts its second window to the right of or below the first. For left and
        // top a second split with the two exchanged reverses the order.
        if (edge == Qt::LeftDockWidgetArea || edge == Qt::TopDockWidgetArea) splitDockWidget(window, target, direction);
    }
    window->show();
}

void ConjoinDockHost::DockPage(QDockWidget* page, QDockWidget* window) {
    adopt(window);
    addDockWidget(Qt::LeftDockWidgetArea, window);
    tabifyDockWidget(page, window);
    window->show();
    window->raise();
    UpdateCaption();
}

void ConjoinDockHost::Restore(QDockWidget* window, QDockWidget* page, const QByteArray& arrangement) {
    if (page) {
        DockPage(page, window);
    } else {
        const QList<QDockWidget*> here = docked();
        place(here.isEmpty() ? nullptr : here.last(), window, Qt::RightDockWidgetArea);
        UpdateCaption();
    }
    // The arrangement is applied after docking, since restoreState can only place windows that are
    // already here.
    if (arrangement.isEmpty() || !restoreState(arrangement)) {
        if (!page && docked().size() > 1) shareEvenly(window, Qt::Horizontal);
        return;
    }
    UpdateCaption();
}

QList<QList<QDockWidget*>> ConjoinDockHost::parts() const {
    QList<QList<QDockWidget*>> parts;
    QList<int> numbers;
    for (QDockWidget* window : docked()) {
        // Number 0 means no tab window, so each such window is a part of its own. Numbers 0, 4, 0,
        // 4 on a, b, c, d give the parts {a}, {b, d}, {c}. `numbers` grows in step with `parts`,
        // so an index in one fits the other.
        const int number = window->property(kTabNumber).toInt();
        const qsizetype at = number ? numbers.indexOf(number) : -1;
        if (at >= 0) {
            parts[at].append(window);
        } else {
            parts.append({window});
            numbers.append(number);
        }
    }
    return parts;
}

void ConjoinDockHost::shareEvenly(QDockWidget* window, Qt::Orientation direction) {
    // Waits for the next pass of the event loop, when positions and sizes are real. With `this` as
    // context, the call is dropped if the host is gone by then.
    QTimer::singleShot(0, this, [this, window, direction] {
        // One window for each part: the pages of a tab window lie on one another.
        QList<QDockWidget*> row;
        for (const QList<QDockWidget*>& part : parts()) {
            QDockWidget* shown = part.contains(window) ? window : part.first();
            if (shown == window ||
                (direction == Qt::Horizontal ? shown->y() == window->y() : shown->x() == window->x()))
                row << shown;
        }
        if (!row.contains(window)) return;
        // Three parts in a window 606 wide get 202 each.
        const int room = direction == Qt::Horizontal ? width() : height();
        resizeDocks(row, QList<int>(row.size(), room / int(row.size())), direction);
    });
}

}  // namespace zul
