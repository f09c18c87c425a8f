// The whole of one devices.dat in memory.
//
// In: the bytes of a device database file (or a new, empty database). Out: its records one by one,
// its keyword list, and, after changes, the bytes written back atomically (temporary file, then
// rename), so a failed write never leaves a half-written database behind.
//
// The reader and writer of DeviceDatabase work through this class; the devices tool builds a whole
// database in memory with it and saves it once.
#pragma once

#include "DeviceRecord.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zul {

class DeviceFileImage {
public:
    // A database with its two keyword records and nothing else.
    static DeviceFileImage newDatabase(std::string sourceName);
    // The bytes of a file; sourceName names it in error texts.
    DeviceFileImage(std::string bytes, std::string sourceName);
    // Reads a file. nullopt when it does not exist or cannot be opened; DeviceDatabaseError when it
    // opens but cannot be read.
    static std::optional<DeviceFileImage> load(const std::string& path);

    // Number of records, counting a last record that is cut short.
    size_t recordCount() const { return (bytes_.size() + kRecordSize - 1) / kRecordSize; }
    bool hasCutShortRecord() const { return bytes_.size() % kRecordSize != 0; }
    // Record k. DeviceDatabaseError when k is past the end or the record is cut short.
    DeviceFileRecord readRecord(size_t k) const;
    // Record k's name, checked: DeviceDatabaseError when its length byte is past the name's room.
    std::string checkedName(size_t k, const DeviceFileRecord& record) const;

    // Reads the KEYWORD_LIST of records 0 and 1 into text (each name ended by one NUL; empty when
    // record 0 does not carry the "@3" mark). Returns the number of the first record after the
    // keyword records: 2 when record 0 is "@3" (record 1 belongs to the list whatever it holds),
    // else 1. DeviceDatabaseError for an empty or damaged file.
    size_t ReadKeywordList(std::string& text) const;
    // Writes the keyword text into records 0 and 1 with their marks. DeviceDatabaseError when the
    // text is longer than 2,044 bytes.
    void writeKeywordList(std::string_view text);

    // The first free slot ("@UNUSED") from record `from` on; recordCount() when there is none.
    size_t firstFreeSlot(size_t from) const;
    // Writes record k; k may be recordCount() (append). DeviceDatabaseError past the last
    // position a record number can hold, past the end, or on a file with a cut-short record.
    void writeRecord(size_t k, const DeviceFileRecord& record);

    // Writes the image to path atomically. DeviceDatabaseError on failure; the file is then unchanged.
    void save(const std::string& path) const;

    const std::string& bytes() const { return bytes_; }
    const std::string& sourceName() const { return sourceName_; }

private:
    std::string bytes_;
    std::string sourceName_;
};

// The keyword names of a keyword text, in order (index 1 first).
std::vector<std::string> KeywordNames(std::string_view keywordText);
// The index-th (1-based) name of a keyword text; empty for 0 or an index past the end.
std::string GetKeywordName(std::string_view keywordText, int index);
// Finds name (upper-cased first) in the keyword text, or appends it. Returns its index.
// DeviceDatabaseError for an empty name, a name holding a NUL, a text that would pass 2,044 bytes
// or an index past 255.
int AddKeywordToText(std::string& keywordText, std::string_view name);

}  // namespace zul
