// Where the windows and commands of other parts of the IDE plug into the main window.
//
// In: nothing. Out: each hook is a function the part that owns the feature sets when the IDE starts
// (the compile command, projects, find, help, the tools, the tool bars, the dock layout); the main
// window calls it when set. A command whose hook is not set is hidden or does nothing.
#pragma once

#include <QString>

class QDockWidget;

#include <functional>
#include <string>

namespace zul {

class IniFile;

struct ShellHooks {
    // Projects: opens a project file; the page index of its main file, or -1.
    std::function<int(const QString& projectFile)> openProject;
    // The Compile command.
    std::function<void()> compile;
    // Find: the Find dialog on the active page, starting with the word at the caret; the search of
    // the project's files for a word.
    std::function<void(const QString& word)> showFindInFile;
    std::function<void(const QString& word)> findWordInProject;
    // Help on a word; the help page of a compiler message (its number + 1000); the data sheet of the
    // project's part (the main window's own data-sheet dialog unless replaced).
    std::function<void(const QString& word)> showHelpTopic;
    std::function<void(int number)> showMessageHelp;
    std::function<void()> showDataSheet;
    // The text dump of a COD file with its listing; false when it could not be written (the main
    // window's own COD dump unless replaced).
    std::function<bool(const QString& codFile, const QString& listingFile, const QString& dumpFile)> dumpCodFile;
    // The extension, without ".", of the HEX file the compiler writes ("hex" when not set).
    std::function<std::string()> objectExtension;
    // Writes <project base>.mcp from the MPLAB project template when it does not exist.
    std::function<void(const std::string& projectBase)> expandMcpTemplate;
    // Tool bars: built when the window is first shown, saved with the settings, their command
    // groups (the tag of a button) enabled and disabled.
    std::function<void()> buildToolbars;
    std::function<void(IniFile& settings)> saveToolbars;
    std::function<void(int group, bool enabled)> setToolbarGroupEnabled;
    // View > Toolbars: a toolbar shown or hidden by name, and whether it is shown.
    std::function<void(bool visible, const QString& name)> setToolbarVisible;
    std::function<bool(const QString& name)> isToolbarVisible;
    // Options > Customize...: the customize window.
    std::function<void()> showCustomize;
    // The dock layout of the Output and Debug windows, read when first shown and written on close.
    std::function<void(const IniFile& settings)> loadDockLayout;
    std::function<void(IniFile& settings)> saveDockLayout;
    // Brings a dockable window into view wherever it is docked (its panel opened at its size).
    std::function<void(QDockWidget* window)> showDockable;
};

}  // namespace zul
