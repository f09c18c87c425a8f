// Docking of the Output and Debug windows in the IDE's real windows (offscreen): the first start,
// a panel closed with its last window and reopened at its size, and a layout saved, restarted and
// loaded back (areas, tab windows, floating geometry) as QMainWindow reports it.
#include "DockForm.h"
#include "DockingLib.h"
#include "IniFile.h"
#include "QevWindowsFixture.h"

#include <QDockWidget>

using namespace zul;
using namespace zul::testing;

namespace {

class DockingTest : public CompileTest {
protected:
    QevWindows& startIde() {
        if (!fileExists(iniPath())) writeIni(kFontSettings);
        return open(install, install + "dll/");
    }
    void restart() {
        windows->main().close();
        windows.reset();
    }
    static bool near(int value, int wanted) { return std::abs(value - wanted) <= 12; }
};

// A window of a page control of its own, as the debugger's windows are.
class CustomForm : public DockForm {
public:
    using DockForm::DockForm;
    bool ShowInPageControl() override {
        ++shownInPageControl;
        return true;
    }
    bool RestoreCustomLayout(int top, int left, int height, int width, int tag, bool visible) override {
        restored = {top, left, height, width, tag, visible};
        return true;
    }
    int shownInPageControl = 0;
    std::vector<int> restored;
};

TEST(DockBytes, HexBothWays) {
    EXPECT_EQ(BytesToHex(QByteArray("\x00\x0a\xff", 3)), "000AFF");
    EXPECT_EQ(HexToBytes("000AFF"), QByteArray("\x00\x0a\xff", 3));
    EXPECT_EQ(HexToBytes("0aF"), QByteArray("\x0a", 1));  // a trailing odd digit is ignored
    EXPECT_TRUE(HexToBytes("0G").isEmpty());
    const std::string longState(6000, 'A');
    EXPECT_EQ(HexToBytes(longState).size(), 3000);
}

}  // namespace

TEST_F(DockingTest, FirstStartClosingAndReopeningAPanel) {
    QevWindows& w = startIde();
    MainWindow& main = w.main();
    DockingLib& docking = w.docking();
    QDockWidget* output = main.outputWindow();
    QDockWidget* debug = main.debugWindow();
    ASSERT_TRUE(WaitUntil([&] { return near(output->height(), main.height() / 4) && near(debug->width(), main.width() / 4); }))
        << output->height() << " " << debug->width() << " of " << main.width() << "x" << main.height() << " remembered "
        << docking.rememberedSize(DockingLib::kBottom) << " " << docking.rememberedSize(DockingLib::kRight);
    EXPECT_EQ(main.dockWidgetArea(output), Qt::BottomDockWidgetArea);
    EXPECT_EQ(main.dockWidgetArea(debug), Qt::RightDockWidgetArea);
    EXPECT_GT(docking.tabHostTag(output), 1);  // a tab window with its number
    EXPECT_EQ(docking.tabHostTag(debug), 0);
    EXPECT_TRUE(docking.IsFormShowing(output));
    EXPECT_TRUE(output->features() & QDockWidget::DockWidgetVerticalTitleBar);
    EXPECT_FALSE(debug->features() & QDockWidget::DockWidgetVerticalTitleBar);
    SaveGrab(main, QStringLiteral("docking-first-start"));

    // Closing the bottom panel's last window closes the panel; showing it again restores the size.
    main.resizeDocks({output}, {260}, Qt::Vertical);
    ASSERT_TRUE(WaitUntil([&] { return near(output->height(), 260); }));
    const int size = output->height();
    output->close();
    EXPECT_TRUE(output->isHidden());
    EXPECT_FALSE(docking.IsFormShowing(output));
    EXPECT_EQ(docking.panelSize(DockingLib::kBottom), 0);
    EXPECT_EQ(docking.rememberedSize(DockingLib::kBottom), size);
    main.ShowDockableForm(output);
    ASSERT_TRUE(WaitUntil([&] { return output->isVisible() && near(output->height(), size); })) << output->height();
    EXPECT_EQ(docking.tabHostCaption(docking.tabHostTag(output)), QStringLiteral("Output"));
}

