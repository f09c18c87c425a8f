// The Monitor window's logic: what a typed key does.
//
// In: the key, whether the driver took the Monitor's output callback this session, the session state,
// the "Echo on Monitor" option and the driver's answer to DBG_SEND_TARGET_INPUT. Out: whether the key
// is sent, echoed and consumed, and the driver's error text when sending failed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zul {

struct MonitorKeyResult {
    bool sent = false;      // DBG_SEND_TARGET_INPUT was called and answered true
    bool echo = false;      // append the key to the Monitor's text
    bool consumed = false;  // the editor does not insert the key itself
    std::string error;      // the driver's text when sending failed
};

// `send` calls the driver (false with its text on failure).
MonitorKeyResult MonitorKeyPress(uint8_t key, bool connected, int sessionState, bool echoOnMonitor,
                                 const std::function<bool(uint8_t, std::string&)>& send);

}  // namespace zul
