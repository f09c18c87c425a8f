// Docking of the Output and Debug windows in the IDE's real windows (offscreen): the first start,
// a panel closed with its last window and reopened at its size, and a layout saved, restarted and
// loaded back (areas, tab windows, floating geometry) as QMainWindow reports it.
#include "ConjoinDockHost.h"
#include "DockForm.h"
#include "DockTitleBar.h"
#include "DockingLib.h"
#include "IniFile.h"
#include "TabDockHost.h"
#include "DockingFixture.h"

#include <QDockWidget>
#include <QToolButton>

using namespace zul;
using namespace zul::testing;

namespace {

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

// A window that keeps out of its tab window those its owner forbids, and that may refuse to close.
class PickyForm : public DockForm {
public:
    using DockForm::DockForm;
    bool DenyTabDock(QDockWidget* client) override { return denied.contains(client); }
    void CloseHandler(CloseAction& action) override {
        DockForm::CloseHandler(action);
        if (refuseClose) action = CloseAction::None;
    }
    QList<QDockWidget*> denied;
    bool refuseClose = false;
};

TEST(DockBytes, HexBothWays) {
    EXPECT_EQ(BytesToHex(QByteArray("\x00\x0a\xff", 3)), "000AFF");
    EXPECT_EQ(HexToBytes("000AFF"), QByteArray("\x00\x0a\xff", 3));
    EXPECT_EQ(HexToBytes("0aF"), QByteArray("\x0a", 1));  // a trailing odd digit is ignored
    EXPECT_TRUE(HexToBytes("0G").isEmpty());
    const std::string longState(6000, 'A');
    EXPECT_EQ(HexToBytes(longState).size(), 3000);
}

TEST(DockZones, FifthsOfTheClientAreaChooseTheZone) {
    const QSize client(100, 50);
    const struct {
        QPoint point;
        Qt::DockWidgetArea edge;
        bool centre;
        QRect preview;
    } cases[] = {
        {{0, 0}, Qt::LeftDockWidgetArea, false, {0, 0, 50, 50}},
        {{19, 49}, Qt::LeftDockWidgetArea, false, {0, 0, 50, 50}},
        {{20, 0}, Qt::TopDockWidgetArea, false, {0, 0, 100, 25}},
        {{79, 9}, Qt::TopDockWidgetArea, false, {0, 0, 100, 25}},
        {{80, 0}, Qt::RightDockWidgetArea, false, {50, 0, 50, 50}},
        {{99, 49}, Qt::RightDockWidgetArea, false, {50, 0, 50, 50}},
        {{20, 40}, Qt::BottomDockWidgetArea, false, {0, 25, 100, 25}},
        {{20, 10}, Qt::NoDockWidgetArea, true, {20, 10, 60, 30}},
        {{79, 39}, Qt::NoDockWidgetArea, true, {20, 10, 60, 30}},
    };
    for (const auto& c : cases) {
        const std::optional<DockZone> zone = DockForm::DockZoneAt(client, c.point);
        ASSERT_TRUE(zone) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(zone->edge, c.edge) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(zone->centre, c.centre) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(zone->preview, c.preview) << c.point.x() << "," << c.point.y();
    }
    for (const QPoint outside : {QPoint(100, 10), QPoint(-1, 5), QPoint(50, 50)})
        EXPECT_FALSE(DockForm::DockZoneAt(client, outside)) << outside.x() << "," << outside.y();
}

}  // namespace

