// Docking with the mouse in the IDE's real windows (offscreen): where a drop goes by the rectangles on
// the screen, the preview rectangle shown while dragging a caption bar or a tab, tab windows made,
// joined, split beside and floated, and a floating tab window saved and brought back.
#include "ConjoinDockHost.h"
#include "DockForm.h"
#include "DockingFixture.h"
#include "DockingLib.h"
#include "IniFile.h"
#include "TabDockHost.h"

#include <QTabBar>

using namespace zul;
using namespace zul::testing;

namespace {

using DockDragTest = DockingTest;

QRect screenRectOf(const QWidget* widget) { return QRect(widget->mapToGlobal(QPoint()), widget->size()); }
QPoint screenCentre(const QWidget* widget) { return screenRectOf(widget).center(); }

// The tab bar showing the window's tab, and that tab's index.
std::pair<QTabBar*, int> tabOf(QWidget* owner, const QDockWidget* window) {
    for (QTabBar* bar : owner->findChildren<QTabBar*>())
        for (int i = 0; i < bar->count(); ++i)
            if (bar->isVisible() && bar->tabData(i).value<quintptr>() == quintptr(window)) return {bar, i};
    return {nullptr, -1};
}

// The centre fifths of a window on the screen, the preview of a drop onto its centre.
QRect centreZone(const QWidget* window) {
    const QRect r = screenRectOf(window);
    const int w = r.width() / 5, h = r.height() / 5;
    return QRect(r.left() + w, r.top() + h, 3 * w, 3 * h);
}

// A press on a caption bar away from its close button: near the left end of a horizontal bar, near the
// bottom of a vertical one.
QPoint onCaption(QDockWidget* window) {
    DockTitleBar& bar = titleBar(window);
    return bar.isVertical() ? QPoint(bar.width() / 2, bar.height() - 10) : QPoint(10, bar.height() / 2);
}

TEST(DockDrops, TheWindowPanelOrFloatUnderTheMouse) {
    DockDropScene scene;
    scene.windows = {{QRect(500, 100, 200, 100), false, false},  // floating
                     {QRect(0, 300, 400, 100), true, false},     // in the bottom panel
                     {QRect(600, 400, 100, 100), false, true}};  // a page of a floating tab window
    scene.panels = {QRect(10, 50, 0, 240), QRect(0, 300, 400, 100), QRect(700, 50, 0, 240)};
    scene.quarter = QSize(100, 80);
    const QRect outline(1, 2, 30, 40);
    using Kind = DockDrop::Kind;
    const struct {
        QPoint point;
        bool tabWindow;
        Kind kind;
        int target;  // window or panel
        bool centre;
        QRect preview;
    } cases[] = {
        {{600, 150}, false, Kind::Window, 0, true, {540, 120, 120, 60}},
        {{505, 150}, false, Kind::Window, 0, false, {500, 100, 100, 100}},
        {{600, 150}, true, Kind::Window, 0, true, {540, 120, 120, 60}},
        {{505, 150}, true, Kind::Window, 0, false, {500, 100, 100, 100}},  // a tab window beside a floating window
        {{695, 150}, true, Kind::Window, 0, false, {600, 100, 100, 100}},
        {{10, 310}, true, Kind::Window, 1, false, {0, 300, 200, 100}},
        {{650, 405}, false, Kind::Window, 2, true, {600, 400, 100, 100}},
        {{650, 405}, true, Kind::Float, -1, false, outline},  // a tab window onto a floating tab window
        {{15, 100}, false, Kind::Panel, 0, false, {10, 50, 100, 240}},
        {{705, 250}, false, Kind::Panel, 2, false, {600, 50, 100, 240}},
        {{200, 295}, true, Kind::Panel, 1, false, {0, 220, 400, 180}},
        {{300, 30}, false, Kind::Float, -1, false, outline},
    };
    for (const auto& c : cases) {
        const DockDrop drop = FindDockDrop(scene, c.point, outline, c.tabWindow);
        const std::string at = std::to_string(c.point.x()) + "," + std::to_string(c.point.y());
        EXPECT_EQ(drop.kind, c.kind) << at;
        EXPECT_EQ(c.kind == Kind::Panel ? drop.panel : drop.window, c.target) << at;
        if (c.kind == Kind::Window) {
            EXPECT_EQ(drop.zone.centre, c.centre) << at;
        }
        EXPECT_EQ(drop.preview, c.preview) << at;
    }
}

}  // namespace

