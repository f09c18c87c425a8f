// Opening files by type, the File menu's commands and the project's list of open files.
#include "MainWindow.h"

#include "DebuggerFrontEnd.h"
#include "EditorPropertiesDialog.h"
#include "FileDialogs.h"
#include "FileViewer.h"
#include "IniFile.h"
#include "MainStatusBar.h"
#include "Messages.h"
#include "OpenPolicy.h"
#include "OutputLines.h"
#include "QevNotebook.h"
#include "SaveQuestions.h"
#include "SettingsFile.h"
#include "SyntaxEditor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

#include <algorithm>

namespace zul {

namespace {

// Relative paths are resolved against the current folder, so that a page keeps naming the same
// file if that folder changes later. An empty path stays empty.
QString absolute(const QString& path) { return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath(); }

// Gives the folder with its closing slash, the form kept for the file dialogs: "/work/src/a.c"
// becomes "/work/src/".
std::string folderOf(const QString& path) { return QFileInfo(path).absolutePath().toStdString() + "/"; }

// The notebook's updates stay off until the end of the scope, also when an open fails.
class SuspendedUpdates {
public:
    // The earlier state is remembered, not assumed to be on: a scope inside another one must not
    // switch the updates on before the outer one ends. The widget is not owned and has to outlive
    // the scope.
    explicit SuspendedUpdates(QWidget* widget) : widget_(widget), was_(widget->updatesEnabled()) {
        widget_->setUpdatesEnabled(false);
    }
    ~SuspendedUpdates() {
        widget_->setUpdatesEnabled(was_);
        widget_->update();
    }

private:
    QWidget* widget_;
    bool was_;
};

}  // namespace

// --- Pages ----------------------------------------------------------------------------------------------

void MainWindow::setUpEditor(SyntaxEditor& editor) {
    editor.setContextMenuPolicy(Qt::CustomContextMenu);
    // Capturing the editor by reference is sound because it is also the sender: the connection
    // ends when the editor is destroyed.
    connect(&editor, &QWidget::customContextMenuRequested, this, [this, &editor](const QPoint& at) {
        // The menu is filled for the clicked point before it is shown. The point is in viewport
        // coordinates, which is why the viewport, not the editor, maps it to the screen.
        PopupMenu1Popup(at);
        popup_->popup(editor.viewport()->mapToGlobal(at));
    });
    connect(&editor, &SyntaxEditor::cursorPositionChanged, this, [this, &editor] { onShowStatus(&editor); });
    // With tracking on, mouse moves arrive while no button is pressed too, and the event filter
    // installed below passes them to MainWindow::eventFilter.
    editor.viewport()->setMouseTracking(true);
    editor.viewport()->installEventFilter(this);
}

void MainWindow::setUpViewer(FileViewer& viewer) {
    viewer.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&viewer, &QWidget::customContextMenuRequested, this, [this, &viewer](const QPoint& at) {
        // The menu gets no click point for a viewer, since that argument is meant for positions in
        // an editor's text.
        PopupMenu1Popup(std::nullopt);
        popup_->popup(viewer.viewport()->mapToGlobal(at));
    });
    connect(&viewer, &QPlainTextEdit::cursorPositionChanged, this, [this, &viewer] { onShowStatus(&viewer); });
}

// Takes back a page that was added before its file proved unreadable. The page goes first, then
// the command states are updated, then the error is shown; the −1 lets the open methods return
// this call's result directly.
int MainWindow::failedOpen(int index, const QString& path, const QString& error) {
    notebook_->DeletePage(index);
    UpdateCommandStates(0);
    showError("Cannot open " + path.toStdString() + (error.isEmpty() ? "" : ": " + error.toStdString()));
    return -1;
}

