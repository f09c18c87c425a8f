#include "ConjoinDockHost.h"

#include <QDockWidget>
#include <QTimer>

namespace zul {

namespace {
int counter = 1;
}

void ConjoinDockHost::RaiseCounter(int tag) { counter = std::max(counter, tag); }

ConjoinDockHost::ConjoinDockHost(QWidget* parent, int tag)
    : DockHostWindow(parent, tag ? tag : ++counter, QStringLiteral("ConjoinDockHost")) {
    RaiseCounter(this->tag());
    setObjectName(QStringLiteral("ConjoinDockHost%1").arg(this->tag()));
    setDockOptions(AllowNestedDocks);
    resize(606, 337);
}

void ConjoinDockHost::Dock(QDockWidget* window, Qt::DockWidgetArea edge) {
    const QList<QDockWidget*> here = docked();
    DockBeside(here.isEmpty() ? nullptr : here.last(), window, edge);
}

void ConjoinDockHost::DockBeside(QDockWidget* target, QDockWidget* window, Qt::DockWidgetArea edge) {
    adopt(window);
    addDockWidget(Qt::LeftDockWidgetArea, window);
    const Qt::Orientation direction =
        edge == Qt::TopDockWidgetArea || edge == Qt::BottomDockWidgetArea ? Qt::Vertical : Qt::Horizontal;
    if (target) {
        splitDockWidget(target, window, direction);
        if (edge == Qt::LeftDockWidgetArea || edge == Qt::TopDockWidgetArea) splitDockWidget(window, target, direction);
    }
    window->show();
    // The windows share the space evenly once the window has its size.
    if (target)
        QTimer::singleShot(0, this, [this, window, direction] {
            QList<QDockWidget*> row;
            for (QDockWidget* other : docked())
                if (other == window ||
                    (direction == Qt::Horizontal ? other->y() == window->y() : other->x() == window->x()))
                    row << other;
            const int room = direction == Qt::Horizontal ? width() : height();
            resizeDocks(row, QList<int>(row.size(), room / int(row.size())), direction);
        });
    UpdateCaption();
}

}  // namespace zul
