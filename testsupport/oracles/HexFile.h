// Intel HEX images for the tests: an INHX32 writer and a reader.
// In: program bytes by byte address (or 16-bit words by word address), or a HEX file. Out: a HEX
// file that gpsim and gpdasm read, or the bytes of a HEX file (as gpasm writes it).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace zul::testing {

// Program bytes by byte address.
using HexImage = std::map<uint32_t, uint8_t>;

// The bytes of 16-bit program words (low byte first) from word address `firstWordAddress` on.
HexImage imageOfWords(std::span<const uint16_t> words, uint32_t firstWordAddress = 0);

// The 16-bit word at word address `wordAddress` (a missing byte reads as 0xFF, as in erased memory).
uint16_t wordAt(const HexImage& image, uint32_t wordAddress);

// One HEX record line: ":", byte count, address, type, data and the check byte, then a line end.
std::string hexRecordLine(uint16_t address, uint8_t type, const std::vector<uint8_t>& data);

// INHX32 text: data records of up to 16 bytes, an extended linear address record whenever the
// upper 16 address bits change, and the end record.
std::string inhx32Text(const HexImage& image);

// Writes inhx32Text to `path`; throws ToolError (a std::runtime_error) when the file cannot be written.
void writeInhx32(const std::filesystem::path& path, const HexImage& image);

// Reads an INHX8/INHX32 file; lines starting with ";" are skipped. Throws std::runtime_error on a
// malformed record or a wrong checksum.
HexImage readHex(const std::filesystem::path& path);

// The text without its lines that start with ";" (gpsim and gpdasm refuse them before the data).
std::string withoutCommentLines(const std::string& hexText);

}  // namespace zul::testing
