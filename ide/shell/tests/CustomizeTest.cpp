// The toolbars built from the main menu, their stored visibility and rows, the key assignments and
// the customize window, on a real main window.
#include "CommandIcons.h"
#include "CustomizeWindow.h"
#include "ShellTestSupport.h"
#include "ToolbarManager.h"
#include "ToolbarSettings.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QKeySequenceEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QToolBar>
#include <filesystem>

namespace zul::testing {
namespace {

// Puts a toolbar manager and a customize window on the main window of ShellTest and joins them
// through the window's hooks, as the tests need them. Most tests then act on one side, a menu
// command, the ini file or the customize window, and look at the manager for the effect.
class CustomizeTest : public ShellTest {
protected:
    // `menus` adds the commands other parts of the IDE put into the menus before the first showing.
    MainWindow& startWithToolbars(const std::function<void(MainWindow&)>& menus = {}) {
        // The window is made here but shown only by FormShow below. Commands added by `menus` must
        // be in place before that, because the toolbars are built from the menus.
        MainWindow& w = make();
        if (menus) menus(w);
        toolbars = std::make_unique<ToolbarManager>(w);
        customize = std::make_unique<CustomizeWindow>(*toolbars, *settings, &w);
        // The hooks capture the fixture and look up the manager when called, so after a second
        // start they reach the new one. All four are set before FormShow, which is when the
        // toolbars get built.
        w.hooks().buildToolbars = [this] { toolbars->BuildToolbars(settings->read()); };
        w.hooks().saveToolbars = [this](IniFile& ini) { toolbars->SaveToolbars(ini); };
        w.hooks().setToolbarVisible = [this](bool visible, const QString& name) {
            toolbars->SetToolbarVisible(visible, name);
        };
        w.hooks().isToolbarVisible = [this](const QString& name) { return toolbars->IsToolbarVisible(name); };
        w.FormShow();
        // EXPECT and not ASSERT: a failing ASSERT returns without a value, which a function
        // returning a reference does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        return w;
    }
    // Taken down in reverse order of creation: the customize window was given the manager, and the
    // manager the main window, so each goes before what it was built on.
    void TearDown() override {
        customize.reset();
        toolbars.reset();
        ShellTest::TearDown();
    }
    std::unique_ptr<ToolbarManager> toolbars;
    std::unique_ptr<CustomizeWindow> customize;
};

TEST_F(CustomizeTest, FirstStartShowsTheDefaultToolbarsWithEditOnTheSecondRow) {
    MainWindow& w = startWithToolbars();
    // A button is named by its toolbar and its caption, so "General" is a whole toolbar and
    // "General New" one button on it.
    for (const char* name : {"General", "Edit", "View", "General New", "General Print", "Edit Undo", "View C/ASM List"})
        EXPECT_TRUE(toolbars->IsToolbarVisible(QLatin1String(name))) << name;
    // A hidden button, a hidden toolbar and an unknown name all answer false; find() is what tells
    // a hidden button from one that does not exist.
    for (const char* name : {"General Save As", "General eXit", "Edit Select All", "Tools", "Nonsense"})
        EXPECT_FALSE(toolbars->IsToolbarVisible(QLatin1String(name))) << name;
    QToolBar* general = toolbars->toolbar(QStringLiteral("General"));
    QToolBar* edit = toolbars->toolbar(QStringLiteral("Edit"));
    ASSERT_TRUE(general && edit);
    // A break before Edit starts a new toolbar row. The positions are compared as well, to see
    // that the layout really placed it lower.
    EXPECT_TRUE(w.toolBarBreak(edit));
    EXPECT_FALSE(w.toolBarBreak(general));
    EXPECT_GT(edit->y(), general->y());
    // A button triggers its menu command and follows its state.
    QAction* print = w.action(QStringLiteral("ActionFilePrint"));
    // Only the menu action is touched; the button has to follow by itself. It is enabled again so
    // that the grab shows the normal look.
    print->setEnabled(false);
    EXPECT_FALSE(toolbars->find(QStringLiteral("General Print"))->button->isEnabled());
    print->setEnabled(true);
    SaveGrab(w, QStringLiteral("toolbars-first-start"));
}

TEST_F(CustomizeTest, StoredValuesHideButtonsAndToolbarsAndRestoreShortcuts) {
    // The ini file says "File" where the toolbar is called "General", so "File New" hides "General
    // New". The doubled backslash puts a backslash and a letter t into the file, and those two
    // characters separate the keys of one command.
    writeIni("[Toolbar]\nFile New=0\nView=0\n[Shortcuts]\nFile Close=Ctrl+F4\\tShift+F11\\tShift+Ctrl+W\nFile Open=\n");
    MainWindow& w = startWithToolbars();
    EXPECT_FALSE(toolbars->IsToolbarVisible(QStringLiteral("General New")));
    EXPECT_TRUE(toolbars->IsToolbarVisible(QStringLiteral("General Open")));
    EXPECT_FALSE(toolbars->IsToolbarVisible(QStringLiteral("View")));
    // The stored order is kept, the first key being the primary one. "Shift+Ctrl+W" is the same
    // key as Ctrl+Shift+W, as the order of modifiers does not matter.
    EXPECT_EQ(w.action(QStringLiteral("ActionFileClose"))->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_F4), QKeySequence(Qt::SHIFT | Qt::Key_F11),
                                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W)}));
    // An empty value keeps the menu's own key.
    EXPECT_EQ(w.action(QStringLiteral("ActionFileOpen"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
}

TEST_F(CustomizeTest, ResetThenOkRestoresTheDefaultsAndWritesTheKeys) {
    // One button and one toolbar start hidden, so that the reset has something to bring back.
    writeIni("[Toolbar]\nFile New=0\nEdit=0\n");
    startWithToolbars();
    EXPECT_FALSE(toolbars->IsToolbarVisible(QStringLiteral("Edit")));
    // Called directly, without showing the window: the reset and OK below work on what FormShow
    // has set up.
    customize->FormShow();
    customize->ResetToolbarsButtonClick();
    customize->BitBtn1Click();
    EXPECT_TRUE(toolbars->IsToolbarVisible(QStringLiteral("General New")));
    EXPECT_TRUE(toolbars->IsToolbarVisible(QStringLiteral("Edit")));
    const IniFile ini = settings->read();
    EXPECT_EQ(ini.readString("Toolbar", "File New"), "1");
    // Hidden buttons are written as "0" and not left out.
    EXPECT_EQ(ini.readString("Toolbar", "File Save As"), "0");
    EXPECT_EQ(ini.readString("Toolbar", "Edit"), "1");
    EXPECT_EQ(ini.readString("Toolbar Position", "File docked"), "1");
    // Only the presence of these values is checked, as the numbers depend on the style and fonts
    // in use.
    EXPECT_TRUE(ini.valueExists("Toolbar Position", "Edit top"));
    EXPECT_TRUE(ini.valueExists("Toolbar Position", "Edit width"));
    // The file had no keys at first; OK writes the menu's own, several for one command joined by a
    // backslash and a t.
    EXPECT_EQ(ini.readString("Shortcuts", "File Close"), "Ctrl+F4\\tShift+F11");
    EXPECT_EQ(ini.readString("Shortcuts", "Toggle Bookmark 3"), "Ctrl+Shift+3");
}

// The check marks are a pending choice: the manager still shows the button after the click in the
// list and hides it only after BitBtn1Click, which also stores the "0".
TEST_F(CustomizeTest, TogglingInTheWindowAppliesOnlyWithOk) {
    startWithToolbars();
    customize->show();  // FormShow
    ASSERT_TRUE(QTest::qWaitForWindowExposed(customize.get()));
    customize->toolbarList()->setCurrentRow(0);  // General
    QListWidget* commands = customize->toolbarCommands();
    ASSERT_GT(commands->count(), 0);
    EXPECT_EQ(commands->item(0)->text(), QStringLiteral("New"));
    commands->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(toolbars->IsToolbarVisible(QStringLiteral("General New")));
    // Every toolbar is in view, and nine commands of the toolbar.
    QListWidget* list = customize->toolbarList();
    // The last row lies wholly inside the viewport, so the list needs no scrolling.
    EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->item(list->count() - 1))));
    // item(8) below is the ninth command and would be null in a shorter list.
    ASSERT_GE(commands->count(), 9);
    EXPECT_TRUE(commands->viewport()->rect().contains(commands->visualItemRect(commands->item(8))));
    SaveGrab(*customize, QStringLiteral("customize-toolbars"));
    customize->BitBtn1Click();
    EXPECT_FALSE(toolbars->IsToolbarVisible(QStringLiteral("General New")));
    EXPECT_EQ(settings->read().readString("Toolbar", "File New"), "0");
}