TEST_F(DockingTest, SavedLayoutComesBackAfterARestart) {
    {
        QevWindows& w = startIde();
        MainWindow& main = w.main();
        QDockWidget* output = main.outputWindow();
        QDockWidget* debug = main.debugWindow();
        ASSERT_TRUE(WaitUntil([&] { return debug->isVisible() && output->isVisible(); }));
        // Debug joins Output's tab window.
        main.tabifyDockWidget(output, debug);
        ASSERT_TRUE(WaitUntil([&] { return main.tabifiedDockWidgets(output).contains(debug); }));
        EXPECT_EQ(w.docking().tabHostCaption(w.docking().tabHostTag(output)), QStringLiteral("Output"));
        restart();
    }
    IniFile saved(iniPath());
    ASSERT_TRUE(saved.load());
    EXPECT_EQ(saved.keys("OutputForm"),
              (std::vector<std::string>{"Docked", "Dock Host", "Dock Host Tag", "Dock Tab Host Tag", "Dock Host Height",
                                        "Dock Host Width", "Dock Host Top", "Dock Host Left", "Dock Host Visible",
                                        "Height", "Width", "Top", "Left", "Visible"}));
    EXPECT_EQ(saved.readString("OutputForm", "Dock Host"), "TPageControl");
    EXPECT_EQ(saved.readString("fqevdebug", "Dock Host"), "TPageControl");
    EXPECT_EQ(saved.readString("OutputForm", "Dock Host Tag"), saved.readString("fqevdebug", "Dock Host Tag"));
    EXPECT_EQ(saved.readString("OutputForm", "Dock Tab Host Tag"), "1");
    for (const char* key : {"Left Data", "Bottom Data", "Right Data"})
        EXPECT_FALSE(saved.readString("Dock Sites", key).empty()) << key;
    {
        QevWindows& w = startIde();
        MainWindow& main = w.main();
        QDockWidget* output = main.outputWindow();
        QDockWidget* debug = main.debugWindow();
        ASSERT_TRUE(WaitUntil([&] { return main.tabifiedDockWidgets(output).contains(debug); })) << readFile(iniPath());
        EXPECT_EQ(main.dockWidgetArea(debug), Qt::BottomDockWidgetArea);
        EXPECT_EQ(w.docking().tabHostTag(output), w.docking().tabHostTag(debug));
        EXPECT_EQ(w.docking().tabHostCaption(w.docking().tabHostTag(output)), QStringLiteral("Output, Debug"));
        SaveGrab(main, QStringLiteral("docking-tab-window"));

        // Debug floats at a rectangle of its own.
        debug->setFloating(true);
        debug->setGeometry(300, 200, 420, 260);
        ASSERT_TRUE(WaitUntil([&] { return debug->isFloating() && debug->isVisible(); }));
        restart();
    }
    IniFile floated(iniPath());
    ASSERT_TRUE(floated.load());
    EXPECT_EQ(floated.readString("fqevdebug", "Docked"), "0");
    EXPECT_EQ(floated.readString("fqevdebug", "Dock Host"), "0");
    {
        QevWindows& w = startIde();
        QDockWidget* debug = w.main().debugWindow();
        ASSERT_TRUE(WaitUntil([&] { return debug->isFloating() && debug->isVisible(); }));
        EXPECT_EQ(debug->geometry(), QRect(300, 200, 420, 260));
        EXPECT_EQ(w.main().dockWidgetArea(w.main().outputWindow()), Qt::BottomDockWidgetArea);
        SaveGrab(*debug, QStringLiteral("docking-floating-debug"));
    }
}

TEST_F(DockingTest, CustomPlacesAndPageControlsAreLeftToTheWindow) {
    QevWindows& w = startIde();
    MainWindow& main = w.main();
    CustomForm custom(QStringLiteral("Watches"), &main);
    main.addDockWidget(Qt::RightDockWidgetArea, &custom);
    w.docking().manage(&custom);
    int shown = 0;
    QObject::connect(&custom, &DockForm::dockShown, [&] { ++shown; });
    ASSERT_TRUE(WaitUntil([&] { return custom.isVisible(); }));
    EXPECT_GE(shown, 1);

    IniFile ini;
    ini.parse("[Watches]\nDocked=1\nDock Host=custom\nDock Host Tag=500\nTop=5\nLeft=6\nHeight=70\nWidth=80\nVisible=0\n");
    EXPECT_TRUE(w.docking().LoadFormLayout(ini, &custom, "Watches"));
    EXPECT_EQ(custom.restored, (std::vector<int>{5, 6, 70, 80, 500, 0}));
    // The base window restores nothing, and a missing section places nothing.
    DockForm plain(QStringLiteral("Plain"), &main);
    ini.parse("[Plain]\nDock Host=custom\n");
    EXPECT_FALSE(w.docking().LoadFormLayout(ini, &plain, "Plain"));
    EXPECT_FALSE(w.docking().LoadFormLayout(ini, &plain, "None"));
    // With another window still open in its panel, the window shows itself in its page control.
    w.docking().ShowDockableForm(&custom);
    EXPECT_EQ(custom.shownInPageControl, 1);
    main.removeDockWidget(&custom);
}