TEST_F(DockDragTest, CaptionBarsAndTabsDockByTheDropZones) {
    QevWindows& w = startIde();
    MainWindow& main = w.main();
    DockingLib& docking = w.docking();
    auto* output = qobject_cast<DockForm*>(main.outputWindow());
    auto* debug = qobject_cast<DockForm*>(main.debugWindow());
    ASSERT_TRUE(
        WaitUntil([&] { return near(debug->width(), main.width() / 4) && near(output->height(), main.height() / 4); }));
    std::vector<QObject*> shownBy;
    output->OnDockShow = [&](QObject* sender) { shownBy.push_back(sender); };

    // Debug's caption bar dragged onto the middle of Output: the preview is Output's centre zone, and
    // the drop makes them one tab window in the bottom panel.
    const QRect zone = centreZone(output);
    MouseDrag(&titleBar(debug), onCaption(debug), screenCentre(output), [&] {
        ASSERT_TRUE(docking.dragging());
        EXPECT_EQ(docking.dragPreview(), zone);
        EXPECT_EQ(docking.currentDrop()->kind, DockDrop::Kind::Window);
        SaveScreenGrab(QStringLiteral("docking-drag-preview-centre"));
    });
    EXPECT_FALSE(docking.dragging());
    EXPECT_FALSE(docking.dragPreview());
    ASSERT_TRUE(WaitUntil([&] { return main.tabifiedDockWidgets(output).contains(debug) && debug->isVisible(); }));
    EXPECT_EQ(main.dockWidgetArea(debug), Qt::BottomDockWidgetArea);
    EXPECT_EQ(docking.tabHostTag(debug), docking.tabHostTag(output));
    EXPECT_EQ(titleBar(output).caption(), QStringLiteral("Output, Debug"));
    EXPECT_EQ(docking.panelSize(DockingLib::kRight), 0);  // the right panel closed with its window
    EXPECT_GT(docking.rememberedSize(DockingLib::kRight), 0);
    SaveGrab(main, QStringLiteral("docking-dragged-into-tab-window"));

    // A tab made current raises OnDockShow with the tab bar as sender; a window shown, with itself.
    auto [bar, index] = tabOf(&main, output);
    ASSERT_NE(bar, nullptr);
    shownBy.clear();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    ASSERT_TRUE(WaitUntil([&] { return !output->visibleRegion().isEmpty(); }));
    EXPECT_EQ(shownBy, std::vector<QObject*>{bar});
    shownBy.clear();
    output->hide();
    output->show();
    EXPECT_EQ(shownBy, std::vector<QObject*>{output});

    // Debug's tab dragged to the right edge of the editor area: the preview is a quarter of the client
    // there, and Debug docks alone in the right panel, which opens at its remembered size.
    std::tie(bar, index) = tabOf(&main, debug);
    ASSERT_NE(bar, nullptr);
    const QRect editor = screenRectOf(main.centralWidget());
    const int quarter = main.width() / 4;
    MouseDrag(bar, bar->tabRect(index).center(), QPoint(editor.right() - 3, editor.center().y()), [&] {
        ASSERT_TRUE(docking.dragging());
        EXPECT_EQ(docking.currentDrop()->kind, DockDrop::Kind::Panel);
        EXPECT_EQ(docking.currentDrop()->panel, DockingLib::kRight);
        EXPECT_EQ(*docking.dragPreview(), QRect(editor.right() + 1 - quarter, editor.top(), quarter, editor.height()));
        SaveScreenGrab(QStringLiteral("docking-drag-preview-right-panel"));
    });
    const int remembered = docking.rememberedSize(DockingLib::kRight);
    ASSERT_TRUE(WaitUntil([&] {
        return main.dockWidgetArea(debug) == Qt::RightDockWidgetArea && debug->isVisible() &&
               near(debug->width(), remembered);
    })) << debug->width()
        << " " << remembered;
    EXPECT_FALSE(main.tabifiedDockWidgets(output).contains(debug));
    EXPECT_EQ(titleBar(output).caption(), QStringLiteral("Output"));
    EXPECT_EQ(titleBar(debug).caption(), QStringLiteral("Debug"));
    SaveGrab(main, QStringLiteral("docking-dragged-into-right-panel"));
}