// OK with a qev.ini that cannot be written (a folder in its place): the user is told the file and the
// reason, and the toolbars stay as chosen.
TEST_F(CustomizeTest, OkTellsWhenTheSettingsFileCannotBeWritten) {
    startWithToolbars();
    std::vector<std::string> told;
    // Collects the message as text, so the test can read it and no message box waits for an
    // answer.
    customize->OnMessage = [&](const std::string& text) { told.push_back(text); };
    customize->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(customize.get()));
    customize->toolbarList()->setCurrentRow(0);
    customize->toolbarCommands()->item(0)->setCheckState(Qt::Unchecked);
    const std::string path = settings->path();
    // A folder in the file's place makes the write fail for every user, while removed write
    // permission would not stop a test run as root.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    customize->BitBtn1Click();
    ASSERT_EQ(told.size(), 1u);
    // rfind with position 0 looks at the start of the text only, so a result of 0 means "starts
    // with". The reason that follows depends on the system and is not compared.
    EXPECT_EQ(told[0].rfind("Your change was not saved: the settings file " + path + " could not be written.", 0), 0u)
        << told[0];
    EXPECT_FALSE(toolbars->IsToolbarVisible(QStringLiteral("General New")));
    // The failed save must not have removed or replaced what stands at the path.
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

// Assigning and removing act on the menu command at once; there is no OK between the clicks and
// the checks of its shortcuts.
TEST_F(CustomizeTest, KeysAreAssignedAndRemovedOnTheKeyboardPage) {
    MainWindow& w = startWithToolbars();
    QAction* close = w.action(QStringLiteral("ActionFileClose"));
    customize->CategoryCBSelect(customize->categories()->findText(QStringLiteral("File")));
    QListWidget* commands = customize->commandsList();
    // The exact match keeps out commands whose caption merely contains "Close".
    const QList<QListWidgetItem*> found = commands->findItems(QStringLiteral("Close"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    commands->setCurrentItem(found[0]);
    // The two keys the menu gives this command, Ctrl+F4 and Shift+F11.
    EXPECT_EQ(customize->currentKeys()->count(), 2);
    customize->hotKey()->setKeySequence(QKeySequence(Qt::CTRL | Qt::Key_W));
    EXPECT_TRUE(customize->assignButton()->isEnabled());
    customize->AssignBClick();
    EXPECT_EQ(close->shortcuts().size(), 3);
    // A new key goes to the end, so the primary key that the menu shows is unchanged.
    EXPECT_EQ(close->shortcuts().last(), QKeySequence(Qt::CTRL | Qt::Key_W));
    // The two secondary keys removed, the second one first: the primary key stays alone.
    customize->currentKeys()->setCurrentRow(2);
    customize->RemoveBClick();
    customize->currentKeys()->setCurrentRow(1);
    customize->RemoveBClick();
    EXPECT_EQ(close->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_F4)});
    // Bookmark commands are not listed.
    customize->CategoryCBSelect(customize->categories()->findText(QStringLiteral("Edit")));
    EXPECT_TRUE(commands->findItems(QStringLiteral("0"), Qt::MatchExactly).isEmpty());
    EXPECT_FALSE(commands->findItems(QStringLiteral("Undo"), Qt::MatchExactly).isEmpty());
}

