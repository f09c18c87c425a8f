// Test helper: the driver's link to an emulated unit over the in-process pipe, on a virtual clock.
#pragma once

#include "ApplicationInfo.h"
#include "DebugLog.h"
#include "EmulatedUnit.h"
#include "LinkLayer.h"
#include "PipeTransport.h"

namespace zul::drv::testing {

struct LinkRig {
    VirtualClock clock;
    emu::EmulatedUnit unit{clock};
    emu::PipeTransport pipe{unit};
    TApplicationInfo app;
    TDebugLog log{clock};
    ZulLink link{clock, app, log};

    LinkRig() {
        pipe.SetBaudRate(19200);
        pipe.OpenByIndex(0);
        link.SetTransport(&pipe);
    }
    // Frames the PC wrote since the last call, as the unit accepted them (CMD and payload).
    std::vector<Bytes> takeFramesRun() {
        std::vector<Bytes> f;
        f.swap(unit.framesRun);
        return f;
    }
};

}  // namespace zul::drv::testing
