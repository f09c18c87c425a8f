/*
 * Builds the Debug window with its pages, joins them to one DebugController and passes the shell's
 * commands on to it. CreateDebugWindow does the wiring: it fills the seams, makes the target
 * access and the logic objects, then the controller, and after that the pages that need it. Before
 * it has run, the forwarding methods do nothing, except that StopSession still calls its
 * continuation. Mouse moves take a path of their own: they restart a timer, whose timeout
 * evaluates the expression under the pointer and shows the hint.
 */
#include "QtDebugger.h"

#include "ConfigureLogic.h"
#include "DbgForm.h"
#include "DataEeLogic.h"
#include "DebugController.h"
#include "DebugFormDataEE.h"
#include "DebugFormRAM.h"
#include "DebugFormStack.h"
#include "DebugTargetAccess.h"
#include "DebugFormConfigure.h"
#include "DebugFormEval.h"
#include "DebugFormLog.h"
#include "DebugFormWatches.h"
#include "DebugFormMonitor.h"
#include "DebugFormBreaks.h"
#include "DebugFormPeripherals.h"
#include "DebugFormROM.h"
#include "DebuggerPlugins.h"
#include "FormEditHint.h"
#include "HintExpression.h"
#include "FWArchiveAccess.h"
#include "FileFormats.h"
#include "FirmwareFinder.h"
#include "HexCommentInfo.h"
#include "IniFile.h"
#include "InstallDirs.h"
#include "MainWindow.h"
#include "PartLookup.h"
#include "PrintFileDialog.h"
#include "RamLogic.h"
#include "StackLogic.h"
#include "QevNotebook.h"
#include "SnapshotDialog.h"
#include "SyntaxEditor.h"
#include "TraceLog.h"
#include "VerificationWindow.h"
#include "WarningDialog.h"

#include <QApplication>
#include <QAction>
#include <QCursor>
#include <QLabel>
#include <QTabWidget>
#include <QTextBlock>

#include <algorithm>
#include <cstring>

namespace zul {

// The editors of the main window's notebook, by file name.
class ShellEditors : public DebugEditors {
public:
    // Set by CreateDebugWindow, and null when the parent's window is not a MainWindow. The methods
    // that need it then return an empty or false result or do nothing.
    MainWindow* main = nullptr;
    std::string iniPath;

