// The serial build zulicd ("TVK-Serial"): the driver core over a COM port. Loading the library
// installs its session: the steady clock, a TComPort for each transport it opens, the PC's COM ports,
// the serial roads.
#include "ComPort.h"
#include "DriverBuild.h"
#include "LibrarySession.h"

namespace {

struct SerialLibrary {
    SerialLibrary() {
        using namespace zul::drv;
        auto session =
            std::make_unique<Session>(std::make_unique<SteadyClock>(), [] { return std::make_unique<TComPort>(); });
        session->comPorts = SerialComPorts();
        InstallSerialBuild(*session, IsComPortAvailable);
        InstallSession(std::move(session));
    }
    ~SerialLibrary() { zul::drv::InstallSession(nullptr); }
} library;

}  // namespace
