// A floating side-by-side window: dockable windows docked beside each other in a tool window of
// their own. New ones take numbers above every tag restored.
#pragma once

#include "DockHostWindow.h"

namespace zul {

class ConjoinDockHost : public DockHostWindow {
    Q_OBJECT

public:
    // A new window takes the next number; a restored one keeps its tag and raises the counter to it.
    explicit ConjoinDockHost(QWidget* parent, int tag = 0);
    static void RaiseCounter(int tag);

    // Docks the window beside the ones already here: at the side of `edge` (left, right, top or bottom).
    void Dock(QDockWidget* window, Qt::DockWidgetArea edge = Qt::RightDockWidgetArea) override;
    // Docks the window at the `edge` of one already here.
    void DockBeside(QDockWidget* target, QDockWidget* window, Qt::DockWidgetArea edge);
};

}  // namespace zul
