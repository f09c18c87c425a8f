// The HEX record builder, the HEX file and the binary image.
#include "HexImage.h"

#include "HexDigits.h"

#include <map>

namespace zul::compiler {

namespace {

// A record holds at most 16 data bytes: one more byte would make its text longer than this.
constexpr size_t kLongestRecordText = 40;
// 1 + 2 + 4 + 2 characters. With 16 data bytes the text is 9 + 32 = 41 long, which passes
// kLongestRecordText, so the next put opens a new record.
constexpr size_t kRecordHeadLength = 9;  // ":", count, address, type

uint8_t lowByte(unsigned value) { return static_cast<uint8_t>(value & 0xFF); }

}  // namespace

void HexRecordWriter::StartHexRecord() {
    expected_ = current_;
    const uint32_t r = form_ == HexForm::Inhx16 ? current_ / 2 : current_;
    // Must go out before the address record below; otherwise the pending data would follow that
    // record and be read under the wrong upper address.
    FlushHexRecord();
    const uint32_t upper = r >> 16;
    // lastUpper_ starts empty and compares unequal to every number, so with extended addresses on,
    // the first record gets an address record even when its upper half is 0.
    if (lastUpper_ != upper && extendedAddresses_) {
        const unsigned high = r >> 24;
        const unsigned low = (r >> 16) & 0xFF;
        // The 6 is the count 2 plus the type 4. Upper half 0x0030 sums to 0x36, so the checksum is
        // 0xCA.
        out_ << ":02000004" << ToHex2(high) << ToHex2(low) << ToHex2(lowByte(0x100 - lowByte(high + low + 6))) << '\n';
        lastUpper_ = upper;
    }
    record_ = ":00" + ToHex4(r & 0xFFFF) + "00";
    sum_ = ((r >> 8) & 0xFF) + (r & 0xFF);
}

// After a moveTo to another address current_ differs from expected_, which is how a gap ends a
// record. On return record_ holds at least a record head, which append relies on.
void HexRecordWriter::startWhenNeeded() {
    if (record_.empty() || (aligned_ && current_ % 16 == 0) || current_ != expected_ ||
        record_.size() > kLongestRecordText)
        StartHexRecord();
}

void HexRecordWriter::append(uint8_t byte) {
    record_ += ToHex2(byte);
    sum_ += byte;
}

void HexRecordWriter::HexPutWord(uint16_t word) {
    startWhenNeeded();
    if (form_ == HexForm::Inhx16) {
        append(lowByte(word >> 8));
        append(lowByte(word));
    } else {
        append(lowByte(word));
        append(lowByte(word >> 8));
    }
    current_ += 2;
    expected_ = current_;
}

void HexRecordWriter::HexPutByte(uint8_t byte) {
    startWhenNeeded();
    append(byte);
    current_ += 1;
    expected_ = current_;
}

void HexRecordWriter::FlushHexRecord() {
    if (record_.empty()) return;
    const size_t digitsPerUnit = form_ == HexForm::Inhx16 ? 4 : 2;
    const unsigned count = static_cast<unsigned>((record_.size() - kRecordHeadLength) / digitsPerUnit);
    sum_ += count;
    record_.replace(1, 2, ToHex2(count));
    // Makes the record's bytes add up to 0 modulo 256: bytes 34 12 at address 0 with count 2 sum
    // to 0x48, giving 0xB8. The outer lowByte turns 0x100 into 00.
    out_ << record_ << ToHex2(lowByte(0x100 - lowByte(sum_))) << '\n';
    record_.clear();
}

void HexRecordWriter::WriteEndRecord() {
    FlushHexRecord();
    out_ << ":00000001FF\n";
}

namespace {

void writeProgramWords(HexRecordWriter& writer, const HexFileContents& contents) {
    const ProgramImage& program = contents.program;
    writer.setAlignment(true);
    for (size_t i = 0; i < program.words.size(); ++i) {
        const uint32_t address = contents.memoryStart + 2 * static_cast<uint32_t>(i);
        if (program.isUsed(i)) {
            // Moving to the address already expected changes nothing, so skipped words are what
            // breaks a record before its 16-byte boundary.
            writer.moveTo(address);
            writer.HexPutWord(program.words[i]);
        } else if (contents.fill) {
            writer.moveTo(address);
            writer.HexPutWord(*contents.fill);
        }
    }
    writer.FlushHexRecord();
}

// INHX16 holds whole words: each record's bytes are written as the words they fall in, a missing
// half taken from the other ROM data at that address, else 0xFF.
void writeRomDataWords(HexRecordWriter& writer, const HexFileContents& contents) {
    // Merged first so that a word shared by two records comes out whole in both: single bytes at 4
    // and 5 each produce word 2 with both halves. Where records overlap, the later one wins.
    std::map<uint32_t, uint8_t> bytes;
    for (const ROM_DATA_RECORD& record : contents.romData)
        for (size_t b = 0; b < record.bytes.size(); ++b)
            bytes[record.address + static_cast<uint32_t>(b)] = record.bytes[b];
    auto byteAt = [&](uint32_t address) {
        auto it = bytes.find(address);
        return it == bytes.end() ? uint8_t(0xFF) : it->second;
    };
    for (const ROM_DATA_RECORD& record : contents.romData) {
        // The last-word formula subtracts 1 from the end address, so it needs at least one byte.
        // Two bytes at address 5 span words 2 to 3.
        if (record.bytes.empty()) continue;
        const uint32_t firstWord = record.address / 2;
        const uint32_t lastWord = (record.address + static_cast<uint32_t>(record.bytes.size()) - 1) / 2;
        writer.moveTo(contents.memoryStart + 2 * firstWord);
        writer.StartHexRecord();
        for (uint32_t w = firstWord; w <= lastWord; ++w)
            writer.HexPutWord(static_cast<uint16_t>(byteAt(2 * w) | byteAt(2 * w + 1) << 8));
        writer.FlushHexRecord();
    }
}

void writeRomDataBytes(HexRecordWriter& writer, const HexFileContents& contents) {
    for (const ROM_DATA_RECORD& record : contents.romData) {
        writer.moveTo(contents.memoryStart + record.address);
        writer.StartHexRecord();
        // With alignment off, length alone splits the data: 20 bytes at 0x2008 make a record of 16
        // and one of 4 at 0x2018.
        for (uint8_t byte : record.bytes) writer.HexPutByte(byte);
        writer.FlushHexRecord();
    }
}

}  // namespace

void WriteHexText(std::ostream& out, const HexFileContents& contents, HexForm form) {
    for (const std::string& comment : contents.leadingComments) out << "; " << comment << '\n';
    HexRecordWriter writer(out, form, contents.extendedAddresses);
    writeProgramWords(writer, contents);
    writer.setAlignment(false);
    if (form == HexForm::Inhx16)
        writeRomDataWords(writer, contents);
    else
        writeRomDataBytes(writer, contents);
    writer.WriteEndRecord();
    for (const std::string& comment : contents.trailingComments) out << ';' << comment << '\n';
    out << ';' << contents.partName << '\n';
}

std::vector<uint8_t> BinaryImageBytes(const ProgramImage& program, const std::vector<ROM_DATA_RECORD>& romData) {
    const size_t size = program.words.size();
    // Stays 0 when no word is used; the image then still gets up to two zero words.
    size_t last = 0;
    for (size_t i = size; i-- > 0;) {
        if (program.isUsed(i)) {
            last = i;
            break;
        }
    }
    // The word after the last used one belongs to the image, when program memory has it.
    const size_t end = std::min(last + 2, size);
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < end; ++i) {
        const uint16_t word = program.isUsed(i) ? program.words[i] : 0x0000;
        bytes.push_back(lowByte(word));
        bytes.push_back(lowByte(word >> 8));
    }
    for (const ROM_DATA_RECORD& record : romData) {
        if (record.address / 2 >= size)
            continue;  // configuration, ID words and data EEPROM are no part of the binary image
        // The image was cut after the last used word, so ROM data can lie beyond its end, and the
        // copy needs the room first. Being copied last, ROM data replaces program words at the
        // same address.
        if (bytes.size() < record.address + record.bytes.size())
            bytes.resize(record.address + record.bytes.size(), 0x00);
        std::copy(record.bytes.begin(), record.bytes.end(), bytes.begin() + record.address);
    }
    return bytes;
}

}  // namespace zul::compiler