// The check marks of this submenu are brought up to date when it is about to show. The test
// therefore sends aboutToShow before it reads them, and again after each change it wants to see.
TEST_F(CustomizeTest, ViewToolbarsCommandsShowAndHideTheirToolbars) {
    MainWindow& w = startWithToolbars();
    QAction* view = w.action(QStringLiteral("ActionToolbarsView"));
    QAction* project = w.action(QStringLiteral("ActionToolbarsProject"));
    ASSERT_TRUE(view && project);
    QMenu* menu = nullptr;
    // The submenu is found by its caption, with the mnemonic sign as it stands in the text.
    for (QAction* item : w.menuNamed(QStringLiteral("View"))->actions())
        if (item->menu() && item->text() == QStringLiteral("&Toolbars")) menu = item->menu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->actions().size(), 9);
    // popup() would send this signal too; sending it by hand refreshes the marks without opening a
    // menu.
    emit menu->aboutToShow();
    EXPECT_TRUE(view->isChecked());
    EXPECT_FALSE(project->isChecked());  // no Project command has an icon here: no button, no toolbar
    // The command switches the toolbar over: shown now, so this hides it, and the same call at the
    // end of the test shows it again.
    view->trigger();
    EXPECT_FALSE(toolbars->IsToolbarVisible(QStringLiteral("View")));
    emit menu->aboutToShow();
    EXPECT_FALSE(view->isChecked());
    // popup() returns at once, where exec() would hold the test until the menu is closed.
    menu->popup(w.mapToGlobal(QPoint(100, 100)));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
    SaveGrab(*menu, QStringLiteral("view-toolbars-menu"));
    menu->close();
    view->trigger();
    EXPECT_TRUE(toolbars->IsToolbarVisible(QStringLiteral("View")));
}

