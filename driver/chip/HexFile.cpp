/*
 * Checks, reads and writes Intel HEX files. CheckHexFile goes through the whole text and stops at
 * the first error with its line, while THEXLoader streams the file and hands out one record at a
 * time. The loader itself rejects only a wrong checksum, so the strict check belongs before it.
 * THEXWriter does the reverse, cutting its blocks into records and adding address records where
 * the upper 16 bits change.
 */
#include "HexFile.h"

#include "IcdExceptions.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <unordered_map>

namespace zul::drv {

namespace {

// The result is 0 to 15 for any character: 'G' (0x47) reads as 7, and a blank (0x20) as 0.
int hexValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return c & 0x0F;  // a wrong digit reads as a wrong value: only the checksum detects it
}

// Text of nothing but blanks returns early; after that the search for the last character is bound
// to find one.
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

// Names above 150 characters lose their directory, which keeps messages short.
std::string FilePlace(const std::string& fileName, int line) {
    const std::string name = fileName.size() > 150 ? std::filesystem::path(fileName).filename().string() : fileName;
    return name + ":" + std::to_string(line) + ": ";
}

bool CheckHexFile(const std::string& fileName, std::string& message) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        message = "Could not open file: " + fileName;
        return false;
    }
    // Read in binary mode so that CR and LF arrive unchanged for the line count.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        message = "Could not read file: " + fileName;
        return false;
    }
    auto fail = [&](int line, const std::string& what) {
        message = FilePlace(fileName, line) + what;
        return false;
    };
    if (text.empty()) return fail(1, "the file is empty");
    int line = 0;
    bool records = false, data = false;
    // Every byte address a data record gives, with its value and the line that gave it first: a second
    // record may repeat a byte, never change it (which of two values the part should get is not the
    // driver's to guess).
    std::unordered_map<uint32_t, std::pair<uint8_t, int>> given;
    uint32_t upper = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) end = text.size();
        const std::string record = trimmed(text.substr(at, end - at));
        // CR LF counts as one line end, a lone CR or LF as one too. At the end of the text this
        // steps past the size, which ends the loop.
        at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        ++line;
        if (record.empty() || record[0] == ';') continue;
        if (record[0] != ':') return fail(line, "not a HEX record (a record begins with ':')");
        records = true;
        for (size_t i = 1; i < record.size(); ++i)
            if (!std::isxdigit(static_cast<unsigned char>(record[i])))
                return fail(line, std::string("'") + record[i] + "' is not a hexadecimal digit");
        // Byte i stands in characters 1 + 2i and 2 + 2i, after the colon. The digits have been
        // checked by now, but the length must be checked before each use.
        auto byteAt = [&](size_t i) {
            return static_cast<unsigned>(hexValue(record[1 + 2 * i]) * 16 + hexValue(record[2 + 2 * i]));
        };
        // The shortest record has a colon and five bytes: count, two of address, type and
        // checksum, 11 characters in all. Only past this test may the count be read.
        if (record.size() < 11) return fail(line, "record cut short");
        const unsigned count = byteAt(0);
        // A count of 16 needs 1 + 2 * 21 = 43 characters.
        const size_t digits = 1 + 2 * (5 + size_t{count});
        if (record.size() < digits)
            return fail(line, "record cut short (" + std::to_string(count) + " data bytes announced, " +
                                  std::to_string((record.size() - 11) / 2) + " there)");
        if (record.size() > digits) return fail(line, "record longer than its byte count");
        // The checksum byte is part of the sum, so a good record ends in 00: for :00000001FF, 0x01
        // + 0xFF = 0x100.
        unsigned sum = 0;
        for (size_t i = 0; i < 5 + size_t{count}; ++i) sum += byteAt(i);
        if ((sum & 0xFF) != 0) return fail(line, "bad checksum");
        const unsigned type = byteAt(3);
        switch (type) {
        case 0: {
            // A data record with no bytes does not count as data.
            data = data || count > 0;
            // An upper half of 0x0001 and a record address of 0x0010 give 0x10010.
            const uint32_t base = upper * 65536u + (byteAt(1) << 8 | byteAt(2));
            for (unsigned i = 0; i < count; ++i) {
                const uint8_t value = static_cast<uint8_t>(byteAt(4 + i));
                const auto [it, added] = given.try_emplace(base + i, value, line);
                if (added || it->second.first == value) continue;
                char what[96];
                std::snprintf(what, sizeof what, "address %04X is given %.2X here but %.2X on line %d", base + i, value,
                              it->second.first, it->second.second);
                return fail(line, std::string(what) + ": two records give one address different values");
            }
            break;
        }
        case 1:
            if (!data) return fail(line, "no data record before the end-of-file record");
            // The check ends here; what follows the end-of-file record, such as a trailing
            // comment, is not looked at.
            return true;
        case 4:
            if (count != 2) return fail(line, "an extended linear address record holds 2 data bytes");
            // Stays in force for the records that follow until another type 04 record replaces it.
            upper = byteAt(4) << 8 | byteAt(5);
            break;
        case 3:
        case 5:
            break;  // start addresses: nothing to program
        case 2:
            return fail(line, "extended segment address records (type 02) are not supported");
        default:
            return fail(line, "unknown record type " + Hex2(static_cast<uint8_t>(type), true));
        }
    }
    if (!records) return fail(std::max(line, 1), "no HEX record in the file");
    if (!data) return fail(line, "no data record in the file");
    return fail(line, "the file ends without an end-of-file record (:00000001FF): it may be cut short");
}