// Finds or makes the editor page of a file. An open file is only brought to the front; otherwise
// the page is added, loaded, connected and given its type, in that order. A missing file gives −1
// without a message, a failed load −1 with one.
int MainWindow::doopenfile(const QString& given, char mode) {
    const QString path = absolute(given);
    if (!FileExists(path.toStdString())) return -1;
    // A write-protected file gets a read-only page whatever the mode was, so 'T' and 'D' have no
    // effect on it.
    if (IsReadOnlyFile(path.toStdString())) return doopenreadonly(path, 'R');
    // The mode is not applied to a page that is already open: it keeps the editor type it has.
    if (const int found = FindPageByFile(path); found >= 0) {
        notebook_->setCurrentIndex(found);
        return found;
    }
    SuspendedUpdates suspended(notebook_);
    SyntaxEditor* editor = notebook_->AddEditorPage(path);
    const int index = notebook_->indexOf(editor);
    // The page takes no input until it is loaded and set up; it is enabled again further down. The
    // failure path needs no such step, as it deletes the page.
    editor->setEnabled(false);
    editor->setMakeBackup(true);
    QString error;
    // A file that cannot be read gets no page: saving an empty page would wipe it.
    if (!editor->LoadFile(path, &error)) return failedOpen(index, path, error);
    AddRecentFile(path);
    // Both dialogs start in this file's folder next time. Only a successful load gets this far, so
    // a failed one moves neither.
    saveDialogFolder_ = openDialogFolder_ = folderOf(path);
    editor->setDebuggerLink(env_.debugger);
    // These commands act on the active editor, not on the one that sent the signal, so they rely
    // on the sender being the active page.
    connect(editor, &SyntaxEditor::userCommand, this, [this](int command) {
        if (command == 256) InsertfileCtrlKR1Click();
        if (command == 257) Pastetofile1Click();
    });
    setUpEditor(*editor);
    // The count includes the page just added, so 1 means the notebook was empty before: the first
    // file opened becomes the main file. Read-only pages do not do this.
    if (notebook_->count() == 1) SetMainFile(path);
    // Mode 'R' has no line here: the editor keeps the type it was created with.
    if (mode == 'T') editor->SetEditorType(EditorType::TextEditor);
    if (mode == 'D') editor->SetEditorType(EditorType::DiffFileViewer);
    editor->setEnabled(true);
    UpdateCommandStates(0);
    // While the notebook is not visible, as when files are reopened before the window is shown,
    // the focus is left alone.
    if (notebook_->isVisible()) editor->setFocus();
    editor->ApplyEditorOptions(editorOptions());
    return notebook_->indexOf(editor);
}

// Makes a hexadecimal viewer for 'H' and a read-only editor for other kinds. In contrast to
// doopenfile it adds nothing to the recent files, leaves the dialog folders alone and does not
// choose a main file.
int MainWindow::doopenreadonly(const QString& given, char kind) {
    const QString path = absolute(given);
    if (!FileExists(path.toStdString())) return -1;
    // The kind is not compared: a file already open in an editor is brought to the front as it is,
    // even when 'H' was asked for.
    if (const int found = FindPageByFile(path); found >= 0) {
        notebook_->setCurrentIndex(found);
        return found;
    }
    SuspendedUpdates suspended(notebook_);
    QString error;
    if (kind == 'H') {
        FileViewer* viewer = notebook_->AddViewerPage(path);
        if (!viewer->Open(path, &error)) return failedOpen(notebook_->indexOf(viewer), path, error);
        setUpViewer(*viewer);
        ApplyViewerColours(*viewer);
        viewer->setHexMode(true);
        UpdateCommandStates(0);
        return notebook_->indexOf(viewer);
    }
    SyntaxEditor* editor = notebook_->AddEditorPage(path);
    if (!editor->LoadFile(path, &error)) return failedOpen(notebook_->indexOf(editor), path, error);
    setUpEditor(*editor);
    // Set after the load, and it is what makes Replace1Click and InsertfileCtrlKR1Click turn this
    // page away.
    editor->setReadOnly(true);
    editor->SetEditorType(EditorType::AdvancedViewer);
    editor->ApplyEditorOptions(editorOptions());
    UpdateCommandStates(0);
    if (notebook_->isVisible()) editor->setFocus();
    return notebook_->indexOf(editor);
}

