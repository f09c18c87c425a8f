// The windows of qev, created once at start-up in this order, the main window first: the main
// window, File Formats, the compile status, About, the two project wizards, find in files, global
// defines, the programmer options, the customize window and Editor Properties. The debugger's
// snapshot and edit-hint windows belong to the debugger front end, which makes them with its Debug
// window.
//
// In: the command line, the message presenter, the file dialogs, the debugger front end, the
// settings file, the compile driver, the help, the file associations and the install folders of the
// process (zulc, icd, the per-user settings folder) for the external tools. Out: the windows, wired to
// the main window (the Compile command, the Options menu's File Formats and Global Defines, help on a
// word and on a message, the programmer and debugger options); trace checkpoints "F" (after the first
// four), "G" ... "X" (after each of the next eight).
#pragma once

#include "QevCommandLine.h"
#include "UrlOpener.h"

#include <QDialog>

#include <memory>
#include <optional>
#include <string>

namespace zul {

class AboutBox;
class CompileCommand;
class CustomizeWindow;
class ToolbarManager;
class CompileDriver;
class CompileStatusWindow;
class EditorPropertiesDialog;
class FileAssociations;
class FileFormatsDialog;
class FindInFilesDialog;
class GlobalDefinesDialog;
class HelpTopics;
class MainWindow;
class ProgrammerOptionsDialog;
class ProjectCommands;
class ProjectWizard;
class SxProjectWizard;
class SettingsFile;
class DockingLib;
class MenuCommands;
class ProgramLauncher;
class QtProgramLauncher;
struct ShellEnvironment;

// What the windows share with the rest of the program.
struct QevServices {
    CompileDriver& compileDriver;
    HelpTopics& help;
    FileAssociations* associations = nullptr;   // null: the File Formats dialog changes no association
    ProgramLauncher* launcher = nullptr;        // null: programs are started with QProcess
    UrlOpener openUrl = OpenUrlWithDesktop;     // web pages and mail
    std::string utilsDir = {}, sermixDir = {};  // empty: the install folders of the process
};

class QevWindows {
public:
    QevWindows(const ShellEnvironment& environment, const QevServices& services, const QString& ideVersion,
               const QevCommandLine& commandLine);
    ~QevWindows();

    MainWindow& main() { return *main_; }
    AboutBox& about() { return *about_; }
    EditorPropertiesDialog& editorProperties() { return *editorProperties_; }
    ProgrammerOptionsDialog& programmerOptions() { return *programmerOptions_; }
    FileFormatsDialog& fileFormats() { return *fileFormats_; }
    CompileStatusWindow& compileStatus() { return *compileStatus_; }
    GlobalDefinesDialog& globalDefines() { return *globalDefines_; }
    CompileCommand& compileCommand() { return *compileCommand_; }
    ToolbarManager& toolbars() { return *toolbars_; }
    CustomizeWindow& customize() { return *customize_; }
    ProjectCommands& projects() { return *projects_; }
    FindInFilesDialog& findInFiles() { return *findInFiles_; }
    MenuCommands& menus() { return *menus_; }
    DockingLib& docking() { return *docking_; }
    // The lines per printed page given with "PRINTLINES=", for the source printing.
    std::optional<int> printLines() const { return printLines_; }

private:
    std::unique_ptr<MainWindow> main_;
    std::unique_ptr<FileFormatsDialog> fileFormats_;
    std::unique_ptr<CompileStatusWindow> compileStatus_;
    std::unique_ptr<AboutBox> about_;
    std::unique_ptr<ProjectWizard> wizard_;
    std::unique_ptr<SxProjectWizard> sxWizard_;
    std::unique_ptr<FindInFilesDialog> findInFiles_;
    std::unique_ptr<GlobalDefinesDialog> globalDefines_;
    std::unique_ptr<QtProgramLauncher> launcher_;
    std::unique_ptr<ProgrammerOptionsDialog> programmerOptions_;
    std::unique_ptr<ToolbarManager> toolbars_;
    std::unique_ptr<CustomizeWindow> customize_;
    std::unique_ptr<EditorPropertiesDialog> editorProperties_;
    std::unique_ptr<CompileCommand> compileCommand_;
    std::unique_ptr<ProjectCommands> projects_;
    std::unique_ptr<MenuCommands> menus_;
    DockingLib* docking_ = nullptr;  // owned by the main window
    std::optional<int> printLines_;
    SettingsFile* settings_ = nullptr;  // qev.ini
};

}  // namespace zul
