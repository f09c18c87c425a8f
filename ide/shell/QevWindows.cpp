/*
 * Builds the program's windows in one constructor, wires them together and takes them down again
 * in the destructor. Later objects receive references or raw pointers to earlier ones, so the
 * order of construction is an order of dependency. The main window calls back through its hooks,
 * which are filled with lambdas for docking, toolbars and help. Settings, presenter and services
 * come in from outside and are used by those lambdas long after the constructor ends, so they must
 * outlive this object.
 */
#include "QevWindows.h"

#include "AboutBox.h"
#include "CompileCommand.h"
#include "CompileDriver.h"
#include "CompileStatusWindow.h"
#include "CustomizeWindow.h"
#include "DockingLib.h"
#include "EditorPropertiesDialog.h"
#include "FileFormatsDialog.h"
#include "FindInFilesDialog.h"
#include "GlobalDefinesDialog.h"
#include "Messages.h"
#include "HelpTopics.h"
#include "InstallDirs.h"
#include "MainWindow.h"
#include "MenuCommands.h"
#include "ProgrammerOptionsDialog.h"
#include "ProjectCommands.h"
#include "QtProgramLauncher.h"
#include "SettingsFile.h"
#include "SxWizardDialog.h"
#include "ToolbarManager.h"
#include "TraceLog.h"
#include "WizardDialog.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>

