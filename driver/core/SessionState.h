// What the DBG_* entries of one loaded library keep between calls: the busy guard, the texts the
// option lines show, the PC's rate and the connection settings, the settings text to establish again
// with, the part forced instead of detection, and what the last download left to say.
#pragma once

#include <cstdint>
#include <string>

namespace zul::drv {

struct TConnectionSettings {
    int32_t Port = 0;
    int32_t Baud = 0;
    uint8_t Flag = 0;
};

struct SessionState {
    uint8_t BusyFlag = 0;     // 1 while a guarded entry runs
    std::string BusyCommand;  // the name of that entry
    std::string FirmwareText = "Unknown";
    std::string ProcessorText = "Unknown";
    int32_t PcBaudRate = 115200;
    TConnectionSettings ConnectionSettings;
    std::string SavedSettings;   // the Settings text of the last establishment
    std::string ForcedPartName;  // DBG_FORCE_CHIP's part, used instead of detection
    // The part the last download wrote without the debug executive although debugging was asked
    // for, because the file's configuration has the debug fuse off; empty otherwise. A reset into
    // the debugger that then fails says so.
    std::string WrittenWithDebugOff;
    // The port text of the last device listing (DBG_GET_OPTIONS).
    std::string PortText;
};

}  // namespace zul::drv
