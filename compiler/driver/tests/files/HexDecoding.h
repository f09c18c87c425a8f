// Test helpers for HEX files: program memory made of given words, the lines of a text, data records
// made independently of the writer, and a decoder of both forms into the bytes of memory they describe.
#pragma once

#include "HexImage.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zul::compiler::test {

// Program memory of `size` words, the given words used.
ProgramImage programOf(size_t size, const std::map<size_t, uint16_t>& words);

std::vector<std::string> hexLines(const std::string& text);

// ":" count, address, type 00, the data and the checksum that makes the record's bytes sum to 0.
std::string dataRecord(uint8_t count, uint16_t address, const std::vector<uint8_t>& data);

struct DecodedHex {
    std::map<uint32_t, uint8_t> bytes;     // by byte address
    std::map<uint32_t, int> timesWritten;  // how many records wrote each byte
    std::vector<std::string> comments;     // the lines beginning with ";", in order
};

// Decodes the records of either form (INHX16: word addresses and counts, each word high byte
// first). Every record's checksum and count are checked; a bad one fails the current test.
DecodedHex decodeHex(const std::string& text, HexForm form);

}  // namespace zul::compiler::test
