/*
 * Turns a program image into row texts and row marks for a grid and the snapshot, asking the
 * session's callbacks for family, PC and breakpoints at each call instead of storing them. A row
 * is an index into the image's words, and DisplayedAddress converts it to the unit in which the PC
 * and breakpoints are compared. RomSessionOf binds the callbacks to a DebugController;
 * LoadHexImage supplies the words.
 */
#include "RomLogic.h"

#include "SnapshotLogic.h"

#include "DebugController.h"
#include "PicDisassembler.h"

#include <algorithm>
#include <cstdio>

namespace zul {

// The callbacks hold a reference to `c`, so the controller must outlive the RomSession and its
// copies.
RomSession RomSessionOf(DebugController& c) {
    RomSession s;
    s.family = [&c] { return c.Family(); };
    // With the unit lost the PC is not known: no row is the PC's.
    s.pc = [&c] { return c.State() == DebugController::kConnectionLost ? -1 : c.PC(); };
    s.breakAddresses = [&c] {
        std::vector<int32_t> addresses;
        for (const auto& b : c.Breakpoints()) addresses.push_back(b.address);
        return addresses;
    };
    // The watch proxy is fetched at each call because it can be absent; then, or when the lookup
    // returns anything but 1, nothing is shown.
    s.showSource = [&c](int32_t address) {
        TWatchProxy* watch = c.GetWatchProxy();
        if (!watch) return;
        uint16_t file = 0, line = 0, listLine = 0;
        uint32_t at = static_cast<uint32_t>(address);
        uint8_t unused = 0;
        if (watch->Entries().ZULWATCH_FIND_LINE(3, &file, &line, &listLine, &at, &unused) == 1)
            c.ShowSourcePosition(file, line, listLine);
    };
    return s;
}

void RomLogic::LoadHexImage(const std::string& file) {
    image_ = debugger::RomImage();
    // loaded_ turns true only after the load returns, so after an exception RowCount falls back to
    // kRowsBeforeLoading.
    loaded_ = false;
    image_ = debugger::LoadRomHexImage(file);  // nothing of a file that fails is kept
    loaded_ = true;
}

int RomLogic::RowCount() const { return loaded_ ? static_cast<int>(image_.RowCount()) : kRowsBeforeLoading; }

int RomLogic::PcRow() const {
    const int32_t pc = session_.pc ? session_.pc() : 0;
    return Family() == 3 ? pc / 2 : pc;
}

std::string RomLogic::RowText(int row) const {
    const int family = Family();
    std::string text;
    char buffer[32];
    if (family == 1 || family == 3) {
        std::snprintf(buffer, sizeof buffer, "%04X:  ", static_cast<uint32_t>(DisplayedAddress(row)));
        text = buffer;
    }
    // A word the image does not hold leaves the address alone on its row.
    if (row < 0 || row >= static_cast<int>(debugger::RomImage::kWords) || !image_.loaded[row]) return text;
    const uint16_t word = image_.words[row];
    std::snprintf(buffer, sizeof buffer, "%04X   ", word);
    if (family == 1) return text + buffer + debugger::DisassembleWord('M', row, word);
    if (family != 3) return text;
    // The word is tried alone first; an empty result asks for a second try with the following
    // word, which the last row does not have.
    std::string instruction = debugger::DisassembleWord('H', row, word);
    if (instruction.empty() && row + 1 < static_cast<int>(debugger::RomImage::kWords))
        instruction = debugger::DisassembleWord('H', row, word, image_.words[row + 1]);
    if (instruction == "???") instruction.clear();
    return text + buffer + instruction;
}

bool RomLogic::IsBreakRow(int row) const {
    const int family = Family();
    if ((family != 1 && family != 3) || !session_.breakAddresses) return false;
    const auto addresses = session_.breakAddresses();
    return std::find(addresses.begin(), addresses.end(), DisplayedAddress(row)) != addresses.end();
}

bool RomLogic::IsPcRow(int row) const { return session_.pc && DisplayedAddress(row) == session_.pc(); }

int RomLogic::TopRowFor(int pcRow, int top, int visible) {
    // With top 100 and 20 visible rows, PC rows 100 to 118 leave the top alone; row 119 moves it
    // to 119 - 10 + 1 = 110. Near the start the result is held at 0.
    if (pcRow < top || pcRow - top >= visible - 1) return std::max(pcRow - visible / 2 + 1, 0);
    return top;
}

void RomLogic::ShowSourceOf(int row) const {
    if (row >= 0 && session_.showSource) session_.showSource(DisplayedAddress(row));
}

std::vector<std::string> RomLogic::SnapshotLines(int32_t start, int32_t end) const {
    std::vector<std::string> lines = {"", "   Rom Data:"};
    const int32_t pc = session_.pc ? session_.pc() : 0;
    const bool pic18 = Family() == 3;
    // For PIC18 the byte range is halved to rows: 0x100 to 0x10B covers rows 0x80 to 0x85.
    const int32_t first = pic18 ? start / 2 : start, last = pic18 ? end / 2 : end;
    for (int32_t row = std::max(first, 0); row <= last && row < static_cast<int32_t>(debugger::RomImage::kWords);
         ++row) {
        std::string line = "   " + RowText(row);
        if (DisplayedAddress(row) == pc) line += "    <<<<<<";
        lines.push_back(line);
    }
    lines.emplace_back();
    return lines;
}

std::vector<std::string> RomLogic::SnapshotLines(SnapshotRequest& request) const {
    return SnapshotSectionBody(SnapshotLines(request.start, request.end), true);
}

}  // namespace zul
