// The IDE's main window: the tab notebook of open files, the menus and their commands, the compiler
// box, the status bar, the Output and Debug windows, and the main window's settings.
//
// In: the environment (install folder, settings file, message presenter, file dialogs, debugger
// front end), the file named on the command line, the user's commands, the application becoming
// active (files changed on disk), idle passes (which commands are enabled) and Escape presses.
// Out: pages opened, saved and closed; the main compile file and the shared state other commands
// read (MainState); qev.ini written when the window closes; the project's list of open files.
//
// Closing pages (Close, Close All, a project replacing the pages, leaving the IDE) asks "Save changes
// to ..." about every changed page first; a question closed or left with Escape calls the command off,
// and only when every question was answered are pages saved and closed (and, when leaving, the debug
// session ended and the settings written).
//
// The commands are split by topic: MainWindowFiles.cpp (opening by type, File menu),
// MainWindowEdit.cpp (Edit menu, search, window commands), MainWindowView.cpp (View and Options
// menus, editor settings), MainWindowPopup.cpp (the editor pop-up menu and the recent lists),
// MainWindowMenus.cpp (the actions and menus), MainWindowTools.cpp (the Tools commands).
#pragma once

#include "ExternalTools.h"
#include "MainState.h"
#include "MainSettings.h"
#include "OutputNavigator.h"
#include "PageKinds.h"
#include "PrintFileDialog.h"
#include "RecentList.h"
#include "SearchState.h"
#include "ShellHooks.h"
#include "WordAt.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QTemporaryDir>

#include <array>
#include <functional>
#include <optional>
#include <string>

class QComboBox;
class QDockWidget;
class QAbstractScrollArea;
class QToolBar;

namespace zul {

class AboutBox;
enum class KeywordReview;
class DebuggerFrontEnd;
class EditorPropertiesDialog;
class FileDialogs;
class FileViewer;
class MainStatusBar;
class MessagePresenter;
class OutputWindow;
class ProgrammerOptionsDialog;
class QevNotebook;
class ReplaceDialog;
class SettingsFile;
class SyntaxEditor;
struct EditorOptions;
struct PageSituation;

struct ShellEnvironment {
    std::string installDir;  // ends with "/"
    SettingsFile* settings = nullptr;
    MessagePresenter* presenter = nullptr;
    FileDialogs* dialogs = nullptr;
    DebuggerFrontEnd* debugger = nullptr;
    std::string deviceDatabase = {};  // the path of devices.dat
};

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(const ShellEnvironment& environment, QWidget* parent = nullptr);
    ~MainWindow() override;

    // --- Set up before the window is first shown ------------------------------------------------
    void setCommandLineFile(const QString& path) { state_.commandLineFile = path.toStdString(); }
    void setEditorProperties(EditorPropertiesDialog* dialog) { editorProperties_ = dialog; }
    void setAboutBox(AboutBox* box) { about_ = box; }
    // How pages are printed: the lines per page of "PRINTLINES=", and (tests) the printer and the
    // running of the Print File dialog. Settings, messages, the editor font and colours are added.
    PrintEnvironment& printSetup() { return printSetup_; }
    ShellHooks& hooks() { return hooks_; }

    // Reads qev.ini, reopens files (Recall, or the command-line file) and shows the window.
    void FormShow();

    // --- Shared state and operations of other commands ------------------------------------------
    MainState& state() { return state_; }
    SearchState& search() { return search_; }
    void SetMainFile(const QString& path);
    // Kind 0 pages came or went, 1 the main file or its outputs changed, 2 the active page changed.
    void UpdateCommandStates(int kind);
    // The check marks of View > Toolbars from the toolbars shown.
    void updateToolbarChecks();
    std::optional<bool> commandGroupEnabled(int group) const { return groups_[size_t(group)]; }
    bool GetActivePosition(QString* fileName, int* line) const;
    // Status panel 2 shows the text in red until the caret moves.
    void ShowCompileError(const QString& text);
    // True when the window covers the available area of its screen (as a maximized window does).
    bool fillsScreen() const;
    // The application became active: offers to reload pages whose file changed on disk.
    void qevActivated();
    // Enables the Edit commands by the active page and moves the focus off the notebook.
    void qevIdleHandler();

