// TCoffBase: the headers of a COFF file and the part it was made for.
//
// In: a file name, and the device database of the caller (none: no part is ever found). Out: the
// file header, the optional header, the file size, and the device-database record whose
// processor id equals the optional header's proc_type. The IDE and the stand-alone programmer open
// a file through this class only to learn its part; TCoff (Coff.h) reads the rest.
//
// Failures: TCoffError with the reader's messages; a file that cannot be opened or read throws
// CoffFileError, the input/output error of the platform.
#pragma once

#include "CoffFormat.h"

#include "DeviceRecord.h"

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zul {
class DeviceDatabase;
}

namespace zul::coff {

// The reader's own failures; the message is the whole text ("Coff file '...' could not ...").
class TCoffError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file that cannot be opened or read at all.
class CoffFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "0x" and 4 (8) upper-case hexadecimal digits.
std::string FormatHex4(uint16_t value);
std::string FormatHex8(uint32_t value);

class TCoffBase {
public:
    // The database is the caller's; the reader only walks it.
    explicit TCoffBase(DeviceDatabase* database = nullptr) : database_(database) {}
    virtual ~TCoffBase() = default;
    TCoffBase(const TCoffBase&) = delete;
    TCoffBase& operator=(const TCoffBase&) = delete;

    // Reads the headers (ReadHeaders of the most derived class), looks the part up, and marks the
    // reader loaded. Answers the position after what was read.
    virtual uint32_t Open(const std::string& fileName);
    // The headers as text; nothing unless loaded.
    virtual void Dump(std::ostream& out) const;
    // Called by the section dump for each code section; prints nothing here.
    virtual void DumpCode(std::ostream& out, uint32_t address, uint32_t size, const std::vector<uint8_t>& data) const {}

    // Replaces proc_type and looks the part up again.
    void SetProcessorType(uint32_t processorId);
    // Fills the part record and the found flag from the database (families 12-bit, 14-bit, PIC18
    // and dsPIC); the record keeps its contents when nothing matches.
    void LookupProcessor();

    const std::string& fileName() const { return fileName_; }
    uint32_t fileSize() const { return fileSize_; }
    bool loaded() const { return loaded_; }
    const coff_filehdr& fileHeader() const { return fileHeader_; }
    const coff_opthdr& optionalHeader() const { return optionalHeader_; }
    const DeviceFileRecord& partRecord() const { return partRecord_; }
    bool partFound() const { return partFound_; }
    // The part's name, or "Unknown Device".
    std::string partName() const;

protected:
    // Reads the file and optional headers and the file size; answers 20, or 36 with an optional header.
    virtual uint32_t ReadHeaders();
    // "Coff file '<name>'" + suffix, thrown.
    [[noreturn]] void fail(const std::string& suffix) const;
    // Decodes the headers from the first bytes of the file.
    uint32_t DecodeHeaders(const std::string& bytes);

    std::string fileName_;
    uint32_t fileSize_ = 0;
    bool loaded_ = false;
    coff_filehdr fileHeader_;
    coff_opthdr optionalHeader_;
    DeviceFileRecord partRecord_;
    bool partFound_ = false;

private:
    DeviceDatabase* database_;
};

// The bytes of a file, read whole; CoffFileError when it cannot be.
std::string ReadCoffFileBytes(const std::string& fileName);

}  // namespace zul::coff