TEST_F(DockingTest, FirstStartClosingAndReopeningAPanel) {
    QevWindows& w = startIde();
    MainWindow& main = w.main();
    DockingLib& docking = w.docking();
    QDockWidget* output = main.outputWindow();
    QDockWidget* debug = main.debugWindow();
    ASSERT_TRUE(WaitUntil([&] {
        return near(output->height(), main.height() / 4) && near(debug->width(), main.width() / 4);
    })) << output->height()
        << " " << debug->width() << " of " << main.width() << "x" << main.height() << " remembered "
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
        EXPECT_EQ(w.docking().tabHostCaption(w.docking().tabHostTag(output)), QStringLiteral("Output, Debug"));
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
    custom.OnDockShow = [&](QObject* sender) {
        EXPECT_EQ(sender, &custom);
        ++shown;
    };
    custom.hide();
    custom.show();
    ASSERT_TRUE(WaitUntil([&] { return custom.isVisible(); }));
    EXPECT_GE(shown, 1);

    IniFile ini;
    ini.parse(
        "[Watches]\nDocked=1\nDock Host=custom\nDock Host Tag=500\nTop=5\nLeft=6\nHeight=70\nWidth=80\nVisible=0\n");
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

TEST_F(DockingTest, ATabWindowIsCaptionedWithItsVisibleWindows) {
    QevWindows& w = startIde();
    MainWindow& main = w.main();
    QDockWidget* output = main.outputWindow();
    QDockWidget* debug = main.debugWindow();
    ASSERT_TRUE(WaitUntil([&] { return debug->isVisible() && output->isVisible(); }));
    EXPECT_EQ(titleBar(output).caption(), QStringLiteral("Output"));
    EXPECT_EQ(titleBar(debug).caption(), QStringLiteral("Debug"));
    // In the bottom panel the bar runs down the left side; in the right panel along the top.
    EXPECT_TRUE(titleBar(output).isVertical());
    EXPECT_LT(titleBar(output).width(), titleBar(output).height());
    EXPECT_FALSE(titleBar(debug).isVertical());
    EXPECT_GT(titleBar(debug).width(), titleBar(debug).height());

    main.tabifyDockWidget(output, debug);
    ASSERT_TRUE(WaitUntil([&] { return main.tabifiedDockWidgets(output).contains(debug) && debug->isVisible(); }));
    EXPECT_EQ(titleBar(output).caption(), QStringLiteral("Output, Debug"));
    EXPECT_EQ(titleBar(debug).caption(), QStringLiteral("Output, Debug"));
    EXPECT_TRUE(titleBar(debug).isVertical());
    ASSERT_TRUE(WaitUntil([&] { return titleBar(debug).width() < titleBar(debug).height(); }))
        << titleBar(debug).width() << "x" << titleBar(debug).height();
    main.resizeDocks({debug}, {220}, Qt::Vertical);
    ASSERT_TRUE(WaitUntil([&] { return debug->height() > 180; })) << debug->height();
    SaveGrab(main, QStringLiteral("docking-tab-window-caption"));

    // Hiding one of them takes its name out of the caption; the bar's button closes a window.
    debug->hide();
    EXPECT_EQ(titleBar(output).caption(), QStringLiteral("Output"));
    debug->show();
    ASSERT_TRUE(WaitUntil([&] { return debug->isVisible(); }));
    QToolButton* close = titleBar(debug).findChild<QToolButton*>(QStringLiteral("dockClose"));
    ASSERT_NE(close, nullptr);
    close->click();
    EXPECT_TRUE(debug->isHidden());
    EXPECT_TRUE(output->isVisible());  // the panel stays open for its other window
    EXPECT_EQ(titleBar(output).caption(), QStringLiteral("Output"));

    // A floating window shows its own caption.
    debug->show();
    debug->setFloating(true);
    ASSERT_TRUE(WaitUntil([&] { return debug->isFloating() && debug->isVisible(); }));
    EXPECT_EQ(titleBar(debug).caption(), QStringLiteral("Debug"));
    EXPECT_FALSE(titleBar(debug).isVertical());
}

TEST_F(DockingTest, AWindowMayDenyTabDockingAndRefuseClosing) {
    QevWindows& w = startIde();
    MainWindow& main = w.main();
    QDockWidget* output = main.outputWindow();
    PickyForm picky(QStringLiteral("Watches"), &main);
    main.addDockWidget(Qt::RightDockWidgetArea, &picky);
    w.docking().manage(&picky);
    ASSERT_TRUE(WaitUntil([&] { return picky.isVisible() && output->isVisible(); }));
    EXPECT_EQ(picky.dockingLib(), &w.docking());

    // Output may not join the tab window showing Watches: it floats instead.
    picky.denied << output;
    main.tabifyDockWidget(&picky, output);
    ASSERT_TRUE(WaitUntil([&] { return output->isFloating(); }));
    EXPECT_EQ(w.docking().tabGroup(&picky), QList<QDockWidget*>{&picky});
    EXPECT_EQ(titleBar(&picky).caption(), QStringLiteral("Watches"));
    picky.denied.clear();
    main.tabifyDockWidget(&picky, main.debugWindow());
    ASSERT_TRUE(WaitUntil([&] { return main.tabifiedDockWidgets(&picky).contains(main.debugWindow()); }));
    QTest::qWait(50);
    EXPECT_FALSE(main.debugWindow()->isFloating());
    // A drop onto the centre of the tab window is refused the same way.
    picky.denied << output;
    const QSize pickySize = picky.size();
    EXPECT_FALSE(picky.HandleDockClient(output, QPoint(pickySize.width() / 2, pickySize.height() / 2)));
    EXPECT_TRUE(output->isFloating());
    picky.denied.clear();

    // A handler that sets no action keeps the window open; the base hides it.
    picky.refuseClose = true;
    EXPECT_FALSE(picky.close());
    EXPECT_TRUE(picky.isVisible());
    picky.refuseClose = false;
    EXPECT_TRUE(picky.close());
    EXPECT_TRUE(picky.isHidden());
    main.removeDockWidget(&picky);
}

TEST_F(DockingTest, AFloatingSideBySideWindowIsSavedAndComesBack) {
    int savedTag = 0;
    {
        QevWindows& w = startIde();
        MainWindow& main = w.main();
        QDockWidget* output = main.outputWindow();
        QDockWidget* debug = main.debugWindow();
        ASSERT_TRUE(WaitUntil([&] { return debug->isVisible() && output->isVisible(); }));
        ConjoinDockHost* host = w.docking().DockSideBySide(output, debug, Qt::RightDockWidgetArea);
        host->setGeometry(150, 120, 640, 300);
        ASSERT_TRUE(WaitUntil([&] { return host->isVisible() && debug->isVisible() && output->isVisible(); }));
        savedTag = host->tag();
        EXPECT_EQ(host->windowTitle(), QStringLiteral("Output, Debug"));
        EXPECT_EQ(w.docking().conjoinHostOf(output), host);
        EXPECT_LT(output->mapToGlobal(QPoint()).x(), debug->mapToGlobal(QPoint()).x());
        ASSERT_TRUE(WaitUntil([&] { return debug->width() > 250 && output->width() > 250; })) << debug->width();
        EXPECT_TRUE(w.docking().IsFormShowing(debug));
        EXPECT_EQ(titleBar(debug).caption(), QStringLiteral("Debug"));
        SaveGrab(*host, QStringLiteral("docking-side-by-side"));
        restart();
    }
    IniFile saved(iniPath());
    ASSERT_TRUE(saved.load());
    EXPECT_EQ(saved.keys("fqevdebug"),
              (std::vector<std::string>{"Docked", "Dock Host", "Dock Host Tag", "Dock Host Height", "Dock Host Width",
                                        "Dock Host Top", "Dock Host Left", "Dock Host Visible", "Dock Host Data",
                                        "Height", "Width", "Top", "Left", "Visible"}));
    for (const char* section : {"OutputForm", "fqevdebug"}) {
        EXPECT_EQ(saved.readString(section, "Dock Host"), "TConjoinDockHost") << section;
        EXPECT_EQ(saved.readInteger(section, "Dock Host Tag", 0), savedTag) << section;
        EXPECT_EQ(saved.readString(section, "Dock Host Visible"), "1") << section;
    }
    EXPECT_EQ(saved.readInteger("fqevdebug", "Dock Host Left", 0), 150);
    EXPECT_EQ(saved.readInteger("fqevdebug", "Dock Host Width", 0), 640);
    {
        QevWindows& w = startIde();
        MainWindow& main = w.main();
        QDockWidget* output = main.outputWindow();
        QDockWidget* debug = main.debugWindow();
        ConjoinDockHost* host = w.docking().findConjoinHost(savedTag);
        ASSERT_NE(host, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return host->isVisible() && debug->isVisible() && output->isVisible(); }));
        EXPECT_EQ(host->geometry(), QRect(150, 120, 640, 300));
        EXPECT_EQ(w.docking().conjoinHostOf(output), host);
        EXPECT_EQ(w.docking().conjoinHostOf(debug), host);
        EXPECT_EQ(host->windowTitle(), QStringLiteral("Output, Debug"));
        EXPECT_LT(output->mapToGlobal(QPoint()).x(), debug->mapToGlobal(QPoint()).x());
        // New side-by-side windows take numbers above the restored one.
        ConjoinDockHost later(&main);
        EXPECT_GT(later.tag(), savedTag);

        // Closing one of the two hides the side-by-side window; showing it brings both back.
        debug->close();
        EXPECT_TRUE(host->isHidden());
        EXPECT_FALSE(w.docking().IsFormShowing(output));
        w.docking().ShowDockableForm(debug);
        EXPECT_TRUE(host->isVisible());
        EXPECT_EQ(host->windowTitle(), QStringLiteral("Output, Debug"));

        // Dragging one out floats it; the other floats where it was and the side-by-side window goes.
        QPointer<ConjoinDockHost> gone = host;
        const QPoint outputPlace = output->mapToGlobal(QPoint());
        debug->setFloating(true);
        ASSERT_TRUE(WaitUntil([&] { return gone.isNull(); }));
        EXPECT_TRUE(output->isFloating());
        EXPECT_TRUE(debug->isFloating());
        EXPECT_EQ(output->parentWidget(), &main);
        EXPECT_EQ(debug->parentWidget(), &main);
        EXPECT_EQ(output->geometry().topLeft(), outputPlace);
        EXPECT_TRUE(output->isVisible());
    }
}

