/*
 * Builds the ICD Advanced dialog and joins it to a controller. Clicks travel out through logic_,
 * which the handlers test for null; results come back through the Show, Tick and Ask methods,
 * which set widgets, open file dialogs or call optional callbacks. At most one wave thread runs at
 * a time, shared by the wave buttons of the Pic frames, and it is stopped before its frame is
 * deleted, when the window hides and on destruction. Button captions also serve as keys for
 * enabling and lookup, so changing a caption can change behaviour.
 */
#include "AdvancedWindow.h"

#include "FileDialogs.h"
#include "MainWindow.h"
#include "Messages.h"
#include "SquareWaveThread.h"

#include <QAction>
#include <QApplication>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QVBoxLayout>

namespace zul {

namespace {

// The button is created without a parent; the layout hands it to the widget it is installed on,
// which then owns it. Callers pass the layout() of a group box, so that box must have its layout
// set first.
QPushButton* AddButton(QLayout* layout, const char* text) {
    auto* b = new QPushButton(text);
    layout->addWidget(b);
    return b;
}

}  // namespace

AdvancedWindow::AdvancedWindow(QWidget* parent, FileDialogs& dialogs, const std::vector<std::string>& partNames)
    : QDialog(parent), dialogs_(dialogs) {
    setWindowTitle("ICD Advanced");
    auto* outer = new QHBoxLayout(this);
    auto* menuBar = new QMenuBar(this);
    outer->setMenuBar(menuBar);
    QMenu* menu = menuBar->addMenu("Options");
    const char* optionTexts[3] = {"Warn about CPU mode fuses", "Warn about potential problems with 3.3V programming",
                                  "Show download complete message"};
    for (int i = 0; i < 3; ++i) {
        options_[i] = menu->addAction(optionTexts[i]);
        options_[i]->setCheckable(true);
    }
    // triggered fires for user actions and not for setChecked, so TickOptions can set the ticks
    // without toggling the option in the controller.
    connect(options_[0], &QAction::triggered, this, [this] {
        if (logic_) logic_->ToggleCpuFuseWarning();
    });
    connect(options_[1], &QAction::triggered, this, [this] {
        if (logic_) logic_->ToggleLowVoltageWarning();
    });
    connect(options_[2], &QAction::triggered, this, [this] {
        if (logic_) logic_->ToggleDownloadComplete();
    });
    QMenu* update = menu->addMenu("Update Firmware Settings");
    const char* sourceTexts[4] = {"User Select", "ZUL Firmware", "Microchip Firmware", "Other"};
    for (int i = 0; i < 4; ++i) {
        sources_[i] = update->addAction(sourceTexts[i]);
        sources_[i]->setCheckable(true);
        connect(sources_[i], &QAction::triggered, this, [this, i] {
            if (logic_) logic_->ChooseUpdateSource(static_cast<uint8_t>(i));
        });
    }

    auto* main = new QWidget(this);
    auto* grid = new QGridLayout(main);
    auto group = [&](const char* title, int row, int column) {
        auto* g = new QGroupBox(title, main);
        g->setLayout(new QVBoxLayout);
        grid->addWidget(g, row, column);
        return g;
    };
    // logic_ is read at click time, so it may be set after the window is built. f is copied into
    // the connection because the lambdas passed in are temporaries.
    auto on = [this](QAbstractButton* b, std::function<void(TAdvancedCtrl&)> f) {
        connect(b, &QAbstractButton::clicked, this, [this, f] {
            if (logic_) f(*logic_);
        });
    };
    QGroupBox* read = group("Read Device", 0, 0);
    on(AddButton(read->layout(), "To Hexfile"), [](TAdvancedCtrl& l) { l.ToHexFile(); });
    on(AddButton(read->layout(), "Device ID"), [](TAdvancedCtrl& l) { l.DeviceId(); });
    on(AddButton(read->layout(), "Configuration"), [](TAdvancedCtrl& l) { l.Configuration(); });
    on(AddButton(read->layout(), "Checksum"), [](TAdvancedCtrl& l) { l.Checksum(); });
    QGroupBox* write = group("Write Device", 0, 1);
    on(AddButton(write->layout(), "From Hex/Coff file"), [](TAdvancedCtrl& l) { l.FromFile(); });
    on(AddButton(write->layout(), "One Word"), [](TAdvancedCtrl& l) { l.OneWord(); });
    on(AddButton(write->layout(), "Calibrate icd chip"), [](TAdvancedCtrl& l) { l.Calibrate(true); });
    on(AddButton(write->layout(), "Calibrate nonicd chip"), [](TAdvancedCtrl& l) { l.Calibrate(false); });
    otherGroup_ = group("Other Options", 0, 2);
    const std::pair<const char*, ToolFrame> frames[4] = {{"Pic16 Interface", ToolFrame::Pic16},
                                                         {"Pic18 Interface", ToolFrame::Pic18},
                                                         {"dsPic Interface", ToolFrame::DsPic},
                                                         {"Erase/Verify Options", ToolFrame::EraseVerify}};
    for (int i = 0; i < 4; ++i) {
        QPushButton* b = AddButton(otherGroup_->layout(), frames[i].first);
        frameButtons_[frames[i].second] = b;
        // Wide enough for the caption in bold, as it is drawn while its frame is shown.
        const QFont normal = b->font();
        QFont bold = normal;
        bold.setBold(true);
        b->setFont(bold);
        b->setMinimumWidth(b->sizeHint().width());
        b->setFont(normal);
        // Copied out of the local array, because the handler runs after the constructor has
        // returned.
        const ToolFrame f = frames[i].second;
        on(b, [f](TAdvancedCtrl& l) { l.ShowFrame(f); });
        if (i == 2) {
            AddButton(otherGroup_->layout(), "Pic16 Osc");
            AddButton(otherGroup_->layout(), "Pic18 Osc");
            AddButton(otherGroup_->layout(), "dsPic Osc");
        }
    }
    QGroupBox* device = group("Device", 1, 0);
    parts_ = new QComboBox(device);
    // Editable, so Assign sends the text as typed, which need not be one of partNames.
    parts_->setEditable(true);
    for (const std::string& name : partNames) parts_->addItem(QString::fromStdString(name));
    device->layout()->addWidget(parts_);
    on(AddButton(device->layout(), "Assign"),
       [this](TAdvancedCtrl& l) { l.Assign(parts_->currentText().toStdString()); });
    on(AddButton(device->layout(), "Redetect"), [](TAdvancedCtrl& l) { l.Redetect(); });
    eraseGroup_ = group("Erase Modes", 1, 1);
    const char* eraseTexts[3] = {"Bulk erase on write", "Erase when needed", "No Erase"};
    for (int i = 0; i < 3; ++i) {
        // Radio buttons with the same parent exclude each other, so each group box keeps its own
        // choice.
        erase_[i] = new QRadioButton(eraseTexts[i], eraseGroup_);
        eraseGroup_->layout()->addWidget(erase_[i]);
        // The index is the mode number: 0 bulk erase, 1 erase when needed, 2 no erase. TickModes
        // indexes the same array, so the order of the texts cannot change alone.
        on(erase_[i], [i](TAdvancedCtrl& l) { l.ChooseEraseMode(static_cast<uint8_t>(i)); });
    }
    programGroup_ = group("Program Modes", 1, 2);
    const char* programTexts[2] = {"Fast (5V only)", "Normal (5V or 3V)"};
    for (int i = 0; i < 2; ++i) {
        program_[i] = new QRadioButton(programTexts[i], programGroup_);
        programGroup_->layout()->addWidget(program_[i]);
        on(program_[i], [i](TAdvancedCtrl& l) { l.ChooseProgramMode(static_cast<uint8_t>(i)); });
    }
    targetGroup_ = group("Target State", 2, 0);
    halt_ = new QRadioButton("Halt", targetGroup_);
    run_ = new QRadioButton("Run", targetGroup_);
    targetGroup_->layout()->addWidget(halt_);
    targetGroup_->layout()->addWidget(run_);
    on(halt_, [](TAdvancedCtrl& l) { l.ChooseHalt(); });
    on(run_, [](TAdvancedCtrl& l) { l.ChooseRun(); });
    result_ = new QPlainTextEdit(main);
    result_->setObjectName("opResult");
    result_->setReadOnly(true);
    grid->addWidget(result_, 2, 1, 1, 2);
    auto* ok = new QPushButton("Ok", main);
    connect(ok, &QPushButton::clicked, this, &QDialog::hide);
    grid->addWidget(ok, 3, 2);
    outer->addWidget(main);

    framePanel_ = new QWidget(this);
    framePanel_->setFixedWidth(kFramePanelWidth);
    new QVBoxLayout(framePanel_);
    framePanel_->hide();
    outer->addWidget(framePanel_);
    baseWidth_ = main->sizeHint().width() + 24;
    setFixedWidth(baseWidth_);
    // The fixed width counts as a size given by the program, so showing no longer fits the height to
    // the contents: fit it now (a window with a parent starts 30 pixels high).
    adjustSize();
    // SetControlsEnabled disables these captions too, whatever it is asked for, so the two tests
    // have to agree.
    for (QAbstractButton* b : findChildren<QAbstractButton*>())
        if (b->text() == "Calibrate icd chip" || b->text() == "Calibrate nonicd chip" || b->text().startsWith("dsPic"))
            b->setEnabled(false);
}

AdvancedWindow::~AdvancedWindow() { StopWorkers(); }

// family 1 gives the Pic16 page and other values the Pic18 page; the number also goes on to the
// wave thread and to SingleShot. The frame has no parent until ShowFrame puts it into the panel's
// layout. Deleting it also deletes its buttons and ends their connections.
QWidget* AdvancedWindow::MakePicFrame(int family) {
    auto* frame = new QWidget;
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(new QLabel(family == 1 ? "Pic16" : "Pic18"));
    auto* mclr = new QGroupBox("MCLR");
    mclr->setLayout(new QVBoxLayout);
    auto on = [this](QAbstractButton* b, std::function<void(TAdvancedCtrl&)> f) {
        connect(b, &QAbstractButton::clicked, this, [this, f] {
            if (logic_) f(*logic_);
        });
    };
    on(AddButton(mclr->layout(), "Vpp"), [](TAdvancedCtrl& l) { l.Vpp(); });
    on(AddButton(mclr->layout(), "Vdd"), [](TAdvancedCtrl& l) { l.Vdd(); });
    on(AddButton(mclr->layout(), "Vss"), [](TAdvancedCtrl& l) { l.Vss(); });
    QPushButton* square = AddButton(mclr->layout(), "Square Wave");
    connect(square, &QPushButton::clicked, this,
            [this, square, family] { ToggleWorker(square, SquareWaveThread::Mclr, family); });
    auto* b67 = new QGroupBox("B6,B7");
    b67->setLayout(new QVBoxLayout);
    QPushButton* continuous = AddButton(b67->layout(), "Continuous");
    connect(continuous, &QPushButton::clicked, this,
            [this, continuous, family] { ToggleWorker(continuous, SquareWaveThread::Icd, family); });
    on(AddButton(b67->layout(), "Single Shot"), [family](TAdvancedCtrl& l) { l.SingleShot(family); });
    auto* vdd = new QGroupBox("Vdd");
    vdd->setLayout(new QVBoxLayout);
    on(AddButton(vdd->layout(), "Read Vdd"), [](TAdvancedCtrl& l) { l.ReadVdd(); });
    layout->addWidget(mclr);
    layout->addWidget(b67);
    layout->addWidget(vdd);
    layout->addStretch(1);
    return frame;
}

// The two groups number their targets differently. Erase takes 0 for program memory, 1 for data
// EEPROM and 2 for the chip, while VerifyBlank takes 1 for the chip, 2 for program memory and 3
// for data EEPROM. A number copied from one group to the other would select the wrong memory.
QWidget* AdvancedWindow::MakeEraseVerifyFrame() {
    auto* frame = new QWidget;
    auto* layout = new QVBoxLayout(frame);
    auto on = [this](QAbstractButton* b, std::function<void(TAdvancedCtrl&)> f) {
        connect(b, &QAbstractButton::clicked, this, [this, f] {
            if (logic_) f(*logic_);
        });
    };
    auto* erase = new QGroupBox("Erase Options");
    erase->setLayout(new QVBoxLayout);
    on(AddButton(erase->layout(), "Chip Erase"), [](TAdvancedCtrl& l) { l.Erase(2); });
    on(AddButton(erase->layout(), "Program Memory Erase"), [](TAdvancedCtrl& l) { l.Erase(0); });
    on(AddButton(erase->layout(), "Data EEPROM Erase"), [](TAdvancedCtrl& l) { l.Erase(1); });
    auto* verify = new QGroupBox("Verify Options");
    verify->setLayout(new QVBoxLayout);
    on(AddButton(verify->layout(), "Chip Blank"), [](TAdvancedCtrl& l) { l.VerifyBlank(1); });
    on(AddButton(verify->layout(), "Program Memory Blank"), [](TAdvancedCtrl& l) { l.VerifyBlank(2); });
    on(AddButton(verify->layout(), "Data EEPROM Blank"), [](TAdvancedCtrl& l) { l.VerifyBlank(3); });
    on(AddButton(verify->layout(), "Verify Against File"), [](TAdvancedCtrl& l) { l.VerifyAgainstFile(); });
    layout->addWidget(erase);
    layout->addWidget(verify);
    layout->addStretch(1);
    return frame;
}

// Starts a wave or ends the running one. Both wave buttons share worker_, so a click on either
// while it runs is a stop, and starting the other kind takes a second click. Without dbg_ nothing
// happens.
void AdvancedWindow::ToggleWorker(QPushButton* button, int kind, int family) {
    if (!dbg_) return;
    if (worker_) {
        StopWorkers();
        if (logic_) logic_->EnableAll();
        return;
    }
    if (logic_) logic_->DisableAll();
    worker_ = new SquareWaveThread(
        *dbg_, SquareWaveThread::Kind(kind), family, this,
        [this](const std::string& text) { result_->setPlainText(QString::fromStdString(text)); },
        [this](const std::string& text) {
            if (logic_) logic_->ShowDriverError(text);
        });
    workerButton_ = button;
    worker_->start();
    // workerButton_ was not yet set when DisableAll ran, so SetControlsEnabled had no button to
    // spare. This one must stay usable, as clicking it again is how the wave is stopped.
    button->setEnabled(true);
}

// Does nothing without a worker, so several paths can call it freely. With one, it blocks the
// calling thread for at least a second and then until the worker has ended. Deletion has to come
// after wait, and clearing the pointers lets the next toggle start a new worker.
void AdvancedWindow::StopWorkers() {
    if (!worker_) return;
    worker_->RequestStop();
    QThread::msleep(1000);  // the unit's last wave ends
    worker_->wait();
    worker_->deleteLater();  // after the reports it queued
    worker_ = nullptr;
    workerButton_ = nullptr;
}

bool AdvancedWindow::WorkerRunning() const { return worker_ != nullptr; }

void AdvancedWindow::SetControlsEnabled(bool enabled, bool mcp250xx) {
    // The search covers the whole window, so the buttons of the current tool frame and Ok are
    // switched as well.
    for (QAbstractButton* b : findChildren<QAbstractButton*>()) {
        const QString t = b->text();
        if (t.startsWith("dsPic") || t == "Pic16 Osc" || t == "Pic18 Osc" || t.startsWith("Calibrate")) {
            b->setEnabled(false);
            continue;
        }
        b->setEnabled(enabled);
    }
    parts_->setEnabled(enabled);
    // The boxes go off just for enabled together with mcp250xx: (true, true) disables the four
    // boxes and what is in them, while (true, false) and (false, true) leave the boxes on. With
    // enabled false, their buttons were already switched off one by one above.
    for (QGroupBox* g : {eraseGroup_, otherGroup_, programGroup_, targetGroup_}) g->setEnabled(!(enabled && mcp250xx));
    // Comes last because the loop has just disabled this button, which stops the running wave.
    if (!enabled && workerButton_) workerButton_->setEnabled(true);
}

void AdvancedWindow::ShowPart(const std::string& text, bool red) {
    parts_->setEditText(QString::fromStdString(text));
    QPalette palette = parts_->palette();
    // Red for a part the unit did not detect, else the desktop's text colour.
    palette.setColor(QPalette::Text, red ? QColor(Qt::red) : QApplication::palette().color(QPalette::Text));
    parts_->setPalette(palette);
    // An editable combo box shows its text in a line edit, so the colour is set there as well.
    if (parts_->lineEdit()) parts_->lineEdit()->setPalette(palette);
}

// setChecked does not emit clicked, so showing the state sends no ChooseRun or ChooseHalt to the
// controller.
void AdvancedWindow::TickRunState(bool running) { (running ? run_ : halt_)->setChecked(true); }

// Numbers out of range are ignored and the old choice stays: TickModes(2, 1) changes just the
// erase mode, to "Erase when needed".
void AdvancedWindow::TickModes(uint8_t programMode, uint8_t eraseMode) {
    if (programMode < 2) program_[programMode]->setChecked(true);
    if (eraseMode < 3) erase_[eraseMode]->setChecked(true);
}

void AdvancedWindow::TickOptions(bool cpuFuses, bool lowVoltage, bool downloadComplete, uint8_t updateIndex) {
    options_[0]->setChecked(cpuFuses);
    options_[1]->setChecked(lowVoltage);
    options_[2]->setChecked(downloadComplete);
    // The source actions are checkable one by one with no exclusive group, so this loop is what
    // clears the others. An updateIndex of 4 or more leaves none ticked.
    for (int i = 0; i < 4; ++i) sources_[i]->setChecked(i == updateIndex);
}

void AdvancedWindow::ShowStatus(const std::string& text) { result_->setPlainText(QString::fromStdString(text)); }

// Swaps the tool frame. widthChange counts panel widths and is chosen by the caller: 1 widens the
// window by kFramePanelWidth, -1 narrows it and 0 keeps it, as fits one frame replacing another.
// It is not derived from frame here, so the caller has to know whether the panel is already
// showing.
void AdvancedWindow::ShowFrame(ToolFrame frame, int widthChange) {
    // workerButton_ can point into the frame deleted below, so the worker has to go first.
    StopWorkers();
    if (frame_) {
        delete frame_;
        frame_ = nullptr;
    }
    if (frame != ToolFrame::None) {
        frame_ = frame == ToolFrame::Pic16         ? MakePicFrame(1)
                 : frame == ToolFrame::Pic18       ? MakePicFrame(2)
                 : frame == ToolFrame::EraseVerify ? MakeEraseVerifyFrame()
                                                   : new QWidget;
        framePanel_->layout()->addWidget(frame_);
        framePanel_->show();
    } else {
        framePanel_->hide();
    }
    if (widthChange != 0) setFixedWidth(width() + widthChange * kFramePanelWidth);
    for (auto& [kind, button] : frameButtons_) {
        QFont font = button->font();
        // None matches no entry of frameButtons_, so it leaves the captions in normal weight.
        font.setBold(kind == frame);
        button->setFont(font);
    }
}

std::optional<std::string> AdvancedWindow::AskSaveHexFile() {
    dialogs_.setNextTitle("Save from Target");
    return dialogs_.askSaveFile("Intel HEX files|*.hex", 1, "", "");
}

std::optional<std::string> AdvancedWindow::AskOpenFile(const std::string& title) {
    dialogs_.setNextTitle(title);
    const auto choice = dialogs_.askOpenFile(kDownloadFilter, 1, "");
    if (!choice) return std::nullopt;
    return choice->path;
}

// The callback may be empty, and then the request is dropped. The two One Word methods below work
// the same way.
void AdvancedWindow::ShowConfiguration(const std::string& raw, const std::string& fuses) {
    if (onConfiguration) onConfiguration(raw, fuses);
}

void AdvancedWindow::ShowWriteOneWord() {
    if (onWriteOneWord) onWriteOneWord();
}

void AdvancedWindow::HideWriteOneWord() {
    if (onHideWriteOneWord) onHideWriteOneWord();
}

// Gives the first button with exactly this caption, or null. Buttons of a tool frame are found
// just while that frame exists.
QAbstractButton* AdvancedWindow::Control(const QString& caption) const {
    for (QAbstractButton* b : findChildren<QAbstractButton*>())
        if (b->text() == caption) return b;
    return nullptr;
}

QAction* AdvancedWindow::Option(const QString& caption) const {
    for (QAction* a : findChildren<QAction*>())
        if (a->text() == caption) return a;
    return nullptr;
}

void AdvancedWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (logic_) logic_->Shown();
}

void AdvancedWindow::hideEvent(QHideEvent* event) {
    // Ok, closing and reject all hide the window, so the worker is stopped here whichever way it
    // goes. The test of Visible keeps Hidden from being called when the controller already counts
    // as hidden.
    StopWorkers();
    if (logic_ && logic_->Visible) logic_->Hidden();
    QDialog::hideEvent(event);
}

void AdvancedWindow::closeEvent(QCloseEvent* event) {
    // A running worker does not hold the window open even when CanClose says no, because hideEvent
    // stops it.
    if (logic_ && !logic_->CanClose() && !worker_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape comes here without a close event, so the same test is needed again.
void AdvancedWindow::reject() {
    if (logic_ && !logic_->CanClose() && !worker_) return;
    QDialog::reject();
}

}  // namespace zul
