/*
 * Lets the user evaluate one expression and shows the result as text, with EvalLogic doing the
 * work. The fields are copied into the logic when an evaluation or a save begins, and loading
 * copies them the other way. Between those moments the logic may hold older values than the window
 * shows.
 */
#include "DebugFormEval.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zul {

TDebugFormEval::TDebugFormEval(DebugController* controller, WatchContext context, QWidget* parent)
    : TDebugDockForm(QStringLiteral("Eval"), controller, parent), logic_(std::move(context)) {
    setObjectName(QStringLiteral("TDebugFormEval"));
    showsTargetValues_ = true;
    auto* body = new QWidget(this);
    auto* outer = new QVBoxLayout(body);
    evalbx = new QGroupBox(body);
    evalbx->setObjectName(QStringLiteral("evalbx"));
    auto* grid = new QGridLayout(evalbx);
    grid->addWidget(new QLabel(QStringLiteral("Expression:"), evalbx), 0, 0);
    eexpr = new QLineEdit(evalbx);
    eexpr->setObjectName(QStringLiteral("eexpr"));
    grid->addWidget(eexpr, 0, 1);
    evalbut = new QPushButton(QStringLiteral("Eval"), evalbx);
    evalbut->setObjectName(QStringLiteral("evalbut"));
    evalbut->setDefault(true);
    grid->addWidget(evalbut, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Result:"), evalbx), 1, 0, Qt::AlignTop);
    evalue = new QPlainTextEdit(evalbx);
    evalue->setObjectName(QStringLiteral("evalue"));
    evalue->setReadOnly(true);
    grid->addWidget(evalue, 1, 1, 1, 2);
    esideeffects = new QCheckBox(QStringLiteral("Keep side effects"), evalbx);
    esideeffects->setObjectName(QStringLiteral("esideeffects"));
    esideeffects->setToolTip(
        QStringLiteral("Write the changes in memory to the target chip after evaluating the expression"));
    grid->addWidget(esideeffects, 2, 1);
    outer->addWidget(evalbx);
    setWidget(body);
    // Disabling the group disables everything in it, so neither the button nor the Return key can
    // start an evaluation until the group is enabled.
    evalbx->setEnabled(false);
    connect(evalbut, &QPushButton::clicked, this, &TDebugFormEval::EvaluateExpression);
    connect(eexpr, &QLineEdit::returnPressed, this, &TDebugFormEval::EvaluateExpression);
}

// No signal tracks the fields, so whatever needs their current contents in the logic must call
// this first.
void TDebugFormEval::TakeFields() {
    logic_.Expression = eexpr->text().toStdString();
    logic_.KeepSideEffects = esideeffects->isChecked();
}

// When the logic returns false, the text of the previous evaluation stays in the result box.
void TDebugFormEval::EvaluateExpression() {
    TakeFields();
    if (logic_.EvaluateExpression()) evalue->setPlainText(QString::fromStdString(logic_.Result()));
}

bool TDebugFormEval::LoadSettings(IniFile& ini) {
    logic_.LoadSettings(ini);
    eexpr->setText(QString::fromStdString(logic_.Expression));
    esideeffects->setChecked(logic_.KeepSideEffects);
    return true;
}

// The fields are taken again here, so an expression that was typed but never evaluated is saved
// too.
bool TDebugFormEval::SaveSettings(IniFile& ini) {
    TakeFields();
    return logic_.SaveSettings(ini);
}

// The fields are not taken here: the section is made from the expression as last evaluated, loaded
// or saved.
std::vector<std::string> TDebugFormEval::SnapshotLines(SnapshotRequest& request) {
    return logic_.SnapshotLines(request);
}

}  // namespace zul
