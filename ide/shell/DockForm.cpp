#include "DockForm.h"

#include "DockingLib.h"

#include <QCloseEvent>

namespace zul {

DockForm::DockForm(const QString& caption, QWidget* parent) : QDockWidget(caption, parent) {
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible) DoDockShow();
    });
}

void DockForm::DoDockShow() {
    if (OnDockShow) OnDockShow(this);
}

void DockForm::CloseHandler(CloseAction& action) {
    if (dockingLib_) dockingLib_->FormClosing(this);
    action = CloseAction::Hide;
}

bool DockForm::DenyTabDock(QDockWidget*) { return false; }

bool DockForm::RestoreCustomLayout(int, int, int, int, int, bool) { return false; }

void DockForm::closeEvent(QCloseEvent* event) {
    CloseAction action = CloseAction::Hide;
    CloseHandler(action);
    if (action == CloseAction::None) {
        event->ignore();
        return;
    }
    QDockWidget::closeEvent(event);
    if (action == CloseAction::Free) deleteLater();
}

}  // namespace zul
