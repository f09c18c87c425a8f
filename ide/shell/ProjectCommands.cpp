/*
 * Adds the project commands to the main window's menus and carries them out on its state and
 * notebook. Opening a project checks the file, closes the pages, picks the compiler and then opens
 * the main file. Closing, opening all and printing all start from the file list in the project's
 * .sym file and stop with a message when it gives none. The wizards and the manual dialog write a
 * new project to disk first; only then are the open pages closed and the new source opened. The
 * default include list sits in the main window's state, where these commands read and replace it.
 */
#include "ProjectCommands.h"

#include "DeviceDatabase.h"
#include "DeviceList.h"
#include "EditorPropertiesDialog.h"
#include "FileDialogs.h"
#include "HexText.h"
#include "IniFile.h"
#include "MainWindow.h"
#include "Messages.h"
#include "OpenPolicy.h"
#include "PrintFileDialog.h"
#include "ProjectDialogs.h"
#include "ProjectFiles.h"
#include "QevNotebook.h"
#include "SxWizardDialog.h"
#include "WizardDialog.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>

#include <algorithm>

namespace zul {

namespace {

const char kNotCompiled[] = "Project must be compiled first.";

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Pauses the notebook's repainting; on the way out (also after an error) the notebook is hidden and
// shown once and repaints again.
class PausedNotebook {
public:
    // Updates are switched off here and on again in the destructor whatever they were before, so
    // two of these must not be nested on one notebook: the inner one would end the pause early.
    explicit PausedNotebook(QevNotebook* notebook) : notebook_(notebook) { notebook_->setUpdatesEnabled(false); }
    ~PausedNotebook() {
        // Visibility is read before hide(), so a notebook that was not on screen stays hidden.
        const bool shown = notebook_->isVisible();
        notebook_->hide();
        if (shown) notebook_->show();
        notebook_->setUpdatesEnabled(true);
    }

private:
    QevNotebook* notebook_;
};

}  // namespace

// The hooks and most handlers capture this while their connections belong to the main window, so
// this object must live as long as the window can still trigger them.
ProjectCommands::ProjectCommands(MainWindow& main, MessagePresenter& presenter, FileDialogs& dialogs,
                                 std::string compilerFolder, std::string deviceDatabase)
    : main_(main),
      presenter_(presenter),
      dialogs_(dialogs),
      compilerFolder_(std::move(compilerFolder)),
      deviceDatabase_(std::move(deviceDatabase)) {
    main.hooks().openProject = [this](const QString& file) { return OpenProject(file); };
    main.hooks().expandMcpTemplate = [this](const std::string& base) { ExpandMcpTemplate(base); };
    // An action is registered with the main window even when its menu is missing; it then just has
    // no menu entry.
    const auto add = [&main](QMenu* menu, const char* name, const QString& caption, auto handler) {
        auto* action = new QAction(caption, &main);
        action->setObjectName(QLatin1String(name));
        QObject::connect(action, &QAction::triggered, &main, handler);
        main.registerAction(action);
        if (menu) menu->addAction(action);
    };
    QMenu* project = main.menuNamed(QStringLiteral("Project"));
    // Taken before anything is inserted, so New and then Open both land ahead of the old first
    // entry: New, Open, the old entries. In an empty menu this is null, and Qt then appends
    // instead.
    QAction* first = project && !project->actions().isEmpty() ? project->actions().first() : nullptr;
    QMenu* create = new QMenu(QStringLiteral("&New"), project);
    create->setObjectName(QStringLiteral("New2"));
    add(create, "PicWizard1", QStringLiteral("PIC Wizard"), [this] { PicWizard1Click(); });
    create->actions().last()->setStatusTip(QStringLiteral("PIC Project Wizard"));
    add(create, "sxwizardaction", QStringLiteral("SX Wizard"), [this] { SXWizard1Click(); });
    create->actions().last()->setStatusTip(QStringLiteral("SX Project Wizard"));
    // Stays hidden until setSxWizard is given a wizard that has parts.
    create->actions().last()->setVisible(false);
    add(create, "Manual1", QStringLiteral("Manual Create"), [this] { Manual1Click(); });
    if (project) {
        project->insertMenu(first, create);
        auto* open = new QAction(QStringLiteral("&Open"), &main);
        open->setObjectName(QStringLiteral("Open2"));
        connect(open, &QAction::triggered, this, &ProjectCommands::Open2Click);
        main.registerAction(open);
        project->insertAction(first, open);
        project->addSeparator();
    }
    add(project, "closeproject1", QStringLiteral("&Close Project"), [this] { closeproject1Click(); });
    add(project, "OpenAllfiles1", QStringLiteral("Open &All Files"), [this] { OpenAllfiles1Click(); });
    add(project, "PrintAllfiles1", QStringLiteral("&Print All files"), [this] { PrintAllfiles1Click(); });
    add(project, "ActionProjectIncludeDirs", QStringLiteral("&Include Dirs..."), [this] { IncludeDirs2Click(); });
    add(main.menuNamed(QStringLiteral("Options")), "IncludeDirs1", QStringLiteral("I&nclude Dirs..."),
        [this] { IncludeDirs1Click(); });
}

void ProjectCommands::PicWizard1Click() {
    if (!wizard_) return;
    const auto showError = [this](const std::string& error) {
        presenter_.show(error, "Error", MessageKind::Error, ButtonSet::Ok);
    };
    // Stays empty when the wizard is called off or the part database throws, so one test below
    // covers both cases.
    std::optional<WizardResult> created;
    try {
        created = RunProjectWizard(wizard_->dialog(), wizard_->model(), dialogs_, main_.state().mainFolder(),
                                   compilerFolder_, main_.state().includeList, showError);
    } catch (const DeviceDatabaseError& e) {
        showError(e.what());
    }
    // A save question called off keeps the open pages; the new project stays on disk, not opened.
    if (!created || !main_.CloseAll1Click()) return;
    main_.doopenfile(Q(created->source), 'R');
}

void ProjectCommands::setSxWizard(SxProjectWizard* wizard) {
    sxWizard_ = wizard;
    // The action is found by the object name the constructor gave it; renaming it in one place
    // only would leave the entry hidden. A null wizard hides the entry again.
    if (QAction* action = main_.findChild<QAction*>(QStringLiteral("sxwizardaction")))
        action->setVisible(wizard && wizard->hasParts());
}

void ProjectCommands::SXWizard1Click() {
    if (!sxWizard_) return;
    const auto showError = [this](const std::string& error) {
        presenter_.show(error, "Error", MessageKind::Error, ButtonSet::Ok);
    };
    std::optional<WizardResult> created;
    try {
        created = RunSxProjectWizard(sxWizard_->dialog(), sxWizard_->model(), dialogs_, main_.state().mainFolder(),
                                     showError);
    } catch (const DeviceDatabaseError& e) {
        showError(e.what());
    }
    // A save question called off keeps the open pages; the new project stays on disk, not opened.
    if (!created || !main_.CloseAll1Click()) return;
    main_.doopenfile(Q(created->source), 'R');
}

QString ProjectCommands::GetMainFileBase() const { return Q(main_.state().basePath()); }

// The order matters: the checks that can refuse come first, then the pages are closed, and only
// after that are the recent projects, the compiler and the main file changed.
int ProjectCommands::OpenProject(const QString& projectFile) {
    const std::string project = projectFile.toStdString();
    // A file that cannot be opened as a project is refused before any page is closed.
    if (const std::string problem = ProjectOpenProblem(project); !problem.empty()) {
        presenter_.show(problem, "Error", MessageKind::Error, ButtonSet::Ok);
        return -1;
    }
    // The open pages are closed first: a save question called off leaves the pages, the compiler and the
    // recent projects as they were.
    if (!main_.CloseAll1Click()) return -1;
    main_.AddRecentProject(projectFile);
    const QString mainFile = Q(ProjectMainFile(project));
    IniFile ini(project);
    ini.load();
    // The compiler is recognised from the project's OptionString. When none is recognised, the box
    // keeps its present choice.
    if (const std::string compiler = CompilerForOptionString(ini.readString("Target Data", "OptionString"));
        !compiler.empty()) {
        // The row in kCompilerTable is used as the row in the box, so both must list the compilers
        // in the same order. The count test guards against a box with fewer rows than the table.
        for (size_t i = 0; i < kCompilerTable.size(); ++i)
            if (compiler == kCompilerTable[i].baseName && int(i) < main_.compilerBox()->count())
                main_.compilerBox()->setCurrentIndex(int(i));
    }
    const int index = main_.doopenfile(mainFile, 'R');
    if (index < 0) return -1;
    // The main file is set before the list of open files is loaded, since that call takes no
    // project name and has to go by the window's state.
    main_.SetMainFile(mainFile);
    main_.LoadOpenFileList();
    // The page is looked up again instead of reusing index: loading the other files may insert
    // pages before it, as sorted tabs do, and shift its position.
    const int page = main_.FindPageByFile(mainFile);
    main_.notebook()->setCurrentIndex(page);
    return page;
}

void ProjectCommands::Open2Click() {
    if (const auto choice = dialogs_.askOpenFile(kOpenDialogFilter, kOpenProject, main_.state().mainFolder()))
        OpenProject(Q(choice->path));
}

// Needs a main file and a readable symbol file beside it: for a base path of C:/p/main it reads
// C:/p/main.sym. Either one missing ends in the same message, so callers only return on an empty
// result and show nothing themselves.
std::optional<std::vector<std::string>> ProjectCommands::projectFileList() {
    std::optional<std::vector<std::string>> files;
    if (main_.state().hasMainFile()) files = ReadProjectFileList(main_.state().basePath() + ".sym");
    if (!files) presenter_.show(kNotCompiled, "Error", MessageKind::Error, ButtonSet::Ok);
    return files;
}

void ProjectCommands::closeproject1Click() {
    const auto files = projectFileList();
    if (!files) return;
    QevNotebook* notebook = main_.notebook();
    // The active page is remembered by file name, because its index changes as other pages are
    // closed.
    const QString active = notebook->count() > 0 ? notebook->ActiveFileName() : QString();
    PausedNotebook paused(notebook);
    // Widgets are gathered instead of indexes, since closing one page shifts the indexes after it.
    // The search below keeps a page from being listed twice when two names in the symbol file lead
    // to it.
    std::vector<QWidget*> pages;
    for (const std::string& name : *files)
        if (const int page = main_.FindPageByFile(Q(name)); page >= 0) {
            if (std::find(pages.begin(), pages.end(), notebook->widget(page)) == pages.end())
                pages.push_back(notebook->widget(page));
        }
    // A save question called off keeps every page of the project, and the project file as it was.
    if (!main_.closePages(pages, [this] { main_.SaveOpenFileList(); })) return;
    // The page that was active is chosen again if it is still open; when it belonged to the
    // project it is gone, and the notebook's own choice stands.
    if (const int page = active.isEmpty() ? -1 : main_.FindPageByFile(active); page >= 0)
        notebook->setCurrentIndex(page);
}

void ProjectCommands::OpenAllfiles1Click() {
    const auto files = projectFileList();
    if (!files) return;
    QevNotebook* notebook = main_.notebook();
    const QString active = notebook->count() > 0 ? notebook->ActiveFileName() : QString();
    {
        // The inner block ends the pause before the earlier page is chosen again, so that change
        // is made on a notebook that repaints.
        PausedNotebook paused(notebook);
        for (const std::string& name : *files) main_.OpenFileByType(Q(name), false);
    }
    if (const int page = active.isEmpty() ? -1 : main_.FindPageByFile(active); page >= 0)
        notebook->setCurrentIndex(page);
}

void ProjectCommands::PrintAllfiles1Click() {
    const auto files = projectFileList();
    if (!files) return;
    // Printing is given file names, not pages, so edits are saved before the list is handed on.
    main_.SaveAll1Click();
    QStringList list;
    for (const std::string& name : *files) list << Q(name);
    PrintFileList(main_.printEnvironment(), list, main_.editorOptions().tabSize, &main_);
}

void ProjectCommands::IncludeDirs1Click() {
    bool assign = true;
    // A reference into the main window's state: Save in the dialog changes the default list at
    // once, whether or not the project gets it too.
    std::string& list = main_.state().includeList;
    if (!EditIncludeDirList(list, QStringLiteral("Assign new list to current project"), assign, &main_)) return;
    const std::string project = main_.state().projectFilePath();
    // The list goes to the project file only with a page open, a main file set, the project file
    // on disk and the box left ticked.
    if (main_.notebook()->count() > 0 && main_.state().hasMainFile() && FileExists(project) && assign) {
        std::string error;
        if (!WriteProjectIncludeList(project, list, &error))
            presenter_.show(error, "Error", MessageKind::Error, ButtonSet::Ok);
    }
}

void ProjectCommands::IncludeDirs2Click() {
    const MainState& state = main_.state();
    if (state.hasMainFile() && FileExists(state.projectFilePath())) {
        // Changes only on Save, so a cancelled dialog cannot replace the default list below.
        bool makeDefault = false;
        std::string error;
        const std::string list = EditProjectIncludeDirs(state.projectFilePath(),
                                                        QStringLiteral("Make this list the default for new projects"),
                                                        makeDefault, &main_, &error);
        if (!error.empty()) presenter_.show(error, "Error", MessageKind::Error, ButtonSet::Ok);
        if (makeDefault) main_.state().includeList = list;
        return;
    }
    // With no project file to edit, the command offers to create one for the current main file
    // instead.
    CreateProjectManually(state.mainFilePath(), state.includeList);
}

void ProjectCommands::Manual1Click() {
    const MainState& state = main_.state();
    const std::string created =
        CreateProjectManually(state.hasMainFile() ? state.mainFilePath() : std::string(), state.includeList);
    // The new project is already on disk here; calling off the save question only leaves it
    // unopened.
    if (created.empty() || !main_.CloseAll1Click()) return;
    main_.doopenfile(Q(created), 'R');
}

void ProjectCommands::ExpandMcpTemplate(const std::string& base) {
    // The part is the one the project file records; its family comes from the part database.
    const MainState& state = main_.state();
    IniFile project(state.projectFilePath());
    project.load();
    const std::string processor = project.readString("PROJECT", "Processor");
    // The extension is passed without its dot, ".c" as "c"; the empty case is tested first because
    // substr(1) on an empty string throws. The processor text loses its first two characters
    // before it is read as hexadecimal, so "16C74" would be read as C74, and the result is cut to
    // 16 bits. The last value, the family, starts at 0.
    ProjectTemplateValues values{base, state.mainExtension().empty() ? std::string() : state.mainExtension().substr(1),
                                 uint16_t(HexToInt(processor.size() > 2 ? processor.substr(2) : processor)),
                                 state.includeList, 0};
    DeviceDatabase database(deviceDatabase_);
    try {
        database.ForEachDeviceRecord(
            [&values](const DEVICE_RECORD& record) {
                // The lookup goes by processor number: other records return true to go on, and the
                // first match stores its family and returns false to stop.
                if (record.get(device_field::mplabn) != values.processor) return true;
                values.family = record.family();
                return false;
            },
            0x7F);
    } catch (const std::exception&) {
        // A damaged database leaves the family unknown: the template's %O stays for the 12-bit core.
    }
    std::string error;
    if (!ExpandProjectTemplate(compilerFolder_, ProjectTemplate::Mplab, values, &error))
        presenter_.show(error, "Error", MessageKind::Error, ButtonSet::Ok);
}

// Runs in steps that can each end it: the dialog, the question about a missing main file, then the
// project file from the template. An empty result means the dialog was cancelled or the main file
// could not be written.
std::string ProjectCommands::CreateProjectManually(const std::string& given, const std::string& includeList) {
    ManualProjectDialog dialog(&main_);
    // Copied before anything else, because includeList may refer to the very list in the main
    // window's state that is replaced further down. From here on dialog.includeList is the one to
    // use.
    dialog.includeList = includeList;
    dialog.mainFile()->setText(Q(given));
    // The part names are read once and kept for later dialogs; while the list is still empty, the
    // next dialog tries again.
    if (parts_.empty()) {
        DeviceDatabase database(deviceDatabase_);
        try {
            FillDeviceList(database, parts_, 27, 0);
        } catch (const std::exception& error) {
            presenter_.show(error.what(), "Error", MessageKind::Error, ButtonSet::Ok);
        }
    }
    dialog.setParts(parts_);
    if (dialog.exec() != QDialog::Accepted) return {};
    if (dialog.makeDefault) main_.state().includeList = dialog.includeList;
    std::string mainFile = dialog.mainFile()->text().toStdString();
    if (mainFile.empty()) mainFile = "noname.c";
    const std::string part = dialog.device()->currentText().toStdString();
    // Answering No still goes on to write the project file, for a main file that does not exist
    // yet.
    if (!FileExists(mainFile) && presenter_.show(mainFile + " does not exist, Create?", "Confirm",
                                                 MessageKind::Confirmation, ButtonSet::YesNo) == MessageAnswer::Yes) {
        std::string error;
        if (!writeFileAtomically(mainFile, ManualProjectStub(part), &error)) {
            presenter_.show(error, "Error", MessageKind::Error, ButtonSet::Ok);
            return {};
        }
    }
    const MainFileName split = SplitMainFileName(mainFile);
    DeviceDatabase database(deviceDatabase_);
    DEVICE_RECORD record;
    // Processor and family stay 0 when the chosen part is not in the database.
    ProjectTemplateValues values{split.base, split.extension, 0, dialog.includeList, 0};
    if (database.FindDeviceRecord(part, record)) {
        values.processor = record.get(device_field::mplabn);
        values.family = record.family();
    }
    std::string error;
    // A failure here is shown, but the main file's name is still returned, so the caller goes on
    // with it.
    if (!ExpandProjectTemplate(compilerFolder_, ProjectTemplate::Project, values, &error))
        presenter_.show(error, "Error", MessageKind::Error, ButtonSet::Ok);
    return mainFile;
}

}  // namespace zul
