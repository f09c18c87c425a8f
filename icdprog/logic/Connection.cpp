/*
 * Chooses a driver library, opens the link and fills a connection record from what the driver then
 * reports. PrepareConnection makes the automatic attempt and falls back to the modal view, where
 * Button1Click makes the connection from the dialog's fields. A driver must be selected before the
 * ini section is known, because the section name comes from the active driver. The port and baud
 * keys are written before Establish, which hands the driver the ini file's path rather than the
 * values.
 */
#include "Connection.h"

#include "HexCommentInfo.h"
#include "IniFile.h"
#include "InstallDirs.h"
#include "Messages.h"
#include "SettingsFile.h"
#include "SettingsListeners.h"
#include "TargetState.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace zul {

namespace {

bool ContainsNoCase(const std::string& text, const std::string& part) {
    return UpperAscii(text).find(UpperAscii(part)) != std::string::npos;
}

}  // namespace

std::string MakeIniSectionName(const std::string& driverName) {
    std::string section = driverName;
    // For example "Icd usb" becomes "ICD_USB". The cast to unsigned char is needed because toupper
    // is undefined for negative values.
    for (char& c : section) c = c == ' ' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return section;
}

std::string GetDeviceDatabaseFile(const std::string& utilsDir, bool preferProgramCopy) {
    const std::string main = utilsDir + "devices.dat";
    if (preferProgramCopy) {
        const std::string copy = utilsDir + "devicesp.dat";
        std::error_code ec1, ec2;
        if (std::filesystem::exists(copy, ec1)) {
            const auto copyTime = std::filesystem::last_write_time(copy, ec1);
            const auto mainTime = std::filesystem::last_write_time(main, ec2);
            // The copy wins only when it is strictly newer, or when the time of devices.dat cannot
            // be read; equal times keep devices.dat.
            if (ec2 || mainTime < copyTime) return copy;
        }
    }
    return main;
}

Tcntdlg::Tcntdlg(DriverBinding& binding, MessagePresenter& presenter, TTargetState& state, Paths paths,
                 IConnectionView* view, bool serialSwitch, bool usbSwitch)
    : binding_(binding),
      presenter_(presenter),
      state_(state),
      paths_(std::move(paths)),
      view_(view),
      serialSwitch_(serialSwitch),
      usbSwitch_(usbSwitch) {}

// An exact match selects the list entry. Other text drops the selection to -1 and is kept in
// portEdit_, which PortText returns while nothing is selected.
void Tcntdlg::SelectPortText(const std::string& text) {
    for (size_t i = 0; i < PortItems.size(); ++i) {
        if (PortItems[i] == text) {
            PortIndex = static_cast<int>(i);
            return;
        }
    }
    PortIndex = -1;
    portEdit_ = text;
}

std::string Tcntdlg::DriverSection() {
    // Without the DBG_NAME entry the section name is empty. The buffer holds a length byte and up
    // to 255 characters.
    if (!binding_.Dbg().DBG_NAME) return {};
    uint8_t name[256] = {0};
    binding_.Dbg().DBG_NAME(name);
    return MakeIniSectionName(FromShortString(name));
}

// Writes port and baud to the active driver's own section, so each library keeps its settings,
// while ICD-KIND goes to a shared section where the next automatic start looks for the library to
// use.
bool Tcntdlg::WriteConnectionKeys(IniFile& ini, bool reportFailure) {
    const std::string section = DriverSection();
    ini.writeString(section, "PORT", PortName);
    ini.writeInteger(section, "BAUD_RATE", Baud);
    ini.writeInteger("TVK-S-DEBUGGER", "ICD-KIND", binding_.GetActiveDriverIndex());
    if (ini.save()) return true;
    if (reportFailure)
        presenter_.show("Could not write to the ini file. Make sure " + paths_.iniFile + " is not read-only.",
                        "ICD Error", MessageKind::Error, ButtonSet::Ok);
    return false;
}

void Tcntdlg::PassDeviceDatabase() {
    const std::string path = GetDeviceDatabaseFile(paths_.utilsDir, true);
    if (!FitsDriverText(path)) return;  // Establish refuses the connection and says why
    uint8_t text[256];
    ToShortString(path, text);
    if (binding_.Dbg().DBG_SET_DIRECTORY) binding_.Dbg().DBG_SET_DIRECTORY(text);
}