TEST_F(DockDragTest, AFloatingTabWindowIsMadeSavedAndDissolved) {
    int savedTag = 0;
    QRect hostPlace;
    {
        QevWindows& w = startIde();
        MainWindow& main = w.main();
        DockingLib& docking = w.docking();
        QDockWidget* output = main.outputWindow();
        QDockWidget* debug = main.debugWindow();
        ASSERT_TRUE(WaitUntil([&] { return debug->isVisible() && output->isVisible(); }));

        // Debug dropped over the editor floats there, at the outline the preview showed.
        const QRect editor = screenRectOf(main.centralWidget());
        const QSize size = debug->size();
        QRect outline;
        MouseDrag(&titleBar(debug), onCaption(debug), editor.center() - QPoint(60, 60), [&] {
            EXPECT_EQ(docking.currentDrop()->kind, DockDrop::Kind::Float);
            outline = *docking.dragPreview();
        });
        ASSERT_TRUE(WaitUntil([&] { return debug->isFloating() && debug->isVisible(); }));
        EXPECT_EQ(outline.size(), size);
        EXPECT_EQ(debug->geometry(), outline);

        // Output's caption bar dropped onto the middle of the floating Debug: a floating tab window.
        const QRect floatingPlace = debug->geometry();
        MouseDrag(&titleBar(output), onCaption(output), screenCentre(debug), [&] {
            EXPECT_EQ(docking.currentDrop()->kind, DockDrop::Kind::Window);
            EXPECT_EQ(*docking.dragPreview(), centreZone(debug));
            SaveScreenGrab(QStringLiteral("docking-drag-preview-floating-centre"));
        });
        TabDockHost* host = docking.tabHostOf(debug);
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(docking.tabHostOf(output), host);
        ASSERT_TRUE(WaitUntil([&] { return host->isVisible() && (output->isVisible() || debug->isVisible()); }));
        EXPECT_EQ(host->geometry(), floatingPlace);
        EXPECT_EQ(host->windowTitle(), QStringLiteral("Debug, Output"));
        EXPECT_EQ(titleBar(debug).caption(), QStringLiteral("Debug, Output"));
        EXPECT_EQ(docking.tabGroup(debug), (QList<QDockWidget*>{debug, output}));
        EXPECT_EQ(docking.panelSize(DockingLib::kBottom), 0);
        EXPECT_TRUE(docking.IsFormShowing(output));
        host->setGeometry(120, 140, 480, 300);
        savedTag = host->tag();
        hostPlace = host->geometry();
        QTest::qWait(50);
        SaveScreenGrab(QStringLiteral("docking-floating-tab-window"));
        restart();
    }
    IniFile saved(iniPath());
    ASSERT_TRUE(saved.load());
    for (const char* section : {"OutputForm", "fqevdebug"}) {
        EXPECT_EQ(saved.readString(section, "Docked"), "1") << section;
        EXPECT_EQ(saved.readString(section, "Dock Host"), "TPageControl") << section;
        EXPECT_EQ(saved.readInteger(section, "Dock Host Tag", 0), savedTag) << section;
        EXPECT_EQ(saved.readString(section, "Dock Tab Host Tag"), "-1") << section;
        EXPECT_EQ(QRect(int(saved.readInteger(section, "Dock Host Left", 0)),
                        int(saved.readInteger(section, "Dock Host Top", 0)),
                        int(saved.readInteger(section, "Dock Host Width", 0)),
                        int(saved.readInteger(section, "Dock Host Height", 0))),
                  hostPlace)
            << section;
        EXPECT_EQ(saved.readString(section, "Dock Host Visible"), "1") << section;
    }
    {
        QevWindows& w = startIde();
        MainWindow& main = w.main();
        DockingLib& docking = w.docking();
        QDockWidget* output = main.outputWindow();
        QDockWidget* debug = main.debugWindow();
        TabDockHost* host = docking.findTabHost(savedTag);
        ASSERT_NE(host, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return host->isVisible(); }));
        EXPECT_EQ(docking.tabHostOf(output), host);
        EXPECT_EQ(docking.tabHostOf(debug), host);
        EXPECT_EQ(host->geometry(), hostPlace);
        EXPECT_EQ(host->windowTitle(), QStringLiteral("Output, Debug"));
        EXPECT_FALSE(output->isFloating());
        QTest::qWait(50);
        SaveScreenGrab(QStringLiteral("docking-floating-tab-window-restored"));

        // A window dropped anywhere on a page of a floating tab window becomes its last page; dragged
        // out by its tab again, it floats and the tab window keeps the other two.
        DockForm watches(QStringLiteral("Watches"), &main);
        addWindow(watches, QRect(560, 560, 200, 150));
        ASSERT_TRUE(WaitUntil([&] { return watches.isVisible() && watches.isFloating(); }));
        const QRect page = screenRectOf(debug->visibleRegion().isEmpty() ? output : debug);
        MouseDrag(&titleBar(&watches), onCaption(&watches), page.topLeft() + QPoint(5, page.height() / 2), [&] {
            EXPECT_EQ(docking.currentDrop()->kind, DockDrop::Kind::Window);
            EXPECT_TRUE(docking.currentDrop()->zone.centre);
            EXPECT_EQ(*docking.dragPreview(), page);
        });
        ASSERT_EQ(docking.tabHostOf(&watches), host);
        EXPECT_EQ(host->windowTitle(), QStringLiteral("Output, Debug, Watches"));
        auto [bar, index] = tabOf(host, &watches);
        ASSERT_NE(bar, nullptr);
        MouseDrag(bar, bar->tabRect(index).center(), QPoint(60, 700));
        ASSERT_TRUE(WaitUntil([&] { return watches.isFloating() && watches.isVisible(); }));
        QTest::qWait(20);
        EXPECT_EQ(docking.tabHostOf(output), host);
        EXPECT_EQ(docking.tabHostOf(debug), host);
        EXPECT_EQ(host->windowTitle(), QStringLiteral("Output, Debug"));

        // One of the two pages dragged out by its tab: the tab window goes, the other page floats
        // where it was.
        std::tie(bar, index) = tabOf(host, output);
        ASSERT_NE(bar, nullptr);
        debug->raise();
        const QPoint debugPlace = debug->mapToGlobal(QPoint());
        QPointer<TabDockHost> gone = host;
        QRect outline;
        MouseDrag(bar, bar->tabRect(index).center(), QPoint(700, 600), [&] { outline = *docking.dragPreview(); });
        ASSERT_TRUE(WaitUntil([&] { return gone.isNull(); }));
        EXPECT_TRUE(output->isFloating());
        EXPECT_TRUE(debug->isFloating());
        EXPECT_TRUE(debug->isVisible());
        EXPECT_EQ(debug->geometry().topLeft(), debugPlace);
        EXPECT_EQ(output->geometry(), outline);
    }
}

