// What the IDE shell calls of the debugger front end.
//
// In: the shell's requests (session, run control, layouts, markers, the editor's mouse moves).
// Out: the Debug window, whether a session runs, and the continuation called once a stopped
// session has ended. The editor asks through the DebuggerLink part of it.
#pragma once

#include "DebuggerLink.h"

#include <functional>

class QWidget;

namespace zul {

class IniFile;

// The debugger's windows, in the order Debug Windows > Show All shows them.
enum class DebugWindow { Breaks, Stack, Watches, Ram, Rom, DataEe, Peripherals, Eval, Monitor, Log, Configure };

class DebuggerFrontEnd : public DebuggerLink {
public:
    // The Debug window, created once while the main window is created, as a child of `parent`.
    virtual QWidget* CreateDebugWindow(QWidget* parent) = 0;

    virtual void EditorMouseMove(int x, int y) = 0;
    virtual void HideAllWindows() = 0;
    // Brings one of the debugger's windows into view wherever it is docked.
    virtual void ShowDebugWindow(DebugWindow window) = 0;
    virtual void ResetWindows() = 0;
    virtual void LoadLayout(const IniFile& settings) = 0;
    virtual void SaveLayout(IniFile& settings) = 0;
    virtual void RefreshBreakMarkers() = 0;
    virtual void ReloadAfterCompile() = 0;
    virtual void UpdateCurrentLine(bool bringToFront) = 0;

    virtual void Reset() = 0;
    virtual void Run() = 0;
    virtual void Halt() = 0;
    virtual void Step() = 0;
    virtual void StepOver() = 0;
    virtual void RunToCursor() = 0;
    virtual void Snapshot() = 0;
    virtual void StartSession() = 0;
    // Ends the session; `closeWindow` with `continuation` asks the main window to close afterwards.
    virtual void StopSession(bool closeWindow, std::function<void()> continuation) = 0;
};

// The front end of a build without a debugger: never a session, an empty Debug window.
class NoDebugger : public DebuggerFrontEnd {
public:
    QWidget* CreateDebugWindow(QWidget* parent) override;
    bool IsDebugging() const override { return false; }
    void ToggleBreakAt(const QString&, int) override {}
    void EditorMouseMove(int, int) override {}
    void HideAllWindows() override {}
    void ShowDebugWindow(DebugWindow) override {}
    void ResetWindows() override {}
    void LoadLayout(const IniFile&) override {}
    void SaveLayout(IniFile&) override {}
    void RefreshBreakMarkers() override {}
    void ReloadAfterCompile() override {}
    void UpdateCurrentLine(bool) override {}
    void Reset() override {}
    void Run() override {}
    void Halt() override {}
    void Step() override {}
    void StepOver() override {}
    void RunToCursor() override {}
    void Snapshot() override {}
    void StartSession() override {}
    void StopSession(bool closeWindow, std::function<void()> continuation) override;
};

}  // namespace zul
