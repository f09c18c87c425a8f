// TCoff: a whole COFF file read into memory: string table, symbols with their auxiliary entries,
// sections with their data, relocations and line numbers, and the maker's extension (CoffExt.h).
//
// In: a file name (Open), and the device database of the caller for the part lookup. Out: the
// tables, which the compiler's import may change in place (placed addresses, relocated code,
// new names), and a text dump of everything (CoffDump.cpp).
//
// A lying file is refused, never trusted: every position, count and size is checked against the
// file before anything is read or allocated, and gives the "could not read ..." message of the
// table it names. Sections without data in the file (s_scnptr 0) read as zeros, up to 16 MiB in
// all, more than the address space of any part.
#pragma once

#include "CoffBase.h"

#include <memory>
#include <string>
#include <vector>

namespace zul::coff {

class TCoffExt;

struct tStringEntry {
    uint32_t offset = 0;  // from the start of the table, length field included
    std::string text;
};

struct tSectionInfo {
    coff_scnhdr header;
    std::vector<uint8_t> data;  // s_size bytes; empty when s_size is 0
    std::vector<coff_lineno> lineNumbers;
    std::vector<coff_reloc> relocations;
};

class TCoff : public TCoffBase {
public:
    explicit TCoff(DeviceDatabase* database = nullptr);
    ~TCoff() override;

    uint32_t Open(const std::string& fileName) override;
    void Dump(std::ostream& out) const override;
    // Frees every table and the extension; the reader is no longer loaded.
    void Clear();

    uint32_t SymbolCount() const { return static_cast<uint32_t>(symbols_.size()); }
    // TCoffError "Error: Symbol entry #n is out of range".
    const CoffSymbolEntry& GetSymbol(uint32_t index) const;
    CoffSymbolEntry& GetSymbol(uint32_t index);
    uint32_t SectionCount() const { return static_cast<uint32_t>(sections_.size()); }
    // TCoffError "Error: Section #n is out of range".
    const tSectionInfo& GetSection(uint32_t index) const;
    tSectionInfo& GetSection(uint32_t index);

    // The name an 8-byte name field holds, inline or through the string table.
    std::string GetSymbolName(const NameField& field) const;
    // Codes a name: up to 7 characters inline, zero-padded; longer ones through the string table.
    void SetSymbolName(NameField& field, const std::string& name);

    uint32_t StringCount() const { return static_cast<uint32_t>(strings_.size()); }
    // The string that starts at the offset; TCoffError for any other offset.
    std::string GetStringAt(uint32_t offset) const;
    std::string GetStringByIndex(uint32_t index) const;
    const tStringEntry& StringEntry(uint32_t index) const { return strings_.at(index); }
    // Appends a string; answers its offset. Nothing is written to any file.
    uint32_t AddString(const std::string& text);

    bool HasExtension() const { return extension_ != nullptr; }
    const TCoffExt* Extension() const { return extension_.get(); }

protected:
    uint32_t ReadHeaders() override;

private:
    void ReadStringTable(const std::string& bytes);
    void ReadSymbols(const std::string& bytes);
    void ReadSections(const std::string& bytes);
    TCoffExt& extension();

    std::vector<tStringEntry> strings_;
    std::vector<CoffSymbolEntry> symbols_;
    std::vector<tSectionInfo> sections_;
    std::unique_ptr<TCoffExt> extension_;
};

// Whether `size` bytes at `position` lie inside a file of `fileSize` bytes.
inline bool InsideFile(uint64_t position, uint64_t size, uint64_t fileSize) {
    return position <= fileSize && size <= fileSize - position;
}

}  // namespace zul::coff