TEST_F(CustomizeTest, AFloatingToolbarComesBackAtItsRectangle) {
    // "File" stands for the General toolbar here as well. Only Edit has docked=0, so only its
    // rectangle is used as a screen position.
    writeIni("[Toolbar Position]\nFile docked=1\nFile left=0\nFile top=0\nFile height=26\nFile width=200\n"
             "Edit docked=0\nEdit left=310\nEdit top=220\nEdit height=30\nEdit width=260\n");
    MainWindow& w = startWithToolbars();
    QToolBar* edit = toolbars->toolbar(QStringLiteral("Edit"));
    QToolBar* general = toolbars->toolbar(QStringLiteral("General"));
    ASSERT_TRUE(edit && general);
    EXPECT_TRUE(edit->isFloating());
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->pos(), QPoint(310, 220));
    EXPECT_EQ(edit->width(), 260);
    EXPECT_FALSE(general->isFloating());
    EXPECT_TRUE(general->isVisible());
    SaveGrab(*edit, QStringLiteral("toolbar-floating"));
    SaveGrab(w, QStringLiteral("toolbars-one-floating"));
    // Saved again as it is: floating at the same place.
    IniFile ini;
    toolbars->SaveToolbars(ini);
    EXPECT_EQ(ini.readString("Toolbar Position", "Edit docked"), "0");
    EXPECT_EQ(ini.readString("Toolbar Position", "Edit left"), "310");
    EXPECT_EQ(ini.readString("Toolbar Position", "Edit top"), "220");
    EXPECT_EQ(ini.readString("Toolbar Position", "Edit width"), "260");
    EXPECT_EQ(ini.readString("Toolbar Position", "File docked"), "1");
}

// While a toolbar is suspended, hiding its buttons must not shrink it; the width follows when it
// is resumed. Every size is read after settle(), as Qt carries out layout changes later, through
// posted events.
TEST_F(CustomizeTest, ASuspendedToolbarKeepsItsSizeUntilResumed) {
    startWithToolbars();
    QToolBar* edit = toolbars->toolbar(QStringLiteral("Edit"));
    ASSERT_TRUE(edit);
    const auto settle = [] {
        // With a null receiver the pending layout requests of all objects are sent. One pass can
        // cause new requests further up the widget tree, hence the repetition.
        for (int k = 0; k < 3; ++k) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    };
    settle();
    // Taken only after the first layout is finished; otherwise a late layout could pass for a
    // change made by the suspension.
    const QSize before = edit->size();
    toolbars->SuspendToolbarAutoSize(QStringLiteral("Edit"), true);
    toolbars->SetToolbarVisible(false, QStringLiteral("Edit Undo"));
    toolbars->SetToolbarVisible(false, QStringLiteral("Edit Cut"));
    settle();
    EXPECT_EQ(edit->size(), before);
    toolbars->SuspendToolbarAutoSize(QStringLiteral("Edit"), false);
    settle();
    // Two buttons were hidden in the meantime, so the resumed toolbar has to be narrower than
    // before.
    EXPECT_LT(edit->width(), before.width());
    // Unknown names are ignored.
    toolbars->SuspendToolbarAutoSize(QStringLiteral("Nonsense"), true);
}

