/*
 * Gives the shell a bare debug window and, having no session to end, runs the close continuation
 * at once.
 */
#include "DebuggerFrontEnd.h"

#include <QWidget>

namespace zul {

QWidget* NoDebugger::CreateDebugWindow(QWidget* parent) {
    auto* window = new QWidget(parent);
    window->setObjectName(QStringLiteral("fqevdebug"));
    return window;
}

void NoDebugger::StopSession(bool closeWindow, std::function<void()> continuation) {
    // Without `closeWindow` the continuation is dropped, not called.
    if (closeWindow && continuation) continuation();
}

}  // namespace zul
