// The debug windows' layout (LoadLayout/SaveLayout through the settings file and the docking
// library), their visibility between sessions ("DebugVisibility") and Reset Windows, with the Debug
// window docked in a main window as the IDE docks it.
#include "DbgForm.h"
#include "DebugDockForm.h"
#include "DebugLayout.h"
#include "DockTitleBar.h"
#include "DockingLib.h"
#include "IniFile.h"

#include "TempFolder.h"
#include "WidgetGrabs.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace zul;

namespace {

// Stands in for the IDE's editors with constant answers: no file is open, none can be opened and
// no cursor position exists. That is enough here because the layout tests need a controller to
// build the windows but don't start a session, so nothing has to show a source line.
class NoEditors : public DebugEditors {
public:
    std::string MainFileBase() override { return "/p/main"; }
    int DebugFileChoice() override { return 3; }
    bool ActivePosition(std::string&, int&) override { return false; }
    std::string ActiveFile() override { return {}; }
    bool IsOpen(const std::string&) override { return false; }
    bool Open(const std::string&) override { return false; }
    void Activate(const std::string&) override {}
    std::vector<std::string> OpenEditors() override { return {}; }
    void SetDebug(const std::string&, bool) override {}
    void SetCurrentLine(const std::string&, int) override {}
    void GotoLine(const std::string&, int, bool) override {}
    void SetBreakMarker(const std::string&, int, bool) override {}
    void ClearBreakMarkers() override {}
};

// Indexed by the controller's window numbers, so the order must follow them: Ide uses one index
// for the caption, the window and its slot in the controller. A surplus string would not compile,
// but a missing one would silently leave a null pointer at the end.
const char* const kCaptions[DebugController::WindowCount] = {
    "Configure", "RAM", "ROM", "Data EE", "Breaks", "Stack", "Watches", "Peripherals", "Eval", "Monitor", "Log"};

// The main window with the Debug window docked in its right panel and the eleven debug windows as pages.
struct Ide {
    // The member order matters. The docking library takes a reference to the main window, so the
    // window must be constructed first and destroyed last. The raw pointers below need no delete,
    // since Qt deletes child widgets with their parents: the dock belongs to the main window and
    // the form to the dock.
    QMainWindow main;
    DockingLib docking{main};
    DockForm* dock;
    TDbgForm* form;
    NoEditors editors;
    ConfigureLogic configure;
    // Held by pointer because the controller needs the form, which exists only once the
    // constructor body has created it.
    std::unique_ptr<DebugController> controller;
    TDebugDockForm* windows[DebugController::WindowCount];

