// Intel HEX files: THEXLoader hands out one block per data record (the chip model decides where each
// goes), THEXWriter writes the images the driver reads back from a part.
//
// Line format: ':' count address(4) type data checksum, hex digits read in either case and written in
// upper case; the checksum is the two's complement of the sum of every byte before it. Record types:
// 0 data, 1 end of file, 4 extended linear address (bits 16-31 of the following addresses, high byte
// first); every other type reaches the chip model with its type. A line beginning with ';' is a
// comment: "SWITCH_CODE_START = 0x..." and "SWITCH_CODE_LENGTH = 0x..." set the loader's fields, and
// the compiler's last comment line names the part (GetTrailingComment).
#pragma once

#include "ZulCommands.h"

#include <fstream>
#include <string>
#include <vector>

namespace zul::drv {

class THEXLoader {
public:
    // False when the file cannot be opened; a second Open closes the first file.
    bool Open(const std::string& fileName);
    // The next record as a block; false at the end of the file. EICDException "Bad checksum".
    bool NextBlock(memdata& block);
    int32_t SwitchCodeStart() const { return switchCodeStart_; }
    int32_t SwitchCodeLength() const { return switchCodeLength_; }

    static bool HasTrailingComment(const std::string& fileName);
    static void GetTrailingComment(const std::string& fileName, std::string& text);

private:
    int readChar();
    uint8_t readByte();
    void comment();

    int32_t switchCodeStart_ = 0, switchCodeLength_ = 0;
    std::ifstream in_;
    uint16_t upper_ = 0;
};

class THEXWriter {
public:
    void Add(const memdata& block) { blocks_.push_back(block); }
    // Writes every block added, in order, then the end record and the trailing comment; empties the
    // list. A block longer than 255 bytes goes out as several records. EICDException when the file
    // cannot be written.
    bool Save(const std::string& fileName, const std::string& trailingComment, bool extendedFirst);

private:
    std::vector<memdata> blocks_;
};

}  // namespace zul::drv
