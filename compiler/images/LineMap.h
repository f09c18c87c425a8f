// The line map: every program word tied to its source file and line and to its line in the
// listing, with the source lines and the scope marks of code generation between them.
//
// In: the line records of the intermediate file, the line/address table (file and line assigned),
// which words start a two-word instruction, the code address of each label, and the listing's
// format and header line count (format 0 and its header when no listing is written), and which words
// belong to a routine the compiler made. Out: the LINE_MAP_RECORD sequence, in the order of a
// format-0 listing, that the COD and COFF writers read one record at a time. The map is kept in
// memory: nothing is written next to the source.
//
// A routine the compiler made (a printf conversion, a multiply, a delay ...) is listed under the
// line that first uses it, but its code belongs to no line: its code records have file 0 and line 0
// ("no line"), and the records of source lines and gaps that would name its address name the next
// word that is not in such a routine, so a line's address is the first word of its own code.
#pragma once

#include "LineTable.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zul::compiler {

struct LINE_MAP_RECORD {
    uint32_t codeAddress = 0;  // word address (of the next unmapped code for a source-line record)
    uint32_t listingLine = 0;  // the line of this item in the listing
    uint8_t sourceFile = 0;
    uint16_t sourceLine = 0;  // 0 on a program word of no line (a routine the compiler made)
    uint8_t codeFlag = 0;     // 1 a program word, 0 a source line or a gap
    uint8_t listedFlag = 1;   // 0 inside #nolist
    uint8_t blockStart = 0;   // 1 on the first code record after a source line or a gap
    uint8_t byte15 = 0;
    char annotationMark = ' ';  // blank when none
    uint16_t annotationNumber = 0;

    bool operator==(const LINE_MAP_RECORD&) const = default;
};

struct LineMapInputs {
    const std::vector<IntermediateLine>& lines;
    const LineAddressTable& table;
    uint8_t listingFormat = 0;  // the layout: gap records only in format 0
    unsigned headerLines = 0;
    // True when the image entry at the word address starts a two-word instruction.
    std::function<bool(uint32_t)> startsTwoWord;
    // The code address (page * page size + word) of a label.
    std::function<uint32_t(uint16_t)> labelAddress;
    // True when the word address lies in a routine the compiler made; none when empty.
    std::function<bool(uint32_t)> inCompilerRoutine = {};
};

class ProgramMemory;
class SelectedPart;
class SourceReader;
class Target;

// The compile's line/address table and line map. The table is built on its first use (by the
// listing, the line map or the MAP file), whether or not a listing is written. The map is built on
// the first NextLineMapRecord after the listing, read record by record, and built again after it
// was read to its end.
class LineMap {
public:
    // True for the identifier of a procedure the compiler made (its name begins with "@").
    using CompilerMadeTest = std::function<bool(uint16_t function)>;

    LineMap(const Target& target, const SelectedPart& part, const ProgramMemory& memory, SourceReader& reader,
            CompilerMadeTest compilerMade = {})
        : target_(target), part_(part), memory_(memory), reader_(reader), compilerMade_(std::move(compilerMade)) {}

    const LineAddressTable& LineAddresses();
    const std::vector<IntermediateLine>& IntermediateLines();
    // The listing's format and header line count; the next request builds the map anew.
    void SetListingLayout(uint8_t format, unsigned headerLines);
    unsigned headerLines() const { return headerLines_; }
    // The next record; false once every record was returned (the next call starts again).
    bool NextLineMapRecord(LINE_MAP_RECORD& record);
    // Forgets a map being read (the end of the compile's diagnostics).
    void DeleteLineMapFile();

private:
    std::vector<std::pair<uint32_t, uint32_t>> CompilerRoutineWords() const;

    const Target& target_;
    const SelectedPart& part_;
    const ProgramMemory& memory_;
    SourceReader& reader_;
    CompilerMadeTest compilerMade_;
    bool tableBuilt_ = false;
    LineAddressTable table_;
    std::vector<IntermediateLine> lines_;
    uint8_t listingFormat_ = 0;
    unsigned headerLines_ = 10;
    bool mapBuilt_ = false;
    std::vector<LINE_MAP_RECORD> map_;
    size_t next_ = 0;
};

// The mark and number of the first annotation of a text ("{12}7" gives "{" 12, leaving "}7").
void ParseLineAnnotation(std::string& annotations, char& mark, uint16_t& number);

std::vector<LINE_MAP_RECORD> BuildLineMap(const LineMapInputs& inputs);

}  // namespace zul::compiler
