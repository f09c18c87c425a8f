// The USB build zultvku ("TVK-USB"): the driver core over TD2Comm. Loading the library installs its
// session: the steady clock and a TD2Comm on libftdi1, or on the emulated unit's socket when
// ZULICD_USB_EMULATOR names one; device failures go to the communication log. The PC's COM ports
// (the production-test fixture, the link test's port test) are the serial transport's.
#include "ComPort.h"
#include "D2Comm.h"
#include "DriverBuild.h"
#include "LibrarySession.h"
#include "SocketD2xx.h"

#include <cstdlib>

namespace {

// The emulator socket when ZULICD_USB_EMULATOR is set, else libftdi1.
std::unique_ptr<zul::drv::D2xx> MakeD2xxFromEnvironment() {
    const char* emulator = std::getenv("ZULICD_USB_EMULATOR");
    if (emulator && *emulator) return zul::drv::MakeSocketD2xx(emulator);
    return zul::drv::MakeFtdiD2xx();
}

struct UsbLibrary {
    UsbLibrary() {
        using namespace zul::drv;
        auto session = std::make_unique<Session>(std::make_unique<SteadyClock>());
        Session& s = *session;
        s.transportFactory = [&s] {
            auto t = std::make_unique<TD2Comm>(MakeD2xxFromEnvironment());
            t->errorLog = [&s](const std::string& text) { s.log.LogText("ERROR: " + text); };
            return t;
        };
        s.comPorts = SerialComPorts();
        s.build = MakeUsbBuild();
        InstallSession(std::move(session));
    }
    ~UsbLibrary() { zul::drv::InstallSession(nullptr); }
} library;

}  // namespace
