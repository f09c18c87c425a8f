// The two builds of the driver: the USB build's roads (the session's own establishment) and the
// serial build's (a COM port from the settings file, reset by reopening it).
#include "DriverBuild.h"

#include "ComPorts.h"
#include "IcdExceptions.h"
#include "IniFile.h"
#include "InstallDirs.h"
#include "Session.h"

#include <cctype>
#include <cstdio>

namespace zul::drv {

// Built on the first call and kept for the life of the program, so the reference stays valid. Each
// line has five parts separated by semicolons: name, type letters, choices, current value,
// description. A semicolon inside a description would break that layout.
const std::vector<std::string>& FixedOptionLines() {
    static const std::vector<std::string> lines = {
        "Break Style;LR;Hardware,Flash;Hardware;Specifies the method for setting breakpoint, either using "
        "hardware or by writting a break into flash",
        "Breakpoints;IR;;1;The maximum number of breakpoints that can be set at one time",
        "CPU Fuse Warning;B;;True;Warns when the CCP2MX is set to Microprocessor mode",
        "Low Voltage Warning;B;;True;Warns when the current settings are not compatible with 3V programming"};
    return lines;
}

namespace {

// ------------------------------------------------------------------------------------------ USB build

class UsbBuild final : public DriverBuild {
public:
    bool Establish(Session& s, const std::string& settings, std::string& text) override {
        return s.establishment.EstablishCommunication(settings, text);
    }

    bool Options(Session& s, std::vector<std::string>& lines) override {
        // Without a transport there is nothing to report: false, with lines untouched.
        if (!s.link.Transport()) return false;
        // While a guarded entry runs, the link belongs to it: answer from what the session knows.
        const bool busy = s.state.BusyFlag != 0;
        // Runs before the firmware line is built, because the recovery may change FirmwareText to
        // "Unknown". An EICDException from it leaves this method and no lines are added.
        if (!busy) s.establishment.RecoverIcdLink();
        lines.push_back("ICD F/W;SR;;" + s.state.FirmwareText + ";The version of the firmware in the ICD unit");
        lines.push_back("Processor;SR;;" + s.state.ProcessorText + ";The target microcontroller part number");
        if (!busy) {
            // The device is closed and opened anew so that OpenFirstDevice refreshes PortText for
            // the line below; the session's rate is then set again on the reopened port.
            if (s.link.Transport()->IsOpen()) s.link.Transport()->Close();
            s.establishment.OpenFirstDevice();
            s.link.Transport()->SetBaudRate(s.state.PcBaudRate);
        }
        // An empty port text drops the whole line instead of showing an empty value.
        if (!s.state.PortText.empty())
            lines.push_back("Port;SR;;" + s.state.PortText + ";PC USB communications device to be used for the ICD");
        lines.push_back("Baud Rate;IR;;" + std::to_string(s.state.PcBaudRate) +
                        ";Speed for the serial communications from the PC to the ICD");
        for (const std::string& line : FixedOptionLines()) lines.push_back(line);
        return true;
    }

    // Reports success and leaves the device open.
    bool Disconnect(Session&, std::string&) override { return true; }

    bool ListUnits(Session& s, std::vector<TransportDevice>& units) override {
        if (s.link.Transport()) {
            units = s.link.Transport()->ListDevices();
            return true;
        }
        if (!s.transportFactory) return false;
        // With no session transport a temporary one is made just for the listing and destroyed on
        // return; the session does not get it.
        std::unique_ptr<ByteTransport> t = s.transportFactory();
        units = t->ListDevices();
        return true;
    }

    bool TestsOnOwnPorts() const override { return false; }

    // Handed over as it is, without closing, so Restore has nothing to reopen.
    std::unique_ptr<ByteTransport> Park(Session& s) override { return s.link.TakeTransport(); }

    void Restore(Session& s, std::unique_ptr<ByteTransport> parked) override { s.link.UseTransport(std::move(parked)); }

    void OpenPort(Session&, int, int) override {}
};

// --------------------------------------------------------------------------------------- serial build

class SerialBuild final : public DriverBuild {
public:
    explicit SerialBuild(std::function<bool(int)> portAvailable) : portAvailable_(std::move(portAvailable)) {}

