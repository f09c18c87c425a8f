// The Device Selection Tool without widgets: which parts pass the filters, and the row each shows.
//
// In: the device database and the state of the filter controls. Out: the rows of the parts that
// pass (at most 249 are listed; the count of all that pass is kept), each with the part's record
// name, the name shown (without its revision letter when revisions are skipped), family, I/O pin
// count, ROM, RAM and the features text.
#pragma once

#include "DeviceRecord.h"

#include <string>
#include <vector>

namespace zul {

class DeviceDatabase;

// The "I/O Pins" choices, in the order of the radio group.
enum class PinRange { Any, From1To7, From8To14, From15To23, From24To34, From35Up };

struct SelectionFilter {
    bool family12Bit = true;   // "QOA 12 Bit"
    bool family14Bit = true;   // "QOE 14 Bit"
    bool familyPic18 = true;   // "QOI PIC18"
    bool familyDsPic = false;  // "QOUXA dsPIC" (its box is disabled)
    bool familySX = false;     // "QOW"
    PinRange pins = PinRange::Any;
    long long minimumRam = 0;
    long long minimumRom = 0;
    bool uart = false, eeprom = false, ad = false, spi = false, flash = false, icdDebug = false;
    bool skipRevisions = true;
    bool skipObsolete = true;
};

struct SelectionRow {
    std::string recordName;  // the record the row stands for
    std::string device;      // "Device": the name shown
    std::string family;      // "QOA", "QOE", "QOI", "QOW"
    int ioPins = 0;
    uint32_t rom = 0;
    int ram = 0;
    std::string features;
};

struct SelectionResult {
    std::vector<SelectionRow> rows;  // at most kMaxRows
    size_t passing = 0;              // every part that passed, listed or not
};

inline constexpr size_t kMaxSelectionRows = 249;
inline constexpr size_t kMaxSelectionCell = 80;  // characters of one cell

SelectionResult RunSelectionFilter(DeviceDatabase& database, const SelectionFilter& filter);

// The derived values of a part record.
int IoPinCount(const DEVICE_RECORD& record);  // set bits of the ten port masks
int RamBytes(const DEVICE_RECORD& record);    // PIC18: 256 per present bank; others: usable RAM-map bytes
std::string FeaturesText(const DEVICE_RECORD& record);
// "<rows> Selected", and how many were left out when more passed than the table holds.
std::string SelectedText(const SelectionResult& result);

}  // namespace zul
