// The per-driver settings of icd's windows, as listeners of the target state, and the rule that
// settles the erase and program modes with the driver.
//
// In: qev.ini (open), the per-driver section ("TVK-SERIAL" or "TVK-USB"), the bound driver entries.
// Out: the target state's fields and the window's own values loaded; the keys written back.
#pragma once

#include "DriverBinding.h"
#include "TargetState.h"

#include <string>

namespace zul {

class MessagePresenter;

// Offers (erase, program) to the driver; when refused, retries once with the adjusted pair. The
// accepted pair is stored in the state (program mode first); refused twice, the driver's text is shown
// (caption "ICD Error") and the state stays.
void OfferEraseProgramModes(const DbgEntries& dbg, MessagePresenter& presenter, TTargetState& state, uint8_t erase,
                            uint8_t program);
void AdjustEraseProgramModes(const DbgEntries& dbg, MessagePresenter& presenter, TTargetState& state);
// "MCP250XX": program mode 0 and erase mode 2 without asking the driver; other parts as above.
void ApplyModeRule(const std::string& partName, const DbgEntries& dbg, MessagePresenter& presenter,
                   TTargetState& state);

// The main window's keys: picture, target message and window position.
class TMainWindowSettings : public ITargetStateListener {
public:
    TMainWindowSettings(TTargetState& state, std::string icdDir) : state_(state), icdDir_(std::move(icdDir)) {}
    void LoadSettings(IniFile& settings, const std::string& section) override;
    void SaveSettings(IniFile& settings, const std::string& section) override;
    int Left = 228, Top = 178;

private:
    TTargetState& state_;
    std::string icdDir_;
};

// The advanced window's keys: modes, warnings, update source, completion message.
class TAdvancedSettings : public ITargetStateListener {
public:
    TAdvancedSettings(TTargetState& state, const DbgEntries& dbg, MessagePresenter& presenter,
                      const std::string& partName)
        : state_(state), dbg_(dbg), presenter_(presenter), partName_(partName) {}
    void LoadSettings(IniFile& settings, const std::string& section) override;
    void SaveSettings(IniFile& settings, const std::string& section) override;

private:
    TTargetState& state_;
    const DbgEntries& dbg_;
    MessagePresenter& presenter_;
    const std::string& partName_;  // the part the main window shows
};

// The firmware selection window's key: the other firmware file chosen last.
class TFirmwareSelectionSettings : public ITargetStateListener {
public:
    void LoadSettings(IniFile& settings, const std::string& section) override;
    void SaveSettings(IniFile& settings, const std::string& section) override;
    std::string OtherFirmwareFile;
};

}  // namespace zul