    // Wires the parts in order of dependence: the dock and form first, then the controller that
    // refers to the form, then the windows that are given the controller. The form and the
    // controller receive the same settings path, so what one writes the tests can read back from a
    // single file.
    explicit Ide(const std::string& iniPath) {
        dock = new DockForm(QStringLiteral("Debug"), &main);
        dock->setObjectName(QStringLiteral("DebugForm"));
        form = new TDbgForm(dock);
        // An empty widget as title bar suppresses the form's own caption, so the surrounding dock
        // supplies the only one.
        form->setTitleBarWidget(new QWidget(form));
        dock->setWidget(form);
        main.addDockWidget(Qt::RightDockWidgetArea, dock);
        // Only the outer dock is handed to the docking library here. The debug windows start as
        // plain pages, so a test that puts one into a panel calls manage() for it first.
        docking.manage(dock);
        form->ShowBoxes = false;
        form->SetIniPath(iniPath);
        DebugSeams seams;
        seams.iniPath = iniPath;
        controller = std::make_unique<DebugController>(*form, editors, configure, seams);
        form->SetController(controller.get());
        for (int i = 0; i < DebugController::WindowCount; ++i) {
            windows[i] = new TDebugDockForm(QString::fromLatin1(kCaptions[i]), controller.get(), form);
            // An empty widget takes the place of the real view; these tests look at where a window
            // is, not at its contents.
            windows[i]->setWidget(new QWidget(windows[i]));
            form->AddPage(windows[i]);
            controller->SetWindow(i, windows[i]);
        }
        // The main window gets a fixed size, is shown and has its events processed because Qt
        // settles layouts through posted events. Without that, the tab rectangles and screen
        // positions used for the drags would not be settled.
        main.resize(900, 500);
        main.show();
        QCoreApplication::processEvents();
    }
    QTabWidget* pages() const { return form->pages(); }
    // Asks the form rather than QWidget::isVisible(). A tab widget hides each page but the current
    // one, so Qt would report at most one visible page where the form counts all open windows.
    bool Visible(int i) const { return form->IsDebugWindowVisible(i); }
    int VisibleCount() const {
        int n = 0;
        for (int i = 0; i < DebugController::WindowCount; ++i) n += Visible(i) ? 1 : 0;
        return n;
    }
};

// Widget geometry is relative to the parent, while drop points and previews are in screen
// coordinates; this gives both sides of a comparison the same origin.
QRect ScreenRect(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// A left-button drag from a point of `handle` to a point on the screen, in a few steps; `during` runs
// while the button is still down over the end point.
void Drag(QWidget* handle, QPoint from, QPoint toGlobal, const std::function<void()>& during = {}) {
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    // Taken once before the first move, as the handle may travel with the window being dragged and
    // would then give a different origin.
    const QPoint start = handle->mapToGlobal(from);
    // Moves by quarters of the way. From (100,100) to (300,180) the pointer passes (150,120),
    // (200,140) and (250,160) before arriving. Each point is mapped back from the screen anew,
    // which keeps the path straight even if the handle moves underneath it.
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(handle, handle->mapFromGlobal(start + (toGlobal - start) * step / 4));
    if (during) during();
    QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFromGlobal(toGlobal));
}

// GoogleTest builds a new fixture for each test, so every test has its own folder and settings
// file. The folder must be declared before the path that is built from it.
class DebugLayoutTest : public ::testing::Test {
protected:
    zul::testing::TempFolder folder;
    std::string iniPath = folder / "qev.ini";
    // Saves an empty settings file, so that it already exists when a test asserts that load()
    // succeeds.
    DebugLayoutTest() { IniFile(iniPath).save(); }
};

TEST_F(DebugLayoutTest, LayoutsAreSavedAndRestoredThroughTheSettingsFile) {
    {
        // The inner scope destroys the first IDE before anything is read back, so the second one
        // can take its layout only from the file.
        Ide ide(iniPath);
        IniFile ini(iniPath);
        ASSERT_TRUE(ini.load());
        ide.form->SetDebugWindowVisible(DebugController::Stack, false);
        // SaveLayout changes only the IniFile object. Nothing reaches the disk until save(), and
        // loading beforehand keeps whatever else the file holds.
        ide.form->SaveLayout(ini);
        ASSERT_TRUE(ini.save());
    }
    IniFile saved(iniPath);
    ASSERT_TRUE(saved.load());
    for (int i = 0; i < DebugController::WindowCount; ++i) {
        const std::string section = DebugWindowClassName(i);
        SCOPED_TRACE(section);
        EXPECT_EQ(saved.readString(section, "Dock Host"), "custom");
        // The host "custom" together with tag 500 marks a page of the Debug window. The default of
        // 0 makes a missing key fail the check.
        EXPECT_EQ(saved.readInteger(section, "Dock Host Tag", 0), 500);
        EXPECT_TRUE(saved.readBool(section, "Docked", false));
        EXPECT_EQ(saved.readBool(section, "Visible", false), i != DebugController::Stack);
    }

    // A new IDE reads them back: every window a page of the Debug window, and all closed until a
    // session applies the visibility.
    Ide again(iniPath);
    again.form->LoadLayout(saved);
    for (int i = 0; i < DebugController::WindowCount; ++i) EXPECT_TRUE(again.form->IsPage(again.windows[i])) << i;
    // Ten windows were saved with Visible set, yet none is open: LoadLayout restores places and
    // leaves opening to the visibility step.
    EXPECT_EQ(again.VisibleCount(), 0);
}

TEST_F(DebugLayoutTest, AWindowWithoutASectionOrWithAnotherTagIsDockedAsAPage) {
    Ide ide(iniPath);
    // The RAM window sits in the main window's bottom panel, the ROM window floats.
    ide.docking.manage(ide.windows[DebugController::Ram]);
    // Docking into a panel takes the window out of the page control, which the next check
    // confirms. Otherwise finding it among the pages after LoadLayout would prove nothing.
    ide.docking.DockInPanel(ide.windows[DebugController::Ram], DockingLib::kBottom);
    EXPECT_FALSE(ide.form->IsPage(ide.windows[DebugController::Ram]));
    IniFile ini;
    // The host is right but tag 7 is not the 500 that SaveLayout writes for pages, so the entry
    // names no known place. The other ten windows have no section at all, and both cases must end
    // as pages.
    ini.parse("[TDebugFormRAM]\nDocked=1\nDock Host=custom\nDock Host Tag=7\nVisible=1\n");
    ide.form->LoadLayout(ini);
    EXPECT_TRUE(ide.form->IsPage(ide.windows[DebugController::Ram]));
    EXPECT_EQ(ide.pages()->count(), DebugController::WindowCount);
}

TEST_F(DebugLayoutTest, AWindowInAPanelKeepsItsPlaceThroughTheDockingLibrary) {
    std::string section;
    {
        Ide ide(iniPath);
        TDebugDockForm* rom = ide.windows[DebugController::Rom];
        ide.docking.manage(rom);
        ide.docking.DockInPanel(rom, DockingLib::kBottom);
        // The window is open when its layout is saved, so finding it hidden after LoadLayout shows
        // that loading by itself opens nothing.
        rom->show();
        IniFile ini(iniPath);
        ini.load();
        ide.form->SaveLayout(ini);
        ini.save();
        EXPECT_EQ(ini.readString("TDebugFormROM", "Dock Host"), "TPanel");
        // For a window in a panel the host is "TPanel" and the tag is the panel's number. The
        // default of -1 is what panelOf() gives for a window in no panel, so a missing key cannot
        // pass as a panel.
        EXPECT_EQ(ini.readInteger("TDebugFormROM", "Dock Host Tag", -1), DockingLib::kBottom);
    }
    Ide again(iniPath);
    TDebugDockForm* rom = again.windows[DebugController::Rom];
    again.docking.manage(rom);
    IniFile ini(iniPath);
    ini.load();
    again.form->LoadLayout(ini);
    EXPECT_FALSE(again.form->IsPage(rom));
    EXPECT_EQ(again.docking.panelOf(rom), DockingLib::kBottom);
    EXPECT_TRUE(rom->isHidden());  // closed until the visibility shows it
    again.form->ShowDebugWindow(DebugController::Rom);
    EXPECT_FALSE(rom->isHidden());
}

TEST_F(DebugLayoutTest, VisibilityIsSavedWhenTheSessionWindowsCloseAndAppliedAtTheNextSession) {
    Ide ide(iniPath);
    // No "DebugVisibility" section: every window becomes visible.
    ide.form->HideAllWindows();
    EXPECT_EQ(ide.VisibleCount(), 0);
    // Everything was closed just before, so all windows being open afterwards must come from
    // LoadVisibility and not from the way Ide starts.
    ide.form->LoadVisibility();
    EXPECT_EQ(ide.VisibleCount(), DebugController::WindowCount);

    // Puts the window actions into the state they have in a session, which HideSessionWindows then
    // has to undo.
    ide.form->SetWindowActionsEnabled(true);
    ide.form->SetDebugWindowVisible(DebugController::Ram, false);
    ide.form->SetDebugWindowVisible(DebugController::Log, false);
    // Has to record the visibility before it closes the windows; in the reverse order every window
    // would be stored as closed. It also writes the settings file itself, as the test calls no
    // save() before reading it.
    ide.form->HideSessionWindows();
    EXPECT_EQ(ide.VisibleCount(), 0);
    EXPECT_FALSE(ide.form->windowsMenu()->findChild<QAction*>(QStringLiteral("ActionDebugResetWindows")) &&
                 ide.form->windowsMenu()->findChild<QAction*>(QStringLiteral("ActionDebugResetWindows"))->isEnabled());
    IniFile ini(iniPath);
    ASSERT_TRUE(ini.load());
    ASSERT_TRUE(ini.sectionExists("DebugVisibility"));
    for (int i = 0; i < DebugController::WindowCount; ++i)
        EXPECT_EQ(ini.readBool("DebugVisibility", DebugWindowClassName(i), true),
                  i != DebugController::Ram && i != DebugController::Log)
            << DebugWindowClassName(i);

    ide.form->LoadVisibility();
    // RAM and Log stay closed, so nine of the eleven windows open again.
    EXPECT_EQ(ide.VisibleCount(), DebugController::WindowCount - 2);
    EXPECT_FALSE(ide.Visible(DebugController::Ram));
    EXPECT_FALSE(ide.Visible(DebugController::Log));
    EXPECT_TRUE(ide.Visible(DebugController::Monitor));
    zul::testing::SaveGrab(ide.main, QStringLiteral("debug-windows-visibility"));
}

TEST_F(DebugLayoutTest, HideSessionWindowsDoesNothingWhileTheDebugWindowIsClosed) {
    Ide ide(iniPath);
    // Both the outer dock and the form inside it are hidden, so the Debug window counts as closed
    // whichever of the two is asked. Saving in that state would overwrite the last session's
    // choice with windows that are all closed.
    ide.dock->hide();
    ide.form->hide();
    ide.form->HideSessionWindows();
    IniFile ini(iniPath);
    ini.load();
    EXPECT_FALSE(ini.sectionExists("DebugVisibility"));
}

TEST_F(DebugLayoutTest, ResetWindowsDocksEveryWindowBackAsAShownPage) {
    Ide ide(iniPath);
    ide.form->HideAllWindows();
    ide.docking.manage(ide.windows[DebugController::Watches]);
    ide.docking.DockInPanel(ide.windows[DebugController::Watches], DockingLib::kBottom);
    // Watches now differs from a page in each respect that Reset Windows has to repair: it is
    // managed by the library, was placed in a panel, floats and is hidden.
    ide.windows[DebugController::Watches]->setFloating(true);
    // A disabled QAction ignores trigger(), so the actions must be enabled before Reset Windows is
    // tried.
    ide.form->SetWindowActionsEnabled(true);
    QAction* reset = ide.form->windowsMenu()->findChild<QAction*>(QStringLiteral("ActionDebugResetWindows"));
    ASSERT_TRUE(reset);
    reset->trigger();
    EXPECT_EQ(ide.pages()->count(), DebugController::WindowCount);
    EXPECT_EQ(ide.VisibleCount(), DebugController::WindowCount);
    EXPECT_TRUE(ide.form->IsPage(ide.windows[DebugController::Watches]));
    EXPECT_FALSE(ide.windows[DebugController::Watches]->isFloating());
    // Hide All and one window's entry.
    ide.form->windowsMenu()->findChild<QAction*>(QStringLiteral("ActionDebugHideAll"))->trigger();
    EXPECT_EQ(ide.VisibleCount(), 0);
    // With every window closed, the entry opens just this one and also brings its page to the
    // front.
    ide.form->windowsMenu()->findChild<QAction*>(QStringLiteral("ActionDebugEval"))->trigger();
    EXPECT_EQ(ide.VisibleCount(), 1);
    EXPECT_EQ(ide.pages()->currentWidget(), ide.windows[DebugController::Eval]);
    zul::testing::SaveGrab(ide.main, QStringLiteral("debug-windows-reset"));
}

TEST_F(DebugLayoutTest, ADraggedTabUndocksItsWindowAndTheWindowDocksBackAsAPage) {
    Ide ide(iniPath);
    ide.main.setCentralWidget(new QWidget(&ide.main));  // the editor area, left of the Debug window
    // Of the main window's 900 pixels, 360 are requested for the Debug window. The rest goes to
    // the central widget, which gives the drag a target outside every dock.
    ide.main.resizeDocks({ide.dock}, {360}, Qt::Horizontal);
    QCoreApplication::processEvents();
    TDebugDockForm* ram = ide.windows[DebugController::Ram];
    QTabBar* bar = ide.pages()->tabBar();
    const QPoint ramTab = bar->tabRect(ide.pages()->indexOf(ram)).center();

    // A click, and a press that moves no farther than the drag distance, only make the tab current.
    const QPoint stackTab = bar->tabRect(ide.pages()->indexOf(ide.windows[DebugController::Stack])).center();
    QTest::mouseClick(bar, Qt::LeftButton, {}, stackTab);
    EXPECT_EQ(ide.pages()->currentWidget(), ide.windows[DebugController::Stack]);
    QTest::mousePress(bar, Qt::LeftButton, {}, ramTab);
    // Half the drag distance stays below the threshold: with a distance of 10 pixels the pointer
    // moves 5, and no drag may begin. The press alone has already made the tab current.
    QTest::mouseMove(bar, ramTab + QPoint(QApplication::startDragDistance() / 2, 0));
    EXPECT_FALSE(ide.docking.dragging());
    QTest::mouseRelease(bar, Qt::LeftButton, {}, ramTab + QPoint(QApplication::startDragDistance() / 2, 0));
    EXPECT_EQ(ide.pages()->currentWidget(), ram);
    EXPECT_TRUE(ide.form->IsPage(ram));

    // Dragged out over the empty middle of the main window: the window floats there on its own,
    // with the docking library's caption bar; the Debug window shows the next page.
    const QPoint middle = ScreenRect(ide.main.centralWidget()).center();
    std::optional<QRect> preview;
    // The preview is read while the button is still down and kept for comparison after the drop.
    // It is optional, so it must be asserted before it is dereferenced.
    Drag(bar, ramTab, middle, [&] { preview = ide.docking.dragPreview(); });
    ASSERT_TRUE(preview);
    EXPECT_EQ(*preview, QRect(ram->geometry()));  // where it floats now
    EXPECT_FALSE(ide.form->IsPage(ram));
    EXPECT_EQ(ide.pages()->count(), DebugController::WindowCount - 1);
    EXPECT_TRUE(ram->isFloating());
    EXPECT_TRUE(ram->isVisible());
    EXPECT_TRUE(ide.docking.manages(ram));
    ASSERT_TRUE(qobject_cast<DockTitleBar*>(ram->titleBarWidget()));
    // Leaving the page control does not close a window: a floating one still counts as visible,
    // though only ten pages remain.
    EXPECT_TRUE(ide.form->IsDebugWindowVisible(DebugController::Ram));
    ASSERT_TRUE(ide.pages()->currentWidget());
    EXPECT_TRUE(ide.pages()->currentWidget()->isVisible());
    QCoreApplication::processEvents();
    zul::testing::SaveGrab(ide.main, QStringLiteral("debug-page-dragged-out"));
    zul::testing::SaveGrab(*ram, QStringLiteral("debug-page-floating"));

    // Its layout is the docking library's now (floating), and Reset Windows would bring it back.
    IniFile ini;
    // This IniFile has no path and lives only in memory. The second IDE below receives the layout
    // through the object, not through the settings file.
    ide.form->SaveLayout(ini);
    // Host "0" stands for a floating window, beside "TPanel" for a panel and "custom" for a page.
    EXPECT_EQ(ini.readString("TDebugFormRAM", "Dock Host"), "0");
    {
        // Read back by the next IDE: floating, with the docking library's caption bar.
        Ide again(iniPath);
        again.form->LoadLayout(ini);
        TDebugDockForm* restored = again.windows[DebugController::Ram];
        EXPECT_FALSE(again.form->IsPage(restored));
        EXPECT_TRUE(restored->isFloating());
        // No manage() call was made for this window in the second IDE, so LoadLayout has handed it
        // to the library itself.
        EXPECT_TRUE(again.docking.manages(restored));
        EXPECT_TRUE(qobject_cast<DockTitleBar*>(restored->titleBarWidget()));
        EXPECT_EQ(again.pages()->count(), DebugController::WindowCount - 1);
    }

    // Dragged by its caption bar onto the Debug window: the preview is the page control and the
    // window is a page again, the current one.
    auto* caption = qobject_cast<DockTitleBar*>(ram->titleBarWidget());
    // Measured before the drag, because the preview has to match the page control as it was while
    // the window was still outside.
    const QRect pageControl = ScreenRect(ide.pages());
    Drag(caption, QPoint(20, caption->height() / 2), ScreenRect(ide.dock).center(),
         [&] { preview = ide.docking.dragPreview(); });
    ASSERT_TRUE(preview);
    EXPECT_EQ(*preview, pageControl);
    EXPECT_TRUE(ide.form->IsPage(ram));
    EXPECT_EQ(ide.pages()->count(), DebugController::WindowCount);
    EXPECT_EQ(ide.pages()->currentWidget(), ram);
    EXPECT_FALSE(ram->isFloating());
    EXPECT_TRUE(ram->isVisible());
    // As a page the window has lost the library's caption bar, so the pointer held in caption is
    // no longer its title bar and must be fetched again after the next undocking.
    EXPECT_FALSE(qobject_cast<DockTitleBar*>(ram->titleBarWidget()));
    ide.form->SaveLayout(ini);
    EXPECT_EQ(ini.readString("TDebugFormRAM", "Dock Host"), "custom");
    EXPECT_EQ(ini.readInteger("TDebugFormRAM", "Dock Host Tag", 0), 500);
    zul::testing::SaveGrab(ide.main, QStringLiteral("debug-page-docked-back"));

    // Dragged out into the main window's bottom panel, then back onto the Debug window: the panel
    // gives it up.
    const QRect editor = ScreenRect(ide.main.centralWidget());
    // Three pixels above the lower edge of the editor area selects the bottom panel instead of
    // floating. The tab's rectangle is looked up again because the window was added back as a
    // page, and the editor area was measured first because an opened panel takes space from it.
    Drag(bar, bar->tabRect(ide.pages()->indexOf(ram)).center(), QPoint(editor.center().x(), editor.bottom() - 3),
         [&] { preview = ide.docking.dragPreview(); });
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->bottom(), editor.bottom())
        << preview->y() << "," << preview->height() << " " << editor.y() << "," << editor.height();
    EXPECT_EQ(ide.docking.panelOf(ram), DockingLib::kBottom);
    zul::testing::SaveGrab(ide.main, QStringLiteral("debug-page-in-bottom-panel"));
    caption = qobject_cast<DockTitleBar*>(ram->titleBarWidget());
    ASSERT_TRUE(caption);
    Drag(caption, QPoint(caption->width() / 2, caption->height() / 2), ScreenRect(ide.pages()).center());
    EXPECT_TRUE(ide.form->IsPage(ram));
    // A value of -1 means no panel holds the window; a leftover entry would leave it in two places
    // at once.
    EXPECT_EQ(ide.docking.panelOf(ram), -1);
}