TEST_F(DockDragTest, ATabWindowJoinsAWindowAndAWindowDocksBesideATabWindow) {
    QevWindows& w = startIde();
    MainWindow& main = w.main();
    DockingLib& docking = w.docking();
    QDockWidget* output = main.outputWindow();
    QDockWidget* debug = main.debugWindow();
    DockForm watches(QStringLiteral("Watches"), &main);
    addWindow(watches);
    ASSERT_TRUE(docking.DockInTabWindow(output, debug));
    output->raise();
    main.resizeDocks({&watches}, {main.width() / 4}, Qt::Horizontal);
    ASSERT_TRUE(
        WaitUntil([&] { return watches.isVisible() && !output->visibleRegion().isEmpty() && watches.width() > 100; }));

    // Watches' caption bar onto the top fifth of Output's tab window: beside it, above; Output and
    // Debug stay one tab window.
    const QRect outputRect = screenRectOf(output);
    MouseDrag(&titleBar(&watches), onCaption(&watches),
              outputRect.topLeft() + QPoint(outputRect.width() / 2, outputRect.height() / 10), [&] {
                  EXPECT_EQ(docking.currentDrop()->kind, DockDrop::Kind::Window);
                  EXPECT_EQ(docking.currentDrop()->zone.edge, Qt::TopDockWidgetArea);
                  EXPECT_EQ(*docking.dragPreview(),
                            QRect(outputRect.topLeft(), QSize(outputRect.width(), outputRect.height() / 2)));
                  SaveScreenGrab(QStringLiteral("docking-drag-preview-beside-tab-window"));
              });
    ASSERT_TRUE(WaitUntil([&] {
        return main.dockWidgetArea(&watches) == Qt::BottomDockWidgetArea && watches.isVisible() &&
               screenRectOf(&watches).bottom() < screenRectOf(output).top() && watches.height() > 30;
    })) << screenRectOf(&watches).y()
        << "+" << watches.height() << " " << screenRectOf(output).y() << "+" << output->height();
    EXPECT_TRUE(main.tabifiedDockWidgets(output).contains(debug));
    EXPECT_FALSE(main.tabifiedDockWidgets(output).contains(&watches));
    EXPECT_EQ(docking.tabHostTag(output), docking.tabHostTag(debug));
    EXPECT_EQ(titleBar(output).caption(), QStringLiteral("Output, Debug"));
    EXPECT_EQ(titleBar(&watches).caption(), QStringLiteral("Watches"));
    EXPECT_EQ(docking.panelSize(DockingLib::kRight), 0);
    SaveGrab(main, QStringLiteral("docking-beside-tab-window"));

    // Watches back to the right panel; then the tab window of Output and Debug, dragged by its caption
    // bar onto Watches' centre, moves all its pages into one tab window with Watches.
    docking.DockIntoPanel({&watches}, DockingLib::kRight);
    ASSERT_TRUE(
        WaitUntil([&] { return main.dockWidgetArea(&watches) == Qt::RightDockWidgetArea && watches.width() > 50; }));
    const int bottomSize = docking.panelSize(DockingLib::kBottom);
    MouseDrag(&titleBar(output), onCaption(output), screenCentre(&watches), [&] {
        EXPECT_EQ(docking.currentDrop()->kind, DockDrop::Kind::Window);
        EXPECT_TRUE(docking.currentDrop()->zone.centre);
        EXPECT_EQ(*docking.dragPreview(), centreZone(&watches));
    });
    ASSERT_TRUE(WaitUntil([&] {
        const QList<QDockWidget*> pages = main.tabifiedDockWidgets(&watches);
        return pages.contains(output) && pages.contains(debug) &&
               main.dockWidgetArea(output) == Qt::RightDockWidgetArea;
    }));
    EXPECT_EQ(docking.tabHostTag(output), docking.tabHostTag(&watches));
    EXPECT_EQ(docking.tabHostTag(debug), docking.tabHostTag(&watches));
    EXPECT_EQ(titleBar(&watches).caption(), QStringLiteral("Watches, Output, Debug"));
    EXPECT_EQ(docking.panelSize(DockingLib::kBottom), 0);
    EXPECT_EQ(docking.rememberedSize(DockingLib::kBottom), bottomSize);  // the panel closed keeps its size
    SaveGrab(main, QStringLiteral("docking-tab-window-onto-window"));
    main.removeDockWidget(&watches);
}

