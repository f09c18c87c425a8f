// Program memory for the writers, and reading HEX text back, record by record.
#include "HexDecoding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace zul::compiler::test {

// Turns given words into program memory, encodes single data records, and decodes HEX text into a
// map from byte address to value. The decoder splits its text with hexLines and walks the lines
// once, carrying the upper address and the end flag from line to line, so a type 04 record affects
// only the data records after it. A bad line becomes a test failure and decoding goes on.
ProgramImage programOf(size_t size, const std::map<size_t, uint16_t>& words) {
    ProgramImage program;
    program.words.assign(size, 0);
    program.used.assign(size, false);
    for (const auto& [address, word] : words) {
        program.words[address] = word;
        program.used[address] = true;
    }
    return program;
}

std::vector<std::string> hexLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

std::string dataRecord(uint8_t count, uint16_t address, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> bytes = {count, uint8_t(address >> 8), uint8_t(address & 0xFF), 0};
    bytes.insert(bytes.end(), data.begin(), data.end());
    uint8_t sum = 0;
    std::string text = ":";
    char hex[3];
    for (uint8_t b : bytes) {
        sum = uint8_t(sum + b);
        std::snprintf(hex, sizeof hex, "%02X", b);
        text += hex;
    }
    // The sum wraps at 256 and its negative closes the record: 04 0000 00 with data 04 EF 00 F0
    // sums to 0xE7, so the checksum is 19.
    std::snprintf(hex, sizeof hex, "%02X", uint8_t(-sum));
    return text + hex;
}

DecodedHex decodeHex(const std::string& text, HexForm form) {
    DecodedHex decoded;
    uint32_t upper = 0;
    bool ended = false;
    for (const std::string& line : hexLines(text)) {
        if (!line.empty() && line[0] == ';') {
            decoded.comments.push_back(line);
            continue;
        }
        EXPECT_FALSE(ended) << "a record after the end record: " << line;
        // A colon and five bytes make 11 characters, and whole bytes keep the length odd. This
        // also keeps the subtraction of 5 below from wrapping.
        if (line.size() < 11 || line[0] != ':' || line.size() % 2 == 0) {
            ADD_FAILURE() << "not a record: " << line;
            continue;
        }
        std::vector<uint8_t> bytes;
        for (size_t i = 1; i < line.size(); i += 2)
            bytes.push_back(uint8_t(std::stoul(line.substr(i, 2), nullptr, 16)));
        uint8_t sum = 0;
        for (uint8_t b : bytes) sum = uint8_t(sum + b);
        EXPECT_EQ(sum, 0) << "checksum of " << line;
        const size_t dataBytes = bytes.size() - 5;
        const uint32_t address = uint32_t(bytes[1]) << 8 | bytes[2];
        switch (bytes[3]) {
        case 0: {
            const bool words = form == HexForm::Inhx16;
            EXPECT_EQ(bytes[0] * (words ? 2u : 1u), dataBytes) << "count of " << line;
            // INHX16 addresses count words, so upper 0x0018 with address 0 gives byte 0x300000.
            // Word address 8 gives base 16, and k ^ 1 then puts the first byte at 17 and the
            // second at 16.
            const uint32_t base = words ? 2 * ((upper << 16) | address) : (upper << 16) | address;
            for (size_t k = 0; k < dataBytes; ++k) {
                // INHX16: each word high byte first.
                const uint32_t at = words ? base + (k ^ 1) : base + uint32_t(k);
                decoded.bytes[at] = bytes[4 + k];
                ++decoded.timesWritten[at];
            }
            break;
        }
        case 1:
            ended = true;
            break;
        case 4:
            upper = uint32_t(bytes[4]) << 8 | bytes[5];
            break;
        default:
            ADD_FAILURE() << "unexpected record type: " << line;
        }
    }
    EXPECT_TRUE(ended) << "no end record";
    return decoded;
}

}  // namespace zul::compiler::test
