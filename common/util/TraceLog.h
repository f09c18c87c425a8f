// The trace log: a trace level chosen by a start-up switch and checkpoint lines in a trace file.
//
// In: the level (0 none, 1 "+DEBUG" writes the trace file, 2 "-TOOLBAR", 3 "+DEBUGLOG" asks the
// debugger driver for its communication log) and checkpoint texts. Out: the trace file, whose first
// line is "QEV debug file", one checkpoint per further line, each on disk before the next step runs.
#pragma once

#include <cstdint>
#include <string>

namespace zul {

class TraceLog {
public:
    explicit TraceLog(std::string filePath);

    // Stores the level; level 1 creates the trace file anew with its first line. False when the file
    // cannot be written (the level is stored all the same; tracing then stays silent).
    bool setTraceLevel(int32_t level);
    // At level 1 appends one line to the trace file. False when the line could not be written.
    bool traceLine(const std::string& text);
    bool isTraceLevel(int32_t level) const { return level_ == level; }
    const std::string& filePath() const { return filePath_; }

private:
    std::string filePath_;
    int32_t level_ = 0;
};

// The process's trace log, writing "qevdbg.txt" in the per-user settings folder.
TraceLog& processTraceLog();
bool SetTraceLevel(int32_t level);
bool TraceLine(const std::string& text);
bool IsTraceLevel(int32_t level);

}  // namespace zul
