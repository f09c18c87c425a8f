/*
 * Builds the Debug window's run toolbar, tabbed pages, status panes and window menu, and turns the
 * controller's display requests into widget changes. Toolbar presses and timer ticks go to the
 * controller through a pointer that may still be null. A debug window is either a page of the tab
 * control, where its tab says whether it counts as visible, or a dock placed by the docking
 * library; most methods branch on IsPage for that reason. After tabs change, FollowTabs brings the
 * page widgets back in line with them. The controller must be set before windows can be looked up
 * by index, and the ini path before visibility can be saved or read back.
 */
#include "DbgForm.h"

#include "CommandIcons.h"
#include "DebugDockForm.h"
#include "DebugFormConfigure.h"
#include "DebugLayout.h"
#include "DockingLib.h"
#include "IniFile.h"
#include "InstallDirs.h"
#include "SettingsFile.h"

#include <QAction>
#include <QDockWidget>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

// The command icons of the IDE live in the shell's library: registered before the run bar takes them.
static void InitCommandIcons() { Q_INIT_RESOURCE(qev_icons); }

namespace zul {

namespace {

// Gives the colour as text because ShowState pastes it into a style sheet. Names are compared
// exactly, and an unlisted one falls back to the palette's button colour at the time of the call,
// so an unknown name looks like a neutral pane.
QString ColourOf(const char* name) {
    const std::string n = name;
    if (n == "red") return QStringLiteral("#ff0000");
    if (n == "aqua") return QStringLiteral("#00ffff");
    if (n == "yellow") return QStringLiteral("#ffff00");
    if (n == "white") return QStringLiteral("#ffffff");
    if (n == "black") return QStringLiteral("#000000");
    return QApplication::palette().color(QPalette::Button).name();
}

}  // namespace

// clang-format off
TDbgForm::TDbgForm(QWidget* parent) : DockForm(QStringLiteral("Debug"), parent) {
    setObjectName(QStringLiteral("TDbgForm"));
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The run bar: the icons of the main window's debug commands, their names as tips, so that the
    // whole bar fits the window at its usual width.
    InitCommandIcons();
    toolBar_ = new QToolBar(body);
    toolBar_->setObjectName(QStringLiteral("ToolBar1"));
    toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolBar_->setIconSize(QSize(16, 16));
    // Each row pairs a button with a controller method through a member pointer, so a new command
    // needs only a new row. ShowState finds the actions again by the first column, so those names
    // must match there.
    struct Command { const char* name; const char* text; const char* icon; void (DebugController::*run)(); };
    const Command commands[] = {
        {"ToolButtonReset", "Reset", "DebugReset", &DebugController::Reset},
        {"ToolButtonRun", "Run", "DebugRun", &DebugController::Run},
        {"ToolButtonHalt", "Halt", "DebugHaltProgram", &DebugController::Halt},
        {"ToolButtonStep", "Step", "DebugSingleStep", &DebugController::Step},
        {"ToolButtonStepOver", "Step Over", "DebugStepOver", &DebugController::StepOver},
        {"ToolButtonRunTo", "Run to cursor", "DebugRuntocursor", &DebugController::RunToCursor},
    };
    const auto icon = [](const char* name) {
        return CommandIcon(QStringLiteral(":/icons/toolbar/%1.svg").arg(QLatin1String(name)));
    };
    for (const Command& c : commands) {
        QAction* a = toolBar_->addAction(icon(c.icon), QString::fromLatin1(c.text));
        a->setObjectName(QString::fromLatin1(c.name));
        // Off until the first ShowState says which commands the session allows.
        a->setEnabled(false);
        // Copied out because c refers to the local table, which is gone by the time the action
        // fires. The controller is looked up at the press instead, so SetController may come after
        // construction.
        auto run = c.run;
        connect(a, &QAction::triggered, this, [this, run] {
            if (controller_) (controller_->*run)();
        });
    }
    QAction* snapshot = toolBar_->addAction(icon("DebugSnapshot"), QStringLiteral("Snapshot"));
    snapshot->setObjectName(QStringLiteral("ToolButtonSnapshot"));
    snapshot->setEnabled(false);
    // Run and Halt take turns in the bar: it starts with Run, and ShowState shows exactly one of
    // the two from then on.
    action("ToolButtonHalt")->setVisible(false);
    pageControl_ = new QTabWidget(body);
    pageControl_->setObjectName(QStringLiteral("PageControl1"));
    auto* status = new QWidget(body);
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(2, 1, 2, 1);
    const char* names[3] = {"StatusPane1", "StatusPane2", "StatusPane3"};
    for (int i = 0; i < 3; ++i) {
        panes_[i] = new QLabel(status);
        panes_[i]->setObjectName(QString::fromLatin1(names[i]));
        panes_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // The third pane carries the status text, so it gets the larger minimum width and, with
        // stretch 1, the rest of the row; the other two stay narrow.
        panes_[i]->setMinimumWidth(i == 2 ? 160 : 70);
        panes_[i]->setAutoFillBackground(true);
        statusLayout->addWidget(panes_[i], i == 2 ? 1 : 0);
    }
    // The filter sits on the tab bar and not on the tab control, because the presses and moves
    // that drag a page out arrive there.
    pageControl_->tabBar()->installEventFilter(this);
    layout->addWidget(toolBar_);
    layout->addWidget(pageControl_, 1);
    layout->addWidget(status);
    setWidget(body);
    // PopupMenuDebugWindows: Show All, Hide All, Reset Windows and one entry per window.
    windowsMenu_ = new QMenu(this);
    windowsMenu_->setObjectName(QStringLiteral("PopupMenuDebugWindows"));
    pageControl_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pageControl_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { windowsMenu_->popup(pageControl_->mapToGlobal(at)); });
    auto menuEntry = [this](const char* name, const char* text, std::function<void()> run) {
        QAction* a = windowsMenu_->addAction(QString::fromLatin1(text));
        a->setObjectName(QString::fromLatin1(name));
        // Entries start disabled and are switched later by SetWindowActionsEnabled, which walks
        // this menu's actions.
        a->setEnabled(false);
        connect(a, &QAction::triggered, this, std::move(run));
    };
    menuEntry("ActionDebugShowAll", "Show All", [this] {
        // The windows are shown in index order and each page shown becomes the current tab, so the
        // last page in that order ends up in front.
        for (int i = 0; i < DebugController::WindowCount; ++i) ShowDebugWindow(i);
    });
    menuEntry("ActionDebugHideAll", "Hide All", [this] { HideAllWindows(); });
    menuEntry("ActionDebugResetWindows", "Reset Windows", [this] { ResetWindows(); });
    windowsMenu_->addSeparator();
    const struct { const char* name; const char* text; int index; } perWindow[] = {
        {"ActionDebugBreaks", "Breaks", DebugController::Breaks}, {"ActionDebugStack", "Stack", DebugController::Stack},
        {"ActionDebugWatches", "Watches", DebugController::Watches}, {"ActionDebugRAM", "RAM", DebugController::Ram},
        {"ActionDebugROM", "ROM", DebugController::Rom}, {"ActionDebugDataEE", "Data EE", DebugController::DataEe},
        {"ActionDebugPeripherals", "Peripherals", DebugController::Peripherals},
        {"ActionDebugEval", "Eval", DebugController::Eval}, {"ActionDebugMonitor", "Monitor", DebugController::Monitor},
        {"ActionDebugLog", "Log", DebugController::Log}, {"ActionDebugConfigure", "Configure", DebugController::Configure},
    };
    // The index is captured by value since w refers to a table local to the constructor.
    for (const auto& w : perWindow) menuEntry(w.name, w.text, [this, index = w.index] { ShowDebugWindow(index); });
    stopTimer_.setInterval(200);
    connect(&stopTimer_, &QTimer::timeout, this, [this] {
        if (controller_) controller_->StopTimerTick();
    });
}
// clang-format on

