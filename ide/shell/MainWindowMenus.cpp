// The main window's actions (captions, hints and keys) and its menus.
#include "MainWindow.h"

#include "AboutBox.h"
#include "CommandIcons.h"
#include "DebuggerFrontEnd.h"
#include "EditorPropertiesDialog.h"
#include "FileViewer.h"
#include "FileDialogs.h"
#include "Messages.h"
#include "OpenPolicy.h"
#include "QevNotebook.h"
#include "SyntaxEditor.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

// The icon set lives in this static library: its resource is registered before the first action.
static void InitIconResource() { Q_INIT_RESOURCE(qev_icons); }

namespace zul {

namespace {

// Turns a key combination such as ctrl | Qt::Key_O into the QKeySequence that newAction takes, so
// shortcut lists can be written in braces.
QKeySequence keys(QKeyCombination combination) { return QKeySequence(combination); }

// The toolbars View > Toolbars shows and hides, in the menu's order.
constexpr const char* kToolbarCommands[] = {"General", "Project", "Edit", "Compile", "View", "Debug", "Help", "Tools"};

}  // namespace

// Builds an action, gives it its hint, keys and icon, then registers it. The name is the key for
// everything that follows: createMenus, the pop-up menu and the recent lists fetch the action by
// this exact string, so renaming one means changing each lookup too. It also picks the icon file.
QAction* MainWindow::newAction(const char* name, const QString& caption, const QString& hint,
                               const QList<QKeySequence>& shortcuts) {
    // The window is the parent and so owns the action. Menus only refer to it, and clearing a menu
    // leaves it alive.
    auto* a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    // With an empty hint nothing is set, and Qt then derives the tool tip from the caption.
    if (!hint.isEmpty()) {
        a->setStatusTip(hint);
        a->setToolTip(hint);
    }
    // The first sequence in the list is the primary one, which Qt shows beside the menu entry. The
    // rest work without being shown.
    if (!shortcuts.isEmpty()) a->setShortcuts(shortcuts);
    // Commands with an icon of the set get a toolbar button.
    if (const QString icon = QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name)); QFile::exists(icon))
        a->setIcon(CommandIcon(icon));
    // Registration comes last, when the action is complete.
    registerAction(a);
    return a;
}

