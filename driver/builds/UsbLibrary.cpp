// The USB build zultvku ("TVK-USB"): the driver core over TD2Comm. Loading the library installs its
// session: the steady clock and a TD2Comm on libftdi1, or on the emulated unit's socket when
// ZULICD_USB_EMULATOR names one; device failures go to the communication log.
#include "D2Comm.h"
#include "Session.h"

namespace {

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
        InstallSession(std::move(session));
    }
    ~UsbLibrary() { zul::drv::InstallSession(nullptr); }
} library;

}  // namespace