bool THEXLoader::Open(const std::string& fileName) {
    if (in_.is_open()) in_.close();
    // An earlier read to the end leaves eof set on the stream, so the state is cleared before it
    // is used again.
    in_.clear();
    upper_ = 0;
    line_ = 1;
    recordLine_ = 0;
    lastWasCr_ = false;
    in_.open(fileName, std::ios::binary);
    return in_.is_open();
}

// Counts a CR at once and an LF only when no CR came just before it, so CR LF is one line, as in
// CheckHexFile. The other readers go through here to keep the count right; a direct in_.get()
// would lose lines.
int THEXLoader::get() {
    const int c = in_.get();
    if (c == '\n' && !lastWasCr_) ++line_;
    if (c == '\r') ++line_;
    lastWasCr_ = c == '\r';
    return c;
}

// The end of the file reads as a blank, which hexValue turns into 0, so a record cut there is
// filled up with zeros.
int THEXLoader::readChar() {
    const int c = get();
    return c == std::char_traits<char>::eof() ? ' ' : c;
}

uint8_t THEXLoader::readByte() {
    // The high digit is read in a statement of its own, because C++ does not fix the order of two
    // calls within one expression.
    const int high = hexValue(readChar());
    return static_cast<uint8_t>(high * 16 + hexValue(readChar()));
}

// Peeks for the line end and leaves it unread, so NextBlock reads and counts it.
void THEXLoader::comment() {
    std::string text;
    for (int c; (c = in_.peek()) != std::char_traits<char>::eof() && c != '\r' && c != '\n';)
        text += static_cast<char>(get());
    int32_t* field = text.find("SWITCH_CODE_START") != std::string::npos    ? &switchCodeStart_
                     : text.find("SWITCH_CODE_LENGTH") != std::string::npos ? &switchCodeLength_
                                                                            : nullptr;
    const size_t eq = text.find('=');
    if (!field || eq == std::string::npos) return;
    // Skips the '=' and the three characters after it, which fits "= 0x0700" with one blank:
    // "0700" remains and gives 0x700. What is left is all taken as digits, so no text may follow
    // the number.
    std::string digits = eq + 4 <= text.size() ? text.substr(eq + 4) : std::string();
    std::transform(digits.begin(), digits.end(), digits.begin(), [](unsigned char c) { return std::toupper(c); });
    digits = trimmed(digits);
    int32_t value = 0;
    for (char c : digits) value = value * 16 + hexValue(c);
    *field = value;
}

