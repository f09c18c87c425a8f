#include "CompileCommand.h"

#include "CompileDriver.h"
#include "CompileSteps.h"
#include "DebuggerFrontEnd.h"
#include "ErrorList.h"
#include "FileViewer.h"
#include "IniFile.h"
#include "MainStatusBar.h"
#include "MainWindow.h"
#include "Messages.h"
#include "OpenPolicy.h"
#include "OutputLines.h"
#include "OutputWindow.h"
#include "QevNotebook.h"
#include "SyntaxEditor.h"
#include "TextFileLines.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace zul {

namespace {

// Rereads the file of a page that was released during the compile; a file that is gone leaves the page.
void reopen(QevNotebook& notebook, QWidget* page) {
    const int index = notebook.indexOf(page);
    if (index < 0) return;
    if (SyntaxEditor* editor = notebook.EditorAt(index)) {
        const TextPosition caret = editor->caretPosition();
        if (!FileExists(editor->fileName().toStdString()) || !editor->LoadFile(editor->fileName())) return;
        editor->setCaretPosition(caret);
    } else if (FileViewer* viewer = notebook.ViewerAt(index)) {
        if (!FileExists(viewer->fileName().toStdString()) || !viewer->Open(viewer->fileName())) return;
    }
    notebook.RefreshFileAge(index);
}

}  // namespace

CompileCommand::CompileCommand(MainWindow& main, CompileDriver& driver, DebuggerFrontEnd& debugger,
                               MessagePresenter& presenter, std::string compilerDir, CompileSettings settings)
    : main_(main),
      driver_(driver),
      debugger_(debugger),
      presenter_(presenter),
      compilerDir_(std::move(compilerDir)),
      settings_(std::move(settings)) {
    action_ = new QAction(QStringLiteral("&Compile"), &main);
    action_->setObjectName(QStringLiteral("ActionCompile"));
    action_->setShortcut(QKeySequence(Qt::Key_F9));
    action_->setStatusTip(QStringLiteral("Compile the main file"));
    connect(action_, &QAction::triggered, this, &CompileCommand::Compile1Click);
    main.registerAction(action_);
    main.addAction(action_);
    auto* menu = new QMenu(QStringLiteral("&Compile"), &main);
    menu->addAction(action_);
    QMenu* help = main.menuNamed(QStringLiteral("Help"));
    main.menuBar()->insertMenu(help ? help->menuAction() : nullptr, menu);
    main.hooks().compile = [this] { Compile1Click(); };
}

CompileCommand::~CompileCommand() { main_.hooks().compile = nullptr; }

void CompileCommand::Compile1Click() {
    if (running_) return;
    running_ = true;
    action_->setEnabled(false);
    run();
    action_->setEnabled(true);
    running_ = false;
}

