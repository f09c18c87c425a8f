// The program image as an Intel HEX file (INHX32 or INHX16) or as a raw binary file.
//
// In: the program words (one per word of program memory, encoded, with a flag for the words that
// hold something), the #fill_rom value, the #build memory start, the ROM data records (#rom data,
// configuration, PAR and ID bytes), the HEX comment list and the part's name. Out: the text of the
// HEX file or the bytes of the binary image.
//
// HEX file: the "; " comment lines of #hexcomment; the program words in data records of at most 16
// bytes that start at every gap and every 16-byte boundary (a word that holds nothing is left out,
// or written as the fill value when there is one; every word is written once, the last one too);
// the ROM data records; the end record; the serial-number requests (";BURNTIME ...") and last the
// line ";" + part name. INHX32 records carry byte addresses and each word low byte first; INHX16
// records carry word addresses, word counts and each word high byte first, the ROM data too (a
// byte with no partner in the ROM data is paired with 0xFF, the value of erased memory).
//
// Binary image: program words low byte first from word 0 up to the word after the last one that
// holds something (0x0000 for words that hold nothing), then the ROM data that lies in program
// memory at its byte address, the gap before it filled with 0x00.
#pragma once

#include "RomData.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace zul::compiler {

enum class HexForm { Inhx32, Inhx16 };

// Program memory as the writers read it: word i is words[i] when used[i].
struct ProgramImage {
    std::vector<uint16_t> words;
    std::vector<bool> used;
    bool isUsed(size_t i) const { return i < used.size() && used[i]; }
};

struct HexFileContents {
    const ProgramImage& program;
    std::optional<uint16_t> fill{};
    uint32_t memoryStart = 0;  // added to every byte address (#build)
    const std::vector<ROM_DATA_RECORD>& romData;
    std::vector<std::string> leadingComments{};   // written as "; " + text before the data
    std::vector<std::string> trailingComments{};  // written as ";" + text after the end record
    std::string partName{};
    // Extended linear address records for data above 64 KB; without them (the 14-bit and 12-bit
    // cores, whose byte addresses stay below 64 KB) the byte-addressed form is INHX8.
    bool extendedAddresses = true;
};

// The record builder: data records of one form, with the extended linear address records they need.
class HexRecordWriter {
public:
    HexRecordWriter(std::ostream& out, HexForm form, bool extendedAddresses = true)
        : out_(out), form_(form), extendedAddresses_(extendedAddresses) {}

    // The byte address of the next byte put; a new record starts there.
    void moveTo(uint32_t byteAddress) { current_ = byteAddress; }
    // While set, a record also starts at every 16-byte boundary.
    void setAlignment(bool on) { aligned_ = on; }
    void StartHexRecord();
    void HexPutWord(uint16_t word);
    void HexPutByte(uint8_t byte);
    void FlushHexRecord();
    void WriteEndRecord();

private:
    void startWhenNeeded();
    void append(uint8_t byte);

    std::ostream& out_;
    HexForm form_;
    bool extendedAddresses_;
    uint32_t current_ = 0;
    uint32_t expected_ = 0;
    std::optional<uint32_t> lastUpper_;
    std::string record_;
    unsigned sum_ = 0;
    bool aligned_ = true;
};

void WriteHexText(std::ostream& out, const HexFileContents& contents, HexForm form);
// The bytes of the binary image.
std::vector<uint8_t> BinaryImageBytes(const ProgramImage& program, const std::vector<ROM_DATA_RECORD>& romData);

}  // namespace zul::compiler
