/*
 * Builds the IDE's main window and keeps its pages, commands, status bar and docks in step. The
 * constructor creates the widgets and actions; FormShow, which looks those actions up, then
 * applies the stored settings and shows the window. Command states are refreshed by
 * UpdateCommandStates when pages or the main file change, and by applyIdleStates whenever the
 * event loop is about to wait; both judge the same situation(). Closing settles unsaved pages,
 * ends a debug session, stores the settings and only then removes the pages.
 */
#include "MainWindow.h"

#include "AboutBox.h"
#include "CommandStates.h"
#include "DebuggerFrontEnd.h"
#include "DockForm.h"
#include "EditorPropertiesDialog.h"
#include "FileViewer.h"
#include "MainStatusBar.h"
#include "Messages.h"
#include "OpenPolicy.h"
#include "OutputWindow.h"
#include "QevNotebook.h"
#include "ReplaceDialog.h"
#include "SettingsFile.h"
#include "SyntaxEditor.h"
#include "TraceLog.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QScreen>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <utility>

namespace zul {

MainWindow::MainWindow(const ShellEnvironment& environment, QWidget* parent) : QMainWindow(parent), env_(environment) {
    TraceLine("MA");
    setWindowTitle(QStringLiteral("QEV C Compiler IDE"));
    setObjectName(QStringLiteral("fqevmain"));
    setDockOptions(AllowTabbedDocks | AllowNestedDocks | AnimatedDocks);

    // The notebook fills the client area and starts empty.
    notebook_ = new QevNotebook(this);
    notebook_->setObjectName(QStringLiteral("Notebook"));
    setCentralWidget(notebook_);
    connect(notebook_, &QevNotebook::pageChanged, this, [this] { UpdateCommandStates(2); });
    connect(notebook_, &QevNotebook::filesDropped, this, [this](const QStringList& files) {
        for (const QString& file : files) OpenFileByType(file, false);
    });
    TraceLine("MB");

    status_ = new MainStatusBar(this);
    setStatusBar(status_);
    connect(status_, &MainStatusBar::gotoLineRequested, this, &MainWindow::StatusBarGotoLine);

    compilerToolBar_ = addToolBar(QStringLiteral("CompilerSelect"));
    compilerToolBar_->setObjectName(QStringLiteral("ToolBarCompilerSelect"));
    compilerBox_ = new QComboBox(compilerToolBar_);
    compilerBox_->setObjectName(QStringLiteral("compilertype"));
    for (const CompilerChoice& choice : kCompilerTable) compilerBox_->addItem(QString::fromLatin1(choice.displayText));
    // Holds until FormShow applies the stored compiler index.
    compilerBox_->setCurrentIndex(kDefaultCompilerIndex);
    compilerToolBar_->addWidget(compilerBox_);
    TraceLine("MC");

    // Idle passes, activation and Escape.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &MainWindow::qevIdleHandler);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) qevActivated();
    });
    // The answer is kept in a member so that situation(), which runs on each idle pass, need not
    // query the clipboard. The direct call below is needed because dataChanged reports only later
    // changes.
    auto noteClipboard = [this] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        clipboardHasText_ = data && data->hasText();
    };
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, noteClipboard);
    noteClipboard();
    // Filtering at the application lets eventFilter see Escape and mouse moves whichever widget
    // receives them. The destructor takes the filter off again.
    qApp->installEventFilter(this);
    TraceLine("MD");

    // The dockable Output window (filled by the compile and find commands) and the debugger's Debug window.
    outputDock_ = new DockForm(QStringLiteral("Output"), this);
    outputDock_->setObjectName(QStringLiteral("OutputForm"));
    outputForm_ = new OutputWindow(outputDock_);
    // The three callbacks are matched by position: open a file, show a position, show help for a
    // message. The help hook is tested when called, so it may be set after this constructor has
    // run.
    outputForm_->navigator() = {
        [this](const QString& file) { return doopenfile(file, 'R'); },
        [this](int page, int line, int first, int last, ColumnCount columns, const QString& name) {
            ShowSourcePosition(page, line, first, last, columns, name);
        },
        [this](int number) {
            if (hooks_.showMessageHelp) hooks_.showMessageHelp(number);
        },
    };
    outputDock_->setWidget(outputForm_);
    addDockWidget(Qt::BottomDockWidgetArea, outputDock_);
    debugDock_ = new DockForm(QStringLiteral("Debug"), this);
    debugDock_->setObjectName(QStringLiteral("DebugForm"));
    debugDock_->setWidget(env_.debugger->CreateDebugWindow(debugDock_));
    addDockWidget(Qt::RightDockWidgetArea, debugDock_);

    replaceDialog_ = new ReplaceDialog(this);
    connect(replaceDialog_, &ReplaceDialog::findNext, this, &MainWindow::FindDialogFind);
    connect(replaceDialog_, &ReplaceDialog::replace, this, &MainWindow::ReplaceDialogReplace);

    // The actions must be registered before the lines below, which look them up by name: the COFF
    // entry is used directly, and UpdateCommandStates switches others.
    createActions();
    createMenus();
    buildEditorPopupMenu();
    // "COFF Debug File" needs the COFF dump program in the install folder.
    action(QStringLiteral("ActionViewCOFF"))->setVisible(FileExists(env_.installDir + "zulcoff"));
    UpdateCommandStates(0);
    TraceLine("MG");
}

