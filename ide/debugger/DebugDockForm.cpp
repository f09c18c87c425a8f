#include "DebugDockForm.h"

#include "DbgForm.h"

#include <QCoreApplication>

namespace zul {

const QEvent::Type TDebugDockForm::RefreshEvent = static_cast<QEvent::Type>(QEvent::User + 0x600);

TDebugDockForm::TDebugDockForm(const QString& caption, DebugController* controller, QWidget* parent)
    : DockForm(caption, parent), controller_(controller) {
    OnDockShow = [this](QObject*) { RequestRefresh(); };
}

void TDebugDockForm::RequestRefresh() {
    if (controller_ && controller_->IsDebugging() && controller_->IsHalted())
        QCoreApplication::postEvent(this, new QEvent(RefreshEvent));
}

void TDebugDockForm::SetControlsEnabled(bool on) {
    for (QWidget* child : findChildren<QWidget*>()) child->setEnabled(on);
    if (widget()) widget()->setEnabled(on);
}

bool TDebugDockForm::SessionStarted() {
    SetControlsEnabled(true);
    return true;
}

bool TDebugDockForm::SessionEnded() {
    SetControlsEnabled(false);
    return true;
}

bool TDebugDockForm::ShowInPageControl() {
    if (!pageHost_ || !pageHost_->IsPage(this)) return false;
    pageHost_->ShowPage(this);
    return true;
}

bool TDebugDockForm::RestoreCustomLayout(int, int, int, int, int dockHostTag, bool visible) {
    if (dockHostTag != TDbgForm::PageControlTag || !pageHost_) return false;
    pageHost_->DockAsPage(this, visible);
    return true;
}

bool TDebugDockForm::event(QEvent* event) {
    if (event->type() == RefreshEvent) {
        if (controller_ && controller_->IsDebugging() && controller_->IsHalted()) Refresh();
        return true;
    }
    return DockForm::event(event);
}

}  // namespace zul
