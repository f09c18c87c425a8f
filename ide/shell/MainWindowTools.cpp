// The Tools commands of the main window: the disassembler, calibration extraction, file compare,
// the data sheets, the programmer options and the external tools, and the COD dump of View.
#include "MainWindow.h"

#include "CalibrationDialog.h"
#include "CodDump.h"
#include "CompareFilesDialog.h"
#include "DataSheetDialog.h"
#include "DisassemblerDialog.h"
#include "KeywordReviewDialog.h"
#include "Messages.h"
#include "ProgrammerOptionsDialog.h"
#include "QevNotebook.h"
#include "SyntaxEditor.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace zul {

void MainWindow::createToolActions() {
    // Takes a member function pointer as handler and ties the connection to this window, so it
    // ends when the window is destroyed.
    const auto on = [this](QAction* a, auto handler) { connect(a, &QAction::triggered, this, handler); };
    on(newAction("Disassembler1", QStringLiteral("D&isassembler")), &MainWindow::Disassembler1Click);
    on(newAction("ExtractConfigData1", QStringLiteral("E&xtract Cal Data")), &MainWindow::ExtractConfigData1Click);
    on(newAction("FileCompare1", QStringLiteral("&File Compare")), &MainWindow::FileCompare1Click);
    on(newAction("DataSheet1", QStringLiteral("&Data Sheet")), &MainWindow::DataSheet1Click);
    on(newAction("ValidFuses1", QStringLiteral("Valid &Fuses")), &MainWindow::ValidFuses1Click);
    on(newAction("ValidInterrupts1", QStringLiteral("Valid &Interrupts")), &MainWindow::ValidInterrupts1Click);
    on(newAction("PrgmerOptions1", QStringLiteral("De&bugger/Programer...")), &MainWindow::PrgmerOptions1Click);
    // The five external tools; their captions and visibility come from the programmer options.
    const char* const captions[kExternalToolCount] = {"Program Chip2", "Tool1", "Tool2", "Tool3", "&Program Chip"};
    // The tool number links three things: the action name, the caption in the array above and the
    // argument of RunTool. The handler captures it by value because the loop variable is gone by
    // the time the action is triggered.
    for (int tool = 0; tool < kExternalToolCount; ++tool) {
        QAction* a = newAction(ExternalToolActionName(tool), QLatin1String(captions[tool]));
        // Stays hidden until applyToolActions() receives a state that shows it.
        a->setVisible(false);
        connect(a, &QAction::triggered, this, [this, tool] { RunTool(tool); });
    }
    // The hooks let code that knows just the hook table reach these commands. They hold this
    // window's pointer, so they must not be called after it is gone.
    hooks_.dumpCodFile = [this](const QString& cod, const QString& listing, const QString& dump) {
        return dumpCodFile(cod, listing, dump);
    };
    hooks_.showDataSheet = [this] { DataSheet1Click(); };
}

// The dialog is stored as a plain pointer and has to stay alive while tools can be run. The signal
// is connected before RefreshToolActions(), so that a change reported during the refresh already
// reaches applyToolActions().
void MainWindow::setProgrammerOptions(ProgrammerOptionsDialog* dialog) {
    programmerOptions_ = dialog;
    connect(dialog, &ProgrammerOptionsDialog::actionsChanged, this, &MainWindow::applyToolActions);
    // The hook is looked up when the template is needed, not now, so it may be set after this
    // call; while it is unset the request does nothing.
    dialog->context().expandMcpTemplate = [this](const std::string& projectBase) {
        if (hooks_.expandMcpTemplate) hooks_.expandMcpTemplate(projectBase);
    };
    dialog->RefreshToolActions();
}

// The position in the array is the tool number, the same one that createToolActions() used for the
// action names.
void MainWindow::applyToolActions(const std::array<ToolActionState, kExternalToolCount>& states) {
    for (int tool = 0; tool < kExternalToolCount; ++tool) {
        QAction* a = action(QLatin1String(ExternalToolActionName(tool)));
        const ToolActionState& state = states[size_t(tool)];
        a->setVisible(state.visible);
        // A hidden tool keeps its old caption, image and hints, since nobody sees them.
        if (!state.visible) continue;
        a->setText(QString::fromStdString(state.caption));
        a->setProperty("imageIndex", state.imageIndex);
        // An empty hint leaves the tool tip and the status tip as they are.
        if (!state.hint.empty()) {
            a->setToolTip(QString::fromStdString(state.hint));
            a->setStatusTip(QString::fromStdString(state.hint));
        }
    }
}

// Shows the error itself, so a caller needs just the result to decide whether to go on. Note the
// order of arguments: DumpCodFile takes the dump before the listing, this method the listing
// before the dump.
bool MainWindow::dumpCodFile(const QString& codFile, const QString& listingFile, const QString& dumpFile) {
    std::string error;
    if (DumpCodFile(codFile.toStdString(), dumpFile.toStdString(), listingFile.toStdString(), &error)) return true;
    ShowErrorMessage(*env_.presenter, error);
    return false;
}

