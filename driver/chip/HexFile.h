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

// "file:line: ", the place a message about a line of a file begins with (the file without its folder
// when its path is too long for a driver's error text).
std::string FilePlace(const std::string& fileName, int line);

// The whole file checked before any of it is used, so that a bad file is refused before the part is
// touched: every line blank, a comment (';'), or a record of hexadecimal digits whose length matches
// its byte count and whose checksum is right; record types 0, 1, 3, 4 and 5 only (4 with two data
// bytes); at least one data byte; no byte address given two different values by two data records (the
// same value again is fine); an end-of-file record (what follows it is not looked at). False with
// message "file:line: what is wrong" (for two values, the line of the later record); the file cannot
// be opened: "Could not open file: " + name.
bool CheckHexFile(const std::string& fileName, std::string& message);

class THEXLoader {
public:
    // False when the file cannot be opened; a second Open closes the first file.
    bool Open(const std::string& fileName);
    // The next record as a block; false at the end of the file. EICDException "Bad checksum".
    bool NextBlock(memdata& block);
    // The line (1-based) of the record NextBlock returned last.
    int Line() const { return recordLine_; }
    int32_t SwitchCodeStart() const { return switchCodeStart_; }
    int32_t SwitchCodeLength() const { return switchCodeLength_; }

    static bool HasTrailingComment(const std::string& fileName);
    static void GetTrailingComment(const std::string& fileName, std::string& text);

private:
    int readChar();
    uint8_t readByte();
    void comment();

    int get();  // the next character, counting lines

    int32_t switchCodeStart_ = 0, switchCodeLength_ = 0;
    std::ifstream in_;
    uint16_t upper_ = 0;
    int line_ = 1, recordLine_ = 0;
    bool lastWasCr_ = false;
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