// Type 04 records are absorbed into the upper address; other types come back with their type in
// Kind, the end-of-file record included. False means that no further colon was found.
bool THEXLoader::NextBlock(memdata& block) {
    for (;;) {
        int c;
        while ((c = get()) != std::char_traits<char>::eof() && c != ':')
            if (c == ';') comment();
        if (c != ':') return false;
        recordLine_ = line_;
        const uint8_t count = readByte();
        const uint8_t high = readByte();
        const uint8_t low = readByte();
        const uint8_t type = readByte();
        Bytes data;
        unsigned sum = count + high + low + type;
        for (unsigned i = 0; i < count; ++i) {
            const uint8_t b = readByte();
            sum += b;
            data += static_cast<char>(b);
        }
        const uint8_t checksum = readByte();
        if (static_cast<uint8_t>(sum + checksum) != 0) throw EICDException("Bad checksum");
        if (type == 4) {
            // A record with fewer than two data bytes sets the upper half to 0.
            upper_ = data.size() >= 2
                         ? static_cast<uint16_t>(static_cast<uint8_t>(data[0]) << 8 | static_cast<uint8_t>(data[1]))
                         : 0;
            continue;
        }
        // Computed unsigned, so a large upper half does not overflow an int: 0x0030 and 0x0000
        // give 0x300000.
        block.Address = static_cast<int32_t>(upper_ * 65536u + high * 256u + low);
        block.Data = data;
        block.Kind = type;
        return true;
    }
}

bool THEXLoader::HasTrailingComment(const std::string& fileName) {
    std::string text;
    GetTrailingComment(fileName, text);
    return !text.empty();
}

void THEXLoader::GetTrailingComment(const std::string& fileName, std::string& text) {
    text.clear();
    std::ifstream in(fileName);
    if (!in) return;
    std::string line, candidate;
    // Passes over the heading comments and the first line after them, so a file of comments alone
    // has no trailing comment.
    while (std::getline(in, line)) {
        if (trimmed(line).starts_with(';')) continue;
        break;  // the first line that is not a comment goes with the heading
    }
    while (std::getline(in, line)) candidate = trimmed(line);
    // The loop above leaves the file's last line here, so a blank last line means no comment.
    if (!candidate.starts_with(';')) return;
    std::string stripped;
    // Semicolons are removed wherever they stand, while the blanks around the text stay.
    for (char c : candidate)
        if (c != ';') stripped += c;
    if (!trimmed(stripped).empty()) text = stripped;
}

bool THEXWriter::Save(const std::string& fileName, const std::string& trailingComment, bool extendedFirst) {
    std::vector<memdata> blocks;
    // Takes the blocks out of the writer, which is therefore empty afterwards even if saving
    // throws.
    blocks.swap(blocks_);
    std::string out;
    auto record = [&](unsigned address, unsigned type, const Bytes& data) {
        char head[16];
        std::snprintf(head, sizeof head, ":%.2X%.4X%.2X", static_cast<unsigned>(data.size()), address & 0xFFFF, type);
        out += head;
        unsigned sum = static_cast<unsigned>(data.size()) + (address >> 8 & 0xFF) + (address & 0xFF) + type;
        for (char c : data) {
            char t[4];
            std::snprintf(t, sizeof t, "%.2X", static_cast<uint8_t>(c));
            out += t;
            sum += static_cast<uint8_t>(c);
        }
        char t[8];
        // Two's complement of the sum: upper half 0x0001 gives :020000040001F9, as 02 + 04 + 01 =
        // 07. The outer mask turns 0x100 into 00 when the sum's low byte is 0.
        std::snprintf(t, sizeof t, "%.2X\r\n", (0x100 - (sum & 0xFF)) & 0xFF);
        out += t;
    };
    // Readers also start with an upper half of 0, so data below 64K needs no address record.
    unsigned upper = 0;
    auto extended = [&](unsigned value) {
        record(0, 4, Bytes{static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)});
        upper = value;
    };
    if (extendedFirst) extended(0);
    for (const memdata& block : blocks) {
        // An empty data record would end the file for a reader: an empty block writes nothing.
        for (size_t at = 0; at < block.Data.size(); at += 255) {
            // The count field is one byte, so a block of 600 bytes becomes records of 255, 255 and
            // 90.
            const unsigned address = static_cast<unsigned>(block.Address) + static_cast<unsigned>(at);
            if ((address >> 16) != upper) extended(address >> 16);
            record(address, 0, block.Data.substr(at, 255));
        }
    }
    out += ":00000001FF";
    // Written as given: it has to start with ';' and be a single line for GetTrailingComment to
    // find all of it.
    if (!trailingComment.empty()) out += "\r\n" + trailingComment;
    std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
    if (!file) throw EICDException("Cannot create file " + fileName);
    file << out;
    // Closing flushes the buffer, so a failed write may only show in the test after it.
    file.close();
    if (!file) throw EICDException("Cannot write file " + fileName);
    return true;
}

}  // namespace zul::drv
