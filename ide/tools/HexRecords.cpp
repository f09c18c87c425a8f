/*
 * Turns the text of an Intel HEX file into a list of data records with full addresses. The text is
 * cut into lines, each parsed on its own, and the only state carried from line to line is the
 * upper address half. A line that fails to parse is skipped and reading goes on, while an end
 * record stops it.
 */
#include "HexRecords.h"

#include <optional>

namespace zul {

namespace {

int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The byte of the two hexadecimal digits at `at`; nothing when the line is shorter or a digit is not one.
std::optional<uint8_t> byteAt(const std::string& line, size_t at) {
    if (at + 2 > line.size()) return std::nullopt;
    const int high = digitValue(line[at]);
    const int low = digitValue(line[at + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    return static_cast<uint8_t>(high * 16 + low);
}

struct Record {
    uint8_t type = 0;
    uint16_t address = 0;
    std::vector<uint8_t> bytes;
};

// ":" count(2) address(4) type(2) data(2 * count) checksum(2), the checksum not read.
std::optional<Record> parseRecord(const std::string& line) {
    if (line.empty() || line[0] != ':') return std::nullopt;
    const auto count = byteAt(line, 1);
    const auto high = byteAt(line, 3);
    const auto low = byteAt(line, 5);
    const auto type = byteAt(line, 7);
    if (!count || !high || !low || !type) return std::nullopt;
    Record record;
    record.type = *type;
    record.address = static_cast<uint16_t>(*high << 8 | *low);
    for (size_t i = 0; i < *count; ++i) {
        // Data starts at index 9, after the colon and eight header digits, with two digits per
        // byte. One bad or absent digit rejects the whole record, so no partial data is returned.
        const auto b = byteAt(line, 9 + 2 * i);
        if (!b) return std::nullopt;
        record.bytes.push_back(*b);
    }
    return record;
}

}  // namespace

std::vector<HexDataRecord> ReadHexDataRecords(const std::string& text) {
    std::vector<HexDataRecord> records;
    uint32_t upper = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const auto record = parseRecord(text.substr(start, end - start));
        start = end + 1;
        // CR LF is one line end, so the LF after a CR is skipped here.
        if (end < text.size() && text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
        if (!record) continue;
        if (record->type == 0x01) break;
        // The new upper half holds for the records that follow: bytes 00 01 and a later record
        // address 0x0020 give 0x00010020. With another data length the previous value stays.
        if (record->type == 0x04 && record->bytes.size() == 2)
            upper = uint32_t(record->bytes[0] << 8 | record->bytes[1]);
        if (record->type == 0x00 && !record->bytes.empty())
            records.push_back({(upper << 16) + record->address, record->bytes});
    }
    return records;
}

}  // namespace zul
