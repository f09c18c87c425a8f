// First-run set-up of zulc (+SETUP).
//
// In: the install folder, the settings file qev.ini, the zulc program's path, and the user's answers.
// Out: "zulc.ini" in the install folder when it is missing (the default include folders), the
// compiler registered with MPLAB (MPLAB 6 through its registry value, MPLAB 5 through its MPLAB.INI,
// tool file ZULC.MTC and suite file TLZUL.INI), the path of MPLAB recorded for the IDE, and one status
// line per step.
#pragma once

#include "Messages.h"

#include <functional>
#include <string>

namespace zul {

struct SetupContext {
    std::string installDir;    // ends with "/"
    std::string settingsFile;  // qev.ini, the file the IDE reads
    std::string zulcProgram;   // the command-line compiler's full path
    MessagePresenter& presenter;
    std::function<void(const std::string& line)> addLine;  // one status line per step
};

// Runs every step whatever the earlier ones found. False when a file could not be written (the
// message has been shown).
bool RunSetup(SetupContext& context);

}  // namespace zul