bool MainWindow::doclosefile(int index) {
    // An index outside the notebook gives false, the same answer as for a page that stays open.
    if (index < 0 || index >= notebook_->count()) return false;
    return closePages({notebook_->widget(index)});
}

bool MainWindow::closePages(const std::vector<QWidget*>& pages, const std::function<void()>& beforeClosing) {
    if (!settleChanges(pages)) return false;
    // Runs between the saving and the removal: the pages are still open and can be listed, while
    // no question can call the close off any more. It does not run when settleChanges returned
    // false.
    if (beforeClosing) beforeClosing();
    removePages(pages);
    return true;
}

bool MainWindow::settleChanges(const std::vector<QWidget*>& pages, const std::vector<DiscardedPage>& answered,
                               std::vector<DiscardedPage>* discarded) {
    std::vector<SyntaxEditor*> changed;
    std::vector<std::string> names;
    for (QWidget* page : pages) {
        auto* editor = qobject_cast<SyntaxEditor*>(page);
        // Viewers, pages that have left the notebook and unchanged editors need no question.
        if (!editor || notebook_->indexOf(editor) < 0 || !editor->document()->isModified()) continue;
        const auto same = [editor](const DiscardedPage& d) {
            return d.page == editor && d.text == editor->toPlainText();
        };
        if (const auto was = std::find_if(answered.begin(), answered.end(), same); was != answered.end()) {
            // The earlier answer is handed on, so the caller's new list is complete and can serve
            // as `answered` the next time.
            if (discarded) discarded->push_back(*was);
            continue;
        }
        // The two lists grow together: answer i belongs to changed[i] and names[i].
        changed.push_back(editor);
        names.push_back(editor->fileName().toStdString());
    }
    // Every question comes first: one called off leaves every page and file as it was.
    const std::optional<std::vector<bool>> save = AskSaveChangesOfAll(*env_.presenter, names);
    if (!save) return false;
    for (size_t i = 0; i < changed.size(); ++i) {
        if (!(*save)[i]) {
            if (discarded) discarded->push_back({changed[i], changed[i]->toPlainText()});
        } else if (!SavePage(notebook_->indexOf(changed[i]))) {
            // Pages earlier in the order are already written at this point. With A, B and C all
            // answered Yes and B failing, A is on disk, B and C keep their changes, and closePages
            // leaves all three open.
            return false;  // the page keeps its text: nothing is lost
        }
    }
    return true;
}

void MainWindow::removePages(const std::vector<QWidget*>& pages) {
    // Guarded pointers, because deleting a page or updating the command states could destroy
    // another widget of the list; such an entry turns null and is skipped.
    std::vector<QPointer<QWidget>> closing(pages.begin(), pages.end());
    for (const QPointer<QWidget>& page : closing) {
        // Looked up afresh for each page, since every deletion moves the pages behind it down by
        // one.
        const int index = page ? notebook_->indexOf(page) : -1;
        if (index < 0) continue;
        // The neighbour becomes active before the page is deleted. Closing active page 3 activates
        // page 2; closing active page 0 activates page 1, which then becomes page 0. The last
        // remaining page has no neighbour and is deleted directly.
        if (index == notebook_->currentIndex()) {
            if (index > 0)
                notebook_->setCurrentIndex(index - 1);
            else if (notebook_->count() > 1)
                notebook_->setCurrentIndex(1);
        }
        notebook_->DeletePage(index);
        UpdateCommandStates(0);
    }
}

// Returns widgets instead of indexes, as indexes would go stale while the pages are being removed.
std::vector<QWidget*> MainWindow::allPages() const {
    std::vector<QWidget*> pages;
    for (int i = 0; i < notebook_->count(); ++i) pages.push_back(notebook_->widget(i));
    return pages;
}

