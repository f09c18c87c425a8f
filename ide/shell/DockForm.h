// The base of every dockable window of the IDE (the Output window, the debugger's windows): a dock
// window with the operations a subclass may change.
//
// In: the docking library's requests, the user's closing and docking. Out: OnDockShow raised when the
// window is shown (the window the sender) or its tab is made current (the tab bar the sender), where
// a window dropped onto it goes, and the subclass's answers: what closing
// does (the base hides the window and closes its panel with the panel's last window), whether a
// window may join the tab window this one shows in, whether it showed itself in a page control of its
// own, whether it takes a dragged window its own way (the Debug window takes its debug windows as
// pages), and whether it restored a layout saved as "custom" (there a dock host tag of 500 stands for the
// debugger's page control). The base forbids no tab docking, passes dragged windows to the dockable
// form it holds (if any) and answers false for a page control and a custom layout.
#pragma once

#include "DockDrop.h"

#include <QDockWidget>

#include <functional>
#include <optional>

namespace zul {

class DockingLib;

class DockForm : public QDockWidget {
    Q_OBJECT

public:
    enum class CloseAction { None, Hide, Free };

    static std::optional<DockZone> DockZoneAt(QSize client, QPoint point) { return zul::DockZoneAt(client, point); }

    explicit DockForm(const QString& caption, QWidget* parent = nullptr);

    virtual void CloseHandler(CloseAction& action);
    virtual bool DenyTabDock(QDockWidget* client);
    virtual bool ShowInPageControl() { return false; }
    virtual bool RestoreCustomLayout(int top, int left, int height, int width, int dockHostTag, bool visible);

    // A window dropped onto this one at a point of its client area (with `tabWindow`, the whole tab
    // window it is a page of): into a tab window with it at the centre, beside it at an edge (in its
    // panel, or with it in a floating side-by-side window, a tab window staying one there). A page of a
    // floating tab window (alone or side by side) takes every single window into its tab window. False
    // when the drop is not this window's to place: standard docking, a client that is no dock window,
    // no zone, or a page that is refused (a tab window onto a page of a floating tab window among them).
    bool HandleDockClient(QDockWidget* client, QPoint point, bool tabWindow = false);
    bool StandardDocking = false;
    // A window that takes dragged windows its own way (the Debug window takes its debug windows as
    // pages): the screen rectangle that a drop of the clients at the point would fill, or none when the
    // drop zones decide. DockDropClient then places the client. The base passes both to the dockable
    // form it holds, if any, and otherwise leaves the drop to the zones.
    virtual std::optional<QRect> DockOverRect(const QList<QDockWidget*>& clients, QPoint global);
    virtual void DockDropClient(QDockWidget* client);

    DockingLib* dockingLib() const { return dockingLib_; }
    void setDockingLib(DockingLib* docking) { dockingLib_ = docking; }

    // Raised when the window is shown (the window as sender) and when its tab becomes the current page
    // (the tab bar as sender).
    std::function<void(QObject* sender)> OnDockShow;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void DoDockShow();

private:
    DockingLib* dockingLib_ = nullptr;
};

}  // namespace zul
