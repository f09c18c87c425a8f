// The RAM window's logic and the session's target-RAM read service, without widgets.
//
// In: the part's highest RAM address, the session (DebugTargetAccess: state, driver calls, messages),
// the watch library's read requests, the user's edits and the "Auto Read" setting. Out: the grid's
// contents (current and previous values, the valid map, the changed-byte colour), one full read of the
// target RAM per halt, the cache the watch library reads and writes, edited bytes written to the
// target, the "debugram" settings and the snapshot's "Ram Data:" section.
#pragma once

#include "DebugTargetAccess.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zul {

struct SnapshotRequest;

class IniFile;

// The shape of a hex grid of 8 or 16 data columns after an address column.
struct HexGridShape {
    int columns = 8;
    // Switches to 16 columns above a width of 434 pixels and back to 8 below 435; true when it changed.
    bool Resize(int width);
    // The headings: an empty one over the address column, then "0/8".."7/F" or "0".."F".
    std::vector<std::string> Headings() const;
    // Rows of `bytes` bytes plus the header row.
    int RowCount(int bytes) const { return (bytes + columns - 1) / columns + 1; }
};

std::string HexText(unsigned value, int digits);  // upper case, at least `digits` digits

class RamLogic {
public:
    explicit RamLogic(DebugTargetAccess& target) : target_(target) {}

    std::function<void()> OnRepaint;  // the grid shows the arrays again

    void SetRamTop(int top);
    int RamTop() const { return top_; }
    // The valid map from the driver; false (with the driver's text shown) when it cannot be read.
    bool SessionStarted();
    void SessionEnded() { read_ = false; }
    void Refresh();
    bool ReadRam(bool force);
    void InvalidateRam();

    // The read service of the watch library (see ZULWATCH_READ_RAM).
    void BeginWatchReads() {}
    void EndWatchReads();
    bool WatchReadRam(uint16_t start, uint16_t count, uint8_t** out);
    static uint8_t ReadService(void* object, uint16_t start, uint16_t count, uint8_t** bytes);
    // Before EndWatchReads: the bytes (address, value) the library changed in the cache since the
    // target last ran, in address order.
    std::vector<std::pair<uint16_t, uint8_t>> WatchChanges() const;
    // Before EndWatchReads: the library's changes are forgotten (the cache takes the target's bytes back).
    void DropWatchChanges();
    // Before EndWatchReads: the library's changes are the target's now (written to it, or taken over).
    void KeepWatchChanges();

    // Editing: only while the session is halted and ready (state 3).
    bool CanEdit() const { return target_.State() == 3; }
    bool EditByte(int address, uint8_t value);
    int AddressOf(int row, int column) const { return row * shape.columns + column; }

    // Appearance: a cell outside the part (valid map 0, or beyond the top) is not shown.
    bool CellVisible(int address) const;
    bool CellChanged(int address) const;
    std::string AddressText(int row) const { return HexText(static_cast<unsigned>(row * shape.columns), 3); }
    int RowCount() const { return shape.RowCount(top_ + 1); }

    void LoadSettings(const IniFile& ini);
    void SaveSettings(IniFile& ini) const;
    // The snapshot's RAM section (lines without their ends) for start .. end; reads the target first.
    std::vector<std::string> SnapshotLines(int start, int end);
    // The section as the snapshot writer asks for it (DebugWindowLogic::SnapshotLines).
    std::vector<std::string> SnapshotLines(SnapshotRequest& request);

    const std::vector<uint8_t>& Current() const { return current_; }
    const std::vector<uint8_t>& Previous() const { return previous_; }
    const std::vector<uint8_t>& Cache() const { return cache_; }
    const std::vector<int>& AccessCounts() const { return counts_; }
    bool IsRead() const { return read_; }

    HexGridShape shape;
    bool autoRead = true;

private:
    void Repaint() {
        if (OnRepaint) OnRepaint();
    }
    bool Contains(int address) const { return address >= 0 && address <= top_; }

    DebugTargetAccess& target_;
    int top_ = -1;
    std::vector<uint8_t> current_, previous_, valid_, cache_;
    std::vector<uint8_t> readBack_;  // the cache's bytes as the target had them when the library read them
    std::vector<int> counts_;
    bool read_ = false;
};

}  // namespace zul
