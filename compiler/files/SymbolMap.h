// The symbol map "<base>.sym": what occupies each byte of data memory, then the procedures, labels,
// #TYPEMOD memory spaces, source files and compiler settings.
//
// In: the identifier table with the placement of data memory, the selected part's scratch area, the
// interrupt save area, the procedures' scratch bytes, the placed program (through the link phases:
// label addresses, the procedure address list and the settings block), the #TYPEMOD table and the
// source reader's file table. Out: the text file, in the normal style or in the old style of the "List/Old"
// listing; warning 133 for every variable never used; and two texts the other writers use: the
// listing operand of a RAM identifier and the program-memory range of a constant table.
//
// The identifiers are listed in the order of their sort key: a one-bit identifier's bit address,
// any other's byte address times 8 (kept to 16 bits), 0xFFFF for a reference parameter's entry that
// is no variable; ties by id. A variable that did not fit is listed as " na" at the top.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace zul::compiler {

struct FileOutput;
class LinkedProgram;
struct ProcedureEntry;

class SymbolMap {
public:
    SymbolMap(const LinkedProgram& linked, const FileOutput& output) : linked_(linked), output_(output) {}

    // Creates the file through the output-file list (label "Symbols"); when it cannot be created,
    // reports error 114 with the path and writes nothing. A failing write throws.
    void WriteSymbolFile(const std::string& path, bool oldStyle);
    // The map's text, without creating a file (WriteSymbolFile writes this).
    void WriteSymbols(std::ostream& out, bool oldStyle);
    // Fills the sort positions of ids 17 to count: position k holds the k-th id in address order.
    void SortSymbolsByAddress();
    uint16_t SymbolSortKey(uint16_t id) const;

    // The listing text of an operand at this data address that belongs to the identifier; a bit
    // of 8 or more means none.
    std::string FormatIdOperand(uint16_t id, uint16_t address, uint8_t bit) const;
    // "b,e BINARY" or "b,e STRING" (6 hexadecimal digits each) for the constant table of identifier
    // n, or "0,0 " when the table is not placed.
    std::string ConstTableRomRangeText(uint16_t n) const;

private:
    void writeDataAddresses(std::ostream& out, bool oldStyle);
    void writeLabels(std::ostream& out, bool oldStyle);
    void writeMemorySpaces(std::ostream& out);
    void writeProjectFiles(std::ostream& out);
    void reportUnusedVariables();
    std::vector<ProcedureEntry> procedureScratchLists() const;
    bool inInterruptArea(uint32_t address) const;
    std::string nameText(uint16_t id, unsigned& parameterCounter) const;

    const LinkedProgram& linked_;
    const FileOutput& output_;
};

}  // namespace zul::compiler