// Done while the window is still whole, so that no application event is handed to it during the
// rest of its destruction.
MainWindow::~MainWindow() { qApp->removeEventFilter(this); }

// The object name is the key for every later lookup through action(), so it has to be set before
// the action is registered.
void MainWindow::registerAction(QAction* action) { actions_.insert(action->objectName(), action); }

// --- Showing ----------------------------------------------------------------------------------------------

void MainWindow::FormShow() {
    TraceLine("ME");
    const IniFile ini = env_.settings->read();
    MainSettings settings;
    settings.Load(ini, env_.installDir);
    // Without a screen the rectangle is empty, and NormalRect then answers with the values in the
    // settings, stored or default, instead of computing 85% of nothing.
    const QRect available = screen() ? screen()->availableGeometry() : QRect();
    const MainSettings::Rect normal =
        settings.NormalRect({available.left(), available.top(), available.width(), available.height()});
    // Set even when the window will be shown maximized or minimized, so that it has a normal
    // rectangle to return to.
    setGeometry(normal.left, normal.top, normal.width, normal.height);
    // Both dialogs start from the one stored folder; saveenv later stores only the save dialog's.
    openDialogFolder_ = saveDialogFolder_ = settings.lastProjectDir;
    if (hooks_.buildToolbars) hooks_.buildToolbars();
    if (editorProperties_) editorProperties_->LoadSettings();

    action(QStringLiteral("recallopenfilesaction"))->setChecked(settings.recallOpenFiles);
    action(QStringLiteral("ActionOrderOpenFiles"))->setChecked(settings.orderOpenFiles);
    notebook_->setSortTabs(settings.orderOpenFiles);

    // A file named on the command line takes the place of the recalled ones. Painting is held back
    // while the pages open, so the user does not see each one flash by.
    if (state_.commandLineFile.empty() && settings.recallOpenFiles) {
        notebook_->setUpdatesEnabled(false);
        for (const std::string& file : settings.openFiles) OpenFileByType(QString::fromStdString(file), false);
        // Main file and current page are looked up among the open pages, so a recalled file that
        // did not open is never made the main file or brought to the front.
        if (const int main = FindPageByFile(QString::fromStdString(settings.projectFile)); main >= 0)
            SetMainFile(notebook_->FileNameAt(main));
        if (const int current = FindPageByFile(QString::fromStdString(settings.currentFile)); current >= 0)
            notebook_->setCurrentIndex(current);
        notebook_->setUpdatesEnabled(true);
    }
    if (!state_.commandLineFile.empty()) {
        const QString file = QString::fromStdString(state_.commandLineFile);
        if (!QFileInfo::exists(file)) {
            showError("Cannot open " + state_.commandLineFile + ": the file does not exist");
        } else if (file.toUpper().contains(QLatin1String(".PJT"))) {
            if (hooks_.openProject)
                hooks_.openProject(file);
            else
                OpenFileByType(file, false);
        } else {
            OpenFileByType(file, false);
        }
    }

    state_.includeList = settings.includes;
    if (QDir(QString::fromStdString(settings.currentFolder)).exists())
        QDir::setCurrent(QString::fromStdString(settings.currentFolder));
    // An index that does not fit the box, such as 6 with its six entries, selects entry 0.
    compilerBox_->setCurrentIndex(
        settings.compilerIndex >= 0 && settings.compilerIndex < compilerBox_->count() ? settings.compilerIndex : 0);
    findHistory_ = settings.findHistory;
    // Must come before the two tests below: a recent list is taken over only when its reopen menu
    // was found.
    FindReopenItems();
    if (fileReopen_) recentFiles_ = settings.recentFiles;
    if (projectReopen_) recentProjects_ = settings.recentProjects;
    refreshRecentMenu(fileReopen_, recentFiles_, "MRUFile");
    refreshRecentMenu(projectReopen_, recentProjects_, "MRUProj");

    UpdateCommandStates(0);
    UpdateCommandStates(1);
    if (hooks_.loadDockLayout) hooks_.loadDockLayout(ini);
    env_.debugger->LoadLayout(ini);

    // The window is shown only now, after pages, toolbars and dock layout are in place, so that it
    // does not rearrange itself before the user's eyes.
    switch (settings.windowState) {
    case 2:
        showMaximized();
        break;
    case 1:
        showMinimized();
        break;
    default:
        showNormal();
        break;
    }
    // Without a stored layout the Output and Debug windows take a quarter of the client each.
    if (!hooks_.loadDockLayout) {
        resizeDocks({outputDock_}, {height() / 4}, Qt::Vertical);
        resizeDocks({debugDock_}, {width() / 4}, Qt::Horizontal);
    }
    TraceLine("MF");
}