TEST_F(DebugLayoutTest, TheDebugWindowTakesOnlyADebugWindowAsAPage) {
    Ide ide(iniPath);
    // Lives on the stack although the main window is its parent. Being declared after ide, it is
    // destroyed first and detaches itself, so the main window never tries to delete it.
    DockForm notes(QStringLiteral("Notes"), &ide.main);
    notes.setWidget(new QWidget(&notes));
    ide.main.addDockWidget(Qt::RightDockWidgetArea, &notes);
    ide.docking.manage(&notes);
    ide.docking.FloatAt({&notes}, QRect(ide.main.mapToGlobal(QPoint(40, 60)), QSize(200, 150)));
    QCoreApplication::processEvents();
    EXPECT_FALSE(ide.form->DockOverRect({&notes}, ScreenRect(ide.pages()).center()));
    // A whole tab window of debug windows is no page either.
    EXPECT_FALSE(ide.form->DockOverRect({ide.windows[0], ide.windows[1]}, ScreenRect(ide.pages()).center()));
    // A single debug window is accepted, and the answer is the rectangle to preview, here the
    // whole page control. A refusal is an empty optional, which leaves the drop to the docking
    // library's own zones.
    EXPECT_EQ(ide.form->DockOverRect({ide.windows[0]}, ScreenRect(ide.pages()).center()), ScreenRect(ide.pages()));

    auto* caption = qobject_cast<DockTitleBar*>(notes.titleBarWidget());
    ASSERT_TRUE(caption);
    std::optional<QRect> preview;
    Drag(caption, QPoint(20, caption->height() / 2), ScreenRect(ide.pages()).center(),
         [&] { preview = ide.docking.dragPreview(); });
    ASSERT_TRUE(preview);
    EXPECT_NE(*preview, ScreenRect(ide.pages()));
    EXPECT_EQ(ide.pages()->indexOf(&notes), -1);
    EXPECT_EQ(ide.pages()->count(), DebugController::WindowCount);
    EXPECT_FALSE(ide.form->isAncestorOf(&notes));
    // The drop zones placed it: at the centre, a tab window with the Debug window.
    EXPECT_NE(ide.docking.tabHostTag(&notes), 0);
    EXPECT_EQ(ide.docking.tabHostTag(&notes), ide.docking.tabHostTag(ide.dock));
    // Calls the drop directly, without asking DockOverRect first, to show that the drop itself
    // also turns away a foreign window.
    ide.form->DockDropClient(&notes);
    EXPECT_EQ(ide.pages()->indexOf(&notes), -1);
    zul::testing::SaveGrab(ide.main, QStringLiteral("debug-page-refused"));
}

