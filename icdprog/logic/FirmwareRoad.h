// The firmware update road: reconnect, learn the unit's kind (asking the user when the unit cannot
// tell), offer the firmware that suits it, check the chosen file, confirm, let the driver program the
// unit, reconnect. Temporary files of archive members are deleted when the road ends.
//
// In: the driver entries, the target state (update index), the firmware finder and archive access,
// qev.ini (Microchip's firmware through its registry value), the dialogs as interfaces, and the main
// window's reconnect, settings-save and close operations. Out: the unit updated, or untouched.
#pragma once

#include "Connection.h"
#include "DriverBinding.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zul {

class IniFile;
class MessagePresenter;
class ProgressWindow;
class TFWArchiveAccess;
class TFirmwareFinder;
class TTargetState;

enum FirmwareSource : uint8_t { kOfferMaker = 1, kOfferMicrochip = 2, kOfferOther = 4 };
enum FirmwareAnswer : int { kChoseMaker = 0, kChoseMicrochip = 1, kChoseOther = 2, kChoseCancel = 3 };

// The items of the debugger-type selection ("ICD Types"), in order, and the revision each gives; 0 for
// any other index.
extern const char* const kIcdSelectionItems[6];
uint8_t IcdSelectionRevision(int item);

// "Continue" in the debugger-type selection with the selected item (-1: none). True closes the window
// with OK; with no item the user is told to select one or cancel, and the window stays open.
bool IcdSelectionContinue(int item, MessagePresenter& presenter);

class IIcdSelectionDialog {
public:
    virtual ~IIcdSelectionDialog() = default;
    // The chosen item, or nullopt for Cancel.
    virtual std::optional<int> SelectIcdType() = 0;
};

// The firmware selection window, given the matching files, their descriptions and the indexes of the
// latest file per target type.
class IFirmwareSelectionDialog {
public:
    virtual ~IFirmwareSelectionDialog() = default;
    struct Choice {
        int answer = kChoseCancel;
        std::string file;
    };
    virtual Choice Select(unsigned offered, uint8_t revision, const std::vector<std::string>& files,
                          const std::vector<std::string>& descriptions, const std::vector<int>& latestIndexes) = 0;
};

class FirmwareUpdateRoad {
public:
    struct Parts {
        const DbgEntries& dbg;
        MessagePresenter& presenter;
        TTargetState& state;
        TFirmwareFinder& finder;
        TFWArchiveAccess& archives;
        const IniFile& settings;
        ProgressWindow& progress;
        IIcdSelectionDialog& icdSelection;
        IFirmwareSelectionDialog& firmwareSelection;
        std::function<bool(Tconnectioninfo&)> reconnect;  // the main window's Connect(True)
        std::function<void()> saveSettings;
        std::function<void()> closeMainWindow;  // clears the busy flag first: a failed reconnection ends the program
    };
    explicit FirmwareUpdateRoad(Parts parts) : p_(parts) {}
    // The "Update ICD Firmware" command; true when the unit was programmed.
    bool Run();

    // The main window's controls and status panels; any may be left empty.
    struct MainWindowHooks {
        std::function<void()> disableControls;
        std::function<void()> enableControls;               // without the firmware-reload notice
        std::function<void(const std::string&)> setStatus;  // panel 0
        std::function<void(const std::string&)> setComm;    // panel 4
    };
    MainWindowHooks window;

private:
    bool Update(Tconnectioninfo& record);
    Parts p_;
};

}  // namespace zul
