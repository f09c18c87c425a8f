// The Peripherals window's logic: one peripheral of the target part at a time, decoded from sfr.txt.
//
// In: the session's part record (which sections and features the part has), the sfr.txt file, the RAM
// window's copy of the target RAM, the user's choice of section, the settings (section "debugperif",
// key "selected": the caption of the chosen section). Out: the captions of the drop-down list, the
// selected entry and the lines of the chosen section with the registers' bits and values and the
// decoded bit groups.
// Errors: an unreadable sfr.txt ("Error reading <file>") or a bad value-name line goes to `showError`;
// a failed RAM read (reported by the RAM window) or an error leaves the previous text.
#pragma once

#include "DeviceRecord.h"
#include "SfrParser.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zul {

class IniFile;

class PeripheralsLogic {
public:
    std::string sfrFile;                                     // <compiler folder>sfr.txt
    std::function<bool(DeviceFileRecord& part)> partRecord;  // the session's part
    std::function<bool(std::vector<uint8_t>& ram)> readRam;  // the RAM window's copy (not forced)
    std::function<void(const std::string& message)> showError;

    bool SessionStarted();  // the part's sections (the first one selected) and features
    const std::vector<debugger::PeripheralSectionTag>& Sections() const { return sections_; }
    const std::vector<std::string>& Features() const { return features_; }
    int Selected() const { return selected_; }
    std::string SelectedCaption() const;
    // The user chose the entry `index`: read its section, the RAM, and decode. False when the text was
    // kept (a failure).
    bool Choose(int index);
    bool Refresh() { return Choose(selected_); }
    const std::vector<std::string>& Lines() const { return lines_; }

    bool LoadSettings(IniFile& ini);
    bool SaveSettings(IniFile& ini);

private:
    std::vector<debugger::PeripheralSectionTag> sections_;
    std::vector<std::string> features_;
    std::vector<std::string> lines_;
    int selected_ = -1;
};

}  // namespace zul