QAction* TDbgForm::action(const char* name) const { return findChild<QAction*>(QString::fromLatin1(name)); }

// Takes a window in as a page for the first time. The empty title bar widget replaces the dock's
// caption, as the tab already carries the title. A window that has been placed elsewhere must go
// through DockAsPage, which first detaches it from its old place.
void TDbgForm::AddPage(TDebugDockForm* window) {
    window->setTitleBarWidget(new QWidget(window));
    window->SetPageHost(this);
    pageControl_->addTab(window, window->windowTitle());
    // Only the current page shows: another one shown here would lie under it, unsized, and show
    // through its gaps.
    window->setVisible(pageControl_->currentWidget() == window);
}

// --- Layout and visibility ---------------------------------------------------------------------------

TDebugDockForm* TDbgForm::debugWindow(int index) const {
    // Null before SetController, and also for a controller window that is not a TDebugDockForm, so
    // callers have to test the result.
    return controller_ ? dynamic_cast<TDebugDockForm*>(controller_->Window(index)) : nullptr;
}

// Looked up through the parent at each call, so the answer follows the window when it is docked
// elsewhere. Null when the Debug window stands alone; callers then fall back to plain Qt calls.
DockingLib* TDbgForm::dockingLib() const {
    auto* dock = qobject_cast<DockForm*>(parentWidget());
    return dock ? dock->dockingLib() : nullptr;
}

