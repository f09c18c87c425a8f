// The link to the unit: the transport in use, the link layer over it, the ZUL command set, the
// protocol of a unit that runs MC (ICD-1) firmware, and which firmware the unit runs.
//
// In: the clock, the host's idle procedure and the communication log; a transport (a USB device, a COM
// port, the pipe or socket to the emulated unit) made the link's with UseTransport. Out: the link
// layer's and the command sets' operations. Establishment, the chip model and the DBG_* entries work
// through it; it knows none of them.
#pragma once

#include "ApplicationInfo.h"
#include "ByteTransport.h"
#include "Clock.h"
#include "DebugLog.h"
#include "LinkLayer.h"
#include "McProtocol.h"
#include "ZulCommands.h"

#include <cstdint>
#include <memory>

namespace zul::drv {

class Link {
public:
    Link(Clock& clock, TApplicationInfo& app, TDebugLog& log);
    ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // The transport in use; none before the first establishment and while it is parked or released.
    ByteTransport* Transport() const { return transport_.get(); }
    // Makes t the link's transport (nullptr: none); the one before is freed.
    void UseTransport(std::unique_ptr<ByteTransport> t);
    // The transport, taken out of the link (which then has none).
    std::unique_ptr<ByteTransport> TakeTransport();

    // What the firmware probe found: 0 no answer (the unit may run MC firmware), 1 the ZUL firmware
    // runs, 2 it must be reloaded, 3 an answer that is no packet.
    uint8_t FirmwareType = 0;

    Clock& clock;
    TApplicationInfo& app;
    TDebugLog& log;
    ZulLink layer;
    ZulCommands zul;
    McProtocol mc;

private:
    std::unique_ptr<ByteTransport> transport_;
};

}  // namespace zul::drv
