// The windows of qev, created once at start-up in this order, the main window first: the main
// window, the debugger's snapshot and edit-hint windows, File Formats, the compile status, About,
// the two project wizards, find in files, global defines, the programmer options, the customize
// window and Editor Properties. Windows whose content other parts of the IDE provide start as empty
// stand-ins; those parts replace them here.
//
// In: the command line, the message presenter, the file dialogs, the debugger front end, the
// settings file and the compile driver. Out: the windows, wired to the main window; trace
// checkpoints "F" (after the first four), "G" ... "X" (after each of the next eight).
#pragma once

#include "QevCommandLine.h"

#include <QDialog>

#include <memory>
#include <optional>
#include <string>

namespace zul {

class AboutBox;
class CustomizeWindow;
class ToolbarManager;
class CompileDriver;
class EditorPropertiesDialog;
class MainWindow;
struct ShellEnvironment;

class QevWindows {
public:
    QevWindows(const ShellEnvironment& environment, CompileDriver& compileDriver, const QString& ideVersion,
               const QevCommandLine& commandLine);
    ~QevWindows();

    MainWindow& main() { return *main_; }
    AboutBox& about() { return *about_; }
    EditorPropertiesDialog& editorProperties() { return *editorProperties_; }
    ToolbarManager& toolbars() { return *toolbars_; }
    CustomizeWindow& customize() { return *customize_; }
    // The lines per printed page given with "PRINTLINES=", for the source printing.
    std::optional<int> printLines() const { return printLines_; }

private:
    std::unique_ptr<MainWindow> main_;
    std::unique_ptr<QDialog> debugSnapshot_, editHint_, fileFormats_, compileStatus_;
    std::unique_ptr<AboutBox> about_;
    std::unique_ptr<QDialog> wizard_, sxWizard_, findInFiles_, globalDefines_, programmerOptions_;
    std::unique_ptr<ToolbarManager> toolbars_;
    std::unique_ptr<CustomizeWindow> customize_;
    std::unique_ptr<EditorPropertiesDialog> editorProperties_;
    std::optional<int> printLines_;
};

}  // namespace zul
