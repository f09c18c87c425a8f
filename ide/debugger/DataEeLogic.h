// The Data EE window's logic, without widgets: the part's data EEPROM as a hex grid.
//
// In: the session's part (its data EEPROM size), the driver's EEPROM calls through DebugTargetAccess,
// the user's edits and the "Auto Read" setting. Out: the grid's contents (current and previous values,
// changed-byte colour), at most one read per session unless asked again, edited bytes written to the
// target, the "debugeedata" settings and the snapshot's "Eeprom Data:" section.
#pragma once

#include "DebugTargetAccess.h"
#include "RamLogic.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zul {

struct SnapshotRequest;

class IniFile;

class DataEeLogic {
public:
    static constexpr const char* kNoEeprom = "The device does not support EE data";

    explicit DataEeLogic(DebugTargetAccess& target) : target_(target) {}

    std::function<void()> OnRepaint;        // the grid shows the arrays again
    std::function<void(bool)> OnHasEeprom;  // false: only the message is shown

    void SetSize(int size);
    int Size() const { return static_cast<int>(current_.size()); }
    void SessionStarted();  // the part's size, the arrays cleared, the read flag cleared
    void Refresh();
    bool ReadEeprom(bool force);

    bool CanEdit() const { return Size() > 0 && target_.State() == 3; }
    bool EditByte(int address, uint8_t value);
    int AddressOf(int row, int column) const { return row * shape.columns + column; }
    bool CellChanged(int address) const;
    uint8_t Value(int address) const { return address >= 0 && address < Size() ? current_[address] : 0; }
    std::string AddressText(int row) const { return HexText(static_cast<unsigned>(row * shape.columns), 2); }
    int RowCount() const { return shape.RowCount(Size()); }

    void LoadSettings(const IniFile& ini);
    void SaveSettings(IniFile& ini) const;
    // The snapshot's data EEPROM section (lines without their ends), from the values already read.
    std::vector<std::string> SnapshotLines() const;
    // The section as the snapshot writer asks for it (DebugWindowLogic::SnapshotLines).
    std::vector<std::string> SnapshotLines(SnapshotRequest& request) const;

    const std::vector<uint8_t>& Current() const { return current_; }
    bool IsRead() const { return read_; }

    HexGridShape shape;
    bool autoRead = true;

private:
    void Repaint() {
        if (OnRepaint) OnRepaint();
    }

    DebugTargetAccess& target_;
    std::vector<uint8_t> current_, previous_;
    bool read_ = false;
};

}  // namespace zul