void CompileCommand::run() {
    MainState& state = main_.state();
    if (!state.hasMainFile()) return;
    main_.SaveAll1Click();
    const std::string base = state.basePath();
    const FileFormats formats = settings_.formats();
    QevNotebook& notebook = *main_.notebook();

    // The pages of the previous outputs are read again after the compile; a scratch page is closed.
    std::vector<QPointer<QWidget>> released;
    for (const std::string& output : ReleasedOutputs(base, formats.get_object_ext(), formats.get_list_ext()))
        for (int i = 0; i < notebook.count(); ++i)
            if (equalsNoCase(notebook.FileNameAt(i).toStdString(), output)) released.emplace_back(notebook.widget(i));
    for (int i = notebook.count() - 1; i >= 0; --i)
        if (SameFile(notebook.FileNameAt(i).toStdString(), base + ".$$$")) main_.doclosefile(i);

    CompileRequest request;
    request.basePath = base;
    request.extension = state.mainExtension();
    request.includeList = state.includeList;
    request.compilerDir = compilerDir_;
    request.outputExtension = formats.get_object_ext();
    request.listingExtension = formats.get_list_ext();
    request.defines = settings_.defines();
    request.debugKind = formats.get_debug_format() & 0xFF;
    request.hexKind = formats.get_object_format() & 0xFF;
    request.listingFormat = formats.get_list_format() & 0xFF;
    request.errorFormat = formats.get_error_format();
    request.optimization = 9;
    request.optionFlags = CompileOptionWord(formats, debugger_.IsDebugging() || state.forceDebugBuild);
    request.holdFlags = formats.HoldValue();

    ErrorList& list = *main_.outputForm()->errorList();
    QComboBox& compilerBox = *main_.compilerBox();
    // F9 compiles the main file, whatever page is in front: the status bar names it while it compiles
    // (the status window's first row does too).
    MainStatusBar& statusBar = *main_.mainStatusBar();
    statusBar.showMessage(QStringLiteral("Compiling ") + QString::fromStdString(state.mainFilePath()));
    int chosen = std::clamp(compilerBox.currentIndex(), 0, int(kCompilerTable.size()) - 1);
    bool switched = false;  // the "- Try" switch happens once at most: never back, never on and on
    CompileResult result;
    std::vector<std::string> lines;
    std::string readError;
    bool errorFileRead = false;
    for (;;) {
        request.compilerName = kCompilerTable[size_t(chosen)].baseName;
        result = driver_.compileFile(request);
        state.compileStatus = result.status;
        list.ClearMessages();
        const bool ran = result.outcome == CompileOutcome::Clean || result.outcome == CompileOutcome::SourceErrors;
        if (!ran) {
            list.AddMessage(QString::fromStdString(result.failureText));
            break;
        }
        const auto read = ReadTextFileLines(result.errorFilePath, &readError);
        if (read) {
            lines = *read;
        } else if (result.outcome == CompileOutcome::SourceErrors && !result.firstErrorText.empty()) {
            // The compiler could not write its error file (a folder the user cannot write): what it
            // said is its first error, which stands for the file's lines.
            lines = {FirstErrorAsLine(result.firstErrorText, result.firstErrorFile, result.line, result.column,
                                      result.lastColumn, result.status)};
            readError.clear();
        } else {
            break;
        }
        errorFileRead = true;
        for (const std::string& line : lines) list.AddMessage(QString::fromStdString(line));
        const auto next = switched ? std::nullopt : CompilerToTry(lines, chosen, kCompilerTable);
        if (!next) break;
        chosen = *next;
        switched = true;
        compilerBox.setCurrentIndex(chosen);
    }

    statusBar.clearMessage();
    for (const QPointer<QWidget>& page : released)
        if (page) reopen(notebook, page);

    if (!errorFileRead) {
        // The compile did not run or left nothing to read: no success, nothing recorded.
        state.lastCompileFailed = true;
        if (!readError.empty()) ShowErrorMessage(presenter_, readError);
        main_.UpdateCommandStates(1);
        return;
    }
    const std::optional<size_t> firstError = FirstErrorLine(lines);
    if (firstError) list.setCurrentRow(int(*firstError));
    if (!result.firstErrorFile.empty())
        list.setFirstError({QString::fromStdString(result.firstErrorFile), result.line, result.column,
                            result.lastColumn, QString::fromStdString(result.firstErrorText)});
    // Warnings shown: the Output window opens after every compile; after a failed one it opens with
    // every format, so that every line of the error file is in view. A multi-line error file (0x4000
    // and above) is followed in the Output window; the others open the first error in the editor.
    const bool showOutput = request.errorFormat & 0x4000;
    const bool multiLine = request.errorFormat >= 0x4000;
    const auto showOutputWindow = [this] {
        main_.ShowDockableForm(main_.outputWindow());
        main_.outputForm()->SelectTab(OutputWindow::kCompilerTab);
    };
    if (showOutput) showOutputWindow();
    const bool failed = firstError.has_value() || !result.succeeded();
    state.lastCompileFailed = failed;

    if (failed && !multiLine) {
        showOutputWindow();
        const int page = main_.OpenFileByType(QString::fromStdString(result.firstErrorFile), false);
        if (!result.firstErrorText.empty() && result.firstErrorText[0] == ' ')
            ShowErrorMessage(presenter_, FirstErrorBoxText(result.firstErrorText, lines));
        if (page >= 0)
            main_.ShowSourcePosition(page, result.line, result.column, result.lastColumn, ColumnCount::Compiler,
                                     ErrorMessageName(QString::fromStdString(result.firstErrorText)));
        QCoreApplication::processEvents();
        main_.ShowCompileError(QString::fromStdString(result.firstErrorText));
    } else if (failed) {
        showOutputWindow();
        list.GotoMessage();
    } else {
        const std::string project = state.projectFilePath();
        main_.AddRecentProject(QString::fromStdString(project));
        std::string error;
        if (!WriteProjectProcessor(project, result.deviceId, &error)) ShowErrorMessage(presenter_, error);
        debugger_.ReloadAfterCompile();
    }
    main_.UpdateCommandStates(1);
}

}  // namespace zul
