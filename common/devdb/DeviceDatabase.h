// The device database devices.dat: the reader every program links and the writer of the editor.
//
// In: the path of a devices.dat. Out: part records found by name or walked by family, debugger records
// by style, the configuration-keyword names, and new or rewritten records and keywords.
//
// One DeviceDatabase object holds what the lookups share: the file path, the keyword list loaded by
// the last lookup and the position of the record found last. A compile owns one, so nothing of one
// compile reaches the next. The file is opened inside each operation only.
//
// Failures:
// - A missing or unopenable file is not an error for the look-ups: FindDeviceRecord and
//   FindDebuggerRecord answer false, ForEachDeviceRecord and ForEachDebuggerRecord answer true.
// - A damaged file (cut short, a name longer than its room, a lone first keyword record) throws
//   DeviceDatabaseError with a text that names the file and the record.
// - Every writer throws DeviceDatabaseError when it cannot do its work; the file is then unchanged
//   (each write goes to a temporary file that is renamed over the database). A file that a look-up
//   would report as damaged anywhere, also past the record written, is never written.
#pragma once

#include "DeviceFileImage.h"
#include "DeviceRecord.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zul {

class DeviceDatabase {
public:
    DeviceDatabase() = default;
    explicit DeviceDatabase(std::string path) { SetDeviceFile(std::move(path)); }

    // Names the database file for every later operation. Nothing is opened. Forgets the keyword list
    // and the found record of the previous file.
    void SetDeviceFile(std::string path);
    const std::string& deviceFile() const { return path_; }

    // --- reading ---

    // Loads the keyword list and finds the first part or memory record whose name equals name
    // exactly (case-sensitive). A name beginning with "@" is never a part: false. On failure the
    // record is cleared and no record is remembered, so no later rewrite can reach the wrong record.
    bool FindDeviceRecord(std::string_view name, DEVICE_RECORD& record);
    // Like FindDeviceRecord, for a record of any kind, "@ICD" debugger records included (the editor
    // looks its debugger styles up by name).
    bool FindNamedRecord(std::string_view name, DeviceFileRecord& record);
    // The first debugger record of style n (1..26): named "@ICD" followed by the letter with code
    // 64 + n; only the first five characters are compared. The keyword list is not reloaded.
    bool FindDebuggerRecord(int n, DEBUGGER_RECORD& record);
    // Loads the keyword list and calls callback for every part record in file order whose name does
    // not begin with "@" and whose family is in the set (memory devices: family 7). The callback
    // answers false to stop. Result: false when a callback stopped the walk, else true. The found
    // record is not changed.
    bool ForEachDeviceRecord(const std::function<bool(const DEVICE_RECORD&)>& callback, FamilySet families);
    // Calls callback for every record from record 2 on whose name begins with "@ICD", until it answers
    // false. Result: the last answer (true when none was called). Damage in records 0 and 1 throws as
    // in ForEachDeviceRecord.
    bool ForEachDebuggerRecord(const std::function<bool(const DEBUGGER_RECORD&)>& callback);

    // The index-th (1-based) name of the keyword list loaded by the last lookup; empty for 0 or an
    // index past the end.
    std::string GetKeywordName(int index) const;
    // The keyword list as loaded: every name ended by one NUL.
    const std::string& keywordText() const { return keywordText_; }
    // Position of the record found, or added, last; nullopt when the last search failed.
    std::optional<size_t> foundPosition() const;

    // --- writing (the device-database editor) ---

    // The keyword index of name (upper-cased), appending it to the list of the file when it is new.
    // The list is read from the file itself, so a stale lookup cannot lose keywords. An existing
    // name writes nothing. Throws for an empty name, a list past 2,044 bytes or 255 keywords, and a
    // file without keyword records.
    int AddKeyword(std::string_view name);
    // Writes a new record into the first free slot ("@UNUSED") after the keyword records, or appends
    // it; remembers its position. Throws past 65,536 records.
    void AddRecord(const DeviceFileRecord& record);
    // Writes record over the record found (or added) last. Throws when there is none, and when the
    // record now at that position is no longer the one found (the file changed in between).
    void RewriteFoundRecord(const DeviceFileRecord& record);
    // Throws, with the text a writer would give, when the file is missing, empty or damaged: what
    // every writer checks first, for a caller that must know before it does anything else.
    void CheckWritable() const;

private:
    struct Found {
        size_t position;
        std::string name;
    };
    bool findByName(std::string_view name, DeviceFileRecord& record, bool partsOnly);
    DeviceFileImage loadForWriting() const;

    std::string path_;
    std::string keywordText_;
    std::optional<Found> found_;
};

}  // namespace zul