// Three outcomes are told apart: a command with a visible button, one with a hidden button, and
// one with no button at all, for which find() returns null.
TEST_F(CustomizeTest, CommandsOfTheDefaultTableGetIconsAndTheirMenusGetToolbars) {
    // The commands other parts of the IDE put into the Project, Compile, Debug and Help menus.
    MainWindow& w = startWithToolbars([](MainWindow& window) {
        const auto add = [&window](QMenu* menu, const char* caption) {
            // addAction does not take ownership, so the window is made the parent and deletes the
            // action.
            menu->addAction(new QAction(QLatin1String(caption), &window));
        };
        QMenu* project = window.menuNamed(QStringLiteral("Project"));
        // The ampersands mark the mnemonics and are dropped in button names: "Open &All Files"
        // becomes "Project Open All Files".
        for (const char* caption : {"&Open", "&Close Project", "Open &All Files", "&Find text in project",
                                    "Include &Dirs...", "&Print All files"})
            add(project, caption);
        QMenu* help = window.menuNamed(QStringLiteral("Help"));
        QMenu* compile =
            window.menuBar()->insertMenu(help->menuAction(), new QMenu(QStringLiteral("&Compile"), &window))->menu();
        add(compile, "&Compile");
        QMenu* debug =
            window.menuBar()->insertMenu(help->menuAction(), new QMenu(QStringLiteral("&Debug"), &window))->menu();
        for (const char* caption : {"&Enable Debugger", "&Run", "&Halt Program", "&Single Step", "Step &Over",
                                    "Run to &cursor", "R&eset", "S&napshot"})
            add(debug, caption);
        add(help, "&Index");
        add(help, "&Contents");
    });
    for (const char* name :
         {"Project", "Project Open", "Project Close Project", "Project Open All Files", "Compile", "Compile Compile",
          "Debug", "Debug Enable Debugger", "Help", "Help Index", "View Data Sheet"})
        EXPECT_TRUE(toolbars->IsToolbarVisible(QLatin1String(name))) << name;
    for (const char* name :
         {"Project Include Dirs...", "Project Print All files", "Debug Run", "Debug Snapshot", "Help Contents",
          "General Printer Setup", "Tools", "Tools Disassembler", "Tools File Compare"}) {
        // A button that exists but is off, so the user can still switch it on in the customize
        // window.
        EXPECT_NE(toolbars->find(QLatin1String(name)), nullptr) << name;
        EXPECT_FALSE(toolbars->IsToolbarVisible(QLatin1String(name))) << name;
    }
    // A command outside the icon set has no button; the menu command shows the button's icon.
    EXPECT_EQ(toolbars->find(QStringLiteral("Project Set Main Compile File")), nullptr);
    EXPECT_EQ(toolbars->find(QStringLiteral("Help About")), nullptr);
    EXPECT_FALSE(w.action(QStringLiteral("SetupPrinter1"))->icon().isNull());
    // Tools and its buttons are shown through the customize window.
    customize->FormShow();
    // The rows of the toolbar list follow ToolbarNames(), so the index serves for both. The cast
    // is there because indexOf can return a wider type than the row functions take.
    const int tools = int(ToolbarNames().indexOf(QStringLiteral("Tools")));
    customize->toolbarList()->setCurrentRow(tools);
    // The toolbar and its buttons have separate check marks; both must be set before a button of
    // Tools counts as visible.
    customize->toolbarList()->item(tools)->setCheckState(Qt::Checked);
    QListWidget* commands = customize->toolbarCommands();
    ASSERT_EQ(commands->count(), 3);
    for (int row = 0; row < commands->count(); ++row) commands->item(row)->setCheckState(Qt::Checked);
    SaveGrab(*customize, QStringLiteral("customize-tools"));
    customize->BitBtn1Click();
    EXPECT_TRUE(toolbars->IsToolbarVisible(QStringLiteral("Tools")));
    EXPECT_TRUE(toolbars->IsToolbarVisible(QStringLiteral("Tools File Compare")));
    // Gives the window time to lay out and paint the new toolbar before the grab.
    QTest::qWait(50);
    SaveGrab(w, QStringLiteral("toolbars-every-menu"));
}

