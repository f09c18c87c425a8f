// What the chip model works through: the link to the unit (its transport, link layer, ZUL and MC
// commands), the device database, the collector of verification differences, and the host's
// callbacks. The session of the loaded library owns all of them and hands the chips this context.
#pragma once

#include "DeviceDatabase.h"
#include "Link.h"
#include "VerificationResults.h"

#include <zul/debugger_api.h>

namespace zul::drv {

// The host's callbacks as the DBG_* entries set them.
struct HostCallbacks {
    TDbgWarningProc warning = nullptr;            // DBG_SET_WARNING_CALLBACK
    TDbgTargetOutputProc targetOutput = nullptr;  // DBG_SET_TARGET_OUTPUT
};

struct ChipContext {
    Link& link;
    DeviceDatabase& devices;
    TVerificationResults& verification;
    HostCallbacks& host;
};

}  // namespace zul::drv