// A page with a hidden tab still counts as a page, since indexOf finds it whether its tab shows or
// not. The const_cast is needed only because indexOf takes a non-const pointer.
bool TDbgForm::IsPage(const TDebugDockForm* window) const {
    return window && pageControl_->indexOf(const_cast<TDebugDockForm*>(window)) >= 0;
}

// Brings a window back among the pages from wherever it is; for one that is already a page only
// the tab's visibility changes. A new page goes to the end of the tabs, not to a former position.
void TDbgForm::DockAsPage(TDebugDockForm* window, bool visible) {
    if (!IsPage(window)) {
        DockingLib* docking = dockingLib();
        // The old owner has to let go before addTab takes the window over, or two layouts would
        // claim the same widget. The plain main window is asked only when the docking library does
        // not manage this window.
        if (docking && docking->manages(window))
            docking->Release(window);
        else if (auto* main = qobject_cast<QMainWindow*>(window->parentWidget()))
            main->removeDockWidget(window);
        window->setFloating(false);
        // Qt does not delete a title bar widget that is replaced, so the old one is fetched before
        // the change and deleted after it. It may be null, which delete accepts.
        QWidget* caption = window->titleBarWidget();
        window->setTitleBarWidget(new QWidget(window));
        delete caption;
        window->SetPageHost(this);
        pageControl_->addTab(window, window->windowTitle());
    }
    pageControl_->setTabVisible(pageControl_->indexOf(window), visible);
    FollowTabs();  // a page shows only as the current tab; shown otherwise it would lie over the current one
}

std::optional<QRect> TDbgForm::DockOverRect(const QList<QDockWidget*>& clients, QPoint) {
    // The size test comes first because first() needs a non-empty list. A group of several
    // windows, or one that is not a debug window, gets no rectangle.
    if (clients.size() != 1 || !dynamic_cast<TDebugDockForm*>(clients.first())) return std::nullopt;
    return QRect(pageControl_->mapToGlobal(QPoint(0, 0)), pageControl_->size());
}

void TDbgForm::DockDropClient(QDockWidget* client) {
    auto* window = dynamic_cast<TDebugDockForm*>(client);
    if (!window) return;
    DockAsPage(window, true);
    // DockAsPage still leaves the former tab current, so the dropped page is made current here and
    // FollowTabs runs again to show its widget in place of the other.
    pageControl_->setCurrentWidget(window);
    FollowTabs();
}

