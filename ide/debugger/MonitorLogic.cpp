/*
 * Handles one typed key: it is ignored without a connection or in session state 3, and otherwise
 * counts as consumed only when the send succeeded.
 */
#include "MonitorLogic.h"

namespace zul {

MonitorKeyResult MonitorKeyPress(uint8_t key, bool connected, int sessionState, bool echoOnMonitor,
                                 const std::function<bool(uint8_t, std::string&)>& send) {
    MonitorKeyResult result;
    if (!connected || sessionState == 3) return result;
    std::string error;
    if (!send(key, error)) {
        // A blank replaces a missing driver text, so a failed send can be told from an ignored
        // key.
        result.error = error.empty() ? std::string(" ") : error;
        return result;
    }
    result.sent = true;
    // With the option off, key 13 is still echoed and key 65 is not.
    result.echo = echoOnMonitor || key < 48 || key > 128;
    result.consumed = true;
    return result;
}

}  // namespace zul