TEST(DebugVisibilitySection, RoundTripWithTheClassNamesAsKeys) {
    IniFile ini;
    // Without the section there is no value at all, which differs from a set of closed windows:
    // LoadVisibility opens everything in that case.
    EXPECT_FALSE(ReadDebugVisibility(ini).has_value());
    DebugVisibility v{};
    v[DebugController::Configure] = v[DebugController::Watches] = v[DebugController::Peripherals] = true;
    WriteDebugVisibility(ini, v);
    EXPECT_EQ(ini.readString("DebugVisibility", "TDebugFormWatches"), "1");
    EXPECT_EQ(ini.readString("DebugVisibility", "TDebugFormDataEE"), "0");
    // Closed windows are written too, as "0", so the section holds a key for each window and not
    // only for the open ones.
    EXPECT_EQ(ini.keys("DebugVisibility").size(), size_t(DebugController::WindowCount));
    EXPECT_EQ(ReadDebugVisibility(ini), std::optional<DebugVisibility>(v));
    // A key missing from the section reads as closed.
    IniFile partial;
    partial.parse("[DebugVisibility]\nTDebugFormRAM=1\n");
    const auto read = ReadDebugVisibility(partial);
    ASSERT_TRUE(read);
    EXPECT_TRUE((*read)[DebugController::Ram]);
    EXPECT_FALSE((*read)[DebugController::Configure]);
}

}  // namespace
