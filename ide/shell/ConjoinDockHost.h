// A floating side-by-side window: dockable windows, and tab windows (their pages tabified together),
// docked beside each other in a tool window of their own. New ones take numbers above every tag
// restored.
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
    // Docks the window at the `edge` of one already here; several windows as one tab window there, in
    // their order.
    void DockBeside(QDockWidget* target, QDockWidget* window, Qt::DockWidgetArea edge);
    void DockBeside(QDockWidget* target, const QList<QDockWidget*>& windows, Qt::DockWidgetArea edge);
    // Docks the window as a page of the tab window that `page` shows in (or makes one with it).
    void DockPage(QDockWidget* page, QDockWidget* window);
    // A window of a saved layout: a page beside `page` when one is given, else beside the others; then
    // every window here goes to its place in the saved arrangement (the windows not here yet keep
    // theirs for when they come). Without an arrangement, or with one that does not read, the windows
    // share the room evenly.
    void Restore(QDockWidget* window, QDockWidget* page, const QByteArray& arrangement);
    // A tab window's pages (the windows here that carry its number) together.
    QList<QList<QDockWidget*>> parts() const override;

private:
    void place(QDockWidget* target, QDockWidget* window, Qt::DockWidgetArea edge);
    // The windows in the row (or column) of `window` share the room evenly once it has its size.
    void shareEvenly(QDockWidget* window, Qt::Orientation direction);
};

}  // namespace zul