int MainWindow::FindPageByFile(const QString& path) const {
    // An empty path matches no page, not even one without a file name.
    if (path.isEmpty()) return -1;
    int found = -1;
    // The loop runs to the end, so if several pages matched, the last one would be returned.
    for (int i = 0; i < notebook_->count(); ++i)
        if (SameFile(notebook_->FileNameAt(i).toStdString(), path.toStdString())) found = i;
    return found;
}

bool MainWindow::SavePage(int index) {
    SyntaxEditor* editor = notebook_->EditorAt(index);
    // A viewer or an invalid page gives false without a message, so Save1Click on a viewer page
    // does nothing.
    if (!editor) return false;
    QString error;
    if (!editor->SaveFile(&error)) {
        showError("Cannot save " + editor->fileName().toStdString() + ": " + error.toStdString());
        return false;
    }
    // The save changed the file's time. Recording it keeps the check for files changed on disk
    // from taking our own save for an outside change.
    notebook_->RefreshFileAge(index);
    return true;
}

// --- Opening by type ------------------------------------------------------------------------------------

int MainWindow::openByRoute(int routeValue, const QString& path, bool searchIncludes) {
    switch (OpenRoute(routeValue)) {
    case OpenRoute::Nothing:
        return -1;
    case OpenRoute::SourceFile:
        return OpenSourceFile(path, searchIncludes);
    case OpenRoute::ListFile:
        return ShowListFile(path);
    case OpenRoute::ReadOnly:
        return doopenreadonly(path, 'R');
    case OpenRoute::CallTree:
        return ShowCallTree(path);
    case OpenRoute::DiffView:
        return doopenfile(path, 'D');
    case OpenRoute::TextEditor:
        return doopenfile(path, 'T');
    case OpenRoute::HexViewer:
        return doopenreadonly(path, 'H');
    case OpenRoute::CodDump:
        return doDebugFileOpen(path);
    case OpenRoute::CoffDump:
        return doCoffDebugFileOpen(path);
    case OpenRoute::Project:
        // The project route belongs to whoever set the hook, and the hook's result is passed on as
        // the page index.
        if (hooks_.openProject) return hooks_.openProject(path);
        showError("Projects cannot be opened in this build: " + path.toStdString());
        return -1;
    }
    // Reached for a number that matches none of the routes.
    return -1;
}

int MainWindow::OpenFileByType(const QString& path, bool searchIncludes) {
    return openByRoute(int(RouteByType(path.toStdString())), path, searchIncludes);
}

// Here the file dialog's type takes part in choosing the route, where OpenFileByType goes by the
// path alone. Include folders are not searched, since the caller names the file itself.
int MainWindow::OpenFileAs(const QString& path, int openType) {
    if (path.isEmpty()) return -1;
    return openByRoute(int(RouteForOpenType(path.toStdString(), openType)), path, false);
}

int MainWindow::OpenSourceFile(const QString& name, bool searchIncludes) {
    // The name may be a bare one, as in an include line: the lookup gets the current folder and,
    // through state_, the include list. If the resulting path does not exist, doopenfile returns
    // −1.
    const std::string candidate =
        FindSourceFile(name.toStdString(), searchIncludes, QDir::currentPath().toStdString(), state_.includeList);
    const int index = doopenfile(QString::fromStdString(candidate), 'R');
    // During a debug session a newly opened page lacks the marks the others show, so the current
    // line and the break markers are refreshed. This happens whether or not the open succeeded.
    if (env_.debugger->IsDebugging()) {
        env_.debugger->UpdateCurrentLine(false);
        env_.debugger->RefreshBreakMarkers();
    }
    return index;
}

