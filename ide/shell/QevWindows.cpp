#include "QevWindows.h"

#include "AboutBox.h"
#include "CompileDriver.h"
#include "CustomizeWindow.h"
#include "EditorPropertiesDialog.h"
#include "MainWindow.h"
#include "SettingsFile.h"
#include "StandInWindow.h"
#include "ToolbarManager.h"
#include "TraceLog.h"

namespace zul {

namespace {

std::unique_ptr<QDialog> standIn(const char* caption, const char* name, QWidget* parent) {
    return std::make_unique<StandInWindow>(QLatin1String(caption), QLatin1String(name), parent);
}

}  // namespace

QevWindows::QevWindows(const ShellEnvironment& environment, CompileDriver& compileDriver, const QString& ideVersion,
                       const QevCommandLine& commandLine)
    : printLines_(commandLine.printLines) {
    main_ = std::make_unique<MainWindow>(environment);
    QWidget* owner = main_.get();
    debugSnapshot_ = standIn("Snapshot", "fqevdbgsnap", owner);
    editHint_ = standIn("", "FormEditHint", owner);
    fileFormats_ = standIn("File Formats", "preferences", owner);
    TraceLine("F");
    compileStatus_ = standIn("Compiling", "fqevcomp", owner);
    TraceLine("G");
    // The About box asks every compiler of the table for its version, quietly: the ones not installed
    // read "DLL Error" without a message at every start.
    about_ = std::make_unique<AboutBox>(ideVersion, [&compileDriver](const std::string& base) {
        return compileDriver.getCompilerDllVersion(base, false);
    }, owner);
    TraceLine("H");
    wizard_ = standIn("PIC Wizard", "fqevwizard", owner);
    TraceLine("J");
    sxWizard_ = standIn("SX Wizard", "fqevsxwiz", owner);
    TraceLine("Q");
    findInFiles_ = standIn("Find", "fqevfif", owner);
    TraceLine("R");
    globalDefines_ = standIn("Global Defines", "fqevdef", owner);
    TraceLine("U");
    programmerOptions_ = standIn("Programmer Options", "fqevprgm", owner);
    TraceLine("W");
    toolbars_ = std::make_unique<ToolbarManager>(*main_);
    customize_ = std::make_unique<CustomizeWindow>(*toolbars_, *environment.settings, owner);
    ShellHooks& hooks = main_->hooks();
    SettingsFile* settings = environment.settings;
    hooks.buildToolbars = [this, settings] { toolbars_->BuildToolbars(settings->read()); };
    hooks.saveToolbars = [this](IniFile& ini) { toolbars_->SaveToolbars(ini); };
    hooks.setToolbarGroupEnabled = [this](int group, bool enabled) { toolbars_->SetToolbarGroupEnabled(group, enabled); };
    hooks.showCustomize = [this] { customize_->exec(); };
    TraceLine("X");
    editorProperties_ = std::make_unique<EditorPropertiesDialog>(*environment.settings, owner);
    editorProperties_->setObjectName(QStringLiteral("FrmEditorProperties"));

    main_->setCommandLineFile(QString::fromStdString(commandLine.file));
    main_->setAboutBox(about_.get());
    main_->setEditorProperties(editorProperties_.get());
    main_->printSetup().printLinesOverride = printLines_.value_or(0);
}

QevWindows::~QevWindows() {
    // The other windows go before the main window that owns them as their parent.
    editorProperties_.reset();
    customize_.reset();
    programmerOptions_.reset();
    globalDefines_.reset();
    findInFiles_.reset();
    sxWizard_.reset();
    wizard_.reset();
    about_.reset();
    compileStatus_.reset();
    fileFormats_.reset();
    editHint_.reset();
    debugSnapshot_.reset();
    main_.reset();
}

}  // namespace zul
