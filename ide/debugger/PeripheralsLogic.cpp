/*
 * Holds the current part's peripheral sections and decodes the chosen one. SessionStarted fills
 * the lists that the other methods work on; Choose then combines the section's text from sfrFile
 * with a copy of the RAM. Settings store the caption, because an index depends on the part's own
 * list.
 */
#include "PeripheralsLogic.h"

#include "IniFile.h"

namespace zul {

bool PeripheralsLogic::SessionStarted() {
    sections_.clear();
    features_.clear();
    selected_ = -1;
    DeviceFileRecord part;
    // Without a record the lists stay empty and selected_ stays -1, an index that Choose refuses.
    if (partRecord && partRecord(part)) {
        sections_ = debugger::PeripheralSectionsOf(part);
        features_ = debugger::PeripheralFeaturesOf(part);
    }
    if (!sections_.empty()) selected_ = 0;
    return true;
}

std::string PeripheralsLogic::SelectedCaption() const {
    return selected_ >= 0 && selected_ < static_cast<int>(sections_.size()) ? sections_[selected_].caption
                                                                            : std::string();
}

bool PeripheralsLogic::Choose(int index) {
    if (index < 0 || index >= static_cast<int>(sections_.size())) return false;
    // The selection changes before anything is read, so after a failure Refresh tries the new
    // section again.
    selected_ = index;
    try {
        const std::vector<std::string> section = debugger::LoadPeripheralSection(sfrFile, sections_[index].tag);
        std::vector<uint8_t> ram;
        if (!readRam || !readRam(ram)) return false;
        // The only assignment to lines_, reached after the reads succeeded.
        lines_ = debugger::ProcessPeripheralSection(ram, features_, section);
    } catch (const debugger::SfrError& e) {
        if (showError) showError(e.what());
        return false;
    }
    return true;
}

bool PeripheralsLogic::LoadSettings(IniFile& ini) {
    const std::string selected = ini.readString("debugperif", "selected");
    if (selected.empty() || selected == SelectedCaption()) return true;
    // A caption the part doesn't have leaves the selection alone.
    for (size_t i = 0; i < sections_.size(); ++i)
        if (sections_[i].caption == selected) selected_ = static_cast<int>(i);
    return true;
}

bool PeripheralsLogic::SaveSettings(IniFile& ini) {
    ini.writeString("debugperif", "selected", SelectedCaption());
    return true;
}

}  // namespace zul
