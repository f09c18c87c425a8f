// The one shared state of icd and the windows that follow it.
//
// In: setters called by the windows, the download road and the connection. Out: the fields, and the
// notices to the listeners (in registration order) that the table of setters below promises: run
// state, status text, image file, message position, text and visibility only on a change; options and
// modes on every call. Loading and saving the per-driver settings is handed to every listener.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zul {

class IniFile;

class ITargetStateListener {
public:
    virtual ~ITargetStateListener() = default;
    virtual void StateChanged(uint8_t runState) {}
    virtual void MessageChanged(const std::string& text) {}
    virtual void LoadSettings(IniFile& settings, const std::string& section) {}
    virtual void SaveSettings(IniFile& settings, const std::string& section) {}
    virtual void OptionsChanged() {}
    virtual void ModesChanged() {}
    virtual void AppearanceChanged() {}
};

enum ProgramMode : uint8_t { kProgramFast = 0, kProgramNormal = 1 };
enum EraseMode : uint8_t { kEraseBulk = 0, kEraseWhenNeeded = 1, kEraseNone = 2 };

class TTargetState {
public:
    void AddListener(ITargetStateListener* listener);
    void ClearListeners() { listeners_.clear(); }
    const std::vector<ITargetStateListener*>& Listeners() const { return listeners_; }

    void LoadSettings(IniFile& settings, const std::string& section);
    void SaveSettings(IniFile& settings, const std::string& section);

    void SetRunState(uint8_t value);
    void SetStatusText(const std::string& text);
    void SetCpuFuseWarning(bool value);
    void SetUpdateIndex(uint8_t value);
    void SetLowVoltageWarning(bool value);
    void SetDownloadCompleteMessage(bool value);
    void SetProgramMode(uint8_t value);
    void SetEraseMode(uint8_t value);
    void SetImageFile(const std::string& file);
    void SetMessagePosition(int32_t x, int32_t y);
    void SetMessageText(const std::string& text);
    void SetMessageVisible(bool value);

    uint8_t RunState = 0;
    std::string StatusText;
    bool CpuFuseWarning = false;
    uint8_t UpdateIndex = 0;
    uint8_t ProgramMode = kProgramFast;
    uint8_t EraseMode = kEraseBulk;
    bool LowVoltageWarning = false;
    bool DownloadCompleteMessage = false;
    bool MessageVisible = false;
    std::string ImageFile;
    int32_t MessageX = 0, MessageY = 0;
    std::string MessageText;

private:
    template <typename F>
    void Notify(F f) {
        for (ITargetStateListener* l : listeners_) f(l);
    }
    std::vector<ITargetStateListener*> listeners_;
};

TTargetState& GetTargetState();
void ClearTargetStateListeners();

// The per-driver section of a connection's port name: "TVK-SERIAL" when it begins with "COM" (any
// case), else "TVK-USB".
std::string DriverSettingsSection(const std::string& portName);

}  // namespace zul
