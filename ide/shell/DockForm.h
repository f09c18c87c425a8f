// The base of every dockable window of the IDE (the Output window, the debugger's windows): a dock
// window with the operations a subclass may change.
//
// In: the docking library's requests. Out: dockShown when the window comes into view (shown, or its
// tab made current), and the subclass's answers: whether it showed itself in a page control of its
// own, and whether it restored a layout saved as "custom" (there a dock host tag of 500 stands for
// the debugger's page control). The base answers false to both.
#pragma once

#include <QDockWidget>

namespace zul {

class DockForm : public QDockWidget {
    Q_OBJECT

public:
    explicit DockForm(const QString& caption, QWidget* parent = nullptr);

    virtual bool ShowInPageControl() { return false; }
    virtual bool RestoreCustomLayout(int top, int left, int height, int width, int dockHostTag, bool visible);

signals:
    void dockShown(DockForm* window);
};

}  // namespace zul
