/*
 * Reads and writes Intel HEX text. The loader scans character by character for ':' or ';', checks
 * each record's checksum and hands out blocks with full addresses, keeping the upper 16 bits from
 * one call to the next; comments passed on the way may set the switch code fields. The writer
 * collects blocks and builds the whole text in memory before it opens the file. Both report
 * failures in the data or the output as EICDException.
 */
#include "HexFile.h"

#include "IcdExceptions.h"

#include <algorithm>
#include <cstdio>

namespace zul::drv {

namespace {

int hexValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return c & 0x0F;  // a wrong digit reads as a wrong value: only the checksum detects it
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

// The same object can read several files: the stream's end-of-file state and the upper address
// half are reset, or the next file would start with the last one's.
bool THEXLoader::Open(const std::string& fileName) {
    if (in_.is_open()) in_.close();
    in_.clear();
    upper_ = 0;
    in_.open(fileName, std::ios::binary);
    return in_.is_open();
}

// Past the end of the file this gives a space, which hexValue turns into 0. A record cut short
// thus reads as zeros instead of looping or failing here, and is left to the checksum test.
int THEXLoader::readChar() {
    const int c = in_.get();
    return c == std::char_traits<char>::eof() ? ' ' : c;
}

uint8_t THEXLoader::readByte() {
    const int high = hexValue(readChar());
    return static_cast<uint8_t>(high * 16 + hexValue(readChar()));
}

// Consumes the rest of the line after the ';' so that a ':' inside a comment is not taken for a
// record. The line end itself stays in the stream.
void THEXLoader::comment() {
    std::string text;
    for (int c; (c = in_.peek()) != std::char_traits<char>::eof() && c != '\r' && c != '\n';)
        text += static_cast<char>(in_.get());
    int32_t* field = text.find("SWITCH_CODE_START") != std::string::npos    ? &switchCodeStart_
                     : text.find("SWITCH_CODE_LENGTH") != std::string::npos ? &switchCodeLength_
                                                                            : nullptr;
    const size_t eq = text.find('=');
    if (!field || eq == std::string::npos) return;
    // The number is expected as "= 0x" with exactly one space, so its digits begin four characters
    // after '='. "SWITCH_CODE_START = 0x1F00" leaves "1F00", stored as 7936; a line with nothing
    // there stores 0.
    std::string digits = eq + 4 <= text.size() ? text.substr(eq + 4) : std::string();
    std::transform(digits.begin(), digits.end(), digits.begin(), [](unsigned char c) { return std::toupper(c); });
    digits = trimmed(digits);
    int32_t value = 0;
    for (char c : digits) value = value * 16 + hexValue(c);
    *field = value;
}

// Only type 4 records are handled here. The end record comes out as an ordinary block of Kind 1
// with no data, so the caller has to recognise it; false means the characters ran out.
bool THEXLoader::NextBlock(memdata& block) {
    for (;;) {
        int c;
        while ((c = in_.get()) != std::char_traits<char>::eof() && c != ':')
            if (c == ';') comment();
        if (c != ':') return false;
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
        // All bytes including the checksum must add up to 0 modulo 256. For ":020000040030CA" the
        // bytes before it sum to 0x36, and 0x36 + 0xCA = 0x100.
        if (static_cast<uint8_t>(sum + checksum) != 0) throw EICDException("Bad checksum");
        if (type == 4) {
            upper_ = data.size() >= 2
                         ? static_cast<uint16_t>(static_cast<uint8_t>(data[0]) << 8 | static_cast<uint8_t>(data[1]))
                         : 0;
            continue;
        }
        // With upper_ 0x0030 and a record address of 0x0010 the block starts at 0x300010.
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

// Only the file's last line counts, and only after some line that is no comment. A file made up of
// comments alone, or one ending in a blank line, yields an empty text. Every ';' is removed from
// the result.
void THEXLoader::GetTrailingComment(const std::string& fileName, std::string& text) {
    text.clear();
    std::ifstream in(fileName);
    if (!in) return;
    std::string line, candidate;
    while (std::getline(in, line)) {
        if (trimmed(line).starts_with(';')) continue;
        break;  // the first line that is not a comment goes with the heading
    }
    while (std::getline(in, line)) candidate = trimmed(line);
    if (!candidate.starts_with(';')) return;
    std::string stripped;
    for (char c : candidate)
        if (c != ';') stripped += c;
    if (!trimmed(stripped).empty()) text = stripped;
}

bool THEXWriter::Save(const std::string& fileName, const std::string& trailingComment, bool extendedFirst) {
    std::vector<memdata> blocks;
    // The list is emptied before anything can fail, so after an exception the blocks must be added
    // again.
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
        // The outer mask matters when the sum's low byte is 0: 0x100 would otherwise print as
        // three digits.
        std::snprintf(t, sizeof t, "%.2X\r\n", (0x100 - (sum & 0xFF)) & 0xFF);
        out += t;
    };
    // Matches what a reader assumes at the start, so blocks below 0x10000 need no type 4 record
    // unless extendedFirst asks for one.
    unsigned upper = 0;
    auto extended = [&](unsigned value) {
        record(0, 4, Bytes{static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)});
        upper = value;
    };
    if (extendedFirst) extended(0);
    for (const memdata& block : blocks) {
        // An empty data record would end the file for a reader: an empty block writes nothing.
        for (size_t at = 0; at < block.Data.size(); at += 255) {
            const unsigned address = static_cast<unsigned>(block.Address) + static_cast<unsigned>(at);
            if ((address >> 16) != upper) extended(address >> 16);
            record(address, 0, block.Data.substr(at, 255));
        }
    }
    out += ":00000001FF";
    if (!trailingComment.empty()) out += "\r\n" + trailingComment;
    std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
    if (!file) throw EICDException("Cannot create file " + fileName);
    file << out;
    // Closing flushes the buffered text, so a failed write may show only in the test after it.
    file.close();
    if (!file) throw EICDException("Cannot write file " + fileName);
    return true;
}

}  // namespace zul::drv