// Turns mouse events of the tab bar into a page drag. Returning false lets the tab bar handle the
// event as usual, returning true keeps it from the bar. The state runs from pressed, through a
// drag with pageDrag_.window set, to the release that clears it.
bool TDbgForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched != pageControl_->tabBar()) return DockForm::eventFilter(watched, event);
    // Cast before the type is known, so mouse may be used only inside the mouse cases below.
    const auto* mouse = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // The tab bar makes the pressed tab current; the drag starts only once the mouse has moved.
        if (mouse->button() == Qt::LeftButton) pageDrag_ = {true, mouse->globalPosition().toPoint(), nullptr};
        return false;
    case QEvent::MouseMove: {
        const QPoint global = mouse->globalPosition().toPoint();
        DockingLib* docking = dockingLib();
        // Once a drag is running, moves belong to the docking library and are kept from the tab
        // bar, even when the dock lookup yields nothing.
        if (pageDrag_.window) {
            if (docking) docking->DragMove(global);
            return true;
        }
        // A drag needs a left press seen earlier, the button still down, a docking library, and
        // more than the start distance. With a distance of 10, a move of 6 across and 4 down gives
        // 10 and is still a click; 6 and 5 gives 11 and starts the drag.
        if (!pageDrag_.pressed || !(mouse->buttons() & Qt::LeftButton) || !docking ||
            (global - pageDrag_.pressGlobal).manhattanLength() <= QApplication::startDragDistance())
            return false;
        // The current page is the pressed one, because the press was passed on and the tab bar has
        // already switched to it.
        auto* window = dynamic_cast<TDebugDockForm*>(pageControl_->currentWidget());
        if (!window) return false;
        pageDrag_.window = window;
        // The drag begins at the press point and then moves to the present one, so the distance
        // covered while waiting for the threshold is not lost.
        docking->BeginDrag(window, false, pageDrag_.pressGlobal);
        docking->DragMove(global);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (pageDrag_.window && mouse->button() == Qt::LeftButton) {
            EndPageDrag(mouse->globalPosition().toPoint());
            return true;
        }
        // A click that never became a drag ends here; without forgetting the press, a later move
        // could be measured from a stale point.
        pageDrag_ = {};
        return false;
    default:
        return false;
    }
}

// Drops the dragged page. The window is copied out before the state is cleared, and the state is
// cleared before EndDrag, so an event that arrives during the drop finds no page drag in progress.
void TDbgForm::EndPageDrag(QPoint global) {
    TDebugDockForm* window = pageDrag_.window;
    pageDrag_ = {};
    DockingLib* docking = dockingLib();
    // The library may have ended the drag by itself in the meantime; then there is nothing left to
    // drop.
    if (!docking || !docking->dragging()) return;
    docking->EndDrag(global);
    // Out of the pages the window is the docking library's, with its caption bar.
    if (!IsPage(window)) docking->manage(window);
    // The window may have left the tabs or come back as a page through DockDropClient, so the
    // remaining pages are matched to the tabs again.
    FollowTabs();
}

// Brings a page to the front together with the Debug window around it. The window must already be
// a page, as ShowDebugWindow checks, because the index is used untested. The tab is made visible
// before it becomes current.
void TDbgForm::ShowPage(TDebugDockForm* window) {
    ShowController();
    const int index = pageControl_->indexOf(window);
    pageControl_->setTabVisible(index, true);
    window->show();
    pageControl_->setCurrentIndex(index);
}

// For a page the tab decides and not the widget: with three shown tabs only one widget is visible,
// yet all three windows count as visible. Outside the pages isHidden is used, so a window counts
// as shown even while the main window around it is not.
bool TDbgForm::IsDebugWindowVisible(int index) const {
    TDebugDockForm* w = debugWindow(index);
    if (!w) return false;
    if (IsPage(w)) return pageControl_->isTabVisible(pageControl_->indexOf(w));
    return !w->isHidden();
}

// Run this after a change of tab visibility. If tab 1 is current and gets hidden while tab 0
// shows, tab 0 becomes current and its widget is the one shown. With no tab left to show, the
// current index stays and every page widget is hidden.
void TDbgForm::FollowTabs() {
    // A hidden tab does not stay the current one: the first shown tab takes its place.
    if (pageControl_->currentIndex() >= 0 && !pageControl_->isTabVisible(pageControl_->currentIndex()))
        for (int i = 0; i < pageControl_->count(); ++i)
            if (pageControl_->isTabVisible(i)) {
                pageControl_->setCurrentIndex(i);
                break;
            }
    // Read again, since the loop above may have changed it.
    const int current = pageControl_->currentIndex();
    for (int i = 0; i < pageControl_->count(); ++i)
        pageControl_->widget(i)->setVisible(i == current && pageControl_->isTabVisible(i));
}