TEST_F(DockingTest, AWindowDroppedOntoAnotherGoesWhereItsZoneSays) {
    QevWindows& w = startIde();
    MainWindow& main = w.main();
    auto* output = qobject_cast<DockForm*>(main.outputWindow());
    auto* debug = qobject_cast<DockForm*>(main.debugWindow());
    ASSERT_TRUE(WaitUntil([&] { return debug->isVisible() && output->isVisible(); }));
    const QPoint centre(debug->width() / 2, debug->height() / 2);

    // Onto the centre of a window in a panel: a tab window holding both.
    ASSERT_TRUE(debug->HandleDockClient(output, centre));
    ASSERT_TRUE(WaitUntil([&] { return main.tabifiedDockWidgets(debug).contains(output) && output->isVisible(); }));
    EXPECT_EQ(main.dockWidgetArea(output), Qt::RightDockWidgetArea);
    EXPECT_EQ(w.docking().tabHostTag(output), w.docking().tabHostTag(debug));
    EXPECT_EQ(titleBar(output).caption(), QStringLiteral("Debug, Output"));  // in the order they were docked

    // Onto the bottom fifth: beside it in the panel, below.
    ASSERT_TRUE(debug->HandleDockClient(output, QPoint(debug->width() / 2, debug->height() - 2)));
    ASSERT_TRUE(WaitUntil([&] { return output->isVisible() && debug->isVisible() && output->y() > debug->y(); }));
    EXPECT_TRUE(WaitUntil([&] { return !main.tabifiedDockWidgets(debug).contains(output); }));
    ASSERT_TRUE(WaitUntil([&] {
        return debug->y() >= 0 && debug->height() > 100 && output->y() >= debug->y() + debug->height();
    })) << debug->y()
        << "+" << debug->height() << " " << output->y() << "+" << output->height();
    EXPECT_EQ(main.dockWidgetArea(output), Qt::RightDockWidgetArea);
    EXPECT_EQ(titleBar(output).caption(), QStringLiteral("Output"));
    SaveGrab(main, QStringLiteral("docking-dropped-below"));

    // Onto the left fifth of a floating window: a floating side-by-side window, the client at the left.
    debug->setFloating(true);
    debug->setGeometry(200, 150, 500, 260);
    ASSERT_TRUE(WaitUntil([&] { return debug->isFloating() && debug->isVisible(); }));
    ASSERT_TRUE(debug->HandleDockClient(output, QPoint(5, 130)));
    ConjoinDockHost* host = w.docking().conjoinHostOf(debug);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(w.docking().conjoinHostOf(output), host);
    EXPECT_EQ(host->geometry().topLeft(), QPoint(200, 150));
    ASSERT_TRUE(WaitUntil(
        [&] { return output->isVisible() && output->mapToGlobal(QPoint()).x() < debug->mapToGlobal(QPoint()).x(); }));

    // Standard docking and a point outside the window leave the drop to the windowing layer.
    output->StandardDocking = true;
    EXPECT_FALSE(output->HandleDockClient(debug, QPoint(5, 5)));
    output->StandardDocking = false;
    EXPECT_FALSE(output->HandleDockClient(debug, QPoint(-5, 5)));
}

