// The collector of verification mismatches and its text report, which DBG_GET_VERIFICATION_RESULTS
// hands to the host's verification window.
//
// Report: the program rows (PIC18 bytes, then 14-bit words), an empty line, the data EEPROM rows, an
// empty line, then the configuration rows in pairs, each pair followed by the keyword names of the
// word read and of the word expected (blanks as TABs). A row is address, TAB, read, TAB, expected,
// TAB in upper-case hex (digits per kind below); every line ends with CR LF.
#pragma once

#include "DeviceDatabase.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zul::drv {

struct TRecordedProblem {
    int32_t Address = 0;
    int32_t Expected = 0;
    int32_t Read = 0;
    uint8_t Kind = 0;  // 0 data EEPROM byte, 1 PIC18 program byte, 2 14-bit program word, 3 configuration byte
};

class TVerificationResults {
public:
    void SetDevice(const DEVICE_RECORD& record) { record_ = record; }
    void Add(int32_t address, int32_t expected, uint8_t kind, int32_t read);
    void Clear();
    bool HasDataErrors() const { return !lists_[0].empty(); }
    bool HasProgramErrors() const { return !lists_[1].empty() || !lists_[2].empty(); }
    bool Empty() const;
    // The report; empty when nothing was recorded. The keyword names come from devices.
    std::string GetReport(const DeviceDatabase& devices) const;

private:
    std::vector<TRecordedProblem> lists_[4];
    DEVICE_RECORD record_;
};

}  // namespace zul::drv
