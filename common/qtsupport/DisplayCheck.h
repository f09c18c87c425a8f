// Whether a program with windows has somewhere to show them. Qt ends a program with an abort when it
// finds no display for its platform, so a program checks before it starts Qt and says what is wrong.
#pragma once

#include <cstdlib>
#include <string>

namespace zul {

// True when a Qt platform is named (QT_QPA_PLATFORM) or a display is (DISPLAY, WAYLAND_DISPLAY).
inline bool HasDisplayForWindows() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

inline std::string NoDisplayText(const std::string& program) {
    return program + ": no display to show the windows on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
}

}  // namespace zul
