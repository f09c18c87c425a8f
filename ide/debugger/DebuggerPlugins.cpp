/*
 * Asks candidate libraries for their names and answers the warnings that a loaded debugger raises.
 * Probing opens each library only for as long as the question takes. The warning callback has no
 * context parameter, so it works from file-level state that SetWarningHost must fill beforehand.
 */
#include "DebuggerPlugins.h"

#include "DbgProxy.h"
#include "IniFile.h"
#include "InstallDirs.h"
#include "SettingsFile.h"

#include <dlfcn.h>

#include <algorithm>

namespace zul {

namespace {

std::string g_iniPath;
WarningAsk g_ask;
std::function<void(const std::string&)> g_tell;

std::string ProbeName(const std::string& file) {
    // RTLD_NOW makes a library with unresolved functions fail here and not in a later call;
    // RTLD_LOCAL keeps its symbols from being used to resolve those of other libraries.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return {};
    std::string name;
    if (auto entry = reinterpret_cast<decltype(&::DBG_NAME)>(dlsym(handle, "DBG_NAME"))) {
        uint8_t buffer[256] = {};
        entry(buffer);
        name = ShortToString(buffer);
    }
    dlclose(handle);
    return name;
}

}  // namespace

void ProbeDebuggerLibraries(std::vector<std::string>& candidates, std::vector<std::string>& names) {
    names.clear();
    std::vector<std::string> kept;
    for (const std::string& file : candidates) {
        std::string name;
        // An exception costs only the candidate that raised it; the loop goes on with the next.
        try {
            name = ProbeName(file);
        } catch (...) {
            name.clear();
        }
        if (name.empty()) continue;
        kept.push_back(file);
        names.push_back(name);
    }
    candidates = std::move(kept);
}

void SetWarningHost(std::string iniPath, WarningAsk ask, std::function<void(const std::string&)> tell) {
    g_iniPath = std::move(iniPath);
    g_ask = std::move(ask);
    g_tell = std::move(tell);
}

uint8_t DebuggerWarningCallback(const uint8_t* text, const uint8_t* caption) {
    const std::string message = ShortToString(text), title = ShortToString(caption);
    IniFile ini = SettingsIniFile(g_iniPath);
    ini.load();
    std::string setting = ini.readString("ICD-WARNINGS", "warnings", "on");
    std::transform(setting.begin(), setting.end(), setting.begin(), [](unsigned char c) { return std::tolower(c); });
    // With warnings off or nobody to ask, the operation goes on. Case does not matter: "ON" was
    // lowered to "on".
    if (setting != "on" || !g_ask) return 0;
    bool show = true;
    const uint8_t answer = g_ask(message, title, show) ? 0 : 1;
    // Saved for either answer, so clearing the box and continuing returns 0 now and makes later
    // warnings return 0 unasked.
    ini.writeString("ICD-WARNINGS", "warnings", show ? "on" : "off");
    SaveSettingsOrTell(ini, g_tell);
    return answer;
}

}  // namespace zul
