// The Monitor window: a terminal on the target's user stream.
//
// In: the characters the target sends (through the driver's output callback) and the keys the user
// types. Out: the characters shown, and the keys sent to the target while it runs (MonitorLogic).
#pragma once

#include "DebugDockForm.h"

class QPlainTextEdit;

namespace zul {

class TDebugFormMonitor : public TDebugDockForm {
    Q_OBJECT

public:
    TDebugFormMonitor(DebugController* controller, const ConfigureLogic* configure, QWidget* parent = nullptr);
    ~TDebugFormMonitor() override;

    bool SessionStarted() override;
    // The "Monitor Data:" lines of a snapshot: the text's lines numbered from 1.
    std::vector<std::string> SnapshotLines(SnapshotRequest& request) override;
    void AppendChar(char c);
    void SetFontSize(int size);
    QPlainTextEdit* editor() const { return editor_; }
    bool Connected() const { return connected_; }

    // The driver's target-output procedure: appends to the Monitor of the process.
    static void MonitorTargetOutput(uint8_t character);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* editor_;
    const ConfigureLogic* configure_;
    bool connected_ = false;
};

}  // namespace zul
