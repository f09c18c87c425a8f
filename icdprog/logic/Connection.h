// The connection logic of the "Start Connection" dialog: which driver library, the port and baud
// rate of each library in qev.ini, establishing the link, and what the driver found.
//
// In: the driver binding, the start-up switches +S/+U, qev.ini's path, the device database's folder,
// the dialog's view (shown modally when the automatic attempt fails). Out: the connection record; the
// keys "PORT", "BAUD_RATE" (driver's section) and "ICD-KIND" ([TVK-S-DEBUGGER]); the target state's
// settings loaded after a connection to the maker's firmware.
#pragma once

#include "DriverBinding.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zul {

class MessagePresenter;
class TTargetState;
class IniFile;

struct Tconnectioninfo {
    uint8_t connected = 0;
    std::string processor;
    std::string port;
    int32_t baud = 0;
    uint8_t portKind = 0;
    uint8_t firmwareType = 0;  // 0 MC firmware, 1 the maker's, 2 the maker's needing a reload
    std::string firmwareText;
    std::string errorText;  // also when not connected: why
    uint8_t families = 0;
    uint8_t rawFamilies = 0;
    std::string tried;  // where the connection was tried: "COM3 (/dev/pts/4)", "the USB unit (...)"
};

// The section of a driver's keys: DBG_NAME with blanks as "_", other characters upper-cased.
std::string MakeIniSectionName(const std::string& driverName);
// "<utils>devicesp.dat" when it exists and "<utils>devices.dat" is not at least as new, else devices.dat.
std::string GetDeviceDatabaseFile(const std::string& utilsDir, bool preferProgramCopy);

class Tcntdlg;

// The dialog's window: shown modally; answers true when it closed with OK (Connect succeeded).
class IConnectionView {
public:
    virtual ~IConnectionView() = default;
    virtual bool ShowModal(Tcntdlg& dialog) = 0;
};

class Tcntdlg {
public:
    struct Paths {
        std::string iniFile;   // qev.ini
        std::string utilsDir;  // folder of devices.dat, ending with "/"
    };

    Tcntdlg(DriverBinding& binding, MessagePresenter& presenter, TTargetState& state, Paths paths,
            IConnectionView* view, bool serialSwitch, bool usbSwitch);

    void PrepareConnection(bool automatic, Tconnectioninfo& record);
    // Where the active library looks for the unit: the serial library's port and its device, the USB
    // library's unit (and the emulated unit's socket when one is named).
    std::string TriedPlace();
    // Connect: true when the connection was made (the dialog closes with OK).
    bool Button1Click();
    void FormCreate();
    void comportChange();

    // The controls' model.
    std::vector<std::string> PortItems;
    int PortIndex = -1;
    std::string PortText() const { return PortIndex >= 0 ? PortItems[static_cast<size_t>(PortIndex)] : portEdit_; }
    void SelectPortText(const std::string& text);  // what the user typed or picked
    std::vector<std::string> BaudItems{"9600", "19200", "38400", "57600", "115200"};
    std::string BaudText;
    bool BaudEditable = false;
    bool BaudEnabled = true;
    bool ControlsEnabled = true;

    bool Connected = false;
    int32_t Baud = 0;
    std::string PortName;
    uint8_t PortKind = 0;
    std::string ProcessorName;
    uint8_t FirmwareType = 0;
    std::string FirmwareText;
    std::string ErrorText;

private:
    bool WriteConnectionKeys(IniFile& ini, bool reportFailure);
    void PassDeviceDatabase();
    bool Establish();
    std::string DriverSection();

    DriverBinding& binding_;
    MessagePresenter& presenter_;
    TTargetState& state_;
    Paths paths_;
    IConnectionView* view_;
    bool serialSwitch_, usbSwitch_;
    std::string portEdit_;
};

}  // namespace zul