void MainWindow::set_editor_pos(const QString& path, int line, int startColumn, int endColumn) {
    const int index = OpenFileByType(path, false);
    if (index < 0) return;
    notebook_->setCurrentIndex(index);
    if (SyntaxEditor* editor = notebook_->EditorAt(index)) {
        editor->setTopLine(std::max(line - 10, 1));
        editor->setCaretPosition({line, startColumn});
        // Equal columns mean a position without a selection, and the caret set above is enough.
        if (startColumn != endColumn) editor->SelectInLine(line, startColumn, endColumn);
    } else if (FileViewer* viewer = notebook_->ViewerAt(index)) {
        viewer->gotoLine(line);
    }
    // Pending events, repaints among them, are handled before returning. Handlers can run here, so
    // callers should not rely on page indexes taken before the call.
    QCoreApplication::processEvents();
}

void MainWindow::ShowSourcePosition(int page, int line, int firstColumn, int lastColumn, ColumnCount columns,
                                    const QString& name) {
    // The page's kind is tested before the editor is fetched, so other pages end the call without
    // being activated.
    SyntaxEditor* editor = (notebook_->PageKind(page) & pkEditor) ? notebook_->EditorAt(page) : nullptr;
    if (!editor) return;
    notebook_->setCurrentIndex(page);
    editor->setFocus();
    // Columns counted in characters are used as given. Compiler columns need the line's text for
    // conversion, so a line outside the file skips this block and keeps the reported numbers.
    if (columns == ColumnCount::Compiler && line >= 1 && line <= editor->lineCount()) {
        const QString text = editor->lineText(line);
        const bool utf8 = editor->encoding() == TextEncoding::Utf8;
        // The end is one past the last reported column: the character after the token, not a tab after it.
        const int first = firstColumn < 0 ? firstColumn : CharacterColumnOfCompilerColumn(text, firstColumn, utf8);
        // Three cases: a negative end stays as the mark for the line's end; an end at or before
        // the start collapses to an empty range; otherwise the last covered column is converted
        // and one is added. On a line where both counts agree, 5 to 8 converts 7 and gives 8
        // again.
        const int last = lastColumn < 0              ? lastColumn
                         : lastColumn <= firstColumn ? first
                                                     : CharacterColumnOfCompilerColumn(text, lastColumn - 1, utf8) + 1;
        firstColumn = first;
        lastColumn = last;
        // The compiler reports the token it stopped at, often the one after the name the error is about.
        if (const auto named = NameColumns(text, name, first < 0 ? int(text.size()) + 1 : first)) {
            // The name's own columns replace the reported ones. Without a first column the search
            // limit was one past the text, 21 for a line of 20 characters, so the name could stand
            // anywhere on the line.
            firstColumn = named->first;
            lastColumn = named->second;
        }
    }
    editor->SelectInLine(line, firstColumn, lastColumn);
    editor->setTopLine(std::max(line - 10, 1));
}

// --- File menu --------------------------------------------------------------------------------------------

void MainWindow::Open1Click() {
    const auto choice = env_.dialogs->askOpenFile(kOpenDialogFilter, kOpenSource, openDialogFolder_);
    if (!choice) return;
    // "All files" says nothing about the type, so it is worked out from the chosen path. Any other
    // filter is the user's explicit choice and wins over the file's extension.
    const int type = choice->filterIndex == kOpenAllFiles ? FilterIndexForFile(choice->path, kOpenDialogFilter)
                                                          : choice->filterIndex;
    OpenFileAs(QString::fromStdString(choice->path), type);
}

void MainWindow::Close1Click() {
    if (notebook_->currentIndex() >= 0) doclosefile(notebook_->currentIndex());
}

void MainWindow::Save1Click() { SavePage(notebook_->currentIndex()); }