// --- State shared with other commands ------------------------------------------------------------------------

void MainWindow::SetMainFile(const QString& path) {
    // The state changes first, because the name shown next and the output files probed by
    // UpdateCommandStates(1) are both derived from it.
    state_.setMainFile(path.toStdString());
    status_->setMainFileName(QString::fromStdString(state_.mainName()));
    UpdateCommandStates(1);
}

PageSituation MainWindow::situation() const {
    PageSituation s;
    s.pageCount = notebook_->count();
    s.activeKind = notebook_->ActivePageKind();
    // The kind is tested as a bit mask, and the loop ends at the first editor found.
    for (int i = 0; i < notebook_->count() && !s.anyEditor; ++i) s.anyEditor = notebook_->PageKind(i) & pkEditor;
    s.activeHasSelection = activeHasSelection();
    s.clipboardHasText = clipboardHasText_;
    s.outputShowing = outputDock_->isVisible();
    return s;
}

void MainWindow::UpdateCommandStates(int kind) {
    if (notebook_->count() > 0) showCaretAndFile();
    OutputFiles outputs;
    // Only kind 1 with a main file looks at the disk. For "/work/blink.c" it probes
    // /work/blink.sym, .lst, .tre and .sta; otherwise the outputs keep their default values.
    if (kind == 1 && state_.hasMainFile()) {
        const std::string base = state_.basePath();
        outputs = {FileExists(base + ".sym"), FileExists(base + ".lst"), FileExists(base + ".tre"),
                   FileExists(base + ".sta")};
    }
    // The qualification is needed: inside the class the plain name means this member function and
    // hides the free function that works out the states.
    const CommandGroupStates states = zul::UpdateCommandStates(kind, situation(), outputs);
    for (int group = 1; group <= 7; ++group) {
        // An unset group means "leave as it is", not "disable": neither the remembered state nor
        // the toolbar is touched. Groups count from 1, so slot 0 is not used here.
        if (!states.groups[size_t(group)]) continue;
        groups_[size_t(group)] = states.groups[size_t(group)];
        if (hooks_.setToolbarGroupEnabled) hooks_.setToolbarGroupEnabled(group, *states.groups[size_t(group)]);
    }
    const std::pair<const char*, std::optional<bool>> named[] = {
        {"ActionDbgEnable", states.dbgEnable},
        {"ActionDbgDisable", states.dbgDisable},
        {"ActionProjectIncludeDirs", states.projectIncludeDirs},
    };
    for (const auto& [name, enabled] : named)
        if (QAction* a = action(QLatin1String(name)); a && enabled) a->setEnabled(*enabled);
}

