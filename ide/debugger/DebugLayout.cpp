/*
 * Ties each window index to a fixed name and uses that name as the key under which the window's
 * visibility flag is stored and found again.
 */
#include "DebugLayout.h"

#include "IniFile.h"

namespace zul {

namespace {
const char* const kVisibilitySection = "DebugVisibility";
// Position is the window index, so entries must keep the controller's order; swapping two would
// give each window the other's saved flag.
const char* const kNames[DebugController::WindowCount] = {
    "TDebugFormConfigure", "TDebugFormRAM",     "TDebugFormROM",     "TDebugFormDataEE",
    "TDebugFormBreaks",    "TDebugFormStack",   "TDebugFormWatches", "TDebugFormPeripherals",
    "TDebugFormEval",      "TDebugFormMonitor", "TDebugFormLog",
};
}  // namespace

const char* DebugWindowClassName(int index) {
    return index >= 0 && index < DebugController::WindowCount ? kNames[index] : "";
}

std::optional<DebugVisibility> ReadDebugVisibility(const IniFile& ini) {
    // Tells "never saved" apart from "all hidden": once the section exists, a window without a key
    // reads as hidden.
    if (!ini.sectionExists(kVisibilitySection)) return std::nullopt;
    DebugVisibility visible{};
    for (int i = 0; i < DebugController::WindowCount; ++i)
        visible[size_t(i)] = ini.readBool(kVisibilitySection, kNames[i], false);
    return visible;
}

void WriteDebugVisibility(IniFile& ini, const DebugVisibility& visible) {
    for (int i = 0; i < DebugController::WindowCount; ++i)
        ini.writeBool(kVisibilitySection, kNames[i], visible[size_t(i)]);
}

}  // namespace zul