    // --- Files -------------------------------------------------------------------------------------
    // Modes: 'R' source editor, 'T' text editor, 'D' file-compare view. Page index or -1.
    int doopenfile(const QString& path, char mode);
    // Kinds: 'H' hexadecimal viewer, anything else a read-only editor. Page index or -1.
    int doopenreadonly(const QString& path, char kind);
    // Asks about unsaved changes; false when the page stays (the question was called off, or its text
    // could not be saved).
    bool doclosefile(int index);
    // Closes the pages (their widgets): asks about each changed one in order, saves those answered Yes,
    // runs `beforeClosing` and closes them. False, with every page open, when a question was called off
    // (closed or escaped: nothing is saved) or a save failed (the error shown).
    bool closePages(const std::vector<QWidget*>& pages, const std::function<void()>& beforeClosing = {});
    int OpenFileByType(const QString& path, bool searchIncludes);
    int OpenFileAs(const QString& path, int openType);
    int OpenSourceFile(const QString& name, bool searchIncludes);
    int FindPageByFile(const QString& path) const;
    void set_editor_pos(const QString& path, int line, int startColumn, int endColumn);
    // Makes the editor page active and selects columns `firstColumn` to `lastColumn` (one past the
    // last; -1: the line's start or end) of `line`, counted as `columns` says, with `line` − 10 on top.
    // An error's `name` (the identifier its message ends with) is selected instead where it stands on
    // the line, at or before the reported token. Nothing for a page that is not an editor.
    void ShowSourcePosition(int page, int line, int firstColumn, int lastColumn,
                            ColumnCount columns = ColumnCount::Characters, const QString& name = {});
    bool SavePage(int index);
    void SaveOpenFileList();
    void LoadOpenFileList();
    void AddRecentFile(const QString& name);
    void AddRecentProject(const QString& name);
    const RecentList& recentFiles() const { return recentFiles_; }
    const RecentList& recentProjects() const { return recentProjects_; }
    // The Find dialog's texts, newest first (qev.ini "findhistory").
    std::vector<std::string>& findHistory() { return findHistory_; }

    void Open1Click();
    void Close1Click();
    void Save1Click();
    void SaveAs1Click();
    void SaveAll1Click();
    // False, with every page open, when a question was called off or a changed page could not be saved.
    bool CloseAll1Click();
    void New1Click();
    // File > Print: the Print File dialog for the active editor or viewer page.
    void Print1Click();
    // File > Printer Setup: the system's printer set-up dialog; later print jobs use the printer and
    // paper chosen there. Without a printer: "No printer is installed".
    void SetupPrinter1Click();
    PrintEnvironment printEnvironment() const;

    // --- Edit ----------------------------------------------------------------------------------------
    // Direction -1 backwards from the caret, 0 the whole file, 1 forwards.
    bool FindText(const QString& text, bool matchCase, int direction);
    std::vector<FindAllEntry> FindAllInFile(const QString& text, bool matchCase, int direction);
    void Next1Click();
    void Find1Click();
    void Replace1Click();
    void FindDialogFind();
    void ReplaceDialogReplace(bool all);
    void set_marker(int n);
    void goto_marker(int n);
    void InsertfileCtrlKR1Click();
    void Pastetofile1Click();
    void GotoLineExecute();
    void StatusBarGotoLine();

    // --- View and Options ------------------------------------------------------------------------------
    int ShowListFile(const QString& path);
    int ShowCallTree(const QString& path);
    int ShowStatistics(const QString& path);
    // The dump of a COD file, shown read-only in a page captioned with the COD file's name.
    int doDebugFileOpen(const QString& path);
    int doCoffDebugFileOpen(const QString& path);
    void ApplyEditorSettings();
    void ApplyViewerColours(FileViewer& viewer);
    EditorOptions editorOptions() const;

    // --- Tools (MainWindowTools.cpp) ---------------------------------------------------------------------
    // The programmer options window runs the tools and sets their actions.
    void setProgrammerOptions(ProgrammerOptionsDialog* dialog);
    void Disassembler1Click();
    void ExtractConfigData1Click();
    // The Compare Files dialog; its output is shown in a file-compare page (reloaded when open).
    void FileCompare1Click();
    // The folder of the files the tools write only to show them (the file compare's "compare.$$$",
    // the COD dumps): a temporary folder of this window's own, made at its first use and removed
    // with the window. Empty when it cannot be made.
    QString scratchFolder();
    void DataSheet1Click();
    void ValidFuses1Click();
    void ValidInterrupts1Click();
    void showKeywordReview(KeywordReview kind);
    void PrgmerOptions1Click();
    // Tool 0..4 for the main file's HEX file and base, both empty when no file is open; the user tools
    // 1..3 save the changed pages first.
    void RunTool(int tool);

    // --- Pop-up menu ------------------------------------------------------------------------------------
    // Fills the pop-up menu for the active page; `editorPoint` is where the user clicked in the
    // editor's text area.
    void PopupMenu1Popup(std::optional<QPoint> editorPoint);
    QMenu* popupMenu() const { return popup_; }
    const QString& popupWord() const { return popupWord_; }
    const QString& popupIncludeFile() const { return popupIncludeFile_; }

