// The debug windows' names in the settings and their visibility between sessions.
//
// In: qev.ini (section "DebugVisibility", one key per window, the window's class name). Out: which
// windows a new session shows: the saved choice, or every window when the section does not exist.
#pragma once

#include "DebugController.h"

#include <array>
#include <optional>

namespace zul {

class IniFile;

// The class name of each window, by DebugController::WindowIndex: its layout section and its key in
// "DebugVisibility".
const char* DebugWindowClassName(int index);

using DebugVisibility = std::array<bool, DebugController::WindowCount>;

// The saved visibility; nothing when the section does not exist (every window is then shown).
std::optional<DebugVisibility> ReadDebugVisibility(const IniFile& ini);
void WriteDebugVisibility(IniFile& ini, const DebugVisibility& visible);

}  // namespace zul
