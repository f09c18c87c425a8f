/*
 * Mirrors the target's RAM in parallel arrays indexed by address, so that the grid and the watch
 * library share what has been read. current_ and previous_ feed the grid, cache_ is the memory
 * lent to the library, and readBack_ holds the bytes against which the library's changes are
 * found. counts_ ties them together: 0 is unread since InvalidateRam, 1 is read, above 1 is also
 * requested by the library. SetRamTop must size the arrays before SessionStarted fills the valid
 * map or a read writes into them.
 */
#include "RamLogic.h"

#include "SnapshotLogic.h"

#include "DbgProxy.h"
#include "IniFile.h"

#include <algorithm>
#include <cstdio>

namespace zul {

// `digits` is a minimum width passed through the `*`: HexText(0x2F, 3) gives "02F", while
// HexText(0x1234, 3) keeps all four digits.
std::string HexText(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

bool HexGridShape::Resize(int width) {
    if (columns == 8 && width > 434)
        columns = 16;
    else if (columns == 16 && width < 435)
        columns = 8;
    else
        return false;
    return true;
}

std::vector<std::string> HexGridShape::Headings() const {
    std::vector<std::string> headings{""};
    // With 8 columns a heading names two offsets, because rows start at multiples of 8: column 3
    // is "3/B", address 013 in row 010 and 01B in row 018.
    for (int c = 0; c < columns; ++c)
        headings.push_back(columns == 16
                               ? HexText(static_cast<unsigned>(c), 1)
                               : HexText(static_cast<unsigned>(c), 1) + "/" + HexText(static_cast<unsigned>(c + 8), 1));
    return headings;
}

// `top` is the highest address, not a size: 0x7F gives 128 entries and -1 gives none. Resizing can
// move the storage, so a pointer handed out by WatchReadRam must not be used afterwards.
void RamLogic::SetRamTop(int top) {
    top_ = top;
    const size_t size = top < 0 ? 0 : static_cast<size_t>(top) + 1;
    current_.resize(size);
    previous_.resize(size);
    valid_.resize(size);
    cache_.resize(size);
    readBack_.resize(size);
    counts_.resize(size);
    Repaint();
}

bool RamLogic::SessionStarted() {
    std::string error;
    // A part without RAM counts as started without asking the driver for a map.
    bool ok = top_ < 0;
    try {
        if (!ok) ok = target_.ValidRam(0, static_cast<uint16_t>(top_ + 1), valid_.data(), error);
    } catch (const TRequestUnloadException&) {
        return false;
    }
    if (!ok) {
        target_.ShowError(error);
        return false;
    }
    // cache_ and readBack_ need no clearing: with every count at 0, WatchReadRam fetches bytes
    // before it lends them.
    std::fill(current_.begin(), current_.end(), 0);
    std::fill(previous_.begin(), previous_.end(), 0);
    std::fill(counts_.begin(), counts_.end(), 0);
    read_ = false;
    return true;
}

void RamLogic::Refresh() {
    if (autoRead)
        ReadRam(false);
    else
        Repaint();
}

bool RamLogic::ReadRam(bool force) {
    const int remembered = target_.State();
    target_.SetState(8);
    // The destructor puts the remembered state back on every way out, the early returns included,
    // and only after Repaint has run.
    struct Restore {
        DebugTargetAccess& target;
        int state;
        ~Restore() { target.SetState(state); }
    } restore{target_, remembered};
    if (!force && read_) return true;
    if (top_ < 0) return false;
    target_.SetBusyCursor(true);
    // The old bytes must be saved before the driver writes into current_, or CellChanged would
    // have nothing to compare with.
    previous_ = current_;
    std::string error;
    bool ok = false;
    try {
        ok = target_.ReadRam(0, static_cast<uint16_t>(top_ + 1), current_.data(), error);
    } catch (const TRequestUnloadException&) {
        target_.SetBusyCursor(false);
        return false;
    }
    target_.SetBusyCursor(false);
    if (!ok) {
        target_.ShowError(error);
        return false;
    }
    read_ = true;
    // A full read drops the library's request marks, and equal cache_ and readBack_ leave no
    // library change pending.
    std::fill(counts_.begin(), counts_.end(), 1);
    cache_ = current_;
    readBack_ = current_;
    Repaint();
    return true;
}

// Only the marks go; the bytes stay on show until the next read replaces them.
void RamLogic::InvalidateRam() {
    read_ = false;
    std::fill(counts_.begin(), counts_.end(), 0);
}

void RamLogic::EndWatchReads() {
    bool taken = false;
    // If current_ holds 05 and the library stored 07, previous_ becomes 05 and current_ 07, so the
    // cell shows as changed.
    for (size_t a = 0; a < counts_.size(); ++a)
        // Only a byte the library changed is taken over: a byte it merely read keeps its colour.
        if (counts_[a] > 1 && cache_[a] != current_[a]) {
            previous_[a] = current_[a];
            current_[a] = cache_[a];
            taken = true;
        }
    if (taken) Repaint();
}

bool RamLogic::WatchReadRam(uint16_t start, uint16_t count, uint8_t** out) {
    const int first = start, last = start + count - 1;
    if (count == 0 || last > top_) return false;
    // The block read from the target: the whole request, and at least the 17 bytes from its start,
    // in pieces of 16 bytes; pieces whose bytes were all read since the target last ran are kept.
    const int blockEnd = std::max(last, std::min(first + 16, top_));
    // Unread bytes beyond the request do not cause a read by themselves; a request that is fully
    // read is served from cache_.
    bool requestUnread = false;
    for (int a = first; a <= last; ++a) requestUnread = requestUnread || counts_[a] == 0;
    try {
        if (requestUnread)
            for (int piece = first; piece <= blockEnd; piece += 16) {
                const int pieceEnd = std::min(piece + 15, blockEnd);
                bool unread = false;
                for (int a = piece; a <= pieceEnd; ++a) unread = unread || counts_[a] == 0;
                if (!unread) continue;
                std::string error;
                const auto length = static_cast<uint16_t>(pieceEnd - piece + 1);
                // A piece the target refuses is filled from the grid's bytes and still counts as
                // read, so it is not asked for again until InvalidateRam.
                if (!target_.ReadRam(static_cast<uint16_t>(piece), length, cache_.data() + piece, error))
                    std::copy(current_.begin() + piece, current_.begin() + pieceEnd + 1, cache_.begin() + piece);
                std::copy(cache_.begin() + piece, cache_.begin() + pieceEnd + 1, readBack_.begin() + piece);
                for (int a = piece; a <= pieceEnd; ++a)
                    if (counts_[a] == 0) counts_[a] = 1;
            }
    } catch (const TRequestUnloadException&) {
        return false;
    }
    // This lifts the requested bytes above 1, the mark by which the change methods find them. The
    // library writes straight into cache_ through *out.
    for (int a = first; a <= last; ++a) ++counts_[a];
    *out = cache_.data() + first;
    return true;
}

// The comparison is with readBack_, not current_, which may still hold bytes of an older full
// read.
std::vector<std::pair<uint16_t, uint8_t>> RamLogic::WatchChanges() const {
    std::vector<std::pair<uint16_t, uint8_t>> changes;
    for (size_t a = 0; a < counts_.size(); ++a)
        if (counts_[a] > 1 && cache_[a] != readBack_[a]) changes.emplace_back(static_cast<uint16_t>(a), cache_[a]);
    return changes;
}

void RamLogic::DropWatchChanges() {
    for (size_t a = 0; a < counts_.size(); ++a)
        if (counts_[a] > 1) cache_[a] = readBack_[a];
}

void RamLogic::KeepWatchChanges() {
    for (size_t a = 0; a < counts_.size(); ++a)
        if (counts_[a] > 1) readBack_[a] = cache_[a];
}

uint8_t RamLogic::ReadService(void* object, uint16_t start, uint16_t count, uint8_t** bytes) {
    return static_cast<RamLogic*>(object)->WatchReadRam(start, count, bytes) ? 1 : 0;
}

bool RamLogic::EditByte(int address, uint8_t value) {
    if (!CanEdit() || !Contains(address) || !valid_[address]) return false;
    // Writing cache_ and readBack_ alike keeps the user's edit out of WatchChanges; previous_
    // stays, so a differing value is coloured.
    current_[address] = value;
    cache_[address] = value;
    readBack_[address] = value;
    std::string error;
    bool ok = false;
    try {
        ok = target_.WriteRam(static_cast<uint16_t>(address), value, error);
    } catch (const TRequestUnloadException&) {
        return false;
    }
    if (!ok) target_.ShowError(error);
    Repaint();
    return ok;
}

bool RamLogic::CellVisible(int address) const { return Contains(address) && valid_[address] != 0; }

bool RamLogic::CellChanged(int address) const { return Contains(address) && current_[address] != previous_[address]; }

void RamLogic::LoadSettings(const IniFile& ini) { autoRead = ini.readBool("debugram", "autoread", true); }

void RamLogic::SaveSettings(IniFile& ini) const { ini.writeBool("debugram", "autoread", autoRead); }

std::vector<std::string> RamLogic::SnapshotLines(int start, int end) {
    std::vector<std::string> lines{"", "   Ram Data:"};
    start = std::max(start, 0);
    // The forced read also moves current_ into previous_, so a snapshot renews the grid's
    // changed-byte colours.
    ReadRam(true);
    end = std::min(end, top_);
    std::string row;
    // Rows count from `start`, not from a multiple of 16: 0x25 to 0x3A gives a full row "025" and
    // a row "035" of six bytes.
    for (int a = start; a <= end; ++a) {
        if ((a - start) % 16 == 0) row = "   RAM  " + HexText(static_cast<unsigned>(a), 3) + ": ";
        row += HexText(Contains(a) ? current_[a] : 0, 2) + " ";
        if ((a - start + 1) % 16 == 0) {
            lines.push_back(row);
            row.clear();
        }
    }
    // After a full last row this adds an empty line; otherwise it adds the short row.
    lines.push_back(row);
    return lines;
}

std::vector<std::string> RamLogic::SnapshotLines(SnapshotRequest& request) {
    return SnapshotSectionBody(SnapshotLines(request.start, request.end), false);
}

}  // namespace zul
