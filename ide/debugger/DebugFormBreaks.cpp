/*
 * Shows the breakpoint list as a toolbar over a list widget and leaves the decisions to the logic
 * object. Clicks go to the logic; the list is not edited here but rebuilt when the controller
 * reports a change, so breakpoints set elsewhere appear too. List rows serve as indexes into the
 * logic's items, so both must keep the same order.
 */
#include "DebugFormBreaks.h"

#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace zul {

// The controller must not be null here, although the base class tests for that: it is dereferenced
// for the logic and the listener.
TDebugFormBreaks::TDebugFormBreaks(DebugController* controller, DebugEditors& editors, QWidget* parent)
    : TDebugDockForm(QStringLiteral("Breaks"), controller, parent), logic_(*controller, editors) {
    setObjectName(QStringLiteral("TDebugFormBreaks"));
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    toolBar_ = new QToolBar(body);
    toolBar_->addWidget(new QLabel(QStringLiteral("Break Points: "), toolBar_));
    add_ = new QToolButton(toolBar_);
    add_->setObjectName(QStringLiteral("addbut"));
    add_->setToolTip(QStringLiteral("Add"));
    add_->setText(QStringLiteral("+"));
    delete_ = new QToolButton(toolBar_);
    delete_->setObjectName(QStringLiteral("subbut"));
    delete_->setToolTip(QStringLiteral("Delete"));
    delete_->setText(QStringLiteral("-"));
    toolBar_->addWidget(add_);
    toolBar_->addWidget(delete_);
    list_ = new QListWidget(body);
    list_->setObjectName(QStringLiteral("breaklistbox"));
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(toolBar_);
    layout->addWidget(list_);
    setWidget(body);
    connect(add_, &QToolButton::clicked, this, [this] { logic_.Add(); });
    connect(delete_, &QToolButton::clicked, this, [this] { logic_.Delete(list_->currentRow()); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { logic_.ShowItem(list_->currentRow()); });
    controller->AddBreaksListener([this] { Rebuild(); });
    // Comes last because it reaches only widgets that already exist; the controls then stay off
    // until SessionStarted.
    SetControlsEnabled(false);
}

void TDebugFormBreaks::Rebuild() {
    // Clearing loses the current row, so it is saved first. It is restored by position: with row 1
    // of three deleted, the next breakpoint becomes selected; with row 2 deleted, 2 is no longer
    // below the count and no row is restored.
    const int selected = list_->currentRow();
    list_->clear();
    for (const std::string& text : logic_.ItemTexts()) list_->addItem(QString::fromStdString(text));
    if (selected >= 0 && selected < list_->count()) list_->setCurrentRow(selected);
}

void TDebugFormBreaks::SetToolbarEnabled(bool on) {
    add_->setEnabled(on);
    delete_->setEnabled(on);
}

bool TDebugFormBreaks::SessionStarted() {
    // The logic goes first, so the controls come on only once it has finished.
    logic_.SessionStarted();
    return TDebugDockForm::SessionStarted();
}

bool TDebugFormBreaks::SessionEnded() {
    logic_.SessionEnded();
    return TDebugDockForm::SessionEnded();
}

std::vector<std::string> TDebugFormBreaks::SnapshotLines(SnapshotRequest& request) {
    return logic_.SnapshotLines(request);
}

}  // namespace zul
