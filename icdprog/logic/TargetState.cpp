/*
 * Changes the shared run state, options, modes and message fields and passes the news to the
 * registered listeners. A setter stores the value before Notify runs, because OptionsChanged,
 * ModesChanged and AppearanceChanged carry no value and a listener has to read the fields. Notify
 * walks the listener vector itself, so a listener must not add or clear listeners from inside a
 * notice.
 */
#include "TargetState.h"

#include "HexCommentInfo.h"

namespace zul {

// A new listener hears the current run state at once; the other fields are not replayed. The
// pointer is kept without ownership or a duplicate check, so it must not be null and must stay
// valid while registered.
void TTargetState::AddListener(ITargetStateListener* listener) {
    listeners_.push_back(listener);
    listener->StateChanged(RunState);
}

void TTargetState::LoadSettings(IniFile& settings, const std::string& section) {
    Notify([&](ITargetStateListener* l) { l->LoadSettings(settings, section); });
}

void TTargetState::SaveSettings(IniFile& settings, const std::string& section) {
    Notify([&](ITargetStateListener* l) { l->SaveSettings(settings, section); });
}

void TTargetState::SetRunState(uint8_t value) {
    if (value == RunState) return;
    // Stored first, so a listener that sets the same value again from StateChanged ends at the
    // check above instead of recursing.
    RunState = value;
    Notify([&](ITargetStateListener* l) { l->StateChanged(value); });
}

void TTargetState::SetStatusText(const std::string& text) {
    if (text == StatusText) return;
    StatusText = text;
    Notify([&](ITargetStateListener* l) { l->MessageChanged(text); });
}

void TTargetState::SetCpuFuseWarning(bool value) {
    CpuFuseWarning = value;
    Notify([](ITargetStateListener* l) { l->OptionsChanged(); });
}

void TTargetState::SetUpdateIndex(uint8_t value) {
    UpdateIndex = value;
    Notify([](ITargetStateListener* l) { l->OptionsChanged(); });
}

void TTargetState::SetLowVoltageWarning(bool value) {
    LowVoltageWarning = value;
    Notify([](ITargetStateListener* l) { l->OptionsChanged(); });
}

void TTargetState::SetDownloadCompleteMessage(bool value) {
    DownloadCompleteMessage = value;
    Notify([](ITargetStateListener* l) { l->OptionsChanged(); });
}

void TTargetState::SetProgramMode(uint8_t value) {
    ProgramMode = value;
    Notify([](ITargetStateListener* l) { l->ModesChanged(); });
}

void TTargetState::SetEraseMode(uint8_t value) {
    EraseMode = value;
    Notify([](ITargetStateListener* l) { l->ModesChanged(); });
}

void TTargetState::SetImageFile(const std::string& file) {
    if (file == ImageFile) return;
    ImageFile = file;
    Notify([](ITargetStateListener* l) { l->AppearanceChanged(); });
}

void TTargetState::SetMessagePosition(int32_t x, int32_t y) {
    if (x == MessageX && y == MessageY) return;
    MessageX = x;
    MessageY = y;
    Notify([](ITargetStateListener* l) { l->AppearanceChanged(); });
}

void TTargetState::SetMessageText(const std::string& text) {
    if (text == MessageText) return;
    MessageText = text;
    Notify([](ITargetStateListener* l) { l->AppearanceChanged(); });
}

void TTargetState::SetMessageVisible(bool value) {
    if (value == MessageVisible) return;
    MessageVisible = value;
    Notify([](ITargetStateListener* l) { l->AppearanceChanged(); });
}

TTargetState& GetTargetState() {
    static TTargetState state;
    return state;
}

void ClearTargetStateListeners() { GetTargetState().ClearListeners(); }

std::string DriverSettingsSection(const std::string& portName) {
    // Names shorter than three characters are fine: substr takes what is there, so "" and "CO"
    // both give "TVK-USB".
    return UpperAscii(portName.substr(0, 3)) == "COM" ? "TVK-SERIAL" : "TVK-USB";
}

}  // namespace zul
