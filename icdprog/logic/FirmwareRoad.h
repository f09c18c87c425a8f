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

// The revision each item of the debugger-type selection gives ("Microchip MPLAB ICD1", "TVK-S",
// "TVK-S20", "TVK-U", "TVK-U40", "TVK-S40"); 0 for any other index.
uint8_t IcdSelectionRevision(int item);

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
        std::function<void()> closeMainWindow;
    };
    explicit FirmwareUpdateRoad(Parts parts) : p_(parts) {}
    // The "Update ICD Firmware" command; true when the unit was programmed.
    bool Run();

private:
    bool Update(Tconnectioninfo& record);
    Parts p_;
};

}  // namespace zul