TEST_F(DockDragTest, AWindowDroppedOnASideBySideWindowJoinsItAtThatEdge) {
    QevWindows& w = startIde();
    MainWindow& main = w.main();
    DockingLib& docking = w.docking();
    QDockWidget* output = main.outputWindow();
    QDockWidget* debug = main.debugWindow();
    ASSERT_TRUE(WaitUntil([&] { return debug->isVisible() && output->isVisible(); }));
    ConjoinDockHost* host = docking.DockSideBySide(output, debug, Qt::RightDockWidgetArea);
    host->setGeometry(100, 150, 600, 400);
    DockForm watches(QStringLiteral("Watches"), &main);
    addWindow(watches, QRect(20, 600, 200, 120));
    ASSERT_TRUE(WaitUntil([&] { return host->isVisible() && watches.isVisible() && debug->width() > 200; }));

    // Onto the bottom fifth of Debug: below Debug in the same side-by-side window.
    const QRect debugRect = screenRectOf(debug);
    MouseDrag(&titleBar(&watches), onCaption(&watches), QPoint(debugRect.center().x(), debugRect.bottom() - 3), [&] {
        EXPECT_EQ(docking.currentDrop()->zone.edge, Qt::BottomDockWidgetArea);
        EXPECT_EQ(*docking.dragPreview(), QRect(debugRect.left(), debugRect.top() + debugRect.height() / 2,
                                                debugRect.width(), debugRect.height() - debugRect.height() / 2));
    });
    ASSERT_EQ(docking.conjoinHostOf(&watches), host);
    ASSERT_TRUE(WaitUntil([&] {
        return watches.isVisible() && screenRectOf(&watches).top() > screenRectOf(debug).bottom() &&
               std::abs(watches.x() - debug->x()) < 5;
    })) << watches.x()
        << "," << watches.y() << " " << debug->x() << "," << debug->y();
    EXPECT_EQ(host->windowTitle(), QStringLiteral("Output, Debug, Watches"));
    QTest::qWait(50);
    SaveScreenGrab(QStringLiteral("docking-side-by-side-joined"));
    main.removeDockWidget(&watches);
}

