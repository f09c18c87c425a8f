// The Compile command (F9, the Compile menu and the editor pop-up menu): compiles the main file with
// the compiler chosen in the compiler box.
//
// In: the main window (main file, pages, compiler box, Output window), the compile driver, the File
// Formats settings and the global defines as they are now, whether a debug session exists. Out: the
// files saved; the pages showing the outputs of the main file reread after the compile (a page of the
// ".$$$" scratch file closed); the error file in the Output window's error list; one more compile with
// the compiler the error file names ("- Try"), at most once per command and never back to one tried;
// the main file named in the status bar while it compiles; after a failed compile the Output window
// shown and the first error opened, selected (the name its message ends with, where the line has it)
// and shown in red in the status bar, or followed from the Output window;
// after a clean compile the project file's Processor written, the project added to the recent
// projects and the debugger told; the last-compile-failed flag. A compile that did not run (no
// library, no COMPILE entry, a text too long, no error file) is a failure: the driver's message is
// shown and nothing is recorded. The command is disabled while it runs.
#pragma once

#include "FileFormats.h"

#include <QObject>

#include <functional>
#include <string>

class QAction;

namespace zul {

class CompileDriver;
class DebuggerFrontEnd;
class MainWindow;
class MessagePresenter;

// The settings the command reads at each compile.
struct CompileSettings {
    std::function<FileFormats()> formats;
    std::function<std::string()> defines;
};

class CompileCommand : public QObject {
    Q_OBJECT

public:
    // Adds the action "ActionCompile" to the main window (menu "&Compile") and sets its compile hook.
    // `compilerDir` is the install folder the compiler gets.
    CompileCommand(MainWindow& main, CompileDriver& driver, DebuggerFrontEnd& debugger, MessagePresenter& presenter,
                   std::string compilerDir, CompileSettings settings);
    ~CompileCommand() override;

    void Compile1Click();
    QAction* action() const { return action_; }

private:
    void run();

    MainWindow& main_;
    CompileDriver& driver_;
    DebuggerFrontEnd& debugger_;
    MessagePresenter& presenter_;
    std::string compilerDir_;
    CompileSettings settings_;
    QAction* action_;
    bool running_ = false;
};

}  // namespace zul
