// What the two builds of the driver do differently, behind one interface the exports call: opening
// the link, the option lines, disconnecting, the reset of the unit, and where the low-level commands
// and the link test get their transports.
//
// In: the session. Out: the session changed as the build's road says; failures as EICDException
// (or True/False and a text where the export says so).
//
// UsbBuild is the USB build's (zultvku, "TVK-USB", one D2XX device kept open); SerialBuild the serial
// build's (zulicd, "TVK-Serial", a COM port chosen by the settings file, reset by reopening the port).
#pragma once

#include "ByteTransport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zul::drv {

class Session;

class DriverBuild {
public:
    virtual ~DriverBuild() = default;

    // DBG_ESTABLISH_COMMUNICATION after its busy guard; text: ErrMsg (also on success).
    virtual bool Establish(Session& s, const std::string& settings, std::string& text) = 0;
    // The lines of DBG_GET_OPTIONS; false: no lines, the count untouched.
    virtual bool Options(Session& s, std::vector<std::string>& lines) = 0;
    // DBG_DISCONNECT after its busy guard (called only while a transport exists).
    virtual bool Disconnect(Session& s, std::string& text) = 0;
    // The units attached (DBG_Get_Device_info); false when the build cannot list any.
    virtual bool ListUnits(Session& s, std::vector<TransportDevice>& units) = 0;

    // --- the transports of the low-level commands and the link test ---
    // True when every test of the link test opens a COM port of its own (serial build).
    virtual bool TestsOnOwnPorts() const = 0;
    // Takes the session's transport out of use for a while (closing it in the serial build).
    virtual std::unique_ptr<ByteTransport> Park(Session& s) = 0;
    // Makes a parked transport the session's again (opening it in the serial build).
    virtual void Restore(Session& s, std::unique_ptr<ByteTransport> parked) = 0;
    // Low-level "open": the serial build creates a port when none exists, selects port, sets baud
    // and opens it; the USB build does nothing.
    virtual void OpenPort(Session& s, int port, int baud) = 0;
};

// The fixed option lines both builds end with.
const std::vector<std::string>& FixedOptionLines();

// The USB build; the session's build unless another is installed.
std::unique_ptr<DriverBuild> MakeUsbBuild();

// The serial build. portAvailable answers DBG_IS_PORT_AVALIBLE for the option list (IsComPortAvailable
// of the COM-port transport in the product).
std::unique_ptr<DriverBuild> MakeSerialBuild(std::function<bool(int)> portAvailable);

// Installs the serial build in a session: its name and log, its establishment and its reset of the unit.
void InstallSerialBuild(Session& s, std::function<bool(int)> portAvailable);

}  // namespace zul::drv
