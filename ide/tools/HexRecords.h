// The data records of an Intel HEX file, as the IDE's tools read program images.
//
// In: the text of a HEX file (INHX8M or INHX32, lines ending in CR LF, CR or LF). Out: every data
// record (type 00) with its full byte address: its own 16-bit address plus the upper 16 bits of the
// last extended linear address record (type 04) before it. The end record (01) ends the file; every
// other record type is skipped. A line that does not begin with ":", or whose fields hold anything
// but hexadecimal digits (either case) or fewer data digits than its count says, stores nothing.
// Checksums are not checked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zul {

struct HexDataRecord {
    uint32_t address = 0;  // byte address of the first data byte
    std::vector<uint8_t> bytes;
};

std::vector<HexDataRecord> ReadHexDataRecords(const std::string& text);

}  // namespace zul