void MainWindow::SaveAs1Click() {
    const int index = notebook_->currentIndex();
    SyntaxEditor* editor = notebook_->EditorAt(index);
    if (!editor) return;
    const auto chosen =
        env_.dialogs->askSaveFile(kSaveDialogFilter, 1, saveDialogFolder_, editor->fileName().toStdString());
    if (!chosen) return;
    // Extension and full path are settled before the comparison below, which has to see the very
    // name that will be written.
    const QString name = absolute(QString::fromStdString(WithSourceExtension(*chosen)));
    // One page per file: two pages on one file would overwrite each other's text when saved.
    for (int i = 0; i < notebook_->count(); ++i)
        if (i != index && SameFile(notebook_->FileNameAt(i).toStdString(), name.toStdString())) {
            showError("Cannot save as " + name.toStdString() +
                      ": the file is open in another page; close that page first or choose another name");
            return;
        }
    // Taken before the save, because the editor's file name changes with it and the old one is
    // needed to recognise the main file.
    const QString old = editor->fileName();
    QString error;
    if (!editor->SaveFileAs(name, &error)) {
        showError("Cannot save " + name.toStdString() + ": " + error.toStdString());
        return;
    }
    // The main file follows the rename only if this page held it; saving another page under a new
    // name leaves it alone.
    if (state_.hasMainFile() && SameFile(old.toStdString(), state_.mainFilePath())) SetMainFile(name);
    notebook_->SetPageCaption(index, QFileInfo(name).fileName());
    notebook_->RefreshFileAge(notebook_->indexOf(editor));
    status_->setFileName(QFileInfo(name).fileName());
}

// A page that cannot be saved shows its error and the loop goes on, so one failure does not keep
// the others from being written. The list of open files is written in either case.
void MainWindow::SaveAll1Click() {
    for (int i = 0; i < notebook_->count(); ++i)
        if (SyntaxEditor* editor = notebook_->EditorAt(i); editor && editor->document()->isModified()) SavePage(i);
    SaveOpenFileList();
}

bool MainWindow::CloseAll1Click() {
    // The list is written while the pages are still open. After their removal SaveOpenFileList
    // would find an empty notebook and return without writing.
    return closePages(allPages(), [this] { SaveOpenFileList(); });
}

void MainWindow::New1Click() {
    const auto chosen = env_.dialogs->askSaveFile(kSaveDialogFilter, 1, saveDialogFolder_, {});
    if (!chosen) return;
    const QString name = absolute(QString::fromStdString(WithSourceExtension(*chosen)));
    // The page of a file that is open keeps its text: the file is not emptied under it.
    if (FindPageByFile(name) >= 0) {
        showError("Cannot create " + name.toStdString() +
                  ": the file is open in a page; close that page first or choose another name");
        return;
    }
    QFile file(name);
    // Truncate empties a file that already exists under this name; the check above covers only
    // files open in a page.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        showError("Cannot create " + name.toStdString() + ": " + file.errorString().toStdString());
        return;
    }
    // The empty file has to exist and be closed first: doopenfile turns down a path without a
    // file, and then loads this one like any other.
    file.close();
    doopenfile(name, 'R');
    openDialogFolder_ = saveDialogFolder_;
}

// --- The project's list of open files and the recent files -------------------------------------------------------

void MainWindow::SaveOpenFileList() {
    // With no page open nothing is written, so the list stored earlier stays instead of being
    // replaced by an empty one.
    if (!state_.hasMainFile() || notebook_->count() == 0) return;
    // A main file that is itself named .pjt is no project file: only a project file is written.
    if (state_.projectFilePath() == state_.mainFilePath()) return;
    std::vector<std::string> names;
    for (int i = 0; i < notebook_->count(); ++i) names.push_back(notebook_->FileNameAt(i).toStdString());
    std::string error;
    // The zul:: picks the free function that writes the file; without it the name would mean this
    // method.
    if (!zul::SaveOpenFileList(state_.projectFilePath(), names, &error)) showError(error);
}

// Reopens the stored files in their stored order, each by its type and without searching include
// folders. A file that fails to open does not stop the rest.
void MainWindow::LoadOpenFileList() {
    if (!state_.hasMainFile()) return;
    // The list is read once, before the first page opens. That matters because opening into an
    // empty notebook can set the main file, and with it the project path.
    for (const std::string& name : zul::LoadOpenFileList(state_.projectFilePath()))
        OpenFileByType(QString::fromStdString(name), false);
}

}  // namespace zul
