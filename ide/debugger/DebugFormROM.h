// The ROM window: the program memory of the debugged program from the project's HEX file, one row per
// word with its disassembly; the PC's row on yellow, breakpoint rows in red (RomLogic).
//
// In: the HEX file (LoadHexImage, at every symbol load), the session's PC and breakpoints, double clicks.
// Out: the rows, scrolled to keep the PC in view after a halt; a double click shows the row's source line.
#pragma once

#include "DebugDockForm.h"
#include "RomLogic.h"

class QTableView;

namespace zul {

class RomTableModel;

class TDebugFormROM : public TDebugDockForm {
    Q_OBJECT

public:
    TDebugFormROM(DebugController* controller, RomSession session, QWidget* parent = nullptr);

    void LoadHexImage(const std::string& file);  // throws RomHexError (the window then shows no program)
    std::string RowText(int row) const { return logic_.RowText(row); }
    void Refresh() override;
    void TargetLost() override { Repaint(); }                                   // the PC's row is no longer marked
    std::vector<std::string> SnapshotLines(SnapshotRequest& request) override;  // the logic's section
    void Repaint();
    RomLogic& logic() { return logic_; }
    QTableView* table() const { return table_; }

private:
    RomLogic logic_;
    RomTableModel* model_;
    QTableView* table_;
};

}  // namespace zul
