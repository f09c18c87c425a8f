// Intel HEX records: ":" count, 16-bit address, type, data, and a checksum that makes the sum of
// all record bytes zero. Type 00 data, 01 end, 02 extended segment address, 04 extended linear
// address.
#include "HexFile.h"

#include "ToolRun.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace zul::testing {
namespace {

// Turns program images into Intel HEX text and back, with a map from byte address to byte as the
// common form. Writing walks the map in ascending address order and cuts it into records; reading
// checks each record's form, length and checksum before placing its data at the current base
// address. Word addresses are doubled to reach byte addresses. Addresses absent from the map are
// not written, so gaps survive a round trip.
std::vector<uint8_t> recordBytes(const std::string& line, int lineNumber) {
    auto fail = [&](const std::string& why) {
        return std::runtime_error("HEX line " + std::to_string(lineNumber) + ": " + why);
    };
    // The shortest record has 11 characters: the colon and two digits each for count, two address
    // bytes, type and checksum.
    if (line.size() < 11 || line[0] != ':' || (line.size() - 1) % 2 != 0) throw fail("not a record");
    std::vector<uint8_t> bytes;
    for (size_t i = 1; i < line.size(); i += 2) {
        size_t used = 0;
        unsigned value = 0;
        try {
            value = std::stoul(line.substr(i, 2), &used, 16);
        } catch (const std::exception&) {
            throw fail("not hexadecimal");
        }
        // std::stoul stops at the first character it cannot use, so "1G" converts to 1 with used
        // at 1; this check rejects it.
        if (used != 2) throw fail("not hexadecimal");
        bytes.push_back(static_cast<uint8_t>(value));
    }
    // The count covers the data alone, so 16 data bytes make a record of 21. readHex relies on
    // this when it indexes by bytes[0].
    if (bytes.size() != bytes[0] + 5u) throw fail("wrong length");
    uint8_t sum = 0;
    for (uint8_t b : bytes) sum = static_cast<uint8_t>(sum + b);
    if (sum != 0) throw fail("wrong checksum");
    return bytes;
}

}  // namespace

// The count is a single byte, so data may hold at most 255 bytes.
std::string hexRecordLine(uint16_t address, uint8_t type, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> bytes{static_cast<uint8_t>(data.size()), static_cast<uint8_t>(address >> 8),
                               static_cast<uint8_t>(address & 0xFF), type};
    bytes.insert(bytes.end(), data.begin(), data.end());
    uint8_t sum = 0;
    std::string text = ":";
    char hex[3];
    for (uint8_t b : bytes) {
        sum = static_cast<uint8_t>(sum + b);
        std::snprintf(hex, sizeof hex, "%02X", b);
        text += hex;
    }
    // The negated sum brings the total to zero modulo 256: bytes 02 00 00 04 00 00 add up to 06,
    // so the check byte is FA.
    std::snprintf(hex, sizeof hex, "%02X", static_cast<uint8_t>(-sum));
    return text + hex + "\n";
}

HexImage imageOfWords(std::span<const uint16_t> words, uint32_t firstWordAddress) {
    HexImage image;
    uint32_t address = firstWordAddress * 2;
    for (uint16_t w : words) {
        image[address++] = static_cast<uint8_t>(w & 0xFF);
        image[address++] = static_cast<uint8_t>(w >> 8);
    }
    return image;
}

uint16_t wordAt(const HexImage& image, uint32_t wordAddress) {
    auto byteAt = [&](uint32_t a) -> uint16_t {
        auto it = image.find(a);
        return it == image.end() ? 0xFF : it->second;
    };
    // The shift binds tighter than the OR, so only the second byte moves up; with just a low byte
    // of 0x34 present, the result is 0xFF34.
    return static_cast<uint16_t>(byteAt(wordAddress * 2) | byteAt(wordAddress * 2 + 1) << 8);
}

std::string inhx32Text(const HexImage& image) {
    std::string text;
    // No upper half equals -1, so the first data record gets an address record before it even when
    // the image starts at 0.
    int64_t upper = -1;
    auto it = image.begin();
    while (it != image.end()) {
        uint32_t start = it->first;
        if (int64_t(start >> 16) != upper) {
            upper = start >> 16;
            text += hexRecordLine(0, 4, {static_cast<uint8_t>(upper >> 8), static_cast<uint8_t>(upper & 0xFF)});
        }
        std::vector<uint8_t> data;
        // With bytes from 0x1FFFA to 0x20005, the first record takes six and stops at the
        // segment's end; the other six follow a new address record. Since next begins at start,
        // each pass consumes at least one byte.
        uint32_t next = start;
        // A record holds consecutive bytes, at most 16, within one 64 KiB segment.
        while (it != image.end() && it->first == next && data.size() < 16 && (next >> 16) == (start >> 16)) {
            data.push_back(it->second);
            ++it;
            ++next;
        }
        text += hexRecordLine(static_cast<uint16_t>(start & 0xFFFF), 0, data);
    }
    return text + hexRecordLine(0, 1, {});
}

void writeInhx32(const std::filesystem::path& path, const HexImage& image) { writeTextFile(path, inhx32Text(image)); }

HexImage readHex(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    HexImage image;
    uint32_t base = 0;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so error messages give the line's
        // position in the file.
        ++lineNumber;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        std::vector<uint8_t> bytes = recordBytes(line, lineNumber);
        uint16_t address = static_cast<uint16_t>(bytes[1] << 8 | bytes[2]);
        uint8_t type = bytes[3];
        if (type == 0) {
            for (size_t i = 0; i < bytes[0]; ++i) image[base + address + i] = bytes[4 + i];
        } else if (type == 1) {
            break;
        } else if (type == 2 && bytes[0] == 2) {
            // A segment counts in units of 16 bytes: 0x1000 gives base 0x10000. The base holds for
            // the data records that follow, until another one replaces it.
            base = uint32_t(bytes[4] << 8 | bytes[5]) << 4;
        } else if (type == 4 && bytes[0] == 2) {
            // The value is the upper address half: 0x0030 gives base 0x300000. Other record types
            // are checked by recordBytes and then ignored.
            base = uint32_t(bytes[4] << 8 | bytes[5]) << 16;
        }
    }
    return image;
}

std::string withoutCommentLines(const std::string& hexText) {
    std::istringstream in(hexText);
    std::string kept, line;
    // std::getline drops the line end, so each kept line gets one back, including a last line that
    // had none.
    while (std::getline(in, line))
        if (line.empty() || line[0] != ';') kept += line + "\n";
    return kept;
}

}  // namespace zul::testing
