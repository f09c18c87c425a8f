// Test fixture of the docking tests: the IDE's real windows (offscreen) started, restarted over the
// same qev.ini, and driven with the mouse.
#pragma once

#include "DockTitleBar.h"
#include "DockingLib.h"
#include "QevWindowsFixture.h"

#include <QDockWidget>

#include <optional>

namespace zul::testing {

class DockingTest : public CompileTest {
protected:
    QevWindows& startIde() {
        if (!fileExists(iniPath())) writeIni(kFontSettings);
        return open(install, install + "dll/");
    }
    void restart() {
        windows->main().close();
        windows.reset();
    }
    static bool near(int value, int wanted) { return std::abs(value - wanted) <= 12; }
    // A dockable window of the test's own, in the care of the docking library: in the right panel, or
    // floating at `floating`.
    void addWindow(QDockWidget& window, std::optional<QRect> floating = {}) {
        window.setObjectName(window.windowTitle());
        windows->main().addDockWidget(Qt::RightDockWidgetArea, &window);
        windows->docking().manage(&window);
        if (!floating) return;
        window.setFloating(true);
        window.setGeometry(*floating);
    }
};

inline DockTitleBar& titleBar(QDockWidget* window) { return *qobject_cast<DockTitleBar*>(window->titleBarWidget()); }

// A drag with the left button from a point of `handle` to a point on the screen, in a few steps; `during`
// runs while the button is still down over the end point.
inline void MouseDrag(QWidget* handle, QPoint from, QPoint toGlobal, const std::function<void()>& during = {}) {
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    const QPoint start = handle->mapToGlobal(from);
    for (int step = 1; step <= 4; ++step) {
        const QPoint at = start + (toGlobal - start) * step / 4;
        QTest::mouseMove(handle, handle->mapFromGlobal(at));
    }
    if (during) {
        QTest::qWait(20);  // the preview painted
        during();
    }
    QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFromGlobal(toGlobal));
}

}  // namespace zul::testing