// Creates the actions and connects their handlers, without placing them in menus. It has to run
// before createMenus and buildEditorPopupMenu, which both look actions up by name.
void MainWindow::createActions() {
    // newAction tests for ":/icons/<name>.svg" while it builds each action, so a later call here
    // would leave the actions before it without icons.
    InitIconResource();
    const auto ctrl = Qt::ControlModifier;
    const auto shift = Qt::ShiftModifier;
    // Connects to triggered, which fires on user activation or trigger() but not on setChecked().
    // The window is the context object, so the connection ends with it.
    const auto on = [this](QAction* a, auto handler) { connect(a, &QAction::triggered, this, handler); };

    // File
    on(newAction("ActionFileNew", QStringLiteral("&New"), QStringLiteral("Create New File")), &MainWindow::New1Click);
    on(newAction("ActionFileOpen", QStringLiteral("&Open"), QStringLiteral("Open File"), {keys(ctrl | Qt::Key_O)}),
       &MainWindow::Open1Click);
    on(newAction("ActionFileSave", QStringLiteral("&Save"), QStringLiteral("Save File"), {keys(ctrl | Qt::Key_S)}),
       &MainWindow::Save1Click);
    on(newAction("ActionFileSaveAs", QStringLiteral("Save &As"), QStringLiteral("Save File As New Name")),
       &MainWindow::SaveAs1Click);
    on(newAction("ActionFileSaveAll", QStringLiteral("Sa&ve All"), QStringLiteral("Save All Files")),
       &MainWindow::SaveAll1Click);
    // Close has two shortcuts. Ctrl+F4 comes first and is therefore the one the menu shows.
    on(newAction("ActionFileClose", QStringLiteral("&Close"), QStringLiteral("Close File"),
                 {keys(ctrl | Qt::Key_F4), keys(shift | Qt::Key_F11)}),
       &MainWindow::Close1Click);
    on(newAction("ActionFileCloseAll", QStringLiteral("C&lose All"), QStringLiteral("Close All Files")),
       &MainWindow::CloseAll1Click);
    on(newAction("ActionFilePrint", QStringLiteral("&Print"), QStringLiteral("Print File")), &MainWindow::Print1Click);
    on(newAction("SetupPrinter1", QStringLiteral("P&rinter Setup"), QStringLiteral("Printer Setup")),
       &MainWindow::SetupPrinter1Click);
    // Exit goes through QWidget::close, so the window gets its usual close event and can still
    // refuse to close.
    on(newAction("ActionFileExit", QStringLiteral("e&Xit"), QStringLiteral("Exit QEV")), &QWidget::close);

    // Edit
    on(newAction("ActionEditUndo", QStringLiteral("&Undo"), {}, {keys(ctrl | Qt::Key_Z)}), [this] {
        // The active editor is looked up when the command runs, not when it is created, because
        // tabs come and go. It is null when no editor is active, and the command then does
        // nothing.
        if (SyntaxEditor* editor = notebook_->ActiveEditor()) editor->undo();
    });
    on(newAction("ActionEditCut", QStringLiteral("Cu&t"), {}, {keys(shift | Qt::Key_Delete)}), [this] {
        if (SyntaxEditor* editor = notebook_->ActiveEditor()) editor->cut();
    });
    on(newAction("ActionEditCopy", QStringLiteral("&Copy"), {}, {keys(ctrl | Qt::Key_C)}), [this] {
        // Copy works in an editor or, failing that, in a file viewer. Undo, cut and paste change
        // text and act on an editor alone.
        if (SyntaxEditor* editor = notebook_->ActiveEditor())
            editor->copy();
        else if (FileViewer* viewer = notebook_->ActiveViewer())
            viewer->copy();
    });
    on(newAction("ActionEditPaste", QStringLiteral("&Paste"), {}, {keys(shift | Qt::Key_Insert)}), [this] {
        if (SyntaxEditor* editor = notebook_->ActiveEditor()) editor->paste();
    });
    on(newAction("ActionEditCopyFromFile", QStringLiteral("C&opy from file")), &MainWindow::InsertfileCtrlKR1Click);
    on(newAction("ActionEditPasteToFile", QStringLiteral("Pa&ste to file")), &MainWindow::Pastetofile1Click);
    on(newAction("ActionEditFind", QStringLiteral("&Find"), {}, {keys(ctrl | Qt::Key_F)}), &MainWindow::Find1Click);
    on(newAction("ActionEditReplace", QStringLiteral("&Replace"), {}, {keys(ctrl | Qt::Key_R)}),
       &MainWindow::Replace1Click);
    on(newAction("ActionEditFindNext", QStringLiteral("&Next"), {}, {keys(Qt::Key_F3)}), &MainWindow::Next1Click);
    // Makes a toggle and a jump action for each digit. For n = 3 the names are
    // ActionEditToggleBookmark3 (Ctrl+Shift+3) and ActionEditGotoBookmark3 (Ctrl+3). createMenus
    // rebuilds the same names, so both loops must cover the same range.
    for (int n = 0; n <= 9; ++n) {
        // Qt numbers Key_0 to Key_9 consecutively, so adding n gives the key of that digit.
        const Qt::Key digit = Qt::Key(Qt::Key_0 + n);
        const std::string toggle = "ActionEditToggleBookmark" + std::to_string(n);
        const std::string jump = "ActionEditGotoBookmark" + std::to_string(n);
        // newAction copies the name into the object name, so the local string may go away after
        // the call. n is captured by value because the loop variable is gone by the time the
        // action fires.
        on(newAction(toggle.c_str(), QString::number(n), {}, {keys(ctrl | shift | digit)}),
           [this, n] { set_marker(n); });
        on(newAction(jump.c_str(), QString::number(n), {}, {keys(ctrl | digit)}), [this, n] { goto_marker(n); });
    }
    on(newAction("ActionEditNextWindow", QStringLiteral("N&ext Window"), {}, {keys(ctrl | Qt::Key_N)}), [this] {
        // With no tabs there is nothing to switch to, and the modulo below would divide by zero.
        if (notebook_->count() == 0) return;
        // Wraps from the last tab to the first: with 3 tabs and index 2, (2 + 1) % 3 gives 0.
        notebook_->setCurrentIndex((notebook_->currentIndex() + 1) % notebook_->count());
        // Changing the tab does not by itself put the keyboard in the new page, so focus is moved
        // there explicitly.
        notebook_->currentWidget()->setFocus();
    });
    on(newAction("ActionEditPrevWindow", QStringLiteral("Pre&vious Window"), {}, {keys(ctrl | Qt::Key_P)}), [this] {
        if (notebook_->count() == 0) return;
        // Adding the count before subtracting one keeps the left side from going negative, since %
        // in C++ would keep the sign. With 3 tabs and index 0, (0 + 3 - 1) % 3 gives 2, the last
        // tab.
        notebook_->setCurrentIndex((notebook_->currentIndex() + notebook_->count() - 1) % notebook_->count());
        notebook_->currentWidget()->setFocus();
    });
    on(newAction("ActionEditGotoLine", QStringLiteral("Goto Line..."), {}, {keys(ctrl | Qt::Key_G)}),
       &MainWindow::GotoLineExecute);
    on(newAction("ActionEditSelectAll", QStringLiteral("Select &All")), [this] {
        // Falls back to the viewer in the same way as Copy.
        if (SyntaxEditor* editor = notebook_->ActiveEditor())
            editor->selectAll();
        else if (FileViewer* viewer = notebook_->ActiveViewer())
            viewer->selectAll();
    });
    on(newAction("ActionEditIndentSelection", QStringLiteral("&Indent selection"), {},
                 {keys(Qt::AltModifier | Qt::Key_F8)}),
       [this] {
           if (SyntaxEditor* editor = notebook_->ActiveEditor()) editor->FormatSelection();
       });
    on(newAction("ActionEditMatchBrace", QStringLiteral("&Match Brace"), {}, {keys(ctrl | Qt::Key_BracketRight)}),
       [this] {
           if (SyntaxEditor* editor = notebook_->ActiveEditor()) editor->MatchBracket(false);
       });
    on(newAction("ActionEditMatchBraceExt", QStringLiteral("Matc&h Brace Extended"), {},
                 {keys(ctrl | shift | Qt::Key_BracketRight)}),
       [this] {
           // Differs from Match Brace only in the argument, true here and false there.
           if (SyntaxEditor* editor = notebook_->ActiveEditor()) editor->MatchBracket(true);
       });

    // View
    // The compiler's outputs of the main file.
    const auto viewOutput = [this](const char* extension, std::function<void(const QString&)> show) {
        // Returns the handler to connect. It captures extension and show by value because
        // viewOutput has returned long before the action fires. extension is a bare pointer, so
        // callers must pass a string literal or something else that lives as long.
        return [this, extension, show] {
            // The path is worked out at each click and so follows a change of main file. A base
            // path of /p/demo with ".lst" gives /p/demo.lst.
            const QString path = QString::fromStdString(state_.basePath() + extension);
            // Having no main file and having no such output end in the same message, because
            // either way a compile has to come first.
            if (state_.hasMainFile() && FileExists(path.toStdString()))
                show(path);
            else
                env_.presenter->show("Project must be compiled", "Warning", MessageKind::Warning, ButtonSet::Ok);
        };
    };
    on(newAction("ActionViewList", QStringLiteral("C/ASM &List")),
       viewOutput(".lst", [this](const QString& path) { ShowListFile(path); }));
    on(newAction("ActionViewMap", QStringLiteral("&Symbol Map")),
       viewOutput(".sym", [this](const QString& path) { doopenreadonly(path, 'R'); }));
    on(newAction("ActionViewCallTree", QStringLiteral("Call &Tree")),
       viewOutput(".tre", [this](const QString& path) { ShowCallTree(path); }));
    on(newAction("ActionViewStatistics", QStringLiteral("St&atistics")),
       viewOutput(".sta", [this](const QString& path) { ShowStatistics(path); }));
    // Makes a handler that asks for a file and passes the choice to open. The filter index picks
    // the file type the dialog starts with, and the folder is read at the time of the click.
    const auto viewFile = [this](int filterIndex, auto open) {
        return [this, filterIndex, open] {
            // When the dialog gives back no choice, nothing is opened.
            if (const auto choice = env_.dialogs->askOpenFile(kOpenDialogFilter, filterIndex, openDialogFolder_))
                open(QString::fromStdString(choice->path));
        };
    };
    on(newAction("ActionViewBinaryFile", QStringLiteral("&Binary File")),
       viewFile(kOpenProject, [this](const QString& path) { doopenreadonly(path, 'H'); }));
    on(newAction("ActionViewCOD", QStringLiteral("&COD Debug File")),
       viewFile(kOpenCod, [this](const QString& path) { doDebugFileOpen(path); }));
    on(newAction("ActionViewCOFF", QStringLiteral("COFF Debug File")),
       viewFile(kOpenCoff, [this](const QString& path) { doCoffDebugFileOpen(path); }));
    QAction* output = newAction("erroraction", QStringLiteral("Output Messages"));
    output->setCheckable(true);
    // Qt flips the check mark before it emits triggered, so checked is already the state the user
    // wants: true shows the dock, false closes it.
    connect(output, &QAction::triggered, this, [this](bool checked) {
        if (!checked) {
            outputDock_->close();
            return;
        }
        ShowDockableForm(outputDock_);
    });
    // View > Toolbars: each command shows or hides its toolbar; the check marks follow the toolbars
    // when the menu opens.
    for (const char* name : kToolbarCommands) {
        // The toolbar name serves three times: "Debug" gives the action name ActionToolbarsDebug,
        // the caption, and the argument passed to the hook.
        const std::string actionName = std::string("ActionToolbars") + name;
        QAction* toggle = newAction(actionName.c_str(), QLatin1String(name));
        toggle->setCheckable(true);
        // name points into the static kToolbarCommands table, so the captured pointer stays valid
        // for the life of the program. If the hook is not set, the click changes no toolbar.
        connect(toggle, &QAction::triggered, this, [this, name](bool checked) {
            if (hooks_.setToolbarVisible) hooks_.setToolbarVisible(checked, QLatin1String(name));
        });
    }
    // This toolbar is a member of the window and is switched directly, not through the hook, which
    // is why it is not in kToolbarCommands.
    QAction* compilerSelect = newAction("ActionToolbarsCompilerSelect", QStringLiteral("Compiler Select"));
    compilerSelect->setCheckable(true);
    // Flips the real visibility and ignores the check mark, so a stale mark cannot make the click
    // do the wrong thing.
    connect(compilerSelect, &QAction::triggered, this,
            [this] { compilerToolBar_->setVisible(!compilerToolBar_->isVisible()); });

    // Project
    on(newAction("SetMainCompileFile1", QStringLiteral("Set &Main Compile File")), [this] {
        // Only an editor tab can become the main file here. With a viewer in front the command
        // does nothing.
        if (const SyntaxEditor* editor = notebook_->ActiveEditor()) SetMainFile(editor->fileName());
    });

    // Options
    newAction("recallopenfilesaction", QStringLiteral("&Recall Open Files"))->setCheckable(true);
    QAction* order = newAction("ActionOrderOpenFiles", QStringLiteral("Order Open Files"));
    order->setCheckable(true);
    // Uses toggled, not triggered, so the notebook also follows when code calls setChecked().
    connect(order, &QAction::toggled, notebook_, &QevNotebook::setSortTabs);
    on(newAction("Customize1", QStringLiteral("&Customize...")), [this] {
        if (hooks_.showCustomize) hooks_.showCustomize();
    });
    on(newAction("EditorProperties", QStringLiteral("Editor Properties...")), [this] {
        // The dialog is modal, and the settings are applied only when it is accepted.
        if (editorProperties_ && editorProperties_->exec() == QDialog::Accepted) ApplyEditorSettings();
    });

    createToolActions();

    // Help
    on(newAction("About1", QStringLiteral("&About")), [this] {
        if (about_) about_->exec();
    });

    // The recent lists: ten actions each, shown under File > Reopen and Project > Reopen.
    for (int i = 0; i < RecentList::kCapacity; ++i) {
        // The recent entries are a fixed pool of actions created without captions.
        // refreshRecentMenu later sets their text and puts as many as needed into the Reopen
        // menus.
        const std::string file = "MRUFile" + std::to_string(i);
        const std::string project = "MRUProj" + std::to_string(i);
        on(newAction(file.c_str(), QString()), [this, i] {
            // The slot number is bound, not the file name. Slot i opens whatever stands at
            // position i when clicked, so reordering the list needs no new connections.
            const QString name = QString::fromStdString(recentFiles_.name(i));
            OpenFileAs(name, FilterIndexForFile(name.toStdString(), kOpenDialogFilter));
        });
        on(newAction(project.c_str(), QString()), [this, i] {
            if (hooks_.openProject) hooks_.openProject(QString::fromStdString(recentProjects_.name(i)));
        });
    }
}

