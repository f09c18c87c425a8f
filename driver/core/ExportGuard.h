// The guard sequence every DBG_* entry runs behind. In: the entry's name (the busy text names it),
// the guards it needs and the caller's error buffer. Out: body(session, text)'s answer as 1 or 0; a
// text the body leaves, a refused guard or an exception becomes the error text. No exception leaves.
#pragma once

#include "LibrarySession.h"

#include <cstdint>
#include <exception>
#include <string>

namespace zul::drv {

enum ExportGuard : unsigned { kBusy = 1, kConnected = 2, kType1 = 4 };

inline constexpr char kNotConnected[] = "No communication has been established";
inline constexpr char kWrongType[] = "Current ICD type does not support this operation";
inline constexpr char kNoDebugSupport[] =
    "The currently selected chip does not support ICD debugging. Edit the device database to provide this support.";

// Busy, then connected, then firmware type 1, each when asked for; then the body.
template <typename Body>
uint8_t guarded(const char* name, unsigned guards, uint8_t* errMsg, int32_t maxLen, Body&& body) {
    Session* session = nullptr;
    bool ownsBusy = false;
    std::string text;
    uint8_t result = 0;
    try {
        session = &CurrentSession();
        Session& s = *session;
        if (guards & kBusy) {
            if (!s.SetBusy(name)) {
                WriteShortString(errMsg, s.BusyText(), maxLen);
                return 0;
            }
            ownsBusy = true;
        }
        if ((guards & kConnected) && !s.link.Transport())
            text = kNotConnected;
        else if ((guards & kType1) && s.link.FirmwareType != 1)
            text = kWrongType;
        else
            result = body(s, text) ? 1 : 0;
    } catch (const std::exception& e) {
        text = e.what();
        result = 0;
    } catch (...) {
        text = "Internal error in the driver";
        result = 0;
    }
    if (ownsBusy) session->ClearBusy();
    if (!text.empty()) WriteShortString(errMsg, text, maxLen);
    return result;
}

}  // namespace zul::drv
