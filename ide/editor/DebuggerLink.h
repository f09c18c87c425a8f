// What the editor asks of the debugger front end.
//
// In: nothing. Out: whether a debug session exists; toggling a breakpoint at a source line (the
// editor calls it on a double-click left of its text while a session exists).
#pragma once

#include <QString>

namespace zul {

class DebuggerLink {
public:
    virtual ~DebuggerLink() = default;
    virtual bool IsDebugging() const = 0;
    virtual void ToggleBreakAt(const QString& fileName, int line) = 0;
};

}  // namespace zul
