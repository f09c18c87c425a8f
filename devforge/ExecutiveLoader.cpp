// Intel HEX records: ":" count, 16-bit address, type, data, and a check byte that makes the sum of
// all record bytes zero.
#include "ExecutiveLoader.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace zul {

namespace {

// An empty result marks a character that is no digit, since 0 is a valid one; 'F' gives 5 + 10 =
// 15.
std::optional<int> hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return std::nullopt;
}

// The bytes of one record line (after the colon), or the reason it is none.
std::optional<std::vector<uint8_t>> recordBytes(std::string_view line, std::string& why) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    line.remove_prefix(1);
    // Five bytes are the least a record holds: the count, two address bytes, the type and the
    // check byte, so ten digits. Reading bytes[0] below relies on this.
    if (line.size() < 10 || line.size() % 2 != 0) {
        why = "is not a record";
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < line.size(); i += 2) {
        const std::optional<int> high = hexDigit(line[i]), low = hexDigit(line[i + 1]);
        if (!high || !low) {
            why = "holds a character that is not a hexadecimal digit";
            return std::nullopt;
        }
        bytes.push_back(static_cast<uint8_t>(*high * 16 + *low));
    }
    // For ":020000040001F9" the count 2 needs 2 + 5 = 7 bytes, which its 14 digits give. Its bytes
    // add up to 0x100, so the eight-bit sum below wraps to 0 and the record passes.
    if (bytes.size() != bytes[0] + 5u) {
        why = "has a byte count that does not match its length";
        return std::nullopt;
    }
    uint8_t sum = 0;
    for (uint8_t b : bytes) sum = static_cast<uint8_t>(sum + b);
    if (sum != 0) {
        why = "has a wrong check byte";
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

ExecutiveLoad LoadExecutiveHex(std::string_view hexText, uint32_t debugStart, uint32_t debugSize, bool pic18,
                               DEBUGGER_RECORD& record) {
    // The window in byte addresses: word-addressed families keep two bytes per word.
    const uint64_t first = pic18 ? debugStart : uint64_t{debugStart} * 2;
    // A word-addressed start of 0x1F00 and size of 0x100 give a byte window at 0x3E00 with length
    // 0x200. The cap keeps the image index below kExecutiveSize.
    const uint64_t length =
        std::min<uint64_t>(pic18 ? debugSize : uint64_t{debugSize} * 2, DEBUGGER_RECORD::kExecutiveSize);
    // Bytes go into a copy, so an error on a late line returns with the caller's record untouched.
    DEBUGGER_RECORD loaded = record;
    ExecutiveLoad result;
    uint64_t base = 0;
    int lineNumber = 0;
    for (size_t start = 0; start < hexText.size();) {
        size_t end = hexText.find('\n', start);
        if (end == std::string_view::npos) end = hexText.size();
        const std::string_view line = hexText.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (line.empty() || line.front() != ':') continue;
        std::string why;
        const std::optional<std::vector<uint8_t>> bytes = recordBytes(line, why);
        if (!bytes)
            return {0, "Line " + std::to_string(lineNumber) + " of the HEX file " + why + "; nothing was loaded."};
        const uint8_t type = (*bytes)[3];
        const uint32_t address = static_cast<uint32_t>((*bytes)[1] << 8 | (*bytes)[2]);
        const uint8_t* data = bytes->data() + 4;
        const size_t count = (*bytes)[0];
        if (type == 0x01) break;
        if ((type == 0x02 || type == 0x04) && count == 2) {
            const uint64_t value = static_cast<uint64_t>(data[0] << 8 | data[1]);
            // Both types yield a byte base: value 1 of type 04 gives 0x10000, and so does value
            // 0x1000 of type 02.
            base = type == 0x04 ? value << 16 : value << 4;
            continue;
        }
        if (type != 0x00) continue;
        for (size_t k = 0; k < count; ++k) {
            const uint64_t at = base + address + k;
            // The lower bound is tested first because at - first is unsigned and would wrap for an
            // address below the window. Bytes outside are skipped without an error, so a file can
            // load with a count of 0.
            if (at < first || at - first >= length) continue;
            loaded.setExecutiveByte(static_cast<size_t>(at - first), data[k]);
            ++result.count;
        }
    }
    record = loaded;
    return result;
}

}  // namespace zul
