/*
 * Turns Intel HEX text into a flat image of program words. Each record passes framing, digit,
 * length and checksum checks before its type may touch the image. Only the address base and the
 * image carry over from one record to the next, so the order of the records matters.
 */
#include "RomHexImage.h"

#include "TextFileLines.h"

#include <fstream>

namespace zul::debugger {
namespace {

// Twice RomImage::kWords, so a / 2 stays inside both vectors; the two constants must change
// together.
constexpr uint32_t kByteLimit = 0x40000;

int digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

RomImage ReadRomHexImage(std::istream& in, const std::string& fileName) {
    RomImage image;
    uint32_t base = 0;
    std::string line;
    for (unsigned number = 1; GetTextLine(in, line); ++number) {
        if (line.empty() || line[0] != ':') continue;
        const auto fail = [&](const std::string& what) {
            throw RomHexError(fileName + ":" + std::to_string(number) + ": " + what);
        };
        std::string_view record(line);
        record.remove_prefix(1);
        while (!record.empty() && (record.back() == ' ' || record.back() == '\t')) record.remove_suffix(1);
        // Ten digits are the five bytes of a record without data: count, two address bytes, type
        // and checksum. The even length keeps record[i + 1] in range below.
        if (record.size() < 10 || record.size() % 2 != 0)
            fail("the record is too short or has an odd number of digits");
        std::vector<uint8_t> bytes;
        for (std::size_t i = 0; i < record.size(); i += 2) {
            const int high = digit(record[i]), low = digit(record[i + 1]);
            if (high < 0 || low < 0) fail("\"" + std::string(record.substr(i, 2)) + "\" is no hex byte");
            bytes.push_back(uint8_t(high * 16 + low));
        }
        const unsigned count = bytes[0];
        if (bytes.size() != count + 5u)
            fail("the byte count " + std::to_string(count) + " does not match the record's " +
                 std::to_string(bytes.size() - 5) + " data bytes");
        // The checksum byte is part of the sum, which must be 0 modulo 256: 00 00 00 01 FF adds up
        // to 0x100.
        uint8_t sum = 0;
        for (uint8_t b : bytes) sum = uint8_t(sum + b);
        if (sum != 0) fail("wrong checksum");
        const uint32_t address = uint32_t(bytes[1]) << 8 | bytes[2];
        const uint8_t type = bytes[3];
        const uint8_t* data = bytes.data() + 4;
        switch (type) {
        case 0x00:
            for (unsigned i = 0; i < count; ++i) {
                const uint32_t a = base + address + i;
                if (a >= kByteLimit) continue;
                uint16_t& word = image.words[a / 2];
                if (!image.loaded[a / 2]) word = 0;
                // Only one half is replaced, so 0x87 at address 0 and 0x0E at address 1 give
                // 0x0E87 in either order.
                word = a % 2 ? uint16_t((word & 0x00FF) | data[i] << 8) : uint16_t((word & 0xFF00) | data[i]);
                image.loaded[a / 2] = true;
                if (a > image.highestByteAddress) image.highestByteAddress = a;
            }
            break;
        case 0x02:
        case 0x04:
            if (count != 2) fail("an address record holds two bytes");
            // The new base replaces the old one. Type 04 with 00 30 gives 0x300000, so its data
            // falls above the limit; type 02 with 10 00 gives 0x10000.
            base = (uint32_t(data[0]) << 8 | data[1]) << (type == 0x04 ? 16 : 4);
            break;
        // An end record does not stop the loop; records after it are still checked and stored.
        case 0x01:
        case 0x03:
        case 0x05:
            break;
        default:
            fail("unknown record type " + std::to_string(type));
        }
    }
    if (in.bad()) throw RomHexError(fileName + ": cannot be read");
    return image;
}

RomImage LoadRomHexImage(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw RomHexError(file.string() + ": cannot be read");
    return ReadRomHexImage(in, file.string());
}

}  // namespace zul::debugger
