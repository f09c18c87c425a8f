// The RAM window: the target's data memory as a hex grid (RamLogic), and the hex grid both memory
// windows use.
//
// In: the session (Refresh after a halt, session start and end, settings), the user's edits, the
// "Refresh" button, the "Auto Read" box and the window's width. Out: the grid (invisible cells outside
// the part, blue bytes, red changed bytes), edits handed to the logic.
#pragma once

#include "DebugDockForm.h"

#include <QTableWidget>

#include <functional>
#include <string>

class QCheckBox;
class QToolButton;

namespace zul {

class RamLogic;

// A grid of an address column and 8 or 16 data columns; the header row shows the headings.
class HexGridTable : public QTableWidget {
    Q_OBJECT

public:
    explicit HexGridTable(QWidget* parent = nullptr);

    std::function<int()> columns;   // data columns
    std::function<int()> dataRows;  // rows below the header
    std::function<std::vector<std::string>()> headings;
    std::function<std::string(int row)> addressText;
    std::function<bool(int address)> visible;
    std::function<uint8_t(int address)> value;
    std::function<bool(int address)> changed;
    std::function<bool(int address)> canEdit;
    std::function<void(int address, uint8_t value)> edit;

    // Shape and contents; a disabled grid (no session, or the unit lost) shows its values grey.
    void Rebuild();
    int AddressAt(int row, int column) const { return row * columns() + column - 1; }

protected:
    void changeEvent(QEvent* event) override;
};

class TDebugFormRAM : public TDebugDockForm {
    Q_OBJECT

public:
    TDebugFormRAM(DebugController* controller, RamLogic& logic, QWidget* parent = nullptr);

    void Refresh() override;
    bool SessionStarted() override;
    bool SessionEnded() override;
    bool LoadSettings(IniFile& ini) override;
    bool SaveSettings(IniFile& ini) override;
    std::vector<std::string> SnapshotLines(SnapshotRequest& request) override;  // the logic's section

    HexGridTable* table() const { return table_; }
    QToolButton* refreshButton() const { return refresh_; }
    QCheckBox* autoRead() const { return autoRead_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    RamLogic& logic_;
    HexGridTable* table_;
    QToolButton* refresh_;
    QCheckBox* autoRead_;
};

}  // namespace zul
