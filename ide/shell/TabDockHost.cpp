/*
 * Keeps dock windows as tabs of one floating host, whatever edge the caller asks for.
 */
#include "TabDockHost.h"

#include <QDockWidget>

namespace zul {

TabDockHost::TabDockHost(QWidget* parent, int tag) : DockHostWindow(parent, tag, QStringLiteral("TabDockHost")) {
    setObjectName(QStringLiteral("TabDockHost%1").arg(tag));
    setDockOptions(AllowTabbedDocks);
    resize(461, 277);
}

void TabDockHost::Dock(QDockWidget* window, Qt::DockWidgetArea) {
    // Taken before the new window joins, so last() is a page to tab it behind.
    const QList<QDockWidget*> here = docked();
    adopt(window);
    addDockWidget(Qt::LeftDockWidgetArea, window);
    if (!here.isEmpty()) tabifyDockWidget(here.last(), window);
    window->show();
    window->raise();
    UpdateCaption();
}

}  // namespace zul
