/*
 * Writes checkpoint lines to a trace file while the level is 1; at other levels the calls report
 * success and write nothing. The level has to be set before the first checkpoint, since setting it
 * starts the file anew and traceLine only appends.
 */
#include "TraceLog.h"

#include "InstallDirs.h"

#include <fstream>

namespace zul {

TraceLog::TraceLog(std::string filePath) : filePath_(std::move(filePath)) {}

bool TraceLog::setTraceLevel(int32_t level) {
    level_ = level;
    if (level != 1) return true;
    std::ofstream file(filePath_, std::ios::binary | std::ios::trunc);
    file << "QEV debug file\n";
    file.flush();
    return static_cast<bool>(file);
}

bool TraceLog::traceLine(const std::string& text) {
    if (level_ != 1) return true;
    // Opening and closing the file for each line leaves no text buffered in the program between
    // checkpoints.
    std::ofstream file(filePath_, std::ios::binary | std::ios::app);
    file << text << "\n";
    file.flush();
    return static_cast<bool>(file);
}

TraceLog& processTraceLog() {
    // Without a per-user settings folder the path stays empty and tracing writes nothing.
    const std::string& folder = processInstallDirs().userSettingsDir();
    // Built on the first call, so the path is fixed from then on; the folder text must already end
    // with its separator.
    static TraceLog log(folder.empty() ? std::string() : folder + "qevdbg.txt");
    return log;
}

bool SetTraceLevel(int32_t level) { return processTraceLog().setTraceLevel(level); }
bool TraceLine(const std::string& text) { return processTraceLog().traceLine(text); }
bool IsTraceLevel(int32_t level) { return processTraceLog().isTraceLevel(level); }

}  // namespace zul
