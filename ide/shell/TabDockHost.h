// A floating tab window: dockable windows as the pages of one tool window, the tab window's number
// (the docking library's) its tag.
#pragma once

#include "DockHostWindow.h"

namespace zul {

class TabDockHost : public DockHostWindow {
    Q_OBJECT

public:
    TabDockHost(QWidget* parent, int tag);

    // Adds the window as the last page and makes it the current one.
    void Dock(QDockWidget* window, Qt::DockWidgetArea edge = Qt::RightDockWidgetArea) override;
};

}  // namespace zul
