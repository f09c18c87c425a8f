// Reading the headers of a COFF file and finding its part.
#include "CoffBase.h"

#include "DeviceDatabase.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace zul::coff {

std::string FormatHex4(uint16_t value) {
    // Room for "0x", four digits and the terminator, 7 characters in all. The precision pads with
    // zeros, so 0x2A becomes "0x002A".
    char text[8];
    std::snprintf(text, sizeof text, "0x%.4X", value);
    return text;
}

std::string FormatHex8(uint32_t value) {
    char text[12];
    std::snprintf(text, sizeof text, "0x%.8X", value);
    return text;
}

std::string ReadCoffFileBytes(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw CoffFileError("Cannot open file '" + fileName + "'");
    // The extra parentheses round the first iterator keep this line from being parsed as a
    // function declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw CoffFileError("Cannot read file '" + fileName + "'");
    return bytes;
}

void TCoffBase::fail(const std::string& suffix) const { throw TCoffError("Coff file '" + fileName_ + "'" + suffix); }

uint32_t TCoffBase::Open(const std::string& fileName) {
    // The name is set first because ReadHeaders opens it and failure messages quote it. The lookup
    // needs the decoded proc_type, and the loaded flag is set only once nothing has thrown.
    fileName_ = fileName;
    loaded_ = false;
    const uint32_t position = ReadHeaders();
    LookupProcessor();
    loaded_ = true;
    return position;
}

// Accepts either the whole file or just its first bytes; each size is checked before its header is
// decoded.
uint32_t TCoffBase::DecodeHeaders(const std::string& bytes) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    if (bytes.size() < kFileHeaderSize) fail(" couldn't read file header.");
    fileHeader_ = coff_filehdr::Decode(p);
    if (fileHeader_.f_magic != kCoffMagic) fail(" does not appear to be a valid COFF file.");
    uint32_t position = kFileHeaderSize;
    if (fileHeader_.f_opthdr == kOptionalHeaderSize) {
        optionalHeader_ = {};
        if (bytes.size() < kFileHeaderSize + kOptionalHeaderSize) fail(" could not read optional file header.");
        optionalHeader_ = coff_opthdr::Decode(p + kFileHeaderSize);
        position += kOptionalHeaderSize;
    }
    fileSize_ = static_cast<uint32_t>(std::min<size_t>(bytes.size(), UINT32_MAX));
    return position;
}

uint32_t TCoffBase::ReadHeaders() {
    std::ifstream in(fileName_, std::ios::binary);
    if (!in) throw CoffFileError("Cannot open file '" + fileName_ + "'");
    std::string head(kFileHeaderSize + kOptionalHeaderSize, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // A short file yields fewer bytes than asked for, and DecodeHeaders must see the real count to
    // report it.
    head.resize(static_cast<size_t>(in.gcount()));
    // A short read sets the fail state, which would make the seek below fail.
    in.clear();
    in.seekg(0, std::ios::end);
    const uint32_t position = DecodeHeaders(head);
    // Must follow DecodeHeaders, which has set the size to that of the few bytes passed to it.
    fileSize_ = static_cast<uint32_t>(in.tellg());
    return position;
}

void TCoffBase::SetProcessorType(uint32_t processorId) {
    optionalHeader_.proc_type = processorId;
    LookupProcessor();
}

void TCoffBase::LookupProcessor() {
    // Cleared first so that a reader without a database reports no part.
    partFound_ = false;
    if (database_ == nullptr) return;
    const FamilySet families =
        familyBit(Family12Bit) | familyBit(Family14Bit) | familyBit(FamilyPic18) | familyBit(FamilyDsPIC);
    const uint32_t wanted = optionalHeader_.proc_type;
    // The callback returns true to go on and false to stop at the first match, so a walk that was
    // cut short means the part was found.
    partFound_ = !database_->ForEachDeviceRecord(
        [&](const DEVICE_RECORD& record) {
            if (record.get(device_field::mplabn) != wanted) return true;
            partRecord_ = record;
            return false;
        },
        families);
}

// The flag decides, since the record may still hold an earlier part.
std::string TCoffBase::partName() const { return partFound_ ? partRecord_.name() : "Unknown Device"; }

}  // namespace zul::coff