void MainWindow::ShowDockableForm(QDockWidget* window) {
    // The hook, when present, takes over showing entirely; the plain show and raise serve only
    // without it.
    if (hooks_.showDockable) {
        hooks_.showDockable(window);
        return;
    }
    window->show();
    window->raise();
}

bool MainWindow::GetActivePosition(QString* fileName, int* line) const {
    // An editor is tried first, then a viewer. With neither in front the result is false and the
    // caller's variables are left untouched.
    if (const SyntaxEditor* editor = notebook_->ActiveEditor()) {
        *fileName = editor->fileName();
        *line = editor->caretPosition().line;
        return true;
    }
    if (const FileViewer* viewer = notebook_->ActiveViewer()) {
        *fileName = viewer->fileName();
        *line = viewer->caretLine();
        return true;
    }
    return false;
}

void MainWindow::ShowCompileError(const QString& text) {
    // This flag and the status bar's own are set together here and cleared together in
    // onShowStatus. Setting just one would leave the error standing or wipe it too early.
    state_.errorShown = true;
    status_->showError(text);
}

void MainWindow::showCaretAndFile() {
    if (const SyntaxEditor* editor = notebook_->ActiveEditor())
        status_->setCaret(editor->caretPosition().line, editor->caretDisplayColumn());
    else if (const FileViewer* viewer = notebook_->ActiveViewer())
        status_->setCaret(viewer->caretLine(), viewer->caretColumn());
    status_->setFileName(QFileInfo(notebook_->ActiveFileName()).fileName());
}

void MainWindow::onShowStatus(QWidget* page) {
    // Reports from a page that is not in front are ignored, since they would neither describe the
    // caret on view nor justify dismissing the error.
    if (page != notebook_->currentWidget()) return;
    if (state_.errorShown) {
        state_.errorShown = false;
        // Has to precede showCaretAndFile, because the status bar drops file names while it shows
        // an error.
        status_->clearError();
    }
    showCaretAndFile();
}

void MainWindow::showError(const std::string& text) { ShowErrorMessage(*env_.presenter, text); }

// --- Idle passes, activation, Escape ---------------------------------------------------------------------------

void MainWindow::qevIdleHandler() {
    // Focus resting on the notebook or its tabs, as after a click on a tab, is passed to the page
    // so that typing reaches the text. A hidden or disabled page is passed over.
    if (notebook_->count() > 0 && (notebook_->hasFocus() || notebook_->tabBar()->hasFocus())) {
        QWidget* page = notebook_->currentWidget();
        if (page && page->isVisible() && page->isEnabled()) page->setFocus();
    }
    applyIdleStates();
}