void MainWindow::Disassembler1Click() {
    const QString listing = ShowDisassemblerDialog(this, *env_.presenter, hooks_.showHelpTopic);
    // An empty name means that the dialog left no listing to open; the calibration command below
    // follows the same rule.
    if (!listing.isEmpty()) doopenfile(listing, 'T');
}

void MainWindow::ExtractConfigData1Click() {
    const QString include = ShowCalibrationExtractDialog(this, *env_.presenter);
    if (!include.isEmpty()) doopenfile(include, 'T');
}

// Creates the folder on first use and returns the same path from then on. On failure it reports
// the error and returns an empty string, which callers must check before they build a path from
// it.
QString MainWindow::scratchFolder() {
    if (!scratch_) {
        // Qt replaces the XXXXXX with random characters, so two running instances get different
        // folders. The folder is removed with its contents when scratch_ is destroyed.
        scratch_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/qev-XXXXXX"));
        if (!scratch_->isValid()) {
            showError("Cannot create a temporary folder in " + QDir::tempPath().toStdString() + ": " +
                      scratch_->errorString().toStdString());
            // Dropping the invalid object makes the next call try again instead of returning the
            // path of a folder that does not exist.
            scratch_.reset();
            return {};
        }
    }
    return scratch_->path();
}

void MainWindow::FileCompare1Click() {
    const QString folder = scratchFolder();
    if (folder.isEmpty()) return;
    CompareFilesDialog dialog(*env_.presenter, folder, this);
    if (dialog.exec() != QDialog::Accepted) return;
    const QString output = dialog.outputFile();
    // An earlier comparison may still have its page open on this output file. That page is read
    // again, so a second page for the same file is avoided.
    if (const int open = FindPageByFile(output); open >= 0)
        reloadPage(open, output);
    else
        doopenfile(output, 'D');
}

// Brings the page to the front and reads the file into its editor again. A page without an editor
// is selected but not reread. The index must be that of an existing page.
void MainWindow::reloadPage(int index, const QString& path) {
    notebook_->setCurrentIndex(index);
    if (SyntaxEditor* editor = notebook_->EditorAt(index)) {
        QString error;
        if (!editor->LoadFile(path, &error))
            showError("Cannot open " + path.toStdString() + ": " + error.toStdString());
        notebook_->RefreshFileAge(index);
    }
}

void MainWindow::DataSheet1Click() {
    DataSheetEnvironment environment;
    environment.settings = env_.settings;
    environment.presenter = env_.presenter;
    environment.installDir = env_.installDir;
    environment.deviceDatabase = env_.deviceDatabase;
    // The action may be missing as well as hidden; both count as having no SX support.
    // showKeywordReview() applies the same test.
    const QAction* sx = action(QStringLiteral("sxwizardaction"));
    environment.withSx = sx && sx->isVisible();
    // Without a main file the dialog gets an empty project path.
    ShowDataSheetDialog(this, environment, state_.hasMainFile() ? state_.projectFilePath() : std::string());
}

void MainWindow::ValidFuses1Click() { showKeywordReview(KeywordReview::Fuses); }

void MainWindow::ValidInterrupts1Click() { showKeywordReview(KeywordReview::Interrupts); }

// Both keyword lists share this path and differ in the kind alone, so a change to the environment
// applies to fuses and interrupts alike.
void MainWindow::showKeywordReview(KeywordReview kind) {
    const QAction* sx = action(QStringLiteral("sxwizardaction"));
    const KeywordReviewEnvironment environment{env_.presenter, env_.deviceDatabase, env_.installDir + "mivc/",
                                               sx && sx->isVisible()};
    ShowKeywordReview(this, kind, environment, state_.hasMainFile() ? state_.projectFilePath() : std::string());
}

void MainWindow::PrgmerOptions1Click() {
    if (programmerOptions_) programmerOptions_->EditProgrammerOptions();
}

void MainWindow::RunTool(int tool) {
    // Leaving here, before any page is saved or the window minimised, keeps the command free of
    // side effects when there is no options dialog to run the tool.
    if (!programmerOptions_) return;
    // A user tool works on the files as the editors show them: changed pages are saved first and stay
    // open; what the tool writes is offered for reloading when the IDE is active again.
    // The IDE steps aside while a user tool starts and comes back maximised.
    const bool userTool = tool >= 1 && tool <= 3;
    // Tools 0 and 4, the two Program Chip entries, skip this block: they neither save the pages
    // nor minimise the window.
    if (userTool) {
        SaveAll1Click();
        showMinimized();
        // Lets the window system carry out the minimising now, before the call below starts the
        // tool and may hold up the event loop.
        QCoreApplication::processEvents();
    }
    // Both names stay empty when no page is open or there is no main file. Otherwise a base path
    // of /work/blink gives /work/blink.hex, or another extension if the hook supplies one.
    std::string hexFile, projectBase;
    if (notebook_->count() > 0 && state_.hasMainFile()) {
        projectBase = state_.basePath();
        hexFile = projectBase + "." + (hooks_.objectExtension ? hooks_.objectExtension() : std::string("hex"));
    }
    programmerOptions_->RunExternalTool(tool, hexFile, projectBase);
    if (userTool) showMaximized();
}

}  // namespace zul
