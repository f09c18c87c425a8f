// The line records of the intermediate file and the line/address table.
//
// In: the intermediate file "<base>.$$$" (each source line as read, then its record: a blank, the
// file letter "A" + file number, the line number in 5 columns, the list flag "N" inside #nolist or a
// blank, ":" and the annotations code generation left), and the source line index that code
// generation recorded for every program word. Out: the parsed line records, and the line/address
// table: one record per program word that carries code of a known line, in the order the listing
// shows them (by line index, then address), each with the file and line of its source.
//
// The listing, the line map and the MAP debug file read the same table, so it is built whether or
// not a listing is written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zul::compiler {

// One line of the intermediate file.
struct IntermediateLine {
    std::string text;         // the source text with one blank after it (the record removed)
    std::string annotations;  // what follows the record's ":"
    bool listed = true;       // false inside #nolist
    std::optional<uint8_t> file;
    std::optional<uint16_t> line;
};

// False for a line that ends the records: the end-of-input character 26, or no ":" at all.
bool ParseIntermediateLine(std::string raw, IntermediateLine& parsed);
// Every line up to the end of the records; a file that cannot be read throws std::runtime_error.
std::vector<IntermediateLine> ReadIntermediateLines(const std::string& path);

struct LINE_ADDRESS_RECORD {
    uint32_t sourceLine = 0;   // the line within its file
    uint32_t codeAddress = 0;  // word address
    uint16_t statement = 0;    // the line index code generation recorded
    uint8_t sourceFile = 0;    // 0 the main source
};

class LineAddressTable {
public:
    // From (word address, line index) of every program word that holds something and has a line,
    // in address order; sorted by line index, then address.
    void Build(const std::vector<std::pair<uint32_t, uint16_t>>& wordLines);
    // Gives every record the file and line it was generated for, walking the line records as the
    // listing does: code generated for line index n follows the n-th line record.
    void AssignSourceLines(const std::vector<IntermediateLine>& lines);

    const std::vector<LINE_ADDRESS_RECORD>& records() const { return records_; }
    uint16_t highestStatement() const { return highestStatement_; }
    bool empty() const { return records_.empty(); }

private:
    void SortLineAddresses();

    std::vector<LINE_ADDRESS_RECORD> records_;
    uint16_t highestStatement_ = 0;
};

// The source file and line the line/address table gives the words of the statement with that line
// index (an item's line): where an error found while its code is made is reported.
struct StatementPlace {
    uint8_t file = 0;
    uint32_t line = 1;
};
StatementPlace PlaceOfStatement(const std::vector<IntermediateLine>& lines, uint32_t statement);

// The format the listing is written in: 3 is format 0 with names; other values beyond 2 are format 0.
uint8_t ListingLayout(uint8_t format);

}  // namespace zul::compiler
