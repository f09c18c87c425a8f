#include "DbgForm.h"

#include "DebugDockForm.h"
#include "DebugFormConfigure.h"

#include <QAction>
#include <QDockWidget>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace zul {

namespace {

QString ColourOf(const char* name) {
    const std::string n = name;
    if (n == "red") return QStringLiteral("#ff0000");
    if (n == "aqua") return QStringLiteral("#00ffff");
    if (n == "yellow") return QStringLiteral("#ffff00");
    if (n == "white") return QStringLiteral("#ffffff");
    if (n == "black") return QStringLiteral("#000000");
    return QApplication::palette().color(QPalette::Button).name();
}

}  // namespace

TDbgForm::TDbgForm(QWidget* parent) : DockForm(QStringLiteral("Debug"), parent) {
    setObjectName(QStringLiteral("TDbgForm"));
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    toolBar_ = new QToolBar(body);
    toolBar_->setObjectName(QStringLiteral("ToolBar1"));
    struct Command { const char* name; const char* text; void (DebugController::*run)(); };
    const Command commands[] = {
        {"ToolButtonReset", "Reset", &DebugController::Reset},       {"ToolButtonRun", "Run", &DebugController::Run},
        {"ToolButtonHalt", "Halt", &DebugController::Halt},          {"ToolButtonStep", "Step", &DebugController::Step},
        {"ToolButtonStepOver", "Step Over", &DebugController::StepOver},
        {"ToolButtonRunTo", "Run to cursor", &DebugController::RunToCursor},
    };
    for (const Command& c : commands) {
        QAction* a = toolBar_->addAction(QString::fromLatin1(c.text));
        a->setObjectName(QString::fromLatin1(c.name));
        a->setEnabled(false);
        auto run = c.run;
        connect(a, &QAction::triggered, this, [this, run] {
            if (controller_) (controller_->*run)();
        });
    }
    QAction* snapshot = toolBar_->addAction(QStringLiteral("Snapshot"));
    snapshot->setObjectName(QStringLiteral("ToolButtonSnapshot"));
    snapshot->setEnabled(false);
    action("ToolButtonHalt")->setVisible(false);
    pageControl_ = new QTabWidget(body);
    pageControl_->setObjectName(QStringLiteral("PageControl1"));
    auto* status = new QWidget(body);
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(2, 1, 2, 1);
    const char* names[3] = {"StatusPane1", "StatusPane2", "StatusPane3"};
    for (int i = 0; i < 3; ++i) {
        panes_[i] = new QLabel(status);
        panes_[i]->setObjectName(QString::fromLatin1(names[i]));
        panes_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panes_[i]->setMinimumWidth(i == 2 ? 160 : 70);
        panes_[i]->setAutoFillBackground(true);
        statusLayout->addWidget(panes_[i], i == 2 ? 1 : 0);
    }
    layout->addWidget(toolBar_);
    layout->addWidget(pageControl_, 1);
    layout->addWidget(status);
    setWidget(body);
    stopTimer_.setInterval(200);
    connect(&stopTimer_, &QTimer::timeout, this, [this] {
        if (controller_) controller_->StopTimerTick();
    });
}

QAction* TDbgForm::action(const char* name) const { return findChild<QAction*>(QString::fromLatin1(name)); }

void TDbgForm::AddPage(TDebugDockForm* window) {
    window->setTitleBarWidget(new QWidget(window));
    pageControl_->addTab(window, window->windowTitle());
    // Only the current page shows: another one shown here would lie under it, unsized, and show
    // through its gaps.
    window->setVisible(pageControl_->currentWidget() == window);
}

void TDbgForm::ShowState(const DebugStateView& v) {
    if (v.statusChanged) {
        panes_[2]->setText(QString::fromStdString(v.statusText));
        panes_[2]->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; }")
                                     .arg(ColourOf(v.fill), ColourOf(v.textColour)));
        panes_[0]->setText(QString::fromStdString(v.pcText));
        panes_[1]->setText(QString::fromStdString(v.wText));
    }
    action("ToolButtonRun")->setVisible(v.runVisible);
    action("ToolButtonHalt")->setVisible(!v.runVisible);
    action("ToolButtonRun")->setEnabled(v.run);
    action("ToolButtonHalt")->setEnabled(v.halt);
    action("ToolButtonStep")->setEnabled(v.step);
    action("ToolButtonStepOver")->setEnabled(v.stepOver);
    action("ToolButtonRunTo")->setEnabled(v.runTo);
    action("ToolButtonReset")->setEnabled(v.reset);
    action("ToolButtonSnapshot")->setEnabled(v.snapshot);
    if (configure_) {
        configure_->EnableProfileButtons(v.profileButtons);
        configure_->EnableReloadButtons(v.reloadButtons);
    }
    for (const auto& toolbarSwitch : toolbarSwitches_) toolbarSwitch(v.profileButtons);
}

void TDbgForm::ShowStatusText(const std::string& text) { panes_[2]->setText(QString::fromStdString(text)); }

void TDbgForm::ShowErrorBox(const std::string& text) {
    if (ShowBoxes) QMessageBox::critical(this, QStringLiteral("Error"), QString::fromStdString(text));
}

void TDbgForm::Inform(const std::string& text) {
    if (ShowBoxes) QMessageBox::information(this, QStringLiteral("Information"), QString::fromStdString(text));
}

bool TDbgForm::Ask(const std::string& caption, const std::string& text) {
    if (!ShowBoxes) return true;
    return QMessageBox::question(this, QString::fromStdString(caption), QString::fromStdString(text),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void TDbgForm::SetBusyCursor(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

void TDbgForm::StartStopTimer() {
    if (!stopTimer_.isActive()) stopTimer_.start();
}

void TDbgForm::StopStopTimer() { stopTimer_.stop(); }

// Inside the main window the Debug window is the page of the shell's "Debug" dock window.
void TDbgForm::ShowController() {
    show();
    if (auto* dock = qobject_cast<QDockWidget*>(parentWidget())) {
        dock->show();
        dock->raise();
    }
}

void TDbgForm::CloseController() {
    if (auto* dock = qobject_cast<QDockWidget*>(parentWidget())) dock->hide();
    else hide();
}

void TDbgForm::LoadVisibility() {
    for (int i = 0; i < pageControl_->count(); ++i) pageControl_->widget(i)->show();
}

void TDbgForm::HideSessionWindows() {}

void TDbgForm::OptionRowsRebuilt() {
    if (configure_) configure_->ShowRows();
}

}  // namespace zul