// A tab window dropped at an edge of a floating window: the two side by side in one floating window,
// the tab window keeping its number and its pages; saved, loaded back into its place (the tab window
// at the side it was dropped, though Output is placed first), closed page by page, and left alone as
// a floating tab window when the other window leaves.
TEST_F(DockingTest, ATabWindowBesideAFloatingWindowIsSavedLoadedAndLeftAgain) {
    QevWindows& w = startIde();
    MainWindow& main = w.main();
    DockingLib& docking = w.docking();
    auto* output = qobject_cast<DockForm*>(main.outputWindow());
    QDockWidget* debug = main.debugWindow();
    auto* watches = new DockForm(QStringLiteral("Watches"), &main);
    addWindow(*watches);
    ASSERT_TRUE(WaitUntil([&] { return debug->isVisible() && output->isVisible() && watches->isVisible(); }));
    docking.FloatAt({output}, QRect(300, 200, 400, 240));
    docking.FloatAt({debug}, QRect(40, 500, 300, 200));
    ASSERT_TRUE(docking.DockInTabWindow(debug, watches));
    TabDockHost* tabWindow = docking.tabHostOf(debug);
    ASSERT_NE(tabWindow, nullptr);
    const int tabTag = tabWindow->tag();
    QPointer<TabDockHost> tabWindowGone = tabWindow;
    ASSERT_TRUE(WaitUntil([&] { return output->isVisible() && tabWindow->isVisible(); }));

    // Onto the left fifth of Output: the tab window at Output's left, both in a new side-by-side
    // window at Output's place.
    ASSERT_TRUE(output->HandleDockClient(debug, QPoint(5, output->height() / 2), true));
    ConjoinDockHost* host = docking.conjoinHostOf(output);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(docking.conjoinHostOf(debug), host);
    EXPECT_EQ(docking.conjoinHostOf(watches), host);
    EXPECT_EQ(host->geometry().topLeft(), QPoint(300, 200));
    ASSERT_TRUE(WaitUntil([&] { return tabWindowGone.isNull(); }));
    EXPECT_TRUE(host->tabifiedDockWidgets(debug).contains(watches));
    EXPECT_EQ(docking.tabHostTag(debug), tabTag);
    EXPECT_EQ(docking.tabHostTag(watches), tabTag);
    EXPECT_EQ(docking.tabHostTag(output), 0);
    EXPECT_EQ(docking.tabGroup(debug), (QList<QDockWidget*>{debug, watches}));
    EXPECT_EQ(host->parts().size(), 2);
    EXPECT_EQ(host->windowTitle(), QStringLiteral("Output, Debug, Watches"));
    EXPECT_EQ(titleBar(watches).caption(), QStringLiteral("Debug, Watches"));
    EXPECT_EQ(titleBar(output).caption(), QStringLiteral("Output"));
    const auto tabWindowAtLeft = [&] {
        const QDockWidget* shown = debug->visibleRegion().isEmpty() ? watches : debug;
        return host->isVisible() && !shown->visibleRegion().isEmpty() && shown->width() > 100 &&
               shown->mapToGlobal(QPoint()).x() + shown->width() <= output->mapToGlobal(QPoint()).x();
    };
    ASSERT_TRUE(WaitUntil(tabWindowAtLeft)) << debug->x() << " " << watches->x() << " " << output->x();
    EXPECT_TRUE(docking.IsFormShowing(output));
    SaveGrab(*host, QStringLiteral("docking-tab-window-side-by-side"));

    // The layout: the pages name their tab window and the side-by-side window it sits in.
    IniFile ini(iniPath());
    ASSERT_TRUE(ini.load());
    docking.SaveFormLayout(ini, output, "OutputForm");
    docking.SaveFormLayout(ini, debug, "fqevdebug");
    docking.SaveFormLayout(ini, watches, "Watches");
    EXPECT_EQ(
        ini.keys("Watches"),
        (std::vector<std::string>{"Docked", "Dock Host", "Dock Host Tag", "Dock Tab Host", "Dock Tab Host Tag",
                                  "Dock Host Height", "Dock Host Width", "Dock Host Top", "Dock Host Left",
                                  "Dock Host Visible", "Dock Host Data", "Height", "Width", "Top", "Left", "Visible"}));
    for (const char* section : {"fqevdebug", "Watches"}) {
        EXPECT_EQ(ini.readString(section, "Dock Host"), "TPageControl") << section;
        EXPECT_EQ(ini.readInteger(section, "Dock Host Tag", 0), tabTag) << section;
        EXPECT_EQ(ini.readString(section, "Dock Tab Host"), "TConjoinDockHost") << section;
        EXPECT_EQ(ini.readInteger(section, "Dock Tab Host Tag", 0), host->tag()) << section;
    }
    EXPECT_EQ(ini.readString("OutputForm", "Dock Host"), "TConjoinDockHost");
    EXPECT_EQ(ini.readInteger("OutputForm", "Dock Host Tag", 0), host->tag());
    for (const char* section : {"OutputForm", "fqevdebug", "Watches"}) {
        EXPECT_EQ(QRect(int(ini.readInteger(section, "Dock Host Left", 0)),
                        int(ini.readInteger(section, "Dock Host Top", 0)),
                        int(ini.readInteger(section, "Dock Host Width", 0)),
                        int(ini.readInteger(section, "Dock Host Height", 0))),
                  host->geometry())
            << section;
        EXPECT_EQ(ini.readString(section, "Dock Host Visible"), "1") << section;
        EXPECT_FALSE(HexToBytes(ini.readString(section, "Dock Host Data")).isEmpty()) << section;
    }
    const int hostTag = host->tag();
    const QRect hostPlace = host->geometry();

    // The tab window dragged out floats as a floating tab window of the same number; Output, left
    // alone, floats where it was and the side-by-side window goes.
    QPointer<ConjoinDockHost> hostGone = host;
    docking.FloatAt(docking.tabGroup(debug), QRect(60, 60, 320, 220));
    ASSERT_TRUE(WaitUntil([&] { return hostGone.isNull(); }));
    tabWindow = docking.tabHostOf(debug);
    ASSERT_NE(tabWindow, nullptr);
    tabWindowGone = tabWindow;
    EXPECT_EQ(tabWindow->tag(), tabTag);
    EXPECT_EQ(docking.tabHostOf(watches), tabWindow);
    EXPECT_EQ(tabWindow->geometry(), QRect(60, 60, 320, 220));
    EXPECT_TRUE(output->isFloating());
    EXPECT_TRUE(output->isVisible());
    EXPECT_EQ(output->geometry().topLeft(), hostPlace.topLeft());  // where it had the whole room

    // Loaded back, Output first: the side-by-side window comes back at its place, with the tab window
    // at Output's left.
    ASSERT_TRUE(docking.LoadFormLayout(ini, output, "OutputForm"));
    ASSERT_TRUE(docking.LoadFormLayout(ini, debug, "fqevdebug"));
    ASSERT_TRUE(docking.LoadFormLayout(ini, watches, "Watches"));
    host = docking.findConjoinHost(hostTag);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(docking.conjoinHostOf(output), host);
    EXPECT_EQ(docking.conjoinHostOf(debug), host);
    EXPECT_EQ(docking.conjoinHostOf(watches), host);
    EXPECT_EQ(host->geometry(), hostPlace);
    EXPECT_TRUE(host->tabifiedDockWidgets(debug).contains(watches));
    EXPECT_EQ(docking.tabHostTag(watches), tabTag);
    EXPECT_EQ(host->windowTitle(), QStringLiteral("Output, Debug, Watches"));
    ASSERT_TRUE(WaitUntil(tabWindowAtLeft)) << debug->x() << " " << watches->x() << " " << output->x();
    ASSERT_TRUE(WaitUntil([&] { return tabWindowGone.isNull(); }));  // its pages left it
    SaveGrab(*host, QStringLiteral("docking-tab-window-side-by-side-loaded"));

    // A window dropped onto a page of the tab window joins it there; a tab window is refused.
    auto* stack = new DockForm(QStringLiteral("Stack"), &main);
    addWindow(*stack, QRect(700, 500, 200, 120));
    ASSERT_TRUE(WaitUntil([&] { return stack->isVisible(); }));
    QDockWidget* page = debug->visibleRegion().isEmpty() ? watches : debug;
    EXPECT_FALSE(qobject_cast<DockForm*>(page)->HandleDockClient(output, QPoint(3, 30), true));
    ASSERT_TRUE(qobject_cast<DockForm*>(page)->HandleDockClient(stack, QPoint(3, 30)));
    EXPECT_EQ(docking.conjoinHostOf(stack), host);
    EXPECT_EQ(docking.tabGroup(debug), (QList<QDockWidget*>{debug, watches, stack}));
    EXPECT_EQ(docking.tabHostTag(stack), tabTag);

    // Closing pages keeps the side-by-side window while the tab window shows one; with Output alone
    // left showing it is hidden, and showing a page brings it back.
    stack->close();
    watches->close();
    EXPECT_TRUE(host->isVisible());
    EXPECT_EQ(host->windowTitle(), QStringLiteral("Output, Debug"));
    debug->close();
    EXPECT_TRUE(host->isHidden());
    docking.ShowDockableForm(debug);
    EXPECT_TRUE(host->isVisible());
    EXPECT_EQ(host->windowTitle(), QStringLiteral("Output, Debug"));

    // Output leaving the side-by-side window leaves the tab window alone: it floats as a floating tab
    // window where it was, with its hidden pages.
    const QPoint tabPlace = debug->mapToGlobal(QPoint());
    hostGone = host;
    output->setFloating(true);
    ASSERT_TRUE(WaitUntil([&] { return hostGone.isNull(); }));
    tabWindow = docking.tabHostOf(debug);
    ASSERT_NE(tabWindow, nullptr);
    EXPECT_EQ(tabWindow->tag(), tabTag);
    EXPECT_EQ(docking.tabGroup(debug), (QList<QDockWidget*>{debug, watches, stack}));
    EXPECT_EQ(tabWindow->geometry().topLeft(), tabPlace);
    EXPECT_TRUE(tabWindow->isVisible());
    EXPECT_EQ(tabWindow->windowTitle(), QStringLiteral("Debug"));
}