void MainWindow::applyIdleStates() {
    const IdleCommandStates s = IdleStates(situation());
    const std::pair<const char*, bool> states[] = {
        {"ActionEditCopy", s.copy},
        {"ActionEditCut", s.cut},
        {"ActionEditPaste", s.paste},
        {"ActionEditGotoLine", s.gotoLine},
        {"ActionEditNextWindow", s.nextWindow},
        {"ActionEditPrevWindow", s.prevWindow},
        {"ActionEditMatchBrace", s.matchBrace},
        {"ActionEditMatchBraceExt", s.matchBraceExt},
        {"ActionEditSelectAll", s.selectAll},
        {"ActionEditFind", s.find && bool(hooks_.showFindInFile)},
        {"ActionEditFindNext", s.findNext},
        {"ActionEditIndentSelection", s.indentSelection},
        {"ActionEditUndo", s.undo},
        {"ActionEditReplace", s.replace},
    };
    for (const auto& [name, enabled] : states)
        if (QAction* a = action(QLatin1String(name))) a->setEnabled(enabled);
    if (QAction* a = action(QStringLiteral("erroraction"))) a->setChecked(s.outputMessagesChecked);
    updateToolbarChecks();
}

void MainWindow::qevActivated() {
    // The question below can take activation away from the window and give it back, which would
    // start this check again inside itself. The flag makes such nested calls return at once.
    if (checkingFiles_) return;
    checkingFiles_ = true;
    for (int i = 0; i < notebook_->count(); ++i) {
        const QString file = notebook_->FileNameAt(i);
        const int64_t stamp = FileStamp(file.toStdString());
        // A file that is gone has nothing to reload: the page keeps its text.
        if (stamp == -1 || stamp == notebook_->FileAgeAt(i)) continue;
        SyntaxEditor* editor = notebook_->EditorAt(i);
        const bool changed = editor && editor->document()->isModified();
        const QString question =
            QStringLiteral("Disk copy of ") + file +
            (changed
                 ? QStringLiteral(" has changed, CHANGES HAVE BEEN MADE TO THE EDITOR COPY AS WELL, Reload from disk?")
                 : QStringLiteral(" has changed, Reload from disk?"));
        // The new stamp is recorded before asking, so a file the user declines to reload is not
        // asked about at each activation, but only after it changes again.
        notebook_->SetFileAge(i, stamp);
        if (XMessageBox(*env_.presenter, question.toStdString(), "Confirm", kButtonYes | kButtonNo) != 3) continue;
        QString error;
        bool reloaded = false;
        if (editor) {
            // The caret is read before loading and put back only after a successful load, so a
            // reload leaves the user at the same position.
            const TextPosition caret = editor->caretPosition();
            reloaded = editor->LoadFile(file, &error);
            if (reloaded) {
                if (editor->editorType() == EditorType::SyntaxColoringEditor) editor->RescanComments();
                editor->setCaretPosition(caret);
            }
        } else if (FileViewer* viewer = notebook_->ViewerAt(i)) {
            reloaded = viewer->Open(file, &error);
        }
        if (!reloaded && !error.isEmpty()) showError(error.toStdString());
        notebook_->RefreshFileAge(i);
    }
    checkingFiles_ = false;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && !key->isAutoRepeat()) {
            // The first press closes the Output window; holding or repeating the key does nothing more.
            if (type == QEvent::KeyPress && !escapeDown_) {
                escapeDown_ = true;
                if (isActiveWindow() && outputDock_->isVisible()) outputDock_->close();
            } else if (type == QEvent::KeyRelease) {
                escapeDown_ = false;
            }
        }
    } else if (type == QEvent::MouseMove) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only direct children of an editor count, and the coordinates handed to the debugger are
        // relative to that child, not to the window.
        if (widget && widget->parentWidget() && qobject_cast<SyntaxEditor*>(widget->parentWidget())) {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            env_.debugger->EditorMouseMove(at.x(), at.y());
        }
    }
    // Nothing is swallowed here: Escape and mouse moves still go on to the widget they were meant
    // for.
    return QMainWindow::eventFilter(watched, event);
}