// The toolbar buttons show icons, not letters: the desktop theme's icon of a command's freedesktop
// name where the theme has it, else the bundled drawing (no bundled icon is a letter on a badge).
TEST_F(CustomizeTest, ToolbarIconsComeFromTheDesktopThemeOrTheBundledDrawings) {
    // A desktop theme with two of the freedesktop icons, in magenta.
    TempFolder themes;
    // A theme needs this index file: the folder has to be listed under Directories and described
    // in a section of its own, or its icons are not found.
    themes.writeFile("zultest/index.theme", "[Icon Theme]\nName=zultest\nDirectories=16x16/actions\n\n"
                                            "[16x16/actions]\nSize=16\nContext=Actions\nType=Fixed\n");
    // Made before the images are saved, because QImage::save creates no folders.
    themes.makeFolder("zultest/16x16/actions");
    QImage magenta(16, 16, QImage::Format_ARGB32);
    // A plain colour that the bundled drawings do not have at their centre, so one pixel is enough
    // to tell where an icon came from.
    magenta.fill(QColor(255, 0, 255));
    for (const char* name : {"document-new", "edit-copy"})
        ASSERT_TRUE(magenta.save(QString::fromStdString(themes / "zultest/16x16/actions/") + QLatin1String(name) +
                                 QStringLiteral(".png")));
    // Search paths and theme name hold for the whole process. They are kept here and put back
    // below, or later tests would get magenta icons.
    const QStringList paths = QIcon::themeSearchPaths();
    const QString theme = QIcon::themeName();
    // Both are set before the window and its toolbars are built, so the buttons find the test
    // theme when they get their icons.
    QIcon::setThemeSearchPaths({QString::fromStdString(themes.path())});
    QIcon::setThemeName(QStringLiteral("zultest"));
    MainWindow& w = startWithToolbars();
    const auto centre = [&](const char* button) {
        const ToolbarManager::Item* item = toolbars->find(QLatin1String(button));
        EXPECT_NE(item, nullptr) << button;
        // An unknown button gives an invalid colour. That would satisfy an "is not magenta" check,
        // which is why the missing item is reported on its own above.
        return item ? QColor(item->button->icon().pixmap(16, 16).toImage().pixel(8, 8)) : QColor();
    };
    EXPECT_EQ(centre("General New"), QColor(255, 0, 255));
    EXPECT_EQ(centre("Edit Copy"), QColor(255, 0, 255));
    EXPECT_NE(centre("General Save"), QColor(255, 0, 255));  // not in the theme: the bundled drawing
    EXPECT_EQ(ThemeIconName(QStringLiteral("ActionFileNew")), QStringLiteral("document-new"));
    SaveGrab(*toolbars->toolbar(QStringLiteral("General")), QStringLiteral("toolbar-general-with-theme"));
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(theme);

    // Without the theme: every button of the default toolbars shows its bundled drawing.
    customize.reset();
    toolbars.reset();
    MainWindow& plain = startWithToolbars();
    EXPECT_NE(centre("General New"), QColor(255, 0, 255));
    for (const char* bar : {"General", "Edit", "View"})
        SaveGrab(*toolbars->toolbar(QLatin1String(bar)), QStringLiteral("toolbar-") + QLatin1String(bar));
    SaveGrab(plain, QStringLiteral("toolbars-bundled-icons"));
    // The bundled set (registered with the main window's commands).
    int drawings = 0;
    // Both folders are resource paths compiled into the program, so the loop reads the bundled set
    // and not files on disk.
    for (const QString& folder : {QStringLiteral(":/icons"), QStringLiteral(":/icons/toolbar")})
        for (const QString& name : QDir(folder).entryList({QStringLiteral("*.svg")}, QDir::Files)) {
            QFile file(folder + QLatin1Char('/') + name);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
            const QByteArray svg = file.readAll();
            // An SVG is plain text, so a letter drawn as text shows up as this tag.
            EXPECT_FALSE(svg.contains("<text")) << name.toStdString() << " is a letter, not a drawing";
            // Drawn in several colours, and not just a filled square.
            const QImage image = QIcon(file.fileName()).pixmap(16, 16).toImage();
            QSet<QRgb> colours;
            int clear = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    // Fully transparent pixels are counted apart, since their colour is not seen.
                    // The rest go into a set, so a colour counts once however often it occurs.
                    if (qAlpha(image.pixel(x, y)) == 0)
                        ++clear;
                    else
                        colours.insert(image.pixel(x, y));
                }
            // An icon that cannot be drawn gives an empty image, with no colours and no clear
            // pixels, and fails both checks.
            EXPECT_GE(colours.size(), 3) << name.toStdString();
            EXPECT_GT(clear, 0) << name.toStdString();
            ++drawings;
        }
    // Without this an empty or unregistered resource folder would pass, since the loops above
    // would have nothing to check.
    EXPECT_GE(drawings, 50);

    (void)w;
}

}  // namespace
}  // namespace zul::testing
