/*
 * Shows the lines that BreakLogLogic collects at breakpoint stops and passes it the user's
 * choices. The check box, the break number and the expressions reach the logic through signals as
 * they change, so nothing has to be read from the controls at a stop. SetBreakCount fits the
 * controls to the number of breakpoints. The text box repeats the logic's lines, so appending and
 * clearing have to change both.
 */
#include "DebugFormLog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace zul {

TDebugFormLog::TDebugFormLog(DebugController* controller, WatchContext context, QWidget* parent)
    : TDebugDockForm(QStringLiteral("Break Log"), controller, parent), logic_(std::move(context)) {
    setObjectName(QStringLiteral("TDebugFormLog"));
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    auto* top = new QHBoxLayout;
    logLabel = new QLabel(QStringLiteral("Log:"), body);
    lgon = new QCheckBox(body);
    lgon->setObjectName(QStringLiteral("lgon"));
    lgbreak = new QSpinBox(body);
    lgbreak->setObjectName(QStringLiteral("lgbreak"));
    lgbreak->setMinimum(1);
    top->addWidget(logLabel);
    top->addWidget(lgon);
    top->addWidget(new QLabel(QStringLiteral("Break:"), body));
    top->addWidget(lgbreak);
    lgexpr = new QLineEdit(body);
    lgexpr->setObjectName(QStringLiteral("lgexpr"));
    lgexpr->setPlaceholderText(QStringLiteral("expressions separated by ;"));
    top->addWidget(lgexpr, 1);
    layout->addLayout(top);
    auto* results = new QHBoxLayout;
    results->addWidget(new QLabel(QStringLiteral("  Results:"), body));
    results->addStretch();
    clearbut = new QPushButton(QStringLiteral("Clear"), body);
    clearbut->setObjectName(QStringLiteral("clearbut"));
    savebut = new QPushButton(QStringLiteral("Save"), body);
    savebut->setObjectName(QStringLiteral("savebut"));
    results->addWidget(clearbut);
    results->addWidget(savebut);
    layout->addLayout(results);
    lglistbox = new QPlainTextEdit(body);
    lglistbox->setObjectName(QStringLiteral("lglistbox"));
    lglistbox->setReadOnly(true);
    lglistbox->setLineWrapMode(QPlainTextEdit::NoWrap);
    lglistbox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lglistbox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(lglistbox, 1);
    setWidget(body);

    // Kept in a replaceable member so that Save can run without opening a dialog. The default
    // suffix turns "run" into "run.txt", and a cancelled dialog gives an empty string.
    AskSaveFile = [this] {
        QFileDialog dialog(this, QStringLiteral("Save BreakLog Output"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters({QStringLiteral("Text File (*.txt)"), QStringLiteral("All Files (*.*)")});
        dialog.setDefaultSuffix(QStringLiteral("txt"));
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
    ShowMessage = [this](const QString& text) { QMessageBox::information(this, windowTitle(), text); };
    connect(lgon, &QCheckBox::toggled, this, [this](bool on) { logic_.LogOn = on; });
    // This also runs when code sets the number or a new maximum cuts it, so logic_.Break follows
    // the box however it changes.
    connect(lgbreak, &QSpinBox::valueChanged, this, [this](int value) { logic_.Break = value; });
    connect(lgexpr, &QLineEdit::textChanged, this,
            [this](const QString& text) { logic_.Expressions = text.toStdString(); });
    connect(clearbut, &QPushButton::clicked, this, &TDebugFormLog::Clear);
    connect(savebut, &QPushButton::clicked, this, &TDebugFormLog::Save);
    // Comes after the connections, so that the changes made to the controls here reach the logic
    // as well.
    SetBreakCount(0);
}

// The logic takes the count first, since the enabled state, the maximum and the break number are
// all read back from it.
void TDebugFormLog::SetBreakCount(int count) {
    logic_.SetBreakCount(count);
    const bool on = logic_.Enabled();
    // Unticking raises toggled, which clears LogOn too. Logging stays off when breakpoints return,
    // until the user ticks the box again.
    if (!on) lgon->setChecked(false);
    // The casts give the list one element type, which the loop needs because the controls are of
    // different classes.
    for (QWidget* w : {static_cast<QWidget*>(lgon), static_cast<QWidget*>(logLabel), static_cast<QWidget*>(lgbreak),
                       static_cast<QWidget*>(lgexpr)})
        w->setEnabled(on);
    // The maximum goes in before the value, as the box cuts a value above its maximum: with an old
    // maximum of 2, a Break of 3 would turn into 2.
    lgbreak->setMaximum(logic_.Maximum());
    // With a single breakpoint there is no other number to choose.
    lgbreak->setReadOnly(count == 1);
    lgbreak->setValue(logic_.Break);
}

bool TDebugFormLog::IsLogStop(int32_t pc) { return logic_.IsLogStop(pc); }

// Relies on the logic having just added a line, since back needs a list that is not empty.
void TDebugFormLog::AppendLogLine() {
    logic_.AppendLogLine();
    lglistbox->appendPlainText(QString::fromStdString(logic_.Lines().back()));
}

// Also run at the start of a session, so a listener on OnCleared starts counting again there too.
void TDebugFormLog::Clear() {
    logic_.Clear();
    lglistbox->clear();
    if (OnCleared) OnCleared();
}

// A missing AskSaveFile counts as a cancelled dialog. Only a failure is reported; a successful
// save shows nothing.
void TDebugFormLog::Save() {
    const QString file = AskSaveFile ? AskSaveFile() : QString();
    if (file.isEmpty()) return;
    std::string error;
    if (!logic_.Save(file.toStdString(), error) && ShowMessage) ShowMessage(QString::fromStdString(error));
}

bool TDebugFormLog::SessionStarted() {
    TDebugDockForm::SessionStarted();
    Clear();
    SetBreakCount(logic_.SessionBreakCount());  // breakpoints kept from the last session count too
    // Done after SetBreakCount, which may have disabled lgexpr, so expressions can be typed at the
    // start even with no breakpoint set.
    for (QWidget* w : {static_cast<QWidget*>(lgexpr), static_cast<QWidget*>(clearbut), static_cast<QWidget*>(savebut)})
        w->setEnabled(true);
    return true;
}

// The logged lines are not cleared here; the next SessionStarted does that.
bool TDebugFormLog::SessionEnded() {
    TDebugDockForm::SessionEnded();
    for (QWidget* w : {static_cast<QWidget*>(lgexpr), static_cast<QWidget*>(clearbut), static_cast<QWidget*>(savebut)})
        w->setEnabled(false);
    return true;
}

std::vector<std::string> TDebugFormLog::SnapshotLines(SnapshotRequest& request) {
    return logic_.SnapshotLines(request);
}

}  // namespace zul
