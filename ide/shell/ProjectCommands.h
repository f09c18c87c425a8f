// The project commands of the main window: open a project, close it, open and print all its files,
// the include lists of the Options and Project menus, and a project made by hand.
//
// In: the main window (main file, pages, compiler box, recent projects, include list, printing), the
// message boxes, the open dialog, the compiler folder (DEFAULT.PJT) and the part database. Out: the
// project's pages opened or closed, the compiler chosen by its OptionString, the "Opened Files" of
// the project file, its include list, a new project file and main file.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zul {

class FileDialogs;
class MainWindow;
class ManualProjectDialog;
class MessagePresenter;
class ProjectWizard;
class SxProjectWizard;

class ProjectCommands : public QObject {
    Q_OBJECT

public:
    // Adds the Project menu's commands and Options > Include Dirs to the main window and sets its
    // open-project hook.
    ProjectCommands(MainWindow& main, MessagePresenter& presenter, FileDialogs& dialogs, std::string compilerFolder,
                    std::string deviceDatabase);

    // The page index of the project's main file, or -1.
    int OpenProject(const QString& projectFile);
    void Open2Click();
    void closeproject1Click();
    void OpenAllfiles1Click();
    void PrintAllfiles1Click();
    void IncludeDirs1Click();
    void IncludeDirs2Click();
    void Manual1Click();
    // The new-project wizard (when one is set); the new source file replaces the open pages.
    void setWizard(ProjectWizard* wizard) { wizard_ = wizard; }
    void PicWizard1Click();
    // The SX wizard (when one is set): its action is offered only when the database has SX parts.
    void setSxWizard(SxProjectWizard* wizard);
    void SXWizard1Click();
    // The main file's folder and base name: the outputs are this + ".sym", ".hex" ...
    QString GetMainFileBase() const;
    // Writes <base>.mcp from DEFAULT.MCP for the MPLAB tool unless it exists, for the project's part.
    void ExpandMcpTemplate(const std::string& base);
    // The "Manual Project Create" dialog: the main file of the new project, or empty when cancelled.
    std::string CreateProjectManually(const std::string& mainFile, const std::string& includeList);

    // The project's files as the symbol file lists them; nothing (with the message shown) when the
    // project has not been compiled.
    std::optional<std::vector<std::string>> projectFileList();

private:
    MainWindow& main_;
    MessagePresenter& presenter_;
    FileDialogs& dialogs_;
    std::string compilerFolder_, deviceDatabase_;
    std::vector<std::string> parts_;
    ProjectWizard* wizard_ = nullptr;
    SxProjectWizard* sxWizard_ = nullptr;
};

}  // namespace zul
