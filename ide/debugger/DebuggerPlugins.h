// Finding debugger libraries and answering their warnings.
//
// In: the candidate files (every *.so of the plug-in folders), qev.ini's "ICD-WARNINGS" setting and the
// user's answer in the warning dialog. Out: the candidates that answer DBG_NAME with a name, with those
// names, in parallel lists; and the warning callback's answer (1 stop the operation, 0 go on).
#pragma once

#include "zul/debugger_api.h"

#include <functional>
#include <string>
#include <vector>

namespace zul {

// Keeps the candidates whose DBG_NAME answers a non-empty name (any other is dropped silently) and
// gives their names, entry i of one list belonging to entry i of the other.
void ProbeDebuggerLibraries(std::vector<std::string>& candidates, std::vector<std::string>& names);

// The warning dialog: shows the text under the caption with "Show Warnings" ticked; answers true for
// "Continue" and leaves the box's state in `showWarnings`.
using WarningAsk = std::function<bool(const std::string& text, const std::string& caption, bool& showWarnings)>;

// Where the warning callback reads and writes "ICD-WARNINGS"/"warnings", whom it asks, and whom it
// tells when the answer could not be saved.
void SetWarningHost(std::string iniPath, WarningAsk ask, std::function<void(const std::string&)> tell = {});

// The procedure handed to DBG_SET_WARNING_CALLBACK.
uint8_t DebuggerWarningCallback(const uint8_t* text, const uint8_t* caption);

}  // namespace zul
