// The program image the debugger's ROM window lists, read from the project's HEX file.
//
// In: Intel HEX text (CR LF, CR or LF line ends; lines not starting with ":" are skipped).
// Out: 131,072 program words (byte addresses below 0x40000) with a loaded flag each, and the highest
// byte address filled. Data records (00) fill bytes, the byte at an even address the word's low byte
// and at an odd address its high byte; extended linear (04) and segment (02) address records move the
// base; end (01), start-address (03, 05) records store nothing. Bytes at or above 0x40000 are dropped.
// Errors: RomHexError "<file>:<line>: <what>" for a record with a character that is no hex digit, a
// byte count beyond the line, a wrong checksum, an unknown record type or an address record of the
// wrong length; "<file>: cannot be read" when the file cannot be opened or read. Nothing is kept
// from a file that fails.
#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zul::debugger {

class RomHexError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct RomImage {
    static constexpr uint32_t kWords = 0x20000;
    std::vector<uint16_t> words = std::vector<uint16_t>(kWords, 0);
    std::vector<bool> loaded = std::vector<bool>(kWords, false);
    uint32_t highestByteAddress = 0;
    // The ROM window's row count: one row per word up to the highest address filled.
    uint32_t RowCount() const { return highestByteAddress / 2 + 1; }
};

RomImage ReadRomHexImage(std::istream& in, const std::string& fileName);
RomImage LoadRomHexImage(const std::filesystem::path& file);

}  // namespace zul::debugger
