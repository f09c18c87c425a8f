/*
 * Refreshes a debug window through Qt's event queue and switches its controls with the session.
 * The halted state is tested when a refresh is posted and again on delivery, because the target
 * may have started running in between. Page handling is passed to the page host, and both page
 * methods answer false while none is set.
 */
#include "DebugDockForm.h"

#include "DbgForm.h"

#include <QCoreApplication>
#include <QTimer>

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
    // findChildren descends through the whole widget tree, so this overwrites any individual
    // enabled state; a control that must differ has to be set after this call.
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

void TDebugDockForm::TargetLost() {
    if (showsTargetValues_) SetControlsEnabled(false);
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
        // A driver call that waits for the unit runs the host's events: a refresh posted meanwhile
        // would talk to the unit in the middle of that call's exchange. It waits until the call is over.
        const TDbgProxy* driver = controller_ ? controller_->GetDriverProxy() : nullptr;
        if (driver && driver->CallsInProgress() > 0) {
            // Retrying through RequestRefresh tests the halted state anew. During a driver call of
            // 120 ms, the retries come after about 50, 100 and 150 ms, and the last one refreshes.
            QTimer::singleShot(kRefreshRetryMs, this, [this] { RequestRefresh(); });
            return true;
        }
        if (controller_ && controller_->IsDebugging() && controller_->IsHalted()) Refresh();
        return true;
    }
    return DockForm::event(event);
}

}  // namespace zul