bool Tcntdlg::Establish() {
    // Cut short, either name would lead the driver to another file.
    for (const std::string& path : {paths_.iniFile, GetDeviceDatabaseFile(paths_.utilsDir, true)}) {
        if (!FitsDriverText(path)) {
            ErrorText = FileNameTooLongText(path);
            return false;
        }
    }
    // The error buffer is one byte larger than the limit of 255 passed to the driver, which leaves
    // room for the length byte. ErrorText is replaced on success too, so an old message does not
    // linger.
    uint8_t settings[256], error[256] = {0};
    ToShortString(paths_.iniFile, settings);
    const bool ok = binding_.Dbg().DBG_ESTABLISH_COMMUNICATION(settings, error, 255);
    ErrorText = FromShortString(error);
    return ok;
}

// Automatic mode takes the library from the switch, or else from the saved kind, and connects with
// the stored port. When that fails, or automatic is false, the view is shown. On failure only the
// connected flag, error text and tried place are set, and a return for lack of any library sets
// just the flag; the other record fields keep their earlier values.
void Tcntdlg::PrepareConnection(bool automatic, Tconnectioninfo& record) {
    Connected = false;
    bool chosen = false;
    if (serialSwitch_)
        chosen = binding_.SelectDriver(0);
    else if (usbSwitch_)
        chosen = binding_.SelectDriver(1);
    // +S or +U names the library: when it cannot be used, no other one is tried in its place and no
    // setting is written, so the other library's port is not overwritten with this one's.
    const bool switchFailed = (serialSwitch_ || usbSwitch_) && !chosen;
    IniFile ini = SettingsIniFile(paths_.iniFile);
    ini.load();
    if (automatic && switchFailed) {
        const int wanted = serialSwitch_ ? 0 : 1;
        // The binding's own reason is preferred; the general text is built only when it gives
        // none.
        ErrorText = binding_.LoadFailure(wanted);
        if (ErrorText.empty())
            ErrorText = std::string(wanted == 0 ? "The serial" : "The USB") + " driver library " +
                        binding_.LibraryPath(wanted) + " could not be made active";
    } else if (automatic) {
        if (!chosen) {
            const long kind = ini.readInteger("TVK-S-DEBUGGER", "ICD-KIND", 0);
            // A missing ICD-KIND counts as 0, the serial library. If the chosen kind cannot be
            // selected, the USB library is tried before giving up.
            if (!binding_.SelectDriver(static_cast<int>(kind)) && !binding_.SelectDriver(1)) {
                presenter_.show("Cannot find debuggers", "ICD", MessageKind::Error, ButtonSet::Ok);
                record.connected = 0;
                return;
            }
        }
        const std::string section = DriverSection();
        // A switch also resets the port to a default: COM1 at 115200 for serial, TVK-U at 250000
        // for USB. The port is read back below from this same ini object, so it sees these values
        // even if the save failed.
        if (serialSwitch_ || usbSwitch_) {
            ini.writeString(section, "PORT", serialSwitch_ ? "COM1" : "TVK-U");
            ini.writeInteger(section, "BAUD_RATE", serialSwitch_ ? 115200 : 250000);
            ini.writeInteger("TVK-S-DEBUGGER", "ICD-KIND", binding_.GetActiveDriverIndex());
            SaveSettingsOrTell(ini, [this](const std::string& text) { ShowErrorMessage(presenter_, text); });
        }
        const std::string database = GetDeviceDatabaseFile(paths_.utilsDir, true);
        std::error_code ec;
        // A missing database is only reported; the connection is still attempted.
        if (!std::filesystem::exists(database, ec))
            presenter_.show("Can not find " + database, "ICD", MessageKind::Error, ButtonSet::Ok);
        PassDeviceDatabase();
        const std::string port = ini.readString(section, "PORT", "COM1");
        // The first entry stays selected when the stored port is not in the list; an empty list
        // gives -1.
        PortIndex = PortItems.empty() ? -1 : 0;
        for (size_t i = 0; i < PortItems.size(); ++i) {
            if (equalsNoCase(PortItems[i], port)) {
                PortIndex = static_cast<int>(i);
                break;
            }
        }
        const std::string baud = ini.readString(section, "BAUD_RATE", "115200");
        BaudText.clear();
        for (const std::string& b : BaudItems)
            if (b == baud) BaudText = b;
        comportChange();
        Connected = Establish();
    }
    // An automatic attempt that succeeded skips the dialog. A null view counts as not connected.
    if (!automatic || !Connected) Connected = view_ && view_->ShowModal(*this);
    if (!Connected) {
        record.connected = 0;
        record.errorText = ErrorText;
        // After a failed switch the tried place stays empty, since the active library would not be
        // the one the user asked for.
        record.tried = binding_.Dbg().DBG_NAME && !(automatic && switchFailed) ? TriedPlace() : std::string();
        return;
    }

    // From here the values come from the driver's options, not from what was requested, so the
    // record shows the link as the driver describes it.
    std::vector<std::string> options;
    binding_.GetDriverOptions(options);
    PortName = GetOptionValue(options, "Port");
    Baud = static_cast<int32_t>(ParseDecimal(GetOptionValue(options, "Baud Rate")).value_or(0));
    ProcessorName = GetOptionValue(options, "Processor");
    FirmwareText = GetOptionValue(options, "ICD F/W");
    // The first letter of the firmware text decides: 'Z' gives 1, 'M' gives 0, and anything else,
    // an empty text included, gives 2.
    FirmwareType = !FirmwareText.empty() && FirmwareText[0] == 'Z'   ? 1
                   : !FirmwareText.empty() && FirmwareText[0] == 'M' ? 0
                                                                     : 2;
    // Type 2 is fixed at 19200 whatever the driver's option says, and this value also goes to the
    // record and the ini file.
    if (FirmwareType == 2) Baud = 19200;
    BaudText = std::to_string(Baud);
    // USB entries are matched with "USB " in front of the driver's port name, the same four
    // characters Button1Click cuts off. Without a match the selection stays as it was.
    if (!ContainsNoCase(PortName, "COM")) {
        for (size_t i = 0; i < PortItems.size(); ++i)
            if (equalsNoCase(PortItems[i], "USB " + PortName)) PortIndex = static_cast<int>(i);
    } else {
        SelectPortText(PortName);
    }

    uint8_t families = 0, raw = 0;
    if (FirmwareType == 1) {
        uint8_t error[256] = {0};
        // The query gets a second try. If both fail, families becomes 6, that is bits 2 and 4,
        // which TControlWindow::Connect reads as PIC16 and PIC18.
        if (!binding_.Dbg().DBG_GET_SUPPORTED_TARGETS(&families, &raw, error, 255) &&
            !binding_.Dbg().DBG_GET_SUPPORTED_TARGETS(&families, &raw, error, 255)) {
            families = 6;
            raw = 3;
        }
    }
    record.connected = 1;
    record.processor = ProcessorName;
    record.port = PortName;
    record.portKind = PortKind;
    record.baud = Baud;
    record.firmwareType = FirmwareType;
    record.firmwareText = FirmwareText;
    record.errorText = ErrorText;
    record.families = families;
    record.rawFamilies = raw;

    // The file is loaded afresh because Button1Click may have saved it since the first load;
    // writing the older object back could undo those changes.
    IniFile again = SettingsIniFile(paths_.iniFile);
    again.load();
    // A connection whose keys cannot be saved is recorded as not connected, although the other
    // fields are already filled.
    if (!WriteConnectionKeys(again, true)) {
        record.connected = 0;
        return;
    }
    // Target settings are loaded only for type 1, from a section named after the port the driver
    // reported.
    if (FirmwareType == 1) {
        state_.LoadSettings(again, DriverSettingsSection(PortName));
    }
}