// Lays the registered actions out in the menu bar, in the order users see. Each entry is found by
// name, so its action must already exist.
void MainWindow::createMenus() {
    const auto add = [this](QMenu* menu, const char* name) { menu->addAction(action(QLatin1String(name))); };

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    for (const char* name : {"ActionFileNew", "ActionFileOpen", "ActionFileSave", "ActionFileSaveAs",
                             "ActionFileSaveAll", "ActionFileClose", "ActionFileCloseAll"})
        add(file, name);
    file->addSeparator();
    add(file, "ActionFilePrint");
    add(file, "SetupPrinter1");
    file->addSeparator();
    // The submenu starts empty and is filled by refreshRecentMenu. FindReopenItems recognises it
    // by the text "Reopen" inside a menu whose caption contains "File", with the ampersands still
    // in place. Translating either caption, or moving an ampersand into the middle of the word,
    // would break that search.
    file->addMenu(QStringLiteral("&Reopen"))->setObjectName(QStringLiteral("Reopen1"));
    file->addSeparator();
    add(file, "ActionFileExit");

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    for (const char* name : {"ActionEditUndo", "ActionEditCut", "ActionEditCopy", "ActionEditPaste"}) add(edit, name);
    edit->addSeparator();
    add(edit, "ActionEditCopyFromFile");
    add(edit, "ActionEditPasteToFile");
    edit->addSeparator();
    for (const char* name : {"ActionEditFind", "ActionEditReplace", "ActionEditFindNext"}) add(edit, name);
    edit->addSeparator();
    QMenu* toggle = edit->addMenu(QStringLiteral("Toggle &Bookmark"));
    QMenu* jump = edit->addMenu(QStringLiteral("&Goto Bookmark"));
    for (int n = 0; n <= 9; ++n) {
        toggle->addAction(action(QStringLiteral("ActionEditToggleBookmark%1").arg(n)));
        jump->addAction(action(QStringLiteral("ActionEditGotoBookmark%1").arg(n)));
    }
    edit->addSeparator();
    for (const char* name :
         {"ActionEditNextWindow", "ActionEditPrevWindow", "ActionEditGotoLine", "ActionEditSelectAll",
          "ActionEditIndentSelection", "ActionEditMatchBrace", "ActionEditMatchBraceExt"})
        add(edit, name);

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    for (const char* name : {"ActionViewList", "ActionViewMap", "ActionViewCallTree", "ActionViewStatistics"})
        add(view, name);
    view->addSeparator();
    for (const char* name : {"ActionViewBinaryFile", "ActionViewCOD", "ActionViewCOFF"}) add(view, name);
    view->addSeparator();
    add(view, "DataSheet1");
    add(view, "ValidFuses1");
    add(view, "ValidInterrupts1");
    view->addSeparator();
    add(view, "erroraction");
    QMenu* toolbars = view->addMenu(QStringLiteral("&Toolbars"));
    // The joined string is a temporary that lives until the end of this statement, long enough for
    // add to look the action up.
    for (const char* name : kToolbarCommands) add(toolbars, (std::string("ActionToolbars") + name).c_str());
    add(toolbars, "ActionToolbarsCompilerSelect");
    // The marks are refreshed on each opening because toolbars can also be shown or hidden by
    // other means than this menu.
    connect(toolbars, &QMenu::aboutToShow, this, &MainWindow::updateToolbarChecks);

    QMenu* project = menuBar()->addMenu(QStringLiteral("&Project"));
    add(project, "SetMainCompileFile1");
    // Found by FindReopenItems as well, which takes a Reopen submenu outside the File menu to be
    // the project one.
    project->addMenu(QStringLiteral("&Reopen"))->setObjectName(QStringLiteral("Reopen2"));

    QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
    for (const char* name :
         {"recallopenfilesaction", "ActionOrderOpenFiles", "Customize1", "EditorProperties", "PrgmerOptions1"})
        add(options, name);

    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    for (const char* name : {"Disassembler1", "ExtractConfigData1", "FileCompare1"}) add(tools, name);
    tools->addSeparator();
    for (const char* name :
         {"ActionToolsProgramChip", "ActionToolsProgramChip2", "tool1action", "tool2action", "tool3action"})
        add(tools, name);

    // The Help menu is created and filled in one step, as it has a single entry.
    add(menuBar()->addMenu(QStringLiteral("&Help")), "About1");
}

