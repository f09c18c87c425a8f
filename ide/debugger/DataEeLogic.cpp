/*
 * Holds the data EEPROM's bytes twice, as now known and as they were before the last read, so that
 * the window can mark changed cells. SessionStarted sizes and clears both copies, Refresh and
 * ReadEeprom fill them from the target, and EditByte writes single bytes through.
 */
#include "DataEeLogic.h"

#include "SnapshotLogic.h"

#include "DbgProxy.h"
#include "IniFile.h"

#include <algorithm>

namespace zul {

void DataEeLogic::SetSize(int size) {
    const size_t bytes = size > 0 ? static_cast<size_t>(size) : 0;
    // Both copies keep the same length, because CellChanged indexes them with one range check.
    current_.resize(bytes);
    previous_.resize(bytes);
    if (OnHasEeprom) OnHasEeprom(bytes > 0);
    Repaint();
}

void DataEeLogic::SessionStarted() {
    SetSize(target_.EepromSize());
    // resize keeps the old bytes, so a new session has to clear them itself.
    std::fill(current_.begin(), current_.end(), 0);
    std::fill(previous_.begin(), previous_.end(), 0);
    read_ = false;
    Repaint();
}

void DataEeLogic::Refresh() {
    if (autoRead)
        ReadEeprom(false);
    else
        Repaint();
}

bool DataEeLogic::ReadEeprom(bool force) {
    if (Size() == 0) return false;
    // After one good read, an unforced call does not ask the target again until the next session
    // starts.
    if (!force && read_) return true;
    target_.SetBusyCursor(true);
    previous_ = current_;
    std::string error;
    bool ok = false;
    try {
        ok = target_.ReadEeprom(0, static_cast<uint16_t>(Size()), current_.data(), error);
    } catch (const TRequestUnloadException&) {
        // This path leaves early, so it has to restore the cursor itself.
        target_.SetBusyCursor(false);
        return false;
    }
    target_.SetBusyCursor(false);
    if (!ok) {
        target_.ShowError(error);
        return false;
    }
    // The first read of a session has nothing to compare with: no cell shows as changed.
    if (!read_) previous_ = current_;
    read_ = true;
    Repaint();
    return true;
}

bool DataEeLogic::EditByte(int address, uint8_t value) {
    if (!CanEdit() || address < 0 || address >= Size()) return false;
    // previous_ is left alone, so the edited cell shows as changed if its value differs.
    current_[address] = value;
    std::string error;
    bool ok = false;
    try {
        ok = target_.WriteEeprom(static_cast<uint16_t>(address), value, error);
    } catch (const TRequestUnloadException&) {
        return false;
    }
    if (!ok) target_.ShowError(error);
    Repaint();
    return ok;
}

bool DataEeLogic::CellChanged(int address) const {
    return address >= 0 && address < Size() && current_[address] != previous_[address];
}

void DataEeLogic::LoadSettings(const IniFile& ini) { autoRead = ini.readBool("debugeedata", "autoread", true); }

void DataEeLogic::SaveSettings(IniFile& ini) const { ini.writeBool("debugeedata", "autoread", autoRead); }

std::vector<std::string> DataEeLogic::SnapshotLines() const {
    std::vector<std::string> lines{"", "   Eeprom Data:"};
    if (Size() == 0) return lines;
    std::string row;
    for (int i = 0; i < Size(); ++i) {
        if (i % 16 == 0) row = "   Data EEPROM  " + HexText(static_cast<unsigned>(i), 2) + ": ";
        row += HexText(current_[i], 2) + " ";
        if ((i + 1) % 16 == 0) {
            lines.push_back(row);
            row.clear();
        }
    }
    // Adds the last, partial row: 20 bytes give rows of 16 and 4. With a multiple of 16 the row is
    // already cleared and this adds an empty line.
    lines.push_back(row);
    return lines;
}

std::vector<std::string> DataEeLogic::SnapshotLines(SnapshotRequest&) const {
    return SnapshotSectionBody(SnapshotLines(), false);
}

}  // namespace zul
