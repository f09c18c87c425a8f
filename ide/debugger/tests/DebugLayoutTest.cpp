// The debug windows' layout (LoadLayout/SaveLayout through the settings file and the docking
// library), their visibility between sessions ("DebugVisibility") and Reset Windows, with the Debug
// window docked in a main window as the IDE docks it.
#include "DbgForm.h"
#include "DebugDockForm.h"
#include "DebugLayout.h"
#include "DockingLib.h"
#include "IniFile.h"

#include "TempFolder.h"
#include "WidgetGrabs.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace zul;

namespace {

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

const char* const kCaptions[DebugController::WindowCount] = {"Configure", "RAM",         "ROM",  "Data EE",
                                                             "Breaks",    "Stack",       "Watches", "Peripherals",
                                                             "Eval",      "Monitor",     "Log"};

// The main window with the Debug window docked in its right panel and the eleven debug windows as pages.
struct Ide {
    QMainWindow main;
    DockingLib docking{main};
    DockForm* dock;
    TDbgForm* form;
    NoEditors editors;
    ConfigureLogic configure;
    std::unique_ptr<DebugController> controller;
    TDebugDockForm* windows[DebugController::WindowCount];

    explicit Ide(const std::string& iniPath) {
        dock = new DockForm(QStringLiteral("Debug"), &main);
        dock->setObjectName(QStringLiteral("DebugForm"));
        form = new TDbgForm(dock);
        form->setTitleBarWidget(new QWidget(form));
        dock->setWidget(form);
        main.addDockWidget(Qt::RightDockWidgetArea, dock);
        docking.manage(dock);
        form->ShowBoxes = false;
        form->SetIniPath(iniPath);
        DebugSeams seams;
        seams.iniPath = iniPath;
        controller = std::make_unique<DebugController>(*form, editors, configure, seams);
        form->SetController(controller.get());
        for (int i = 0; i < DebugController::WindowCount; ++i) {
            windows[i] = new TDebugDockForm(QString::fromLatin1(kCaptions[i]), controller.get(), form);
            windows[i]->setWidget(new QWidget(windows[i]));
            form->AddPage(windows[i]);
            controller->SetWindow(i, windows[i]);
        }
        main.resize(900, 500);
        main.show();
        QCoreApplication::processEvents();
    }
    QTabWidget* pages() const { return form->pages(); }
    bool Visible(int i) const { return form->IsDebugWindowVisible(i); }
    int VisibleCount() const {
        int n = 0;
        for (int i = 0; i < DebugController::WindowCount; ++i) n += Visible(i) ? 1 : 0;
        return n;
    }
};

class DebugLayoutTest : public ::testing::Test {
protected:
    zul::testing::TempFolder folder;
    std::string iniPath = folder / "qev.ini";
    DebugLayoutTest() { IniFile(iniPath).save(); }
};

TEST_F(DebugLayoutTest, LayoutsAreSavedAndRestoredThroughTheSettingsFile) {
    {
        Ide ide(iniPath);
        IniFile ini(iniPath);
        ASSERT_TRUE(ini.load());
        ide.form->SetDebugWindowVisible(DebugController::Stack, false);
        ide.form->SaveLayout(ini);
        ASSERT_TRUE(ini.save());
    }
    IniFile saved(iniPath);
    ASSERT_TRUE(saved.load());
    for (int i = 0; i < DebugController::WindowCount; ++i) {
        const std::string section = DebugWindowClassName(i);
        SCOPED_TRACE(section);
        EXPECT_EQ(saved.readString(section, "Dock Host"), "custom");
        EXPECT_EQ(saved.readInteger(section, "Dock Host Tag", 0), 500);
        EXPECT_TRUE(saved.readBool(section, "Docked", false));
        EXPECT_EQ(saved.readBool(section, "Visible", false), i != DebugController::Stack);
    }

    // A new IDE reads them back: every window a page of the Debug window, and all closed until a
    // session applies the visibility.
    Ide again(iniPath);
    again.form->LoadLayout(saved);
    for (int i = 0; i < DebugController::WindowCount; ++i) EXPECT_TRUE(again.form->IsPage(again.windows[i])) << i;
    EXPECT_EQ(again.VisibleCount(), 0);
}

TEST_F(DebugLayoutTest, AWindowWithoutASectionOrWithAnotherTagIsDockedAsAPage) {
    Ide ide(iniPath);
    // The RAM window sits in the main window's bottom panel, the ROM window floats.
    ide.docking.manage(ide.windows[DebugController::Ram]);
    ide.docking.DockInPanel(ide.windows[DebugController::Ram], DockingLib::kBottom);
    EXPECT_FALSE(ide.form->IsPage(ide.windows[DebugController::Ram]));
    IniFile ini;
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
        rom->show();
        IniFile ini(iniPath);
        ini.load();
        ide.form->SaveLayout(ini);
        ini.save();
        EXPECT_EQ(ini.readString("TDebugFormROM", "Dock Host"), "TPanel");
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
    ide.form->LoadVisibility();
    EXPECT_EQ(ide.VisibleCount(), DebugController::WindowCount);

    ide.form->SetWindowActionsEnabled(true);
    ide.form->SetDebugWindowVisible(DebugController::Ram, false);
    ide.form->SetDebugWindowVisible(DebugController::Log, false);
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
    EXPECT_EQ(ide.VisibleCount(), DebugController::WindowCount - 2);
    EXPECT_FALSE(ide.Visible(DebugController::Ram));
    EXPECT_FALSE(ide.Visible(DebugController::Log));
    EXPECT_TRUE(ide.Visible(DebugController::Monitor));
    zul::testing::SaveGrab(ide.main, QStringLiteral("debug-windows-visibility"));
}

TEST_F(DebugLayoutTest, HideSessionWindowsDoesNothingWhileTheDebugWindowIsClosed) {
    Ide ide(iniPath);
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
    ide.windows[DebugController::Watches]->setFloating(true);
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
    ide.form->windowsMenu()->findChild<QAction*>(QStringLiteral("ActionDebugEval"))->trigger();
    EXPECT_EQ(ide.VisibleCount(), 1);
    EXPECT_EQ(ide.pages()->currentWidget(), ide.windows[DebugController::Eval]);
    zul::testing::SaveGrab(ide.main, QStringLiteral("debug-windows-reset"));
}

TEST(DebugVisibilitySection, RoundTripWithTheClassNamesAsKeys) {
    IniFile ini;
    EXPECT_FALSE(ReadDebugVisibility(ini).has_value());
    DebugVisibility v{};
    v[DebugController::Configure] = v[DebugController::Watches] = v[DebugController::Peripherals] = true;
    WriteDebugVisibility(ini, v);
    EXPECT_EQ(ini.readString("DebugVisibility", "TDebugFormWatches"), "1");
    EXPECT_EQ(ini.readString("DebugVisibility", "TDebugFormDataEE"), "0");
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
