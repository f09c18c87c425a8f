// The symbol map: data addresses in order, then the procedure list, labels, memory spaces, project
// files and settings; the warnings for variables never used.
#include "SymbolMap.h"

#include "DataMemory.h"
#include "Diagnostics.h"
#include "ErrorTable.h"
#include "HexDigits.h"
#include "IdentifierTable.h"
#include "IdRomInfo.h"
#include "LinkedProgram.h"
#include "OutputFiles.h"
#include "ProcedureStore.h"
#include "ReportFiles.h"
#include "SelectedPart.h"
#include "SourceReader.h"
#include "Target.h"
#include "UserNames.h"
#include "WrittenFile.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace zul::compiler {

namespace {

// Builds the text of the symbol map in memory, writes it as one file and warns of variables that
// nothing refers to. The data section rests on a sort: SortSymbolsByAddress stores ids in the
// identifier table's side entries, and writeDataAddresses walks them with one cursor while it
// counts up through the byte addresses. The later sections read the linked program and add to the
// same stream, so the order of the calls in WriteSymbols is the layout of the file.
// FormatIdOperand and ConstTableRomRangeText stand apart: they return short texts and do not need
// the sort.
constexpr size_t kAddressColumn = 8;
constexpr size_t kOldNameColumn = 60;

// Text that is already as wide as the column or wider comes back whole, never cut.
std::string padded(std::string text, size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

bool isParameterWithoutMemory(const ID_ENTRY& e) {
    return e.kind == id_kind::Para && (e.attributes & AttributeBit(id_attr::Refi)) != 0;
}

}  // namespace

// The path is copied because CreateListedFile may change it, and the write must go to the path as
// listed. The whole text is built before the file's contents are replaced.
void SymbolMap::WriteSymbolFile(const std::string& path, bool oldStyle) {
    std::string created = path;
    if (!CreateListedFile(output_, created, "Symbols")) return;
    std::ostringstream text;
    WriteSymbols(text, oldStyle);
    ReplaceWholeFile(output_, created, text.str());
}

// Besides filling the stream, this rewrites the sort positions in the identifier table and reports
// the unused variables as diagnostics, so a second call reports them again.
void SymbolMap::WriteSymbols(std::ostream& out, bool oldStyle) {
    writeDataAddresses(out, oldStyle);
    linked_.placed().WriteProcedureAddressList(out, oldStyle);
    writeLabels(out, oldStyle);
    writeMemorySpaces(out);
    writeProjectFiles(out);
    out << linked_.taskSchedule();
    WriteCompilerSettings(out, CompilerSettingsOf(linked_));
    reportUnusedVariables();
}

// --- the order of the identifiers -----------------------------------------------------------------

uint16_t SymbolMap::SymbolSortKey(uint16_t id) const {
    const IdentifierTable& ids = linked_.identifiers();
    const ID_ENTRY& e = ids.entry(id);
    if (e.kind != id_kind::Var && (e.attributes & AttributeBit(id_attr::Refi)) != 0) return 0xFFFF;
    // A one-bit identifier's location is already a bit address, so both kinds share one scale and
    // key / 8 is the byte. A byte variable at 0x25 gets 0x128; a bit with location 0x12B gets
    // 0x12B, which is byte 0x25, bit 3.
    if (ids.GetIdBitSize(id) == 1) return e.location;
    return static_cast<uint16_t>(e.location * 8u);
}

// The side entry at a position holds the id that belongs there, not the position of its own id. If
// ids 17, 18 and 19 have keys 0x130, 0x128 and 0x130, the entries 17, 18 and 19 receive 18, 17 and
// 19.
void SymbolMap::SortSymbolsByAddress() {
    IdentifierTable& ids = linked_.identifiers();
    std::vector<std::pair<uint16_t, uint16_t>> keyed;  // key, id
    for (uint16_t id = kFirstId; id <= ids.count(); ++id) keyed.emplace_back(SymbolSortKey(id), id);
    std::sort(keyed.begin(), keyed.end());
    for (size_t k = 0; k < keyed.size(); ++k)
        ids.side(static_cast<uint16_t>(kFirstId + k)).sortPosition = keyed[k].second;
}

// --- the data addresses ---------------------------------------------------------------------------

// The procedures that are called and have scratch bytes, in procedure-table order.
std::vector<ProcedureEntry> SymbolMap::procedureScratchLists() const {
    const ProcedureStore& store = linked_.procedures();
    std::vector<ProcedureEntry> lists;
    ProcedureEntry entry;
    // Procedure numbers start at 1, and the first number without an entry ends the loop.
    for (uint16_t n = 1; store.GetProcedureEntry(n, entry); ++n)
        if (entry.callers > 0 && entry.scratchBytes > 0) lists.push_back(entry);
    return lists;
}

bool SymbolMap::inInterruptArea(uint32_t address) const {
    const DataMemory& memory = linked_.dataMemory();
    const uint32_t size = memory.interruptAreaSize();
    // Without an interrupt area the bank ends are not marked either, so this test has to come
    // before both of the others.
    if (size == 0) return false;
    const uint32_t first = memory.interruptAreaAddress();
    if (address >= first && address < first + size) return true;
    // Large parts that keep the last byte of each bank keep it for the interrupt code as well.
    return linked_.part().KeepsBankEnds() && (address & 0x7F) == 0x7F;
}

// A local is written with its function's name in front; a parameter without a name as its owner's
// name, ".P" and its number among the nameless parameters at this address.
std::string SymbolMap::nameText(uint16_t id, unsigned& parameterCounter) const {
    const IdentifierTable& ids = linked_.identifiers();
    const UserNames& names = linked_.userNames();
    const ID_ENTRY& e = ids.entry(id);
    if (e.kind == id_kind::Para && e.name == kNoName)
        return names.GetUserIdName(ids.ParameterOwnerName(id)) + ".P" + std::to_string(parameterCounter++);
    // A named identifier restarts the numbering, so the nameless parameters that follow it at the
    // same address begin again at ".P1".
    parameterCounter = 1;
    const bool inBlock = (e.scope & (kInnerBlockScope | kClosedBlockScope)) != 0;
    return (inBlock ? std::string() : ids.ScopePrefixOfId(e.scope)) + names.GetUserIdName(e.name);
}

void SymbolMap::writeDataAddresses(std::ostream& out, bool oldStyle) {
    SortSymbolsByAddress();
    const IdentifierTable& ids = linked_.identifiers();
    const SelectedPart& part = linked_.part();
    const uint32_t limit = linked_.dataMemory().UsedRamExtent();
    const std::vector<ProcedureEntry> procedureScratch = procedureScratchLists();
    const uint32_t scratchFirst = part.ScratchAddress();
    const uint32_t scratchEnd = scratchFirst + part.ScratchSize();

    // The cursor is kept across addresses. Since the keys ascend and each address takes every
    // entry whose key / 8 equals it, no entry is left behind to block the later ones.
    uint16_t position = kFirstId;
    bool anyNotPlaced = false;
    for (uint32_t a = 0; a <= limit; ++a) {
        const std::string address = ToHex3(a);
        if (!oldStyle && a >= scratchFirst && a < scratchEnd && part.ScratchByteReserved(a - scratchFirst))
            out << address << "     @SCRATCH\n";
        if (!oldStyle && inInterruptArea(a)) out << address << "     @INTERRUPT_AREA\n";

        unsigned parameterCounter = 1;
        while (position <= ids.count()) {
            const uint16_t id = ids.side(position).sortPosition;
            if (SymbolSortKey(id) / 8u != a) break;
            ++position;
            const ID_ENTRY& e = ids.entry(id);
            // The cursor has already moved on, so a skipped entry is not seen again. The byte
            // address is compared as well because the key is cut to 16 bits: location 0x2005 gives
            // key 0x0028, which would otherwise list it at byte 5.
            if ((e.kind != id_kind::Var && e.kind != id_kind::Para) || ids.IdByteAddress(id) != a ||
                isParameterWithoutMemory(e))
                continue;
            const std::string name = nameText(id, parameterCounter);
            const bool notPlaced = (e.attributes & AttributeBit(id_attr::NoRoom)) != 0;
            const uint32_t bits = ids.GetIdBitSize(id);
            std::string place;
            // This test precedes the one for variables without room: at the limit an entry gets a
            // blank place, does not cause the closing note about "na", and is left out if its name
            // starts with '@'.
            if (a == limit) {
                if (!name.empty() && name.front() == '@') continue;
                place = "  ";
            } else if (notPlaced) {
                place = " na";
                anyNotPlaced = true;
            } else if (bits == 1) {
                place = address + "." + std::to_string(e.location & 7);
            } else if (bits > 8) {
                // The range ends on the last byte occupied, with part bytes rounded up: 16 bits at
                // 0x020 give 0x020 + 2 - 1, written "020-021".
                place = address + "-" + ToHex3(a + (bits + 7) / 8 - 1);
            } else {
                place = address;
            }
            // The old style gives just the start address, without a bit number or range.
            if (oldStyle)
                out << padded(name, kOldNameColumn) << " DATA   00" << (notPlaced || a == limit ? place : address)
                    << '\n';
            else
                out << padded(place, kAddressColumn) << name << '\n';
        }

        if (oldStyle) continue;
        for (const ProcedureEntry& procedure : procedureScratch) {
            // At most 32 slots are searched, even if the procedure counts more scratch bytes. One
            // address can be listed for several procedures.
            const auto last = procedure.scratchSlots.begin() + std::min<size_t>(procedure.scratchBytes, 32);
            if (std::find(procedure.scratchSlots.begin(), last, a) != last)
                out << address << "     " << linked_.userNames().GetUserIdName(procedure.identifier) << ".@SCRATCH\n";
        }
    }
    if (anyNotPlaced) out << "\n*** na indicates variables that would not fit into memory\n";
}

// --- the other blocks -----------------------------------------------------------------------------

void SymbolMap::writeLabels(std::ostream& out, bool oldStyle) {
    const IdentifierTable& ids = linked_.identifiers();
    for (uint16_t id = kFirstId; id <= ids.count(); ++id) {
        const ID_ENTRY& e = ids.entry(id);
        if (e.kind != id_kind::Labe) continue;
        // Set to 0 afresh for each label, so that an address found for an earlier label cannot
        // carry over to one whose search sets nothing.
        uint32_t codeAddress = 0;
        linked_.placed().FindImageOfLabel(e.location, codeAddress);
        const std::string name = linked_.userNames().GetUserIdName(e.name);
        if (oldStyle)
            out << padded(name, kOldNameColumn) << " ADDR   " << ToHex4(codeAddress) << '\n';
        else
            out << ToHex4(codeAddress) << "  " << name << '\n';
    }
}

void SymbolMap::writeMemorySpaces(std::ostream& out) {
    IdentifierTable& ids = linked_.identifiers();
    const UserNames& names = linked_.userNames();
    for (uint8_t index = 1; index <= ids.MemoryTypeCount(); ++index) {
        const MemoryTypeRecord& type = ids.MemoryType(index);
        if (type.readFunction == 0 && type.writeFunction == 0) continue;
        for (uint8_t r = 0; r < type.rangeCount; ++r) {
            const MemoryTypeRecord::Range& range = type.ranges[r];
            // The end is inclusive: start 0x100 with length 0x80 gives 0x17F.
            const uint32_t end = range.start + range.length - 1;
            out << "\nUser Memory space: " << names.GetUserIdName(type.name) << ", Range: " << ToHex4(range.start)
                << " to " << ToHex4(end) << '\n';
            for (uint16_t id = kFirstId; id <= ids.count(); ++id) {
                const ID_ENTRY& e = ids.entry(id);
                if (e.kind != id_kind::Var || (e.attributes & AttributeBit(id_attr::TypeM)) == 0 ||
                    ids.side(id).memoryType != index)
                    continue;
                const uint32_t first = ids.IdByteAddress(id);
                // Only the first byte decides membership, so a variable that starts in the range
                // and runs past its end is still listed, with its full extent.
                if (first < range.start || first > end) continue;
                // At least one byte is counted, so an identifier of size 0 shows the same first
                // and last address.
                const uint32_t last = first + std::max<uint32_t>((ids.GetIdBitSize(id) + 7) / 8, 1) - 1;
                out << ' ' << ToHex4(first) << '-' << ToHex4(last) << "  " << names.GetUserIdName(e.name) << '\n';
            }
        }
    }
}

void SymbolMap::writeProjectFiles(std::ostream& out) {
    out << "\nProject Files:\n";
    const SourceReader& reader = linked_.reader();
    for (size_t n = 0; const SourceFileEntry* file = reader.GetSourceFileInfo(n); ++n)
        out << "    " << file->path << '\n';
}

void SymbolMap::reportUnusedVariables() {
    const IdentifierTable& ids = linked_.identifiers();
    Diagnostics& diagnostics = output_.diagnostics;
    for (uint16_t id = kFirstId; id <= ids.count(); ++id) {
        const ID_ENTRY& e = ids.entry(id);
        if (e.kind != id_kind::Var || ids.IsReferenced(id) ||
            (e.attributes & (AttributeBit(id_attr::All) | AttributeBit(id_attr::Al))) != 0 || e.name == kNoName)
            continue;
        const std::string name = linked_.userNames().GetUserIdName(e.name);
        if (name.empty() || name.front() == '@') continue;
        diagnostics.SetReportPosition(ids.DeclarationPosition(id));
        diagnostics.SetErrorContext(name);
        diagnostics.ReportError(code::VariableNeverUsed, report::AtReportPosition);
    }
    // Cleared so that later diagnostics do not carry the name of the last unused variable.
    diagnostics.SetErrorContext("");
}

// --- texts for the other writers ------------------------------------------------------------------

std::string SymbolMap::FormatIdOperand(uint16_t id, uint16_t address, uint8_t bit) const {
    const IdentifierTable& ids = linked_.identifiers();
    const ID_ENTRY& e = ids.entry(id);
    const bool oneBit = ids.GetIdBitSize(id) == 1;
    uint32_t at = address;
    const bool bitOfBitVariable = bit < 8 && oneBit;
    // For a bit of a one-bit variable the comparison below must be made in bit addresses, as its
    // location is one: byte 0x25, bit 3 becomes 0x12B.
    if (bitOfBitVariable) at = at * 8 + bit;

    std::string text;
    const bool sameNameAsBefore = id > kFirstId && ids.entry(id - 1).name == e.name;
    const bool unnamedParameter = e.kind == id_kind::Para && (e.name == kNoName || e.name == 0 || sameNameAsBefore);
    if (unnamedParameter) {
        unsigned run = 0;
        // Walks back through the table over entries with the same name or name 0. If ids 40 to 42
        // are such a run and id is 42, run becomes 3 and the text ends in ".P2"; the first of the
        // run is ".P0".
        for (uint16_t k = id; ids.IsDeclaredId(k) && (ids.entry(k).name == e.name || ids.entry(k).name == 0); --k)
            ++run;
        text = linked_.userNames().GetUserIdName(ids.ParameterOwnerName(id)) + ".P" + std::to_string(run - 1);
    } else {
        text = linked_.userNames().GetUserIdName(e.name);
    }

    // Only the low bytes are compared, so an operand address without its upper bits still matches:
    // location 0x125 and address 0x025 give no offset. The second byte of a variable at 0x20 gives
    // "+1".
    if (!bitOfBitVariable && (e.location & 0xFF) != (at & 0xFF)) {
        const int64_t difference = static_cast<int64_t>(at) - e.location;
        if (difference == 255) text += ' ';
        // An operand equal to the upper byte of the location is shown as that: location 0x234 and
        // operand 0x02 differ by -562, so ">>8" is added instead of an offset.
        if ((difference > 128 || difference < -128) && at == static_cast<uint32_t>(e.location >> 8))
            text += ">>8";
        else
            text += "+" + std::to_string(difference);
    }
    if (bit < 8 && !oneBit) text += "." + std::to_string(bit);
    return text;
}

std::string SymbolMap::ConstTableRomRangeText(uint16_t n) const {
    IdentifierTable& ids = linked_.identifiers();
    const uint16_t table = ConstTableRoutineOf(linked_, n);
    uint32_t firstDataWord = 0;
    uint8_t lastByte = 0;
    // The search runs only for a declared identifier with a table routine, and it fills in the
    // first word and the last byte used below.
    if (table == 0 || !ids.IsDeclaredId(n) || !FindPlacedConstTable(linked_, table, firstDataWord, lastByte))
        return "0,0 ";
    const uint32_t begin = firstDataWord * 2;
    const uint32_t end = begin + (ids.GetIdBitSize(n) + 7) / 8;
    // A character table ending in 0 is a string, and its range leaves that final byte out. Six
    // bytes from word 0x100 occupy 0x200 to 0x205: as BINARY the text is "000200,000205", as
    // STRING "000200,000204".
    if (!ids.IdHasAttribute(id_attr::Char, n) || lastByte != 0)
        return ToHexDigits(begin, 6) + "," + ToHexDigits(end - 1, 6) + " BINARY";
    return ToHexDigits(begin, 6) + "," + ToHexDigits(end - 2, 6) + " STRING";
}

}  // namespace zul::compiler
