/*
 * Carries the default behaviour of a dockable window: it reports being shown, turns a close event
 * into a CloseAction, and hands drops to the docking library by zone. Without a library set, drops
 * are declined and closing just hides the window.
 */
#include "DockForm.h"

#include "DockingLib.h"

#include <QCloseEvent>
#include <QShowEvent>

namespace zul {

DockForm::DockForm(const QString& caption, QWidget* parent) : QDockWidget(caption, parent) {}

// Shown by the program (not the desktop restoring the main window); a tab made current is the
// docking library's to report.
void DockForm::showEvent(QShowEvent* event) {
    QDockWidget::showEvent(event);
    if (!event->spontaneous()) DoDockShow();
}

void DockForm::DoDockShow() {
    if (OnDockShow) OnDockShow(this);
}

void DockForm::CloseHandler(CloseAction& action) {
    if (dockingLib_) dockingLib_->FormClosing(this);
    action = CloseAction::Hide;
}

bool DockForm::HandleDockClient(QDockWidget* client, QPoint point, bool tabWindow) {
    if (StandardDocking || !client || client == this || !dockingLib_) return false;
    const std::optional<DockZone> zone = DockZoneAt(size(), point);
    if (!zone) return false;
    // A dragged tab window moves as its whole group, and the test below stops it from being
    // dropped onto one of its own pages.
    const QList<QDockWidget*> clients = tabWindow ? dockingLib_->tabGroup(client) : QList<QDockWidget*>{client};
    if (clients.contains(this)) return false;
    // Tested before the zones, because on a floating page an edge drop joins the tab window just
    // like one at the centre.
    if (dockingLib_->isFloatingPage(this)) return !tabWindow && dockingLib_->DockInTabWindow(this, clients);
    if (zone->centre) return dockingLib_->DockInTabWindow(this, clients);
    if (dockingLib_->panelOf(this) >= 0) {
        dockingLib_->DockBeside(this, clients, zone->edge);
        return true;
    }
    dockingLib_->DockSideBySide(this, clients, zone->edge);
    return true;
}

std::optional<QRect> DockForm::DockOverRect(const QList<QDockWidget*>& clients, QPoint global) {
    if (auto* inner = qobject_cast<DockForm*>(widget())) return inner->DockOverRect(clients, global);
    return std::nullopt;
}

void DockForm::DockDropClient(QDockWidget* client) {
    if (auto* inner = qobject_cast<DockForm*>(widget())) inner->DockDropClient(client);
}

bool DockForm::DenyTabDock(QDockWidget*) { return false; }

bool DockForm::RestoreCustomLayout(int, int, int, int, int, bool) { return false; }

void DockForm::closeEvent(QCloseEvent* event) {
    // Preset to Hide, so an override of CloseHandler that leaves `action` alone still closes the
    // window.
    CloseAction action = CloseAction::Hide;
    CloseHandler(action);
    if (action == CloseAction::None) {
        event->ignore();
        return;
    }
    QDockWidget::closeEvent(event);
    // Deletion waits for the event loop, as this window is still handling its own close event.
    if (action == CloseAction::Free) deleteLater();
}

}  // namespace zul
