// The Data EE window: the part's data EEPROM as a hex grid (DataEeLogic), or the message for a part
// without one.
//
// In: the session (Refresh, session start, settings), the user's edits, "Refresh", "Auto Read" and
// the window's width. Out: the grid or the message, edits handed to the logic.
#pragma once

#include "DebugDockForm.h"

class QCheckBox;
class QTextEdit;
class QToolButton;

namespace zul {

class DataEeLogic;
class HexGridTable;

class TDebugFormDataEE : public TDebugDockForm {
    Q_OBJECT

public:
    TDebugFormDataEE(DebugController* controller, DataEeLogic& logic, QWidget* parent = nullptr);

    void Refresh() override;
    bool SessionStarted() override;
    bool LoadSettings(IniFile& ini) override;
    bool SaveSettings(IniFile& ini) override;
    std::vector<std::string> SnapshotLines(SnapshotRequest& request) override;  // the logic's section

    HexGridTable* table() const { return table_; }
    QTextEdit* message() const { return memo_; }
    QWidget* panel() const { return panel_; }
    QToolButton* refreshButton() const { return refresh_; }
    QCheckBox* autoRead() const { return autoRead_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowGrid(bool on);

    DataEeLogic& logic_;
    HexGridTable* table_;
    QTextEdit* memo_;
    QWidget* panel_;
    QToolButton* refresh_;
    QCheckBox* autoRead_;
};

}  // namespace zul
