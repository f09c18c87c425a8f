// The Break Log window: a thin view on BreakLogLogic. The controller's Run asks IsLogStop and
// AppendLogLine after each breakpoint stop and runs on while they say so.
#pragma once

#include "DebugDockForm.h"
#include "EvalLogic.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace zul {

class TDebugFormLog : public TDebugDockForm {
    Q_OBJECT

public:
    TDebugFormLog(DebugController* controller, WatchContext context, QWidget* parent = nullptr);

    BreakLogLogic& Logic() { return logic_; }
    std::vector<std::string> SnapshotLines(SnapshotRequest& request) override;  // the logic's section
    void SetBreakCount(int count);
    bool IsLogStop(int32_t pc);
    void AppendLogLine();
    void Clear();
    void Save();
    bool SessionStarted() override;
    bool SessionEnded() override;

    // The file name the user chose in the save dialog (empty: cancelled); tests answer it.
    std::function<QString()> AskSaveFile;
    // "Clear" resets the snapshot's count of log lines already written.
    std::function<void()> OnCleared;
    std::function<void(const QString&)> ShowMessage;

    QCheckBox* lgon;
    QLabel* logLabel;
    QSpinBox* lgbreak;
    QLineEdit* lgexpr;
    QPlainTextEdit* lglistbox;
    QPushButton* clearbut;
    QPushButton* savebut;

private:
    BreakLogLogic logic_;
};

}  // namespace zul