    // --- Parts of the window ---------------------------------------------------------------------------
    QevNotebook* notebook() const { return notebook_; }
    MainStatusBar* mainStatusBar() const { return status_; }
    QComboBox* compilerBox() const { return compilerBox_; }
    QToolBar* compilerToolBar() const { return compilerToolBar_; }
    QDockWidget* outputWindow() const { return outputDock_; }
    // The Output window's lists.
    OutputWindow* outputForm() const { return outputForm_; }
    QDockWidget* debugWindow() const { return debugDock_; }
    // Brings a dockable window into view wherever it is docked.
    void ShowDockableForm(QDockWidget* window);
    ReplaceDialog* replaceDialog() const { return replaceDialog_; }
    // The action of that object name ("ActionFileOpen", "popup4", "MRUFile0" ...), or nullptr.
    QAction* action(const QString& name) const { return actions_.value(name); }
    // Makes an action another part created findable by name.
    void registerAction(QAction* action);
    // The top-level menu whose caption, without "&", is `title` ("File", "Edit" ...).
    QMenu* menuNamed(const QString& title) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // MainWindowMenus.cpp
    void createActions();
    // MainWindowTools.cpp
    void createToolActions();
    void applyToolActions(const std::array<ToolActionState, kExternalToolCount>& states);
    bool dumpCodFile(const QString& codFile, const QString& listingFile, const QString& dumpFile);
    // Reads an open page's file again (a tool wrote it anew) and shows the page.
    void reloadPage(int index, const QString& path);
    void createMenus();
    void buildEditorPopupMenu();
    QAction* newAction(const char* name, const QString& caption, const QString& hint = {},
                       const QList<QKeySequence>& keys = {});
    // MainWindowPopup.cpp
    void FindReopenItems();
    void refreshRecentMenu(QMenu* menu, const RecentList& list, const char* actionPrefix);
    void popupFindNext();
    // MainWindowFiles.cpp
    int openByRoute(int route, const QString& path, bool searchIncludes);
    void setUpEditor(SyntaxEditor& editor);
    void setUpViewer(FileViewer& viewer);
    int failedOpen(int index, const QString& path, const QString& error);
    // MainWindowEdit.cpp
    // The active page's text box (its editor or its viewer), nullptr for none.
    QAbstractScrollArea* activeTextBox() const;
    bool activeHasSelection() const;
    // The caret's line of the active editor or viewer and the word at the caret.
    WordAtCaret activeWordAtCaret() const;
    // Searches the active editor or viewer.
    bool searchActive(const QString& text, uint8_t flags);
    bool repeatFind();
    void repeatReplace();
    void showNotFound();
    void scrollCaretNearTop();
    // A page answered No, and its text then: the answer holds as long as the text stays the same.
    struct DiscardedPage {
        QPointer<QWidget> page;
        QString text;
    };
    // Asks "Save changes to ..." about the changed editor pages among `pages`, in order (a page of
    // `answered` whose text is unchanged is not asked again), then saves those answered Yes. False when
    // a question was called off (nothing saved) or a save failed (the error shown; the pages not saved
    // keep their changes). The pages answered No go to `discarded`.
    bool settleChanges(const std::vector<QWidget*>& pages, const std::vector<DiscardedPage>& answered = {},
                       std::vector<DiscardedPage>* discarded = nullptr);
    // Removes the pages without a question (their changes were settled): the page before a closing
    // active page becomes active.
    void removePages(const std::vector<QWidget*>& pages);
    std::vector<QWidget*> allPages() const;
    // MainWindow.cpp
    // Writes the window's settings and the project's list of open files, and closes every page without
    // a question: it runs once the questions of leaving were answered.
    void saveenv();
    void showCaretAndFile();
    // A page's caret moved: the status bar shows it, and the file name again in place of an error.
    void onShowStatus(QWidget* page);
    void showError(const std::string& text);
    PageSituation situation() const;
    void applyIdleStates();

    ShellEnvironment env_;
    ShellHooks hooks_;
    MainState state_;
    SearchState search_;
    RecentList recentFiles_, recentProjects_;
    QMenu* fileReopen_ = nullptr;
    QMenu* projectReopen_ = nullptr;
    std::vector<std::string> findHistory_;
    std::array<std::optional<bool>, 8> groups_{};
    std::string openDialogFolder_, saveDialogFolder_;

    QevNotebook* notebook_ = nullptr;
    MainStatusBar* status_ = nullptr;
    QComboBox* compilerBox_ = nullptr;
    QToolBar* compilerToolBar_ = nullptr;
    QDockWidget* outputDock_ = nullptr;
    OutputWindow* outputForm_ = nullptr;
    QDockWidget* debugDock_ = nullptr;
    QMenu* popup_ = nullptr;
    ReplaceDialog* replaceDialog_ = nullptr;
    EditorPropertiesDialog* editorProperties_ = nullptr;
    PrintEnvironment printSetup_;
    std::shared_ptr<PrintTarget> setupPrinter_;  // the printer of Printer Setup, once it was shown
    AboutBox* about_ = nullptr;
    ProgrammerOptionsDialog* programmerOptions_ = nullptr;
    QHash<QString, QAction*> actions_;
    QString popupWord_, popupIncludeFile_;
    std::unique_ptr<QTemporaryDir> scratch_;

    // The answers No given when leaving while a debug session ran, for the close that follows its end.
    std::vector<DiscardedPage> leavingAnswers_;
    bool escapeDown_ = false;
    bool checkingFiles_ = false;
    bool clipboardHasText_ = false;
};

}  // namespace zul
