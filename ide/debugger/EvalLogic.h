// The Eval window's logic: one expression evaluated on request, with the RAM bytes it changed written
// back to the target when "Keep side effects" is on; the Break Log window's logic: one breakpoint made
// a logging point, a line of values appended at each of its stops.
//
// In: the expression(s), the options, the session (WatchContext), an INI file. Out: the result text,
// the target's RAM written, the log lines, the "debugexpr" settings and the snapshot's lines.
#pragma once

#include "WatchContext.h"

#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace zul {

struct SnapshotRequest;

class IniFile;

class EvalLogic {
public:
    explicit EvalLogic(WatchContext context);
    EvalLogic(const EvalLogic&) = delete;
    EvalLogic& operator=(const EvalLogic&) = delete;

    std::string Expression;
    bool KeepSideEffects = false;
    const std::string& Result() const { return result_; }
    // True when the expression was evaluated (the result shown); an empty expression does nothing.
    bool EvaluateExpression();

    bool LoadSettings(const IniFile& ini);
    bool SaveSettings(IniFile& ini) const;
    // The snapshot's Eval section (after evaluating): "", "   Evaluate Expressions:", one line, "".
    std::vector<std::string> SnapshotLines();
    // The section as the snapshot writer asks for it (DebugWindowLogic::SnapshotLines).
    std::vector<std::string> SnapshotLines(SnapshotRequest& request);

private:
    WatchContext context_;
    WatchRamReads reads_;
    std::string result_;
};

class BreakLogLogic {
public:
    explicit BreakLogLogic(WatchContext context);
    BreakLogLogic(const BreakLogLogic&) = delete;
    BreakLogLogic& operator=(const BreakLogLogic&) = delete;

    // The Breaks window's count of breakpoints: below 1 switches logging off and disables it.
    void SetBreakCount(int count);
    bool Enabled() const { return breakCount_ >= 1; }
    int SessionBreakCount() const;  // the session's breakpoints now (0 without a session)
    int Maximum() const { return breakCount_ < 1 ? 1 : breakCount_; }

    bool LogOn = false;
    int Break = 1;            // 1-based number of the logging breakpoint
    std::string Expressions;  // separated by ";"

    bool IsLogStop(int32_t pc) const;
    bool AppendLogLine();
    const std::vector<std::string>& Lines() const { return lines_; }
    void Clear() { lines_.clear(); }
    // Writes every line to a new file; false with the user's message on failure.
    bool Save(const std::string& file, std::string& error) const;
    // The snapshot's Log section from line index `from`: "", "   Log Data:", lines, "".
    std::vector<std::string> SnapshotLines(int from) const;
    // The section from line index request.start; request.last becomes the last line's index.
    std::vector<std::string> SnapshotLines(SnapshotRequest& request) const;

    // The time of day as "%TIME" logs it (tests replace the clock).
    std::function<std::time_t()> Now = [] { return std::time(nullptr); };

private:
    WatchContext context_;
    WatchRamReads reads_;
    int breakCount_ = 0;
    std::vector<std::string> lines_;
};

// "hh:mm:ss" of a time in the local time zone.
std::string TimeOfDayText(std::time_t t);

}  // namespace zul