// Changes visibility without raising the Debug window or switching to the page, which lets
// LoadVisibility and HideAllWindows run over the windows quietly. ShowDebugWindow is the call for
// a user who wants to see one.
void TDbgForm::SetDebugWindowVisible(int index, bool on) {
    TDebugDockForm* w = debugWindow(index);
    if (!w) return;
    if (IsPage(w)) {
        pageControl_->setTabVisible(pageControl_->indexOf(w), on);
        FollowTabs();
    } else if (on) {
        if (DockingLib* docking = dockingLib())
            docking->ShowDockableForm(w);
        else
            w->show();
    } else {
        w->close();
    }
}

// Shows a window on request: a page is brought to the front with its tab current, any other window
// is shown where it is docked or floating.
void TDbgForm::ShowDebugWindow(int index) {
    TDebugDockForm* w = debugWindow(index);
    if (!w) return;
    // Without a session the Configure window shows the chosen debugger's rows as it gives them
    // unconnected, so that its port can be chosen before the first connection.
    if (index == DebugController::Configure && configure_ && !(controller_ && controller_->IsDebugging()))
        configure_->ShowRowsWithoutSession();
    if (IsPage(w))
        ShowPage(w);
    else
        SetDebugWindowVisible(index, true);
}

// Hides the Configure window too. Visibility that should be remembered has to be saved before this
// call.
void TDbgForm::HideAllWindows() {
    for (int i = 0; i < DebugController::WindowCount; ++i) SetDebugWindowVisible(i, false);
}

// Makes each debug window a page with its tab shown. Painting is off during the loop so the
// windows are not seen moving one by one, and must be switched on again at the end.
void TDbgForm::ResetWindows() {
    setUpdatesEnabled(false);
    for (int i = 0; i < DebugController::WindowCount; ++i)
        if (TDebugDockForm* w = debugWindow(i)) {
            if (IsPage(w))
                pageControl_->setTabVisible(pageControl_->indexOf(w), true);
            else
                DockAsPage(w, true);
        }
    FollowTabs();
    setUpdatesEnabled(true);
}

// Places each window from its own section, named after its class. Where no usable placement is
// found the window becomes a page. Everything ends up hidden, so LoadVisibility has to follow for
// windows to appear.
void TDbgForm::LoadLayout(const IniFile& ini) {
    DockingLib* docking = dockingLib();
    for (int i = 0; i < DebugController::WindowCount; ++i) {
        TDebugDockForm* w = debugWindow(i);
        if (!w) continue;
        const std::string section = DebugWindowClassName(i);
        bool placed = false;
        if (docking) {
            // With a docking library its own reader decides on the placement; without one only
            // sections whose host is "custom", the form SaveLayout writes for pages, are restored
            // here.
            placed = docking->LoadFormLayout(ini, w, section);
        } else if (ini.sectionExists(section) && ini.readString(section, "Dock Host") == "custom") {
            placed = w->RestoreCustomLayout(
                int(ini.readInteger(section, "Top", 0)), int(ini.readInteger(section, "Left", 0)),
                int(ini.readInteger(section, "Height", 0)), int(ini.readInteger(section, "Width", 0)),
                int(ini.readInteger(section, "Dock Host Tag", 0)), ini.readBool(section, "Visible", true));
        }
        // The visible flag given here does not last, since HideAllWindows runs once the loop is
        // done.
        if (!placed) DockAsPage(w, true);
        // Placed out of the pages, the window is the docking library's, with its caption bar.
        else if (docking && !IsPage(w))
            docking->manage(w);
    }
    HideAllWindows();  // which windows show is the visibility's choice
}