    bool Establish(Session& s, const std::string& settings, std::string& text) override {
        // The transport is made on the first call and kept for later ones. If the factory is
        // missing or fails, the session still has none and the next call tries again.
        if (!s.link.Transport()) {
            try {
                if (!s.transportFactory) throw EICDException("No transport back end is available");
                s.link.UseTransport(s.transportFactory());
            } catch (const std::exception& e) {
                text = e.what();
                return false;
            }
            s.link.Transport()->settingsText = settings;
        }
        // Read on each call, so a changed port or rate in the file takes effect when communication
        // is established again.
        readSettings(s, settings);
        s.link.Transport()->Close();
        const int port = s.state.ConnectionSettings.Port;
        // The lower bound is tested first, so portAvailable_ is not asked about a port number
        // below 1. On failure the session keeps its transport, closed.
        if (port < 1 || !portAvailable_(port)) {
            text = "COMM port does not exist";
            return false;
        }
        s.link.Transport()->Close();
        s.link.layer.WaitMs(100);
        // The first contact is made at 19200 whatever the settings say. The rate from the file
        // waits in ConnectionSettings.Baud until EstablishZulSession switches to it.
        s.link.Transport()->SetBaudRate(19200);
        if (!s.link.Transport()->OpenByIndex(port)) {
            text = s.link.Transport()->LastErrorText().empty() ? "Could not open COM port"
                                                               : s.link.Transport()->LastErrorText();
            return false;
        }
        s.link.FirmwareType = s.establishment.ProbeIcdFirmware();
        s.link.layer.WaitMs(1);
        switch (s.link.FirmwareType) {
        case 1:
            return s.establishment.EstablishZulSession(text);
        case 2:
            // Counts as success although the text asks for a reload: the port stays open, so the
            // firmware can be loaded over it.
            s.state.FirmwareText = "Unknown";
            text = "The ZUL firmware needs to be reloaded";
            return true;
        case 3:
            text = "No response from icd, The firmware loaded is wrong ";
            return false;
        case 0:
            return ProbeMcFirmware(s, text);
        default:
            text = "The current ICD firmware is not supported";
            return false;
        }
    }

    // A unit that does not answer the ZUL probe may run the MC (ICD-1) firmware: the MC rate handshake,
    // its initialisation and its version word. The firmware type stays 0.
    bool ProbeMcFirmware(Session& s, std::string& text) {
        // Cleared first, so that a failed attempt does not leave the version of an earlier unit on
        // display.
        s.state.FirmwareText.clear();
        try {
            // The order matters: the rate is agreed first, then the unit is initialised, and only
            // then is it asked for its version.
            s.link.mc.ChangeBaud(19200);
            s.link.mc.InitIcd(500);
            s.state.FirmwareText = "MC " + GetMcFirmwareVersion(s, 500);
            s.state.ProcessorText.clear();
            return true;
        } catch (const EICDCannotChangeBaudRate&) {
            // The two specific handlers stand before the general one because the first that
            // matches is taken; they replace the exception's own message with a fixed text.
            text = "Cannot detect ICD type";
        } catch (const EICDnoresponse&) {
            text = "No response from icd, check connection and power to icd";
        } catch (const EICDException& e) {
            text = e.Message();
        }
        return false;
    }

    // The MC firmware's version word as "major.minor": the high byte in hexadecimal, the low seven bits
    // as two hexadecimal digits.
    static std::string GetMcFirmwareVersion(Session& s, uint32_t timeoutMs) {
        try {
            const uint16_t word = s.link.mc.FirmwareVersion(timeoutMs);
            char b[16];
            // For example 0x1285 gives "12.05": the high byte is 0x12, and 0x85 & 0x7F is 5. The
            // mask drops the top bit of the low byte.
            std::snprintf(b, sizeof b, "%x.%.2x", word >> 8, word & 0x7F);
            return b;
        } catch (EICDException& e) {
            // The exception is caught by non-const reference so that it can be changed in place.
            // The bare throw keeps its real type, which ProbeMcFirmware needs to choose its
            // handler.
            e.Prefix("Could not get the firmware version: ");
            throw;
        }
    }

    bool Options(Session& s, std::vector<std::string>& lines) override {
        // The recovery talks in ZUL packets, so it is limited to types 1 and 2; a unit with MC
        // firmware, type 0, is left alone. The lines are produced even with no transport.
        if ((s.link.FirmwareType == 1 || s.link.FirmwareType == 2) && s.link.Transport() && s.state.BusyFlag == 0)
            s.establishment.RecoverIcdLink();
        lines.push_back("ICD F/W;SR;;" + s.state.FirmwareText + ";The version of the firmware in the ICD unit");
        lines.push_back("Processor;SR;;" + s.state.ProcessorText + ";The target microcontroller part number");
        std::string list;
        for (int n = 1; n <= 9; ++n)
            if (portAvailable_(n)) list += ",Com" + std::to_string(n);
        // Each name was added with a comma in front, so the first one goes: ports 1 and 3 give
        // ",Com1,Com3" and then "Com1,Com3".
        if (!list.empty()) list.erase(0, 1);
        // The current value comes from the session and may name a port that is not in the list,
        // for instance one above 9.
        lines.push_back("Port;L;" + list + ";Com" + std::to_string(s.state.ConnectionSettings.Port) +
                        ";PC Serial communications port to be used for the ICD");
        lines.push_back("Baud Rate;I;;" + std::to_string(s.state.PcBaudRate) +
                        ";Speed for the serial communications from the PC to the ICD");
        for (const std::string& line : FixedOptionLines()) lines.push_back(line);
        return true;
    }

