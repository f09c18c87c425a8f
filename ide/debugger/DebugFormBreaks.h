// The Breaks window: the session's breakpoints (BreaksLogic over the controller's list), with "Add"
// (the active editor's line) and "Delete" (the selected item); a double click shows the item's line.
#pragma once

#include "BreaksLogic.h"
#include "DebugDockForm.h"

class QListWidget;
class QToolBar;
class QToolButton;

namespace zul {

class TDebugFormBreaks : public TDebugDockForm {
    Q_OBJECT

public:
    TDebugFormBreaks(DebugController* controller, DebugEditors& editors, QWidget* parent = nullptr);

    BreaksLogic& logic() { return logic_; }
    QListWidget* list() const { return list_; }
    QToolButton* addButton() const { return add_; }
    QToolButton* deleteButton() const { return delete_; }
    void Rebuild();
    void SetToolbarEnabled(bool on);  // "Add" and "Delete"

    bool SessionStarted() override;
    bool SessionEnded() override;
    bool LoadSettings(IniFile& ini) override { return logic_.LoadSettings(ini); }
    bool SaveSettings(IniFile& ini) override { return logic_.SaveSettings(ini); }
    std::vector<std::string> SnapshotLines(SnapshotRequest& request) override;  // the logic's section

private:
    BreaksLogic logic_;
    QToolBar* toolBar_;
    QToolButton* add_;
    QToolButton* delete_;
    QListWidget* list_;
};

}  // namespace zul
