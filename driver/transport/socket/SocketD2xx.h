// The emulated unit's stand-in for a USB unit: the D2XX layer of the USB transport over a Unix socket
// to `zulunit --usb PATH` (UnitSocket.h is the socket's protocol). The USB build uses it when
// ZULICD_USB_EMULATOR names the socket; it is how the USB build runs, and a user tries icd, without
// hardware.
#pragma once

#include "D2xx.h"

#include <memory>
#include <string>

namespace zul::drv {

std::unique_ptr<D2xx> MakeSocketD2xx(const std::string& socketPath);

}  // namespace zul::drv