namespace zul {

namespace {

// An Options menu entry that shows a dialog modally.
void addOptionsEntry(MainWindow& main, const char* name, const QString& caption, QDialog& dialog) {
    // The action belongs to the main window, while the dialog is the connection's context object:
    // when the dialog is destroyed, the connection goes with it. The action is registered even if
    // there is no Options menu to show it in.
    auto* action = new QAction(caption, &main);
    action->setObjectName(QLatin1String(name));
    QObject::connect(action, &QAction::triggered, &dialog, [&dialog] { dialog.exec(); });
    main.registerAction(action);
    if (QMenu* options = main.menuNamed(QStringLiteral("Options"))) options->addAction(action);
}

}  // namespace

QevWindows::QevWindows(const ShellEnvironment& environment, const QevServices& services, const QString& ideVersion,
                       const QevCommandLine& commandLine)
    : printLines_(commandLine.printLines) {
    main_ = std::make_unique<MainWindow>(environment);
    MainWindow& main = *main_;
    // The Output window starts in a tab window of the bottom panel, the Debug window in the right panel.
    docking_ = new DockingLib(main);
    // Lambdas below capture this and other local references by reference. They bind to the object
    // referred to, not to the local name, so they stay valid after the constructor returns.
    DockingLib& docking = *docking_;
    QDockWidget* output = main.outputWindow();
    QDockWidget* debug = main.debugWindow();
    docking.manage(output);
    docking.manage(debug);
    // A window without a stored layout gets its default place. The dock sites are loaded last,
    // when both windows have been placed.
    main.hooks().loadDockLayout = [&docking, output, debug](const IniFile& ini) {
        if (!docking.LoadFormLayout(ini, output, "OutputForm")) docking.DockInNewTabWindow(output, DockingLib::kBottom);
        if (!docking.LoadFormLayout(ini, debug, "fqevdebug")) docking.DockInPanel(debug, DockingLib::kRight);
        docking.LoadDockSites(ini, "Dock Sites");
    };
    // The form and section names must match those of the load hook above, or a saved layout is not
    // found at the next start.
    main.hooks().saveDockLayout = [&docking, output, debug](IniFile& ini) {
        docking.SaveFormLayout(ini, output, "OutputForm");
        docking.SaveFormLayout(ini, debug, "fqevdebug");
        docking.SaveDockSites(ini, "Dock Sites");
    };
    main.hooks().showDockable = [&docking](QDockWidget* window) { docking.ShowDockableForm(window); };
    QWidget* owner = main_.get();
    // Kept as a member because the destructor still writes the brace style through it.
    settings_ = environment.settings;
    services.help.SetHelpFile("zulc");
    fileFormats_ = std::make_unique<FileFormatsDialog>(*environment.settings, services.associations,
                                                       *environment.presenter, owner);
    TraceLine("F");
    compileStatus_ = std::make_unique<CompileStatusWindow>(services.compileDriver.status(), *environment.settings,
                                                           &services.help, owner);
    TraceLine("G");
    // The About box asks every compiler of the table for its version, quietly: the ones not installed
    // read "DLL Error" without a message at every start.
    CompileDriver& driver = services.compileDriver;
    about_ = std::make_unique<AboutBox>(
        ideVersion, [&driver](const std::string& base) { return driver.getCompilerDllVersion(base, false); }, owner);
    TraceLine("H");
    // A device database error is shown and start-up goes on with a null wizard_, which is why
    // later uses test the pointer. The second wizard has its own try block, so one failure does
    // not keep the other from being attempted.
    try {
        wizard_ = std::make_unique<ProjectWizard>(environment.deviceDatabase,
                                                  ReadSameLineBraces(environment.settings->read()), owner);
    } catch (const DeviceDatabaseError& e) {
        environment.presenter->show(e.what(), "Error", MessageKind::Error, ButtonSet::Ok);
    }
    TraceLine("J");
    try {
        sxWizard_ = std::make_unique<SxProjectWizard>(environment.deviceDatabase, owner);
    } catch (const DeviceDatabaseError& e) {
        environment.presenter->show(e.what(), "Error", MessageKind::Error, ButtonSet::Ok);
    }
    TraceLine("Q");
    projects_ = std::make_unique<ProjectCommands>(main, *environment.presenter, *environment.dialogs,
                                                  environment.installDir + "mivc/", environment.deviceDatabase);
    // Either pointer may be null here. ProjectCommands gets plain pointers while this class keeps
    // the ownership, so it is destroyed before the wizards.
    projects_->setWizard(wizard_.get());
    projects_->setSxWizard(sxWizard_.get());
    // showHelpTopic is assigned only further down, so the lambda looks the hook up at the moment
    // help is asked for instead of copying it now, when it would miss that assignment.
    if (sxWizard_)
        sxWizard_->dialog().setHelp([&main](const QString& topic) {
            if (main.hooks().showHelpTopic) main.hooks().showHelpTopic(topic);
        });
    if (wizard_)
        wizard_->dialog().setHelp([&main](const QString& topic) {
            if (main.hooks().showHelpTopic) main.hooks().showHelpTopic(topic);
        });
    findInFiles_ = std::make_unique<FindInFilesDialog>(main, *projects_, *environment.presenter);
    TraceLine("R");
    // The main folder is passed as a function, so it is read from the main window's state when
    // needed and not frozen at start-up.
    globalDefines_ = std::make_unique<GlobalDefinesDialog>(
        *environment.settings, *environment.dialogs, *environment.presenter,
        [&main] { return main.state().mainFolder(); }, owner);
    TraceLine("U");
    launcher_ = std::make_unique<QtProgramLauncher>();
    ExternalToolContext tools;
    tools.presenter = environment.presenter;
    // A launcher supplied by the caller wins over the one made here. The same choice is passed on
    // to the menu commands below, so tools and menus start programs the same way.
    ProgramLauncher& launcher = services.launcher ? *services.launcher : *launcher_;
    tools.launcher = &launcher;
    tools.settings = environment.settings;
    tools.cmdCompilerDir = GetCmdCompilerDir();
    tools.settingsDir = processInstallDirs().userSettingsDir();
    programmerOptions_ = std::make_unique<ProgrammerOptionsDialog>(tools, GetIcdDir(), owner);
    TraceLine("W");
    toolbars_ = std::make_unique<ToolbarManager>(*main_);
    customize_ = std::make_unique<CustomizeWindow>(*toolbars_, *environment.settings, owner);
    // The presenter pointer is captured by value because the callback stays in use after the
    // environment parameter is gone.
    customize_->OnMessage = [presenter = environment.presenter](const std::string& text) {
        ShowErrorMessage(*presenter, text);
    };
    ShellHooks& hooks = main_->hooks();
    SettingsFile* settings = environment.settings;
    // The settings are read afresh on each call, so a rebuild sees what has been saved since
    // start-up.
    hooks.buildToolbars = [this, settings] { toolbars_->BuildToolbars(settings->read()); };
    hooks.saveToolbars = [this](IniFile& ini) { toolbars_->SaveToolbars(ini); };
    hooks.setToolbarGroupEnabled = [this](int group, bool enabled) {
        toolbars_->SetToolbarGroupEnabled(group, enabled);
    };
    hooks.setToolbarVisible = [this](bool visible, const QString& name) {
        toolbars_->SetToolbarVisible(visible, name);
    };
    hooks.isToolbarVisible = [this](const QString& name) { return toolbars_->IsToolbarVisible(name); };
    hooks.showCustomize = [this] { customize_->exec(); };
    TraceLine("X");
    editorProperties_ = std::make_unique<EditorPropertiesDialog>(*environment.settings, owner);
    editorProperties_->setObjectName(QStringLiteral("FrmEditorProperties"));

    FileFormatsDialog& formats = *fileFormats_;
    GlobalDefinesDialog& defines = *globalDefines_;
    // Formats and defines are handed over as functions, so a call returns what the dialogs hold at
    // that time, including edits made after start-up.
    compileCommand_ = std::make_unique<CompileCommand>(
        main, driver, *environment.debugger, *environment.presenter, environment.installDir,
        CompileSettings{[&formats] { return formats.formats(); }, [&defines] { return defines.GetGlobalDefines(); }});
    addOptionsEntry(main, "fileformatsaction", QStringLiteral("&File Formats"), formats);
    addOptionsEntry(main, "GlobalDefines1", QStringLiteral("&Global Defines..."), defines);
    HelpTopics& help = services.help;
    main.hooks().showHelpTopic = [&help](const QString& word) { help.ShowHelpTopic(word.toStdString()); };
    main.hooks().showMessageHelp = [&help](int number) { help.ShowMessageHelp(number); };
    menus_ = std::make_unique<MenuCommands>(
        main, MenuServices{launcher, services.openUrl, help, *environment.debugger, formats, *environment.presenter,
                           services.utilsDir.empty() ? GetUtilsDir() : services.utilsDir,
                           services.sermixDir.empty() ? GetSermixDir() : services.sermixDir});

    main_->setCommandLineFile(QString::fromStdString(commandLine.file));
    main_->setAboutBox(about_.get());
    main_->setEditorProperties(editorProperties_.get());
    main_->setProgrammerOptions(programmerOptions_.get());
    // A command line without the option passes 0 on to the print setup.
    main_->printSetup().printLinesOverride = printLines_.value_or(0);
}

// Users go before what they use: the menus and the compile command before the dialogs they refer
// to, the customize window before the toolbars, the programmer options before the launcher. If the
// main window went first, Qt would delete its child dialogs and the unique_ptrs would then delete
// them a second time.
QevWindows::~QevWindows() {
    // The other windows go before the main window that owns them as their parent.
    menus_.reset();
    compileCommand_.reset();
    editorProperties_.reset();
    customize_.reset();
    toolbars_.reset();
    programmerOptions_.reset();
    launcher_.reset();
    globalDefines_.reset();
    findInFiles_.reset();
    projects_.reset();
    sxWizard_.reset();
    if (wizard_) {
        // The brace style lives in the wizard's model, so it is copied out and written before the
        // wizard is destroyed. If the wizard could not be created, the stored setting stays
        // untouched.
        const bool sameLine = wizard_->model().sameLineBraces;
        settings_->update([sameLine](IniFile& ini) { WriteSameLineBraces(ini, sameLine); });
    }
    wizard_.reset();
    about_.reset();
    compileStatus_.reset();
    fileFormats_.reset();
    main_.reset();
}

}  // namespace zul