    bool Disconnect(Session& s, std::string&) override {
        // Relies on a transport being present. The loop below has no time limit and ends only when
        // the transport reports itself closed.
        s.link.Transport()->Close();
        while (s.link.Transport()->IsOpen()) s.link.layer.WaitMs(100);
        s.link.layer.WaitMs(100);
        // Drops the transport, so the next Establish or OpenPort makes a new one through the
        // factory.
        s.link.UseTransport(nullptr);
        return true;
    }

    bool ListUnits(Session&, std::vector<TransportDevice>&) override { return false; }

    bool TestsOnOwnPorts() const override { return true; }

    std::unique_ptr<ByteTransport> Park(Session& s) override {
        std::unique_ptr<ByteTransport> parked = s.link.TakeTransport();
        // The transport may be null when the session had none; Restore accepts that null back.
        if (parked) parked->Close();
        return parked;
    }

    void Restore(Session& s, std::unique_ptr<ByteTransport> parked) override {
        // Given back before it is reopened, so the session owns the transport even when the
        // reopening throws.
        s.link.UseTransport(std::move(parked));
        if (s.link.Transport() && !s.link.Transport()->Reopen())
            throw EICDException(s.link.Transport()->LastErrorText());
    }

    void OpenPort(Session& s, int port, int baud) override {
        if (!s.link.Transport()) {
            if (!s.transportFactory) throw EICDException("No transport back end is available");
            s.link.UseTransport(s.transportFactory());
        }
        s.link.Transport()->SetBaudRate(baud);
        // A port already open under the requested number is kept, with just the new rate set. The
        // test takes the first listed device as the open one, so the list must not be empty then.
        if (s.link.Transport()->IsOpen() && s.link.Transport()->ListDevices().front().index == port) return;
        s.link.Transport()->Close();
        if (!s.link.Transport()->OpenByIndex(port)) throw EICDException(s.link.Transport()->LastErrorText());
    }

    // The reset of the unit: the rate back to 19200, both directions emptied, the port closed and opened
    // again (which raises DTR), then a 100 ms low pulse on DTR.
    static void ResetLink(Session& s) {
        ByteTransport* t = s.link.Transport();
        if (!t) throw EICDException("No communication has been established");
        t->SetBaudRate(19200);
        t->PurgeOutput();
        t->PurgeInput();
        // Reopen failing ends the reset here, before DTR is touched.
        if (!t->Reopen()) throw EICDException(t->LastErrorText());
        s.link.layer.WaitMs(100);
        t->SetDTR(false);
        s.link.layer.WaitMs(100);
        // Emptied while DTR is still low, so leftovers are discarded but whatever the unit sends
        // after its release is kept.
        t->PurgeInput();
        t->SetDTR(true);
    }

private:
    // [TVK-SERIAL] of the settings file: PORT ("Com1"), BAUD_RATE (115200).
    static void readSettings(Session& s, const std::string& settings) {
        std::string section;
        // The section name comes from the flavour: "TVK-Serial" becomes "TVK-SERIAL", and a space
        // would become an underscore. The cast to unsigned char is needed because toupper is
        // undefined for negative values.
        for (char c : s.flavour.name)
            section += c == ' ' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        IniFile ini = SettingsIniFile(settings);
        // With no settings name nothing is loaded, and the defaults Com1 and 115200 apply.
        if (!settings.empty()) ini.load();
        s.state.ConnectionSettings.Port = ParseComPortName(ini.readString(section, "PORT", "Com1"));
        s.state.PcBaudRate = static_cast<int32_t>(ini.readInteger(section, "BAUD_RATE", 115200));
        // Both fields carry the same rate: Establish uses this one for the first change,
        // RecoverIcdLink uses PcBaudRate later.
        s.state.ConnectionSettings.Baud = s.state.PcBaudRate;
        s.state.ConnectionSettings.Flag = 0;
    }

    std::function<bool(int)> portAvailable_;
};

}  // namespace

std::unique_ptr<DriverBuild> MakeUsbBuild() { return std::make_unique<UsbBuild>(); }

std::unique_ptr<DriverBuild> MakeSerialBuild(std::function<bool(int)> portAvailable) {
    return std::make_unique<SerialBuild>(std::move(portAvailable));
}

// Call it before communication is established, so that the build, the log name and the reset
// procedure agree from the start.
void InstallSerialBuild(Session& s, std::function<bool(int)> portAvailable) {
    s.build = MakeSerialBuild(std::move(portAvailable));
    s.flavour.name = "TVK-Serial";
    s.flavour.logFileName = "tvkslog.txt";
    s.state.ConnectionSettings.Port = 1;
    // The lambda holds a reference to the session, so the session must stay at its address and
    // outlive the link layer's use of it.
    s.link.layer.resetProcedure = [&s] { SerialBuild::ResetLink(s); };
}

}  // namespace zul::drv
