// The Eval window: a thin view on EvalLogic (one expression, its result, "Keep side effects").
#pragma once

#include "DebugDockForm.h"
#include "EvalLogic.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zul {

class TDebugFormEval : public TDebugDockForm {
    Q_OBJECT

public:
    TDebugFormEval(DebugController* controller, WatchContext context, QWidget* parent = nullptr);

    EvalLogic& Logic() { return logic_; }
    void EvaluateExpression();
    bool LoadSettings(IniFile& ini) override;
    bool SaveSettings(IniFile& ini) override;
    std::vector<std::string> SnapshotLines(SnapshotRequest& request) override;  // the logic's section

    QGroupBox* evalbx;
    QLineEdit* eexpr;
    QPlainTextEdit* evalue;
    QPushButton* evalbut;
    QCheckBox* esideeffects;

private:
    void TakeFields();
    EvalLogic logic_;
};

}  // namespace zul