// Describes where the active library looks. It reads the port from the ini file, so it also works
// after a failed attempt, when PortName may not have been set.
std::string Tcntdlg::TriedPlace() {
    if (binding_.GetActiveDriverIndex() == 1) {
        const char* socket = std::getenv("ZULICD_USB_EMULATOR");
        return socket && *socket ? "the USB unit (the emulated unit's socket " + std::string(socket) + ")"
                                 : std::string("the USB unit");
    }
    IniFile ini = SettingsIniFile(paths_.iniFile);
    ini.load();
    const std::string port = ini.readString(DriverSection(), "PORT", "COM1");
    const size_t com = UpperAscii(port).find("COM");
    // For "COM3" the digits after "COM" give 3, so the key is COM3 and the default device is
    // /dev/ttyS2, one lower. Text without a number from 1 to 99 is returned unchanged.
    const auto n = com == std::string::npos ? std::nullopt : ParseDecimal(port.substr(com + 3));
    if (!n || *n < 1 || *n > 99) return port;
    const std::string key = "COM" + std::to_string(*n);
    return key + " (" + ini.readString("Serial Ports", key, "/dev/ttyS" + std::to_string(*n - 1)) + ")";
}

// Takes the dialog's fields through the same steps as the automatic attempt. Each failure before
// or in Establish returns false with the controls enabled again, so the user can correct the entry
// and retry.
bool Tcntdlg::Button1Click() {
    const std::string text = PortText();
    bool usb = false;
    if (!ContainsNoCase(text, "COM")) {
        usb = true;
        // Drops the four characters of "USB ", so "USB X1" gives "X1". If nothing is left, the
        // previous PortName and PortKind are kept.
        const std::string name = text.size() > 4 ? text.substr(4) : std::string();
        if (!name.empty()) {
            PortName = name;
            PortKind = 2;
        }
    } else {
        PortName = text;
    }
    auto baud = ParseDecimal(BaudText);
    // The upper bound is the largest int32_t, so the cast below cannot change the value.
    if (!baud || *baud < 0 || *baud > 0x7FFFFFFF) {
        presenter_.show("Invalid Baud Rate", "Connection", MessageKind::Error, ButtonSet::Ok);
        return false;
    }
    Baud = static_cast<int32_t>(*baud);
    ControlsEnabled = false;
    if (!binding_.SelectDriver(usb ? 1 : 0)) {
        presenter_.show("Cannot find debuggers", "ICD", MessageKind::Error, ButtonSet::Ok);
        ControlsEnabled = true;
        return false;
    }
    IniFile ini = SettingsIniFile(paths_.iniFile);
    ini.load();
    // The keys must reach the file before Establish, and a failed save ends the attempt.
    if (!WriteConnectionKeys(ini, true)) {
        ControlsEnabled = true;
        return false;
    }
    PassDeviceDatabase();
    if (Establish()) {
        ApplyModeRule(ProcessorName, binding_.Dbg(), presenter_, state_);
        ControlsEnabled = true;
        Connected = true;
        return true;
    }
    presenter_.show("Could not connect: " + ErrorText, "Connection", MessageKind::Error, ButtonSet::Ok);
    ControlsEnabled = true;
    return false;
}

