/*
 * Lists the call stack lines the logic produces, replacing the whole list at each Refresh. A
 * double click hands the text of the line back to the logic, which has to find the function in it.
 */
#include "DebugFormStack.h"

#include "StackLogic.h"

#include <QListWidget>

namespace zul {

TDebugFormStack::TDebugFormStack(DebugController* controller, StackLogic& logic, QWidget* parent)
    : TDebugDockForm(QStringLiteral("Stack"), controller, parent), logic_(logic) {
    setObjectName(QStringLiteral("TDebugFormStack"));
    showsTargetValues_ = true;
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("stacklist"));
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setEnabled(false);
    setWidget(list_);
    connect(list_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { logic_.OpenFunction(item->text().toStdString()); });
    SetControlsEnabled(false);  // on from the session's start to its end
}

void TDebugFormStack::Refresh() {
    list_->clear();
    // The logic must refresh before Lines is read, or the list would show the previous stack.
    logic_.Refresh();
    for (const std::string& line : logic_.Lines()) list_->addItem(QString::fromStdString(line));
}

}  // namespace zul
