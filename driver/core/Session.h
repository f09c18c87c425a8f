// The session of one loaded driver library: what its DBG_* entries keep between calls
// (SessionState), and the parts it owns: the link to the unit, the chip factory and what the chips
// work through, the establishment, the communication log, the device database, the verification
// report, the PC's COM ports and the build's own roads.
//
// In: a transport factory (the build's back end: USB, COM port, or the pipe to the emulated unit), the
// clock, devices.dat. Out: the state the exports read and write; every failure inside is an
// EICDException (IcdExceptions.h) that the export turns into False and a text.
//
// One Session exists per loaded library (CurrentSession, LibrarySession.h); tests install their own
// with a virtual clock and the pipe back end. The chip model and the link see only their parts, never the session.
#pragma once

#include "ApplicationInfo.h"
#include "ByteTransport.h"
#include "ChipContext.h"
#include "ChipFactory.h"
#include "Clock.h"
#include "ComPorts.h"
#include "DebugLog.h"
#include "DeviceDatabase.h"
#include "Establishment.h"
#include "Link.h"
#include "SessionState.h"
#include "ShortString.h"
#include "VerificationResults.h"

#include <zul/debugger_api.h>

#include <functional>
#include <memory>
#include <string>

namespace zul::drv {

class DriverBuild;

// What differs between the two builds of the driver at this level.
struct DriverFlavour {
    std::string name = "TVK-USB";             // DBG_NAME
    std::string logFileName = "tvkUlog.txt";  // the communication log
};

class Session {
public:
    using TransportFactory = Establishment::TransportFactory;

    explicit Session(std::unique_ptr<Clock> clock, TransportFactory factory = {}, DriverFlavour flavour = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Clock& clock() { return *clock_; }

private:
    std::unique_ptr<Clock> clock_;  // first: the log and the link keep a reference

public:
    SessionState state;
    TApplicationInfo app;
    TDebugLog log;
    Link link;
    DeviceDatabase devices;
    TVerificationResults verification;
    HostCallbacks host;
    ChipContext chipContext{link, devices, verification, host};
    TGetPic chips{devices};
    DriverFlavour flavour;
    TransportFactory transportFactory;
    Establishment establishment{link, chips, state, transportFactory};
    // The PC's COM ports (the build's library installs them; none otherwise).
    ComPorts comPorts;
    // What the build does differently (DriverBuild.h), installed by the build's library.
    std::shared_ptr<DriverBuild> build;
    // The transport the low-level commands took out of use (op 0), until they give it back (op 1).
    std::unique_ptr<ByteTransport> ParkedTransport;

    // --- guards ---
    bool SetBusy(const std::string& name);
    void ClearBusy() { state.BusyFlag = 0; }
    std::string BusyText() const;

    // --- the communication log, in the per-user settings folder ---
    std::string LogPath() const;
};

}  // namespace zul::drv
