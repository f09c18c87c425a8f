// ICD Information without widgets: a debugger record ("@ICD" and a letter) as the values its
// controls show, and back.
//
// In: the record with the keyword list it was read with, the parts that use the style, the values
// the user changed and HEX files of the debug executive. Out: the values to show (name without
// "@", addresses, reserved RAM, the read-algorithm table as rows, forced fuses as names), the load
// date and count texts, the problems that keep the values from being saved, the messages about
// forced fuses that are no keywords, and the record to write. Untouched fields keep their bytes.
#pragma once

#include "DeviceRecord.h"
#include "DeviceValueLists.h"
#include "ExecutiveLoader.h"

#include <array>
#include <string>
#include <vector>

namespace zul {

class DeviceDatabase;
class MessagePresenter;

// The parts listed under "Chips:": the part records of the 12-bit, 14-bit, UC and PIC18 families
// whose icd_type selects the style; the style's addresses are byte addresses when the last of them
// is a PIC18 part, word addresses otherwise.
struct StyleChips {
    std::vector<std::string> names;
    bool pic18 = false;
};
StyleChips ChipsOfStyle(DeviceDatabase& database, char styleLetter);

// One row of the read-algorithm table: an entry, or an entry with how "Use Alias ==>" and the
// entry after it, whose address is the alias.
struct ReadAlgorithmRow {
    int entry = 0;    // 0-based index of the row's first entry
    int entries = 1;  // 1, or 2 for an alias pair
};

struct DebuggerValues {
    std::string name;  // "ICD" and the letter: the record name without "@"
    uint32_t debugStart = 0;
    uint16_t debugSize = 0;
    uint32_t romStart = 0;  // rrstart
    uint32_t romEnd = 0;    // rromend
    uint16_t wAddress = 0;
    std::array<uint16_t, DEBUGGER_RECORD::kReservedRamCount> reservedRam{};
    std::array<ReadAlgorithmEntry, DEBUGGER_RECORD::kReadAlgorithmEntries> entries{};
    std::string forcedFuses;  // keyword names joined with ", "
    bool operator==(const DebuggerValues&) const = default;
};

class DebuggerForm {
public:
    DebuggerForm(const DEBUGGER_RECORD& record, std::string keywordText, StyleChips chips);

    DebuggerValues values;
    const DebuggerValues& shown() const { return shown_; }
    const StyleChips& chips() const { return chips_; }

    // The read-algorithm rows of values.entries.
    std::vector<ReadAlgorithmRow> Rows() const;
    // "+": the row's entry and all after it move one place down (the last is lost); the inserted
    // entry keeps its address and length, its how becomes "None".
    void InsertRow(int row);
    // "-": the entries after the row move up over it (both entries of an alias pair); the last
    // entries keep their values.
    void RemoveRow(int row);

    // "Load from HEX file": the bytes in the window of the start and size shown now go into the
    // executive image; the load date and count change when any byte was loaded.
    ExecutiveLoad LoadExecutive(const std::string& hexText, double fileDate);
    std::string LoadDateText() const;
    std::string LoadCountText() const;  // "200h bytes"

    // Why the values cannot be saved: a name that is no debugger style ("ICD" and a letter), or
    // one whose style another record already has (otherNames: the other records' names, "@"
    // included).
    std::vector<std::string> Problems(const std::vector<std::string>& otherNames) const;
    // The record to write; a forced fuse that is no keyword becomes 0 and adds a message
    // "<word> is not a valid fuse". The keyword list is never changed.
    DEBUGGER_RECORD Apply(std::vector<std::string>& messages) const;

private:
    DEBUGGER_RECORD image_;  // the record with the executive loaded since opening
    std::string keywordText_;
    StyleChips chips_;
    DebuggerValues shown_;
};

// OK of ICD Information: checks, shows the forced-fuse messages and rewrites the record found
// last. false, with the reason shown, when nothing was written.
bool SaveDebuggerForm(DeviceDatabase& database, const DebuggerForm& form, MessagePresenter& presenter);

}  // namespace zul