// Pages are written here, other windows by the docking library. Without a library a window outside
// the pages keeps whatever its section already holds.
void TDbgForm::SaveLayout(IniFile& ini) {
    DockingLib* docking = dockingLib();
    for (int i = 0; i < DebugController::WindowCount; ++i) {
        TDebugDockForm* w = debugWindow(i);
        if (!w) continue;
        const std::string section = DebugWindowClassName(i);
        if (IsPage(w)) {
            // Erased first so that keys left from an earlier placement outside the pages do not
            // mix with the page's entry.
            ini.eraseSection(section);
            ini.writeBool(section, "Docked", true);
            ini.writeString(section, "Dock Host", "custom");
            ini.writeInteger(section, "Dock Host Tag", PageControlTag);
            ini.writeInteger(section, "Top", w->y());
            ini.writeInteger(section, "Left", w->x());
            ini.writeInteger(section, "Height", w->height());
            ini.writeInteger(section, "Width", w->width());
            ini.writeBool(section, "Visible", IsDebugWindowVisible(i));
        } else if (docking) {
            docking->SaveFormLayout(ini, w, section);
        }
    }
}

void TDbgForm::SaveVisibility() {
    // Without a path there is no file to keep the choice in, so nothing is saved and nothing is
    // reported.
    if (iniPath_.empty()) return;
    DebugVisibility visible{};
    for (int i = 0; i < DebugController::WindowCount; ++i) visible[size_t(i)] = IsDebugWindowVisible(i);
    IniFile ini = SettingsIniFile(iniPath_);
    // The file is loaded before it is changed so its other sections are written back with it; if
    // loading fails, it is left alone.
    if (!ini.load()) return;
    WriteDebugVisibility(ini, visible);
    SaveSettingsOrTell(ini, [this](const std::string& text) { ShowErrorBox(text); });
}

void TDbgForm::SetWindowActionsEnabled(bool on) {
    // The Configure window stays at hand without a session: the debugger type and its port are
    // chosen there before the first connection.
    auto configureAction = [](const QAction* a) {
        // Two names for one command: the first belongs to this window's own menu, the second to
        // the main window's.
        return a->objectName() == QStringLiteral("ActionDebugConfigure") ||
               a->objectName() == QStringLiteral("DbgWinConfigure");
    };
    // Main window actions are matched by the prefix "DbgWin" of their object names, so an action
    // named that way there is switched along with these. When this window is itself the top level
    // there is no main menu to search.
    for (QAction* a : windowsMenu_->actions())
        if (!a->isSeparator()) a->setEnabled(on || configureAction(a));
    // The main window's Debug Windows menu.
    if (QWidget* main = window(); main && main != this)
        for (QAction* a : main->findChildren<QAction*>())
            if (a->objectName().startsWith(QStringLiteral("DbgWin"))) a->setEnabled(on || configureAction(a));
}

// Applies one state table from the controller. The panes are rewritten only when the status
// changed, while the buttons are set at each call.
void TDbgForm::ShowState(const DebugStateView& v) {
    if (v.statusChanged) {
        panes_[2]->setText(QString::fromStdString(v.statusText));
        panes_[2]->setStyleSheet(
            QStringLiteral("QLabel { background: %1; color: %2; }").arg(ColourOf(v.fill), ColourOf(v.textColour)));
        panes_[0]->setText(QString::fromStdString(v.pcText));
        panes_[1]->setText(QString::fromStdString(v.wText));
    }
    // action() returns null for an unknown name and the result is used untested, so these names
    // must stay equal to those given in the constructor.
    action("ToolButtonRun")->setVisible(v.runVisible);
    action("ToolButtonHalt")->setVisible(!v.runVisible);
    action("ToolButtonRun")->setEnabled(v.run);
    action("ToolButtonHalt")->setEnabled(v.halt);
    action("ToolButtonStep")->setEnabled(v.step);
    action("ToolButtonStepOver")->setEnabled(v.stepOver);
    action("ToolButtonRunTo")->setEnabled(v.runTo);
    action("ToolButtonReset")->setEnabled(v.reset);
    action("ToolButtonSnapshot")->setEnabled(v.snapshot);
    // This can only switch the window actions off. A true flag leaves them as they are, and
    // enabling them takes a separate SetWindowActionsEnabled(true).
    if (!v.windowActions) SetWindowActionsEnabled(false);
    if (configure_) {
        configure_->EnableProfileButtons(v.profileButtons);
        configure_->EnableReloadButtons(v.reloadButtons);
    }
    // The registered toolbars follow the same flag as the Configure window's profile buttons.
    for (const auto& toolbarSwitch : toolbarSwitches_) toolbarSwitch(v.profileButtons);
}