// A side-by-side window whose saved arrangement does not read (no hexadecimal, or bytes that are no
// arrangement) still holds its windows side by side, in the order they are loaded.
TEST_F(DockingTest, ASideBySideArrangementThatDoesNotReadLeavesTheLoadOrder) {
    QevWindows& w = startIde();
    MainWindow& main = w.main();
    DockingLib& docking = w.docking();
    QDockWidget* output = main.outputWindow();
    QDockWidget* debug = main.debugWindow();
    int tag = 40;
    for (const char* data : {"ZZ", "00FF00FF", ""}) {
        IniFile ini(iniPath());
        for (const char* section : {"OutputForm", "fqevdebug"}) {
            ini.writeBool(section, "Docked", true);
            ini.writeString(section, "Dock Host", "TConjoinDockHost");
            ini.writeInteger(section, "Dock Host Tag", tag);
            ini.writeInteger(section, "Dock Host Left", 100);
            ini.writeInteger(section, "Dock Host Top", 120);
            ini.writeInteger(section, "Dock Host Width", 600);
            ini.writeInteger(section, "Dock Host Height", 300);
            ini.writeBool(section, "Dock Host Visible", true);
            ini.writeString(section, "Dock Host Data", data);
        }
        ASSERT_TRUE(docking.LoadFormLayout(ini, output, "OutputForm")) << data;
        ASSERT_TRUE(docking.LoadFormLayout(ini, debug, "fqevdebug")) << data;
        ConjoinDockHost* host = docking.findConjoinHost(tag);
        ASSERT_NE(host, nullptr) << data;
        EXPECT_EQ(docking.conjoinHostOf(output), host) << data;
        EXPECT_EQ(docking.conjoinHostOf(debug), host) << data;
        EXPECT_EQ(host->geometry(), QRect(100, 120, 600, 300)) << data;
        ASSERT_TRUE(WaitUntil([&] {
            return host->isVisible() && output->isVisible() && debug->isVisible() && output->width() > 200 &&
                   output->mapToGlobal(QPoint()).x() + output->width() <= debug->mapToGlobal(QPoint()).x();
        })) << data;
        ++tag;
    }
}
