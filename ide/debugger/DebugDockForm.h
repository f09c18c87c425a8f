// The base of the debugger's windows: a dockable window that refreshes itself when the target is
// halted, switches its controls on and off with the session and keeps per-project settings.
//
// In: the controller (whether it is halted), page activations and the session's start and end. Out:
// Refresh run through a posted event (never inside the activation itself), the controls enabled or
// disabled, and the window's answers to the session (DebugWindowLogic).
#pragma once

#include "DebugController.h"
#include "DockForm.h"

#include <QEvent>

namespace zul {

class TDbgForm;

class TDebugDockForm : public DockForm, public DebugWindowLogic {
    Q_OBJECT

public:
    static const QEvent::Type RefreshEvent;
    // A refresh asked for while a driver call is in progress is asked again after this long.
    static constexpr int kRefreshRetryMs = 50;

    TDebugDockForm(const QString& caption, DebugController* controller, QWidget* parent = nullptr);

    // Posts the refresh request when the session is halted.
    void RequestRefresh();
    void SetControlsEnabled(bool on);

    bool SessionStarted() override;
    bool SessionEnded() override;
    // A window that shows target values greys them (its controls off) until the next SessionStarted.
    void TargetLost() override;
    bool IsShowing() override { return isVisible(); }

    // The Debug window whose page control holds this window (set when it becomes a page).
    void SetPageHost(TDbgForm* host) { pageHost_ = host; }
    TDbgForm* pageHost() const { return pageHost_; }
    // A page of the Debug window shows itself there: the Debug window shown, its tab made current.
    bool ShowInPageControl() override;
    // A layout saved as "custom" with the tag 500 docks the window back as a page.
    bool RestoreCustomLayout(int top, int left, int height, int width, int dockHostTag, bool visible) override;

protected:
    bool event(QEvent* event) override;
    DebugController* controller_;
    TDbgForm* pageHost_ = nullptr;
    bool showsTargetValues_ = false;  // RAM, Data EE, Stack, Peripherals, Eval (Watches marks its own)
};

}  // namespace zul