// Rebuilds the list and drops the selection. Only the first USB unit is listed, and it comes ahead
// of the available ports among COM1 to COM8.
void Tcntdlg::FormCreate() {
    PortItems.clear();
    PortIndex = -1;
    auto table = std::make_unique<TDbgUsbDeviceInfo[]>(128);
    int32_t count = 0;
    if (binding_.GetUsbDeviceInfo(count, table.get()) && count > 0)
        PortItems.push_back(FromShortString(table[0].Description));
    for (int n = 1; n <= 8; ++n)
        if (binding_.DriverIsPortAvailable(n)) PortItems.push_back("COM" + std::to_string(n));
}

// Looks up the USB unit again and adds, renames or removes its entry, then sets the baud controls
// for the selected port. If the lookup fails, the list is left alone and only the baud controls
// are set.
void Tcntdlg::comportChange() {
    auto table = std::make_unique<TDbgUsbDeviceInfo[]>(128);
    int32_t count = 0;
    if (binding_.GetUsbDeviceInfo(count, table.get())) {
        // An index equal to the list size means that no USB entry was found; an entry without
        // "COM" in its text counts as USB.
        size_t usbEntry = PortItems.size();
        for (size_t i = 0; i < PortItems.size(); ++i) {
            if (PortItems[i].find("COM") == std::string::npos) {
                usbEntry = i;
                break;
            }
        }
        if (usbEntry < PortItems.size()) {
            if (count > 0) {
                PortItems[usbEntry] = FromShortString(table[0].Description);
            } else {
                const int deleted = static_cast<int>(usbEntry);
                PortItems.erase(PortItems.begin() + deleted);
                // With the entry at 0 removed, the new first entry is selected; an empty list
                // gives -1.
                PortIndex = PortItems.empty() ? -1 : (PortIndex < 0 || deleted == 0) ? 0 : deleted - 1;
            }
        } else if (count > 0) {
            PortItems.insert(PortItems.begin(), FromShortString(table[0].Description));
            // Inserting at the front moves every entry up by one, so a selection at 1 becomes 2
            // and still means the same port.
            if (PortIndex >= 0) ++PortIndex;
        }
    }
    // A COM port offers the baud list, preset to 115200. Other ports get a fixed 250000 with the
    // field disabled.
    if (ContainsNoCase(PortText(), "COM")) {
        BaudEditable = false;
        BaudText = "115200";
        BaudEnabled = true;
    } else {
        BaudEditable = true;
        BaudText = "250000";
        BaudEnabled = false;
    }
}

}  // namespace zul
