// The ROM window's logic: the program memory of the debugged program, one row per program word.
//
// In: the project's HEX file, the part's family (1 14-bit core: rows show word addresses; 3 PIC18: byte
// addresses, row x 2), the program counter and the breakpoint addresses (same unit as the displayed
// address). Out: the row texts "0100:  EF12   GOTO   0234" (address, word, disassembly; a two-word
// PIC18 instruction on its first word's row), which rows are red (breakpoint) and yellow (the PC), the
// top row that keeps the PC in view, the source position of a row, the snapshot's "Rom Data:" section.
// Errors: a HEX file that cannot be read or holds a bad record throws RomHexError naming the file and
// line; the window then shows no program.
#pragma once

#include "RomHexImage.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zul {

struct SnapshotRequest;

class DebugController;

// What the ROM window reads of the session; every one may be left empty.
struct RomSession {
    std::function<int()> family;
    std::function<int32_t()> pc;
    std::function<std::vector<int32_t>()> breakAddresses;
    std::function<void(int32_t address)> showSource;  // a double click: the row's source position
};
RomSession RomSessionOf(DebugController& controller);

class RomLogic {
public:
    static constexpr int kRowsBeforeLoading = 5000;

    explicit RomLogic(RomSession session) : session_(std::move(session)) {}

    void LoadHexImage(const std::string& file);  // throws RomHexError
    bool Loaded() const { return loaded_; }
    int RowCount() const;
    int Family() const { return session_.family ? session_.family() : 0; }
    int32_t DisplayedAddress(int row) const { return Family() == 3 ? row * 2 : row; }
    int PcRow() const;
    std::string RowText(int row) const;
    bool IsBreakRow(int row) const;
    bool IsPcRow(int row) const;
    // The top row after a refresh: the PC's row stays where it is when it is in view, else it comes to
    // the middle of the `visible` rows.
    static int TopRowFor(int pcRow, int top, int visible);
    void ShowSourceOf(int row) const;

    // The snapshot's ROM section over the byte (PIC18) or word range start..end: an empty line,
    // "   Rom Data:", one "   " + RowText per row with "    <<<<<<" on the PC's row, an empty line.
    std::vector<std::string> SnapshotLines(int32_t start, int32_t end) const;
    // The section as the snapshot writer asks for it (DebugWindowLogic::SnapshotLines).
    std::vector<std::string> SnapshotLines(SnapshotRequest& request) const;

private:
    RomSession session_;
    debugger::RomImage image_;
    bool loaded_ = false;
};

}  // namespace zul
