// The advanced window's logic ("ICD Advanced"): reading and writing the target, forcing or
// re-detecting the part, the run state, the erase and program modes, the option menu, the tool frame
// shown on its right and the commands of the tool frames. Every result goes to the target state's
// status text, which the window shows.
//
// In: the driver entries, the target state (a listener of it), the download road, the progress
// window, the part names of the device database and the view. Out: the driver called, the state's
// run state, modes, options and status text, and what the view shows.
//
// The run state follows the driver: Halt, Run, Vpp, Vdd and Vss change it only after the driver
// accepted the call, so a refused call leaves the state (and the ticked button) true.
#pragma once

#include "DriverBinding.h"
#include "TargetState.h"
#include "Verification.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zul {

class DownloadRoad;
class MessagePresenter;
class ProgressWindow;

enum class ToolFrame { None, Pic16, Pic18, DsPic, EraseVerify };

class IAdvancedView {
public:
    virtual ~IAdvancedView() = default;
    virtual void SetControlsEnabled(bool enabled, bool mcp250xx) = 0;  // the window and a shown frame
    virtual void ShowPart(const std::string& text, bool red) = 0;
    virtual void TickRunState(bool running) = 0;
    virtual void TickModes(uint8_t programMode, uint8_t eraseMode) = 0;
    virtual void TickOptions(bool cpuFuses, bool lowVoltage, bool downloadComplete, uint8_t updateIndex) = 0;
    virtual void ShowStatus(const std::string& text) = 0;
    // widthChange: +1 the window grows by the frame panel's width, -1 it shrinks back, 0 neither.
    virtual void ShowFrame(ToolFrame frame, int widthChange) = 0;
    virtual std::optional<std::string> AskSaveHexFile() = 0;
    virtual std::optional<std::string> AskOpenFile(const std::string& title) = 0;
    virtual void ShowConfiguration(const std::string& raw, const std::string& fuses) = 0;
    virtual void ShowWriteOneWord() = 0;
    virtual void HideWriteOneWord() {}
};

// The value of `name` among the reply's name=value lines; empty when absent.
std::string DeviceIdValue(const std::string& reply, const std::string& name);

class TAdvancedCtrl : public ITargetStateListener {
public:
    struct Parts {
        const DbgEntries& dbg;
        TTargetState& state;
        DownloadRoad& road;
        ProgressWindow& progress;
        MessagePresenter& presenter;
        IVerificationView& verification;
        // The database's name of a part named without regard to case; nullopt when none.
        std::function<std::optional<std::string>(const std::string&)> findPart;
    };
    TAdvancedCtrl(Parts parts, IAdvancedView& view);

    void DisableAll();
    void EnableAll();
    bool Busy() const { return busy_; }
    bool CanClose() const { return !busy_; }

    // Window life.
    void Shown();
    void Hidden();

    // Read Device / Write Device.
    void ToHexFile();
    void DeviceId();
    void Configuration();
    void Checksum();
    void FromFile();
    void OneWord();
    void Calibrate(bool icdChip);
    // Device.
    void Assign(const std::string& typed);
    void Redetect();
    // Modes and target state (radio buttons).
    void ChooseEraseMode(uint8_t mode);
    void ChooseProgramMode(uint8_t mode);
    void ChooseHalt();
    void ChooseRun();
    // Options menu.
    void ToggleCpuFuseWarning();
    void ToggleLowVoltageWarning();
    void ToggleDownloadComplete();
    void ChooseUpdateSource(uint8_t index);
    // The frame buttons.
    void ShowFrame(ToolFrame frame);
    ToolFrame Frame() const { return frame_; }

    // The PIC frames (family 1 PIC16, 2 PIC18) and the erase/verify frame.
    void Vpp();
    void Vdd();
    void Vss();
    void SingleShot(int family);
    void ReadVdd();
    void Erase(uint8_t mode);        // 2 chip, 0 program memory, 1 data EEPROM
    void VerifyBlank(int32_t area);  // 1 chip, 2 program memory, 3 data EEPROM
    void VerifyAgainstFile();

    // A driver error met by a square-wave worker (on the GUI thread): box and status text.
    void ShowDriverError(const std::string& text) { Error(text); }

    const std::string& PartName() const { return part_; }
    void SetPartName(const std::string& name) { part_ = name; }

    // ITargetStateListener
    void StateChanged(uint8_t runState) override;
    void MessageChanged(const std::string& text) override;
    void OptionsChanged() override;
    void ModesChanged() override;

    bool Visible = false;

private:
    void Error(const std::string& text);
    void Status(const std::string& text);
    void CloseProgress();
    void Verification(bool ok, const std::string& error);

    Parts p_;
    IAdvancedView& view_;
    std::string part_;
    ToolFrame frame_ = ToolFrame::None;
    bool busy_ = false;
};

}  // namespace zul