TEST_F(DockDragTest, AWindowDroppedBesideATabWindowKeepsThePanelsOrder) {
    QevWindows& w = startIde();
    MainWindow& main = w.main();
    DockingLib& docking = w.docking();
    QDockWidget* output = main.outputWindow();
    QDockWidget* debug = main.debugWindow();
    DockForm watches(QStringLiteral("Watches"), &main);
    addWindow(watches);
    DockForm stack(QStringLiteral("Stack"), &main);
    addWindow(stack, QRect(40, 200, 200, 120));
    // The right panel: the tab window of Debug and Output above Watches.
    ASSERT_TRUE(docking.DockInTabWindow(debug, output));
    ASSERT_TRUE(WaitUntil([&] {
        return main.dockWidgetArea(output) == Qt::RightDockWidgetArea && !output->visibleRegion().isEmpty() &&
               watches.isVisible() && stack.isVisible() && screenRectOf(&watches).top() > screenRectOf(output).bottom();
    }));

    // Stack onto the bottom fifth of the tab window: between it and Watches.
    const QRect tabWindow = screenRectOf(output);
    MouseDrag(&titleBar(&stack), onCaption(&stack), QPoint(tabWindow.center().x(), tabWindow.bottom() - 2), [&] {
        ASSERT_TRUE(docking.currentDrop());
        EXPECT_EQ(docking.currentDrop()->kind, DockDrop::Kind::Window);
        EXPECT_EQ(docking.currentDrop()->zone.edge, Qt::BottomDockWidgetArea);
    });
    ASSERT_TRUE(WaitUntil([&] {
        return main.dockWidgetArea(&stack) == Qt::RightDockWidgetArea && !stack.isFloating() && stack.isVisible() &&
               !output->visibleRegion().isEmpty() && screenRectOf(output).bottom() < screenRectOf(&stack).top() &&
               screenRectOf(&stack).bottom() < screenRectOf(&watches).top();
    })) << screenRectOf(output).y()
        << "+" << output->height() << " " << screenRectOf(&stack).y() << "+" << stack.height() << " "
        << screenRectOf(&watches).y() << " area " << main.dockWidgetArea(&stack) << " floating " << stack.isFloating()
        << " visible " << stack.isVisible() << " tabbed " << main.tabifiedDockWidgets(output).size();
    EXPECT_TRUE(main.tabifiedDockWidgets(output).contains(debug));
    EXPECT_EQ(titleBar(output).caption(), QStringLiteral("Debug, Output"));
    QTest::qWait(50);
    SaveGrab(main, QStringLiteral("docking-beside-tab-window-in-order"));

    // Stack floated over the editor, then dropped at its left edge: the left panel opens with it at a
    // quarter of the client.
    const QRect editor = screenRectOf(main.centralWidget());
    MouseDrag(&titleBar(&stack), onCaption(&stack), editor.center());
    ASSERT_TRUE(WaitUntil([&] { return stack.isFloating() && stack.isVisible(); }));
    MouseDrag(&titleBar(&stack), onCaption(&stack), QPoint(editor.left() + 2, editor.center().y()), [&] {
        EXPECT_EQ(docking.currentDrop()->kind, DockDrop::Kind::Panel);
        EXPECT_EQ(docking.currentDrop()->panel, DockingLib::kLeft);
    });
    ASSERT_TRUE(WaitUntil([&] {
        return main.dockWidgetArea(&stack) == Qt::LeftDockWidgetArea && !stack.isFloating() && stack.isVisible() &&
               near(stack.width(), main.width() / 4);
    })) << stack.isFloating()
        << " " << stack.width();
    EXPECT_EQ(docking.panelSize(DockingLib::kLeft), stack.width());
    main.removeDockWidget(&stack);
    main.removeDockWidget(&watches);
}