// clang-format off
void MainWindow::buildEditorPopupMenu() {
    // Builds the editor's pop-up menu once. PopupMenu1Popup then adjusts captions and visibility
    // before each display, so the items here start without most of their texts.
    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("PopupMenu1"));
    // Adds an item that triggers the matching Edit action, so the behaviour is kept in one place.
    // It is a separate action because PopupMenu1Popup hides it when no tab is open, and that must
    // not hide the Edit menu's entry.
    const auto forward = [this](const char* name, const char* edit, const QString& caption) {
        QAction* a = newAction(name, caption);
        connect(a, &QAction::triggered, action(QLatin1String(edit)), &QAction::trigger);
        popup_->addAction(a);
    };
    forward("popupCut", "ActionEditCut", QStringLiteral("Cu&t"));
    forward("popupCopy", "ActionEditCopy", QStringLiteral("&Copy"));
    forward("popupPaste", "ActionEditPaste", QStringLiteral("&Paste"));
    popup_->addSeparator();
    // The handlers read popupWord_ and popupIncludeFile_ when clicked, so they act on the values
    // PopupMenu1Popup stored last.
    const std::pair<const char*, std::function<void()>> items[] = {
        {"popup1", [this] { popupFindNext(); }},
        {"popup2", [this] { if (hooks_.findWordInProject) hooks_.findWordInProject(popupWord_); }},
        {"popup3", [this] { if (hooks_.showHelpTopic) hooks_.showHelpTopic(popupWord_); }},
        {"popup4", [this] { OpenFileByType(popupIncludeFile_, true); }},
        {"popup5", [this] { if (SyntaxEditor* editor = notebook_->ActiveEditor()) editor->MatchBracket(false); }},
        {"popup6", [this] { if (hooks_.showDataSheet) hooks_.showDataSheet(); }},
        {"popup7", [this] { if (notebook_->count() > 0) SetMainFile(notebook_->ActiveFileName()); }},
        {"popup8", [this] { Close1Click(); }},
        {"popup9", [this] { if (hooks_.compile) hooks_.compile(); }},
    };
    for (const auto& [name, handler] : items) {
        // Wrapping both sides in QLatin1String compares the characters, where comparing the bare
        // pointers would not be reliable.
        if (QLatin1String(name) == QLatin1String("popup8")) popup_->addSeparator();
        QAction* a = newAction(name, QString());
        connect(a, &QAction::triggered, this, handler);
        popup_->addAction(a);
    }
    // PopupMenu1Popup passes no caption for popup9, so the text set here is the one it keeps.
    action(QStringLiteral("popup9"))->setText(QStringLiteral("Compile"));
}
// clang-format on

void MainWindow::updateToolbarChecks() {
    // setChecked does not emit triggered, so updating the marks does not switch any toolbar.
    // Without the visibility hook the marks are cleared.
    for (const char* name : kToolbarCommands)
        action(QStringLiteral("ActionToolbars") + QLatin1String(name))
            ->setChecked(hooks_.isToolbarVisible && hooks_.isToolbarVisible(QLatin1String(name)));
    action(QStringLiteral("ActionToolbarsCompilerSelect"))->setChecked(compilerToolBar_->isVisible());
}

// Finds a top-level menu by its caption without ampersands, so "File" matches "&File". The title
// must be given without them and in the same case. Returns null when nothing matches.
QMenu* MainWindow::menuNamed(const QString& title) const {
    for (QAction* a : menuBar()->actions())
        if (a->menu() && QString(a->text()).remove(QLatin1Char('&')) == title) return a->menu();
    return nullptr;
}

}  // namespace zul