    // Null when there is no main window, no page for the file or no editor on that page. Callers
    // test the result, so a marker or line call for a file that isn't open has no effect.
    SyntaxEditor* EditorOf(const std::string& file) {
        if (!main) return nullptr;
        const int page = main->FindPageByFile(QString::fromStdString(file));
        return page >= 0 ? main->notebook()->EditorAt(page) : nullptr;
    }
    std::string MainFileBase() override { return main ? main->state().basePath() : std::string(); }
    int DebugFileChoice() override {
        // The settings are loaded afresh on each call, so a format saved in the meantime is used
        // the next time.
        IniFile ini = SettingsIniFile(iniPath);
        ini.load();
        FileFormats formats;
        formats.Load(ini);
        return formats.debugFormat;
    }
    bool ActivePosition(std::string& file, int& line) override {
        QString name;
        if (!main || !main->GetActivePosition(&name, &line)) return false;
        file = name.toStdString();
        return true;
    }
    std::string ActiveFile() override {
        return main ? main->notebook()->ActiveFileName().toStdString() : std::string();
    }
    bool IsOpen(const std::string& file) override { return EditorOf(file) != nullptr; }
    bool Open(const std::string& file) override {
        return main && main->OpenFileByType(QString::fromStdString(file), false) >= 0;
    }
    void Activate(const std::string& file) override {
        if (!main) return;
        const int page = main->FindPageByFile(QString::fromStdString(file));
        if (page >= 0) main->notebook()->setCurrentIndex(page);
    }
    std::vector<std::string> OpenEditors() override {
        std::vector<std::string> files;
        if (!main) return files;
        // Pages without an editor are left out, so each name returned belongs to an editor page.
        for (int i = 0; i < main->notebook()->count(); ++i)
            if (main->notebook()->EditorAt(i)) files.push_back(main->notebook()->FileNameAt(i).toStdString());
        return files;
    }
    void SetDebug(const std::string& file, bool on) override {
        if (SyntaxEditor* e = EditorOf(file)) e->SetDebug(on);
    }
    void SetCurrentLine(const std::string& file, int line) override {
        if (SyntaxEditor* e = EditorOf(file)) e->SetCurrentLine(line);
    }
    void GotoLine(const std::string& file, int line, bool focus) override {
        if (SyntaxEditor* e = EditorOf(file)) e->GotoLine(line, focus, false);
    }
    void SetBreakMarker(const std::string& file, int line, bool on) override {
        if (SyntaxEditor* e = EditorOf(file)) {
            // Debug mode is switched on for either value of `on`, so removing a marker also leaves
            // the editor in debug mode.
            e->SetDebug(true);
            e->SetLineFlag(line, on);
        }
    }
    void ClearBreakMarkers() override {
        // Goes through the open editors and not through a list of breakpoints, so markers that no
        // longer have a breakpoint are cleared too.
        for (const std::string& file : OpenEditors())
            if (SyntaxEditor* e = EditorOf(file)) e->ClearLineFlags();
    }
};

// These three objects exist from construction on, unlike the controller: configureLogic()
// dereferences configure_ without a test, and CreateDebugWindow writes into editors_.
QtDebugger::QtDebugger()
    : configure_(std::make_unique<ConfigureLogic>()),
      editors_(std::make_unique<ShellEditors>()),
      snapshot_(std::make_unique<SnapshotDialogLogic>()) {
    // Single shot, so a pause of 300 ms leads to one evaluation; the next one needs another
    // counted move.
    hintTimer_.setSingleShot(true);
    hintTimer_.setInterval(300);
    QObject::connect(&hintTimer_, &QTimer::timeout, [this] { HintTimerTimeout(); });
    // The column is tested before the cast, since -1 as a std::size_t would become a huge
    // position.
    HintExpression = [](const std::string& line, int column) {
        return column < 0 ? std::string() : debugger::ExtractHintExpression(line, static_cast<std::size_t>(column));
    };
}

// Runs once the pointer has rested. Each test that fails ends the attempt silently, without a hint
// or a message.
void QtDebugger::HintTimerTimeout() {
    hintTimer_.stop();
    MainWindow* main = editors_->main;
    if (!main || !controller_ || !HintExpression || !hint_) return;
    SyntaxEditor* editor = main->notebook()->ActiveEditor();
    // A negative file number means that the controller doesn't know the file, so its text is not
    // evaluated.
    if (!editor || controller_->FileNumberOf(editor->fileName().toStdString()) < 0) return;
    // The position is read again in screen coordinates: mapFromGlobal needs them to find the text
    // under the pointer, and ShowHintAt needs them to place the window.
    const QPoint pointer = QCursor::pos();
    const TextCursor at = editor->cursorForPosition(editor->viewport()->mapFromGlobal(pointer));
    // Only the first 255 characters of the line are looked at. In a long line of plain ASCII, a
    // pointer at column 300 fails the length test below and gets no hint.
    const std::string line = at.block().text().left(255).toStdString();
    const int column = at.positionInBlock();
    if (static_cast<int>(line.size()) <= column) return;
    const std::string expression = HintExpression(line, column);
    std::string value;
    if (expression.empty() || !controller_->EvaluateForHint(expression, value) || value.empty()) return;
    // Set before every showing, so a changed option counts from the next hint on.
    hint_->TimeoutOn = configure_->Options().HintTimeout;
    hint_->ShowHintAt(QString::fromStdString(HintText(expression, value)), pointer.x(), pointer.y());
}

// Defined here because destroying the unique_ptr members needs the complete types, which the
// header only declares.
QtDebugger::~QtDebugger() = default;

QWidget* QtDebugger::CreateDebugWindow(QWidget* parent) {
    // A null parent or a window of another class gives a null main; the editor calls and the hint
    // allow for that.
    editors_->main = qobject_cast<MainWindow*>(parent ? parent->window() : nullptr);
    editors_->iniPath = GetUserIniFilePath();
    form_ = new TDbgForm(parent);
    // An empty widget in place of the dock's title bar hides the standard one.
    form_->setTitleBarWidget(new QWidget(form_));
    DebugSeams s;
    s.iniPath = GetUserIniFilePath();
    s.devicesFile = GetUtilsDir() + "devices.dat";
    s.watchLibrary = GetWatchDir() + "zulwatch.so";
    s.traceLog = IsTraceLevel(3);
    s.hexTarget = [](const std::string& file, std::string& target) {
        THexCommentInfo info;
        if (!info.LoadFromFile(file)) return false;
        target = info.GetTargetName();
        return true;
    };
    // The path is captured by value, because the function is used after the local `s` has gone.
    s.partRecord = [devices = s.devicesFile](const std::string& part, int& family, std::vector<uint8_t>& map) {
        return LookUpDebugPart(devices, part, family, map);
    };
    s.newerFirmware = [](uint8_t revision, const std::string& version) {
        return GetFirmwareFinder().IsNewerFirmware(revision, 0xFFFF, version);
    };
    s.deleteFirmwareTempFiles = [] { GetFWArchiveAccess().DeleteTempFiles(); };
    // A download with verification errors: the verification window, modal over the Debug window.
    s.showVerification = [this](const std::string& report) {
        VerificationWindow window(form_);
        ShowVerificationResults(window, report);
    };
    // logWindow_ is made much further down. The lambda reads the member when it is called, and
    // until then the null test answers false.
    s.isLogStop = [this](int32_t pc) { return logWindow_ && logWindow_->IsLogStop(pc); };
    s.appendLogLine = [this] {
        if (logWindow_) logWindow_->AppendLogLine();
    };
    s.coffTarget = [devices = s.devicesFile](const std::string& file) { return CoffTargetName(devices, file); };
    // Seams assigned above can be replaced here, while those assigned below overwrite whatever was
    // set. A changed devicesFile reaches the lookups made further down; the lambdas above keep the
    // path they copied.
    if (AdjustSeams) AdjustSeams(s);
    s.snapshotSessionConnected = [this] { snapshot_->SessionConnected(); };
    s.snapshotAfterHalt = [this](bool step) {
        // A halt after a step and any other halt have separate options, so a snapshot can be
        // written for one and not the other.
        if (step ? snapshot_->options.whenstep : snapshot_->options.whenbreak) WriteSnapshot();
    };
    // The warning host is set before the controller exists, which is why its error callback tests
    // controller_ at the time of the call.
    SetWarningHost(
        GetUserIniFilePath(),
        [this](const std::string& text, const std::string& caption, bool& show) {
            return AskDriverWarning(form_, text, caption, show);
        },
        [this](const std::string& text) {
            if (controller_) controller_->ShowError(text);
        });
    // The controller's seams need ramLogic_, and the logic objects need a target access, so the
    // access is made first without a controller. SetController completes the circle once the
    // controller exists.
    targetAccess_ = std::make_unique<ControllerTargetAccess>();
    ramLogic_ = std::make_unique<RamLogic>(*targetAccess_);
    dataEeLogic_ = std::make_unique<DataEeLogic>(*targetAccess_);
    stackLogic_ = std::make_unique<StackLogic>(*targetAccess_, ramLogic_.get());
    // The part is read from the "Processor" row at each call, so the size follows a part chosen
    // later.
    targetAccess_->eepromSize = [this, devices = s.devicesFile] {
        return DataEepromBytes(devices, configure_->GetRowValue("Processor"));
    };
    // Qt stacks override cursors, so each call with true needs one with false, or the wait cursor
    // stays.
    targetAccess_->busyCursor = [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    // This and the next seam keep the bare pointer, so the RamLogic object must not be replaced
    // while the controller can call them.
    s.setRamTop = [ram = ramLogic_.get()](int top) { ram->SetRamTop(top); };
    s.invalidateRam = [ram = ramLogic_.get()] { ram->InvalidateRam(); };
    s.loadHexImage = [this](const std::string& file) {
        if (rom_) rom_->LoadHexImage(file);
    };
    const std::string devices = s.devicesFile;
    controller_ = std::make_unique<DebugController>(*form_, *editors_, *configure_, s);
    targetAccess_->SetController(controller_.get());
    controller_->SetRamService(ramLogic_.get());
    form_->SetController(controller_.get());
    form_->SetIniPath(GetUserIniFilePath());
    // The dialog works on the same options object that WriteSnapshot and the halt seam read, so no
    // copying back is needed here.
    snapshotDialog_ = new Tfqevdbgsnap(*snapshot_, GetDebuggerProfilesDir(), form_);
    QObject::connect(form_->action("ToolButtonSnapshot"), &QAction::triggered, [this] { Snapshot(); });
    configureWindow_ = new TDebugFormConfigure(controller_.get(), *configure_, GetUserIniFilePath(), form_);
    monitor_ = new TDebugFormMonitor(controller_.get(), configure_.get(), form_);
    form_->SetConfigureWindow(configureWindow_);
    form_->AddPage(configureWindow_);
    form_->AddPage(monitor_);
    // Each page is registered under a DebugController constant; ShowDebugWindow picks its page by
    // the same constants.
    controller_->SetWindow(DebugController::Configure, configureWindow_);
    controller_->SetWindow(DebugController::Monitor, monitor_);
    ram_ = new TDebugFormRAM(controller_.get(), *ramLogic_, form_);
    dataEe_ = new TDebugFormDataEE(controller_.get(), *dataEeLogic_, form_);
    stack_ = new TDebugFormStack(controller_.get(), *stackLogic_, form_);
    form_->AddPage(ram_);
    form_->AddPage(dataEe_);
    form_->AddPage(stack_);
    controller_->SetWindow(DebugController::Ram, ram_);
    controller_->SetWindow(DebugController::DataEe, dataEe_);
    controller_->SetWindow(DebugController::Stack, stack_);
    configure_->OnMonitorFontSize = [this](int size) { monitor_->SetFontSize(size); };
    configureWindow_->OnMessage = [this](const std::string& text) { controller_->ShowError(text); };
    // The start is handed over as the continuation and not called on the next line, so it waits
    // until the controller reports the old session as stopped.
    configureWindow_->OnDebuggerChanged = [this] { StopSession(false, [this] { StartSession(); }); };
    configureWindow_->OnLaunchConfiguration = [this] { controller_->LaunchConfiguration(GetIcdDir()); };
    // The ROM, Breaks and Peripherals windows.
    rom_ = new TDebugFormROM(controller_.get(), RomSessionOf(*controller_), form_);
    breaksWindow_ = new TDebugFormBreaks(controller_.get(), *editors_, form_);
    peripherals_ = new TDebugFormPeripherals(controller_.get(), form_);
    PeripheralsLogic& peripherals = peripherals_->logic();
    peripherals.sfrFile = GetCompilerDir() + "sfr.txt";
    // The record is looked up when the Peripherals window asks for it, with the processor selected
    // at that moment.
    peripherals.partRecord = [this, devices](DeviceFileRecord& part) {
        return LookUpPartRecord(devices, configure_->GetRowValue("Processor"), part);
    };
    // The RAM window's copy of the target RAM (read once per halt, not forced).
    peripherals.readRam = [this](std::vector<uint8_t>& ram) {
        if (!ramLogic_->ReadRam(false)) return false;
        const std::vector<uint8_t>& current = ramLogic_->Current();
        // Family 3 gets 4096 bytes and the others 512. A shorter copy is filled up with zeros and
        // a longer one is cut, so the decoder gets a buffer of the size that belongs to the
        // family.
        ram.assign(controller_->Family() == 3 ? 4096 : 512, 0);
        std::copy_n(current.begin(), std::min(current.size(), ram.size()), ram.begin());
        return true;
    };
    peripherals.showError = [this](const std::string& text) { form_->ShowErrorBox(text); };
    for (TDebugDockForm* window : std::initializer_list<TDebugDockForm*>{breaksWindow_, peripherals_, rom_})
        form_->AddPage(window);
    controller_->SetWindow(DebugController::Rom, rom_);
    controller_->SetWindow(DebugController::Breaks, breaksWindow_);
    form_->AddToolbarSwitch([this](bool on) { breaksWindow_->SetToolbarEnabled(on); });
    controller_->SetWindow(DebugController::Peripherals, peripherals_);
    // The Watches, Eval and Break Log windows.
    {
        // The caret function is copied into each of the three contexts and asks for the active
        // editor's position when called, so it follows the user from file to file.
        auto caret = [this](std::string& file, int& line) { return editors_->ActivePosition(file, line); };
        watchesWindow_ = new TDebugFormWatches(controller_.get(), MakeWatchContext(*controller_, caret), form_);
        evalWindow_ = new TDebugFormEval(controller_.get(), MakeWatchContext(*controller_, caret), form_);
        logWindow_ = new TDebugFormLog(controller_.get(), MakeWatchContext(*controller_, caret), form_);
        form_->AddPage(watchesWindow_);
        form_->AddPage(evalWindow_);
        form_->AddPage(logWindow_);
        controller_->SetWindow(DebugController::Watches, watchesWindow_);
        controller_->SetWindow(DebugController::Eval, evalWindow_);
        controller_->SetWindow(DebugController::Log, logWindow_);
        // The Break Log follows the Breaks window's list.
        controller_->AddBreaksListener(
            [this] { logWindow_->SetBreakCount(static_cast<int>(controller_->Breakpoints().size())); });
    }
    // The profile changes the options behind the dialog's back; without LoadControls the dialog
    // would go on showing the former values.
    configureWindow_->OnProfileLoaded = [this](const std::string& file) {
        snapshot_->options.LoadSnapshotProfile(file);
        snapshotDialog_->LoadControls();
    };
    configureWindow_->OnProfileSaved = [this](const std::string& file) {
        snapshot_->options.SaveSnapshotProfile(file);
    };
    hint_ = new TFormEditHint(form_);
    std::vector<std::string> candidates;
    ListDebuggerDlls(candidates);
    // Comes after the windows and callbacks are in place, so whatever the refresh sets off finds
    // them ready.
    configureWindow_->RefreshDebuggerList(candidates);
    return form_;
}

bool QtDebugger::IsDebugging() const { return controller_ && controller_->IsDebugging(); }

void QtDebugger::ToggleBreakAt(const QString& fileName, int line) {
    if (controller_) controller_->ToggleBreakAt(fileName.toStdString(), line);
}

// During a session the MouseOverEval option can turn the hint off; the tracker then isn't updated
// either.
void QtDebugger::EditorMouseMove(int x, int y) {
    if (IsDebugging() && !configure_->Options().MouseOverEval) return;
    // From (100, 50) a move to (101, 51) leaves the hint open, and one to (102, 50) closes it and
    // starts the 300 ms again. The tracker takes over the new position in both cases.
    if (mouse_.Move(x, y)) {
        if (hint_) hint_->CloseHint();
        hintTimer_.stop();
        hintTimer_.start();
    }
}

void QtDebugger::HideAllWindows() {
    if (form_) form_->HideAllWindows();
}

void QtDebugger::ShowDebugWindow(DebugWindow window) {
    // Indexed by the numeric value of DebugWindow, so the entries must stay in the order of that
    // enum. A new window needs its entry at the matching place.
    static const int kIndex[] = {DebugController::Breaks,      DebugController::Stack,    DebugController::Watches,
                                 DebugController::Ram,         DebugController::Rom,      DebugController::DataEe,
                                 DebugController::Peripherals, DebugController::Eval,     DebugController::Monitor,
                                 DebugController::Log,         DebugController::Configure};
    if (form_) form_->ShowDebugWindow(kIndex[int(window)]);
}

void QtDebugger::ResetWindows() {
    if (form_) form_->ResetWindows();
}
void QtDebugger::LoadLayout(const IniFile& settings) {
    if (form_) form_->LoadLayout(settings);
}
void QtDebugger::SaveLayout(IniFile& settings) {
    if (form_) form_->SaveLayout(settings);
}

// The dialog shown modally; "Now" writes a snapshot.
void QtDebugger::Snapshot() {
    // Any other result of the dialog closes it without writing.
    if (snapshotDialog_ && snapshotDialog_->exec() == Tfqevdbgsnap::NowResult) WriteSnapshot();
}

void QtDebugger::WriteSnapshot() {
    if (!controller_ || !form_) return;
    QAction* action = form_->action("ToolButtonSnapshot");
    // The action is disabled for the whole write, a print dialog included. Its former state is put
    // back at the end, so an action that was already disabled stays disabled.
    const bool wasEnabled = action->isEnabled();
    action->setEnabled(false);
    // The status text is passed as a function and read when the source asks for it.
    ControllerSnapshotSource source(*controller_, *configure_, *form_,
                                    [this] { return form_->statusPane(2)->text().toStdString(); });
    // "Printer": the composed file goes through the IDE's Print File dialog, as File > Print prints a
    // file (to a PDF file when the machine has no printer).
    MainWindow* main = editors_->main;
    // True means that the dialog was run, whatever the user chose in it. False comes with a text
    // when the file couldn't be loaded and without one when there is no main window.
    const SnapshotPrinter print = [this, main](const std::string& file, std::string& error) {
        if (!main) return false;
        const PrintEnvironment environment = main->printEnvironment();
        PrintFileDialog dialog(environment, form_);
        dialog.setTabSize(main->editorOptions().tabSize);
        QString loadError;
        if (!dialog.LoadFile(QString::fromStdString(file), &loadError)) {
            error = loadError.toStdString();
            return false;
        }
        dialog.setEditor(nullptr, QString());
        // An environment with its own runDialog takes over showing the dialog, and exec is not
        // called.
        if (environment.runDialog)
            environment.runDialog(dialog);
        else
            dialog.exec();
        return true;
    };
    // The qualifier is needed: inside the class, the plain name finds the member function without
    // parameters and hides the free one.
    zul::WriteSnapshot(*snapshot_, source, print);
    action->setEnabled(wasEnabled);
}

void QtDebugger::RefreshBreakMarkers() {
    if (controller_) controller_->RefreshBreakMarkers();
}
void QtDebugger::ReloadAfterCompile() {
    if (controller_) controller_->ReloadAfterCompile();
}
void QtDebugger::UpdateCurrentLine(bool bringToFront) {
    if (controller_) controller_->UpdateCurrentLine(bringToFront);
}
void QtDebugger::Reset() {
    if (controller_) controller_->Reset();
}
void QtDebugger::Run() {
    if (controller_) controller_->Run();
}
void QtDebugger::Halt() {
    if (controller_) controller_->Halt();
}
void QtDebugger::Step() {
    if (controller_) controller_->Step();
}
void QtDebugger::StepOver() {
    if (controller_) controller_->StepOver();
}
void QtDebugger::RunToCursor() {
    if (controller_) controller_->RunToCursor();
}
void QtDebugger::StartSession() {
    if (controller_) controller_->StartSession();
}
// The continuation is the caller's next step, such as the start of a new session. With a
// controller it is moved there and left for it to call; without one there is nothing to stop, so
// it runs at once and the caller isn't left waiting.
void QtDebugger::StopSession(bool closeWindow, std::function<void()> continuation) {
    if (controller_)
        controller_->StopSession(closeWindow, std::move(continuation));
    else if (continuation)
        continuation();
}

}  // namespace zul