// The caption bar of a tab window (Debug and Watches in the right panel) dragged onto the right edge of
// the floating Output: the two side by side in one floating window; saved, it comes back after a
// restart; dragged out again by its caption bar, the tab window floats and Output floats where it was.
TEST_F(DockDragTest, ATabWindowDraggedToAFloatingWindowsEdgeSitsBesideIt) {
    int hostTag = 0, tabTag = 0;
    QRect hostPlace;
    {
        QevWindows& w = startIde();
        MainWindow& main = w.main();
        DockingLib& docking = w.docking();
        QDockWidget* output = main.outputWindow();
        QDockWidget* debug = main.debugWindow();
        auto* watches = new DockForm(QStringLiteral("Watches"), &main);
        addWindow(*watches);
        ASSERT_TRUE(docking.DockInTabWindow(debug, watches));
        docking.FloatAt({output}, QRect(200, 150, 420, 260));
        ASSERT_TRUE(WaitUntil([&] {
            return output->isFloating() && output->isVisible() &&
                   main.dockWidgetArea(debug) == Qt::RightDockWidgetArea &&
                   main.tabifiedDockWidgets(debug).contains(watches) && debug->width() > 100;
        }));
        tabTag = docking.tabHostTag(debug);
        ASSERT_GT(tabTag, 0);
        QDockWidget* shown = debug->visibleRegion().isEmpty() ? watches : debug;

        const QRect outputRect = output->geometry();
        MouseDrag(&titleBar(shown), onCaption(shown), QPoint(outputRect.right() - 3, outputRect.center().y()), [&] {
            ASSERT_TRUE(docking.dragging());
            EXPECT_EQ(docking.currentDrop()->kind, DockDrop::Kind::Window);
            EXPECT_EQ(docking.currentDrop()->zone.edge, Qt::RightDockWidgetArea);
            EXPECT_EQ(*docking.dragPreview(), QRect(outputRect.left() + outputRect.width() / 2, outputRect.top(),
                                                    outputRect.width() - outputRect.width() / 2, outputRect.height()));
            SaveScreenGrab(QStringLiteral("docking-drag-preview-tab-window-beside-floating"));
        });
        ConjoinDockHost* host = docking.conjoinHostOf(output);
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(docking.conjoinHostOf(debug), host);
        EXPECT_EQ(docking.conjoinHostOf(watches), host);
        EXPECT_EQ(host->geometry().topLeft(), outputRect.topLeft());
        // The page that showed still shows, at Output's right.
        ASSERT_TRUE(WaitUntil([&] {
            return host->isVisible() && !shown->visibleRegion().isEmpty() && shown->width() > 100 &&
                   shown->mapToGlobal(QPoint()).x() >= output->mapToGlobal(QPoint()).x() + output->width();
        })) << shown->mapToGlobal(QPoint()).x()
            << " " << output->mapToGlobal(QPoint()).x() << "+" << output->width();
        EXPECT_TRUE(host->tabifiedDockWidgets(debug).contains(watches));
        EXPECT_EQ(docking.tabHostTag(watches), tabTag);
        EXPECT_EQ(titleBar(shown).caption(), QStringLiteral("Debug, Watches"));
        EXPECT_EQ(docking.panelSize(DockingLib::kRight), 0);  // the panel closed with its last windows
        host->setGeometry(120, 140, 700, 320);
        hostTag = host->tag();
        hostPlace = host->geometry();
        QTest::qWait(50);
        SaveScreenGrab(QStringLiteral("docking-tab-window-beside-floating"));

        // The test's own window keeps its section in the same file as the IDE's two.
        IniFile ini(iniPath());
        ASSERT_TRUE(ini.load());
        docking.SaveFormLayout(ini, watches, "Watches");
        ASSERT_TRUE(ini.save());
        restart();
    }
    {
        QevWindows& w = startIde();
        MainWindow& main = w.main();
        DockingLib& docking = w.docking();
        QDockWidget* output = main.outputWindow();
        QDockWidget* debug = main.debugWindow();
        auto* watches = new DockForm(QStringLiteral("Watches"), &main);
        addWindow(*watches);
        IniFile ini(iniPath());
        ASSERT_TRUE(ini.load());
        ASSERT_TRUE(docking.LoadFormLayout(ini, watches, "Watches"));
        ConjoinDockHost* host = docking.findConjoinHost(hostTag);
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(docking.conjoinHostOf(output), host);
        EXPECT_EQ(docking.conjoinHostOf(debug), host);
        EXPECT_EQ(docking.conjoinHostOf(watches), host);
        EXPECT_TRUE(host->tabifiedDockWidgets(debug).contains(watches));
        EXPECT_EQ(docking.tabHostTag(debug), tabTag);
        QDockWidget* shown = debug->visibleRegion().isEmpty() ? watches : debug;
        ASSERT_TRUE(WaitUntil([&] {
            shown = debug->visibleRegion().isEmpty() ? watches : debug;
            return host->isVisible() && !shown->visibleRegion().isEmpty() &&
                   shown->mapToGlobal(QPoint()).x() >= output->mapToGlobal(QPoint()).x() + output->width();
        }));
        EXPECT_EQ(host->geometry(), hostPlace);
        EXPECT_EQ(host->windowTitle(), QStringLiteral("Output, Debug, Watches"));
        QTest::qWait(50);
        SaveScreenGrab(QStringLiteral("docking-tab-window-beside-floating-restored"));

        // Dragged out by its caption bar over the editor: a floating tab window of the same number;
        // Output floats where it was.
        QPointer<ConjoinDockHost> gone = host;
        const QPoint outputPlace = output->mapToGlobal(QPoint());
        const QRect editor = screenRectOf(main.centralWidget());
        QRect outline;
        MouseDrag(&titleBar(shown), onCaption(shown), QPoint(editor.left() + 40, editor.bottom() - 40), [&] {
            EXPECT_EQ(docking.currentDrop()->kind, DockDrop::Kind::Float);
            outline = *docking.dragPreview();
        });
        ASSERT_TRUE(WaitUntil([&] { return gone.isNull(); }));
        TabDockHost* tabWindow = docking.tabHostOf(debug);
        ASSERT_NE(tabWindow, nullptr);
        EXPECT_EQ(docking.tabHostOf(watches), tabWindow);
        EXPECT_EQ(tabWindow->tag(), tabTag);
        EXPECT_EQ(tabWindow->geometry(), outline);
        EXPECT_TRUE(output->isFloating());
        EXPECT_TRUE(output->isVisible());
        EXPECT_EQ(output->geometry().topLeft(), outputPlace);
    }
}