// --- Closing --------------------------------------------------------------------------------------------------------

void MainWindow::closeEvent(QCloseEvent* event) {
    // Nothing of leaving happens before every page's question is answered: a question called off, or
    // a page that could not be saved, keeps the window, its pages and a debug session as they are.
    const std::vector<DiscardedPage> answered = std::exchange(leavingAnswers_, {});
    std::vector<DiscardedPage> discarded;
    if (!settleChanges(allPages(), answered, &discarded)) {
        event->ignore();
        return;
    }
    if (env_.debugger->IsDebugging()) {
        // Closed again once the debugger has ended its session; the answers given hold for that close.
        event->ignore();
        // The close is deferred by a zero timer so that it starts from the event loop, after the
        // debugger's callback has returned. The copied answers spare the user the same questions
        // twice.
        env_.debugger->StopSession(true, [this, discarded] {
            leavingAnswers_ = discarded;
            QTimer::singleShot(0, this, &QWidget::close);
        });
        return;
    }
    // Runs before the layouts are written and removes the pages, so nothing after it may rely on
    // them. A failed write is reported but does not keep the window open.
    saveenv();
    std::string error;
    const bool saved = env_.settings->update(
        [this](IniFile& ini) {
            if (hooks_.saveDockLayout) hooks_.saveDockLayout(ini);
            env_.debugger->SaveLayout(ini);
        },
        &error);
    if (!saved) showError(error);
    event->accept();
}

bool MainWindow::fillsScreen() const {
    const QScreen* screen = this->screen();
    if (!screen) return false;
    // The client area of a maximized window leaves room for the frame and the title bar at most.
    const QRect available = screen->availableGeometry();
    // With 1920 x 1040 available, a client area of at least 1880 x 960 counts as filling the
    // screen.
    return geometry().width() >= available.width() - 40 && geometry().height() >= available.height() - 80;
}

void MainWindow::saveenv() {
    MainSettings s;
    const auto rect = [](const QRect& r) { return MainSettings::Rect{r.left(), r.top(), r.width(), r.height()}; };
    // A window not on the screen yet has not been maximized by anybody: its flag is taken as it is.
    const bool onScreen = windowHandle() && windowHandle()->isExposed();
    // Off the screen the fill test is answered with true, so the maximized flag alone decides
    // which rectangle SetPlacement keeps.
    s.SetPlacement(isMaximized(), isMinimized(), !onScreen || fillsScreen(), rect(geometry()), rect(normalGeometry()));
    s.lastProjectDir = saveDialogFolder_;
    s.recentFiles = recentFiles_;
    s.recentProjects = recentProjects_;
    s.recallOpenFiles = action(QStringLiteral("recallopenfilesaction"))->isChecked();
    s.orderOpenFiles = action(QStringLiteral("ActionOrderOpenFiles"))->isChecked();
    // Stored in page order, which is the order in which FormShow opens the files again.
    for (int i = 0; i < notebook_->count(); ++i) s.openFiles.push_back(notebook_->FileNameAt(i).toStdString());
    s.projectFile = state_.hasMainFile() ? state_.mainFilePath() : std::string();
    s.currentFile = notebook_->ActiveFileName().toStdString();
    s.includes = state_.includeList;
    s.currentFolder = QDir::currentPath().toStdString() + "/";
    s.compilerIndex = compilerBox_->currentIndex();
    s.findHistory = findHistory_;
    std::string error;
    const bool saved = env_.settings->update(
        [&](IniFile& ini) {
            s.Save(ini);
            if (hooks_.saveToolbars) hooks_.saveToolbars(ini);
        },
        &error);
    if (!saved) showError(error);
    SaveOpenFileList();
    // Comes last because the open files and the current file above are read from the notebook's
    // pages.
    removePages(allPages());
}

}  // namespace zul