// Changes the text alone; the pane keeps the colours of the last ShowState that reported a status
// change.
void TDbgForm::ShowStatusText(const std::string& text) { panes_[2]->setText(QString::fromStdString(text)); }

void TDbgForm::ShowErrorBox(const std::string& text) {
    if (ShowBoxes) QMessageBox::critical(this, QStringLiteral("Error"), QString::fromStdString(text));
}

void TDbgForm::Inform(const std::string& text) {
    if (ShowBoxes) QMessageBox::information(this, QStringLiteral("Information"), QString::fromStdString(text));
}

bool TDbgForm::Ask(const std::string& caption, const std::string& text, AskDefault defaultButton) {
    // With boxes off the answer is yes, so unattended runs go down the confirmed path.
    if (!ShowBoxes) return true;
    // Sets only which button the Return key presses. A result other than Yes counts as a refusal.
    const QMessageBox::StandardButton onReturn = defaultButton == AskDefault::No ? QMessageBox::No : QMessageBox::Yes;
    return QMessageBox::question(this, QString::fromStdString(caption), QString::fromStdString(text),
                                 QMessageBox::Yes | QMessageBox::No, onReturn) == QMessageBox::Yes;
}

void TDbgForm::SetBusyCursor(bool busy) {
    // Qt stacks override cursors, so each set needs one restore. The flag keeps them paired: true,
    // true, false sets once and restores once, and a stray false does nothing.
    if (busy == busy_) return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TDbgForm::StartStopTimer() {
    // Starting a running timer would begin its 200 ms anew, and repeated calls could then hold the
    // tick back.
    if (!stopTimer_.isActive()) stopTimer_.start();
}

void TDbgForm::StopStopTimer() { stopTimer_.stop(); }

// Inside the main window the Debug window is the page of the shell's "Debug" dock window.
void TDbgForm::ShowController() {
    // Showing this widget is not enough when its dock is hidden or lies behind another tabbed
    // dock, so the dock is shown and raised as well.
    show();
    if (auto* dock = qobject_cast<QDockWidget*>(parentWidget())) {
        dock->show();
        dock->raise();
    }
}

void TDbgForm::CloseController() {
    // Hides the dock rather than this widget inside it. IsControllerVisible still turns false,
    // because isVisible takes the parents into account.
    if (auto* dock = qobject_cast<QDockWidget*>(parentWidget()))
        dock->hide();
    else
        hide();
}

// The Configure window is shown without a session (the debugger and its port are chosen there before
// the first connection): it alone does not make the session windows shown.
bool TDbgForm::AnySessionWindowVisible() {
    for (int i = 0; i < DebugController::WindowCount; ++i)
        if (i != DebugController::Configure && IsDebugWindowVisible(i)) return true;
    return false;
}

void TDbgForm::LoadVisibility() {
    IniFile ini = SettingsIniFile(iniPath_);
    std::optional<DebugVisibility> saved;
    // Stays empty when there is no path, the file does not load or no visibility is read from it;
    // the loop below then shows every window.
    if (!iniPath_.empty() && ini.load()) saved = ReadDebugVisibility(ini);
    // A page's tab shows or hides and the page follows its tab (only the current one shows); the
    // current page stays current. A window out of the pages shows or hides itself.
    // An open Configure window stays open.
    const bool configureOpen = IsDebugWindowVisible(DebugController::Configure);
    for (int i = 0; i < DebugController::WindowCount; ++i)
        SetDebugWindowVisible(i, !saved || (*saved)[size_t(i)] || (i == DebugController::Configure && configureOpen));
}

void TDbgForm::HideSessionWindows() {
    // With the Debug window already hidden nothing is saved, so the stored choice is not
    // overwritten.
    if (!IsControllerVisible()) return;
    // Saved before HideAllWindows, or every window would be stored as hidden and the next
    // LoadVisibility would bring none back.
    SaveVisibility();
    SetWindowActionsEnabled(false);
    HideAllWindows();
}

void TDbgForm::OptionRowsRebuilt() {
    if (configure_) configure_->ShowRows();
}

}  // namespace zul
