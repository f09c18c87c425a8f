// The debugger's markers of one editor: the current line and the flagged (breakpoint) lines.
//
// In: lines set and cleared by the debugger front end. Out: whether a line is flagged, the current
// line (0 for none). The flagged lines stay in ascending order, each at most once.
#pragma once

#include <algorithm>
#include <vector>

namespace zul {

class CodeFlags {
public:
    int currentLine = 0;

    bool IsFlagged(int line) const { return std::binary_search(lines_.begin(), lines_.end(), line); }
    void SetFlag(int line, bool on) {
        auto it = std::lower_bound(lines_.begin(), lines_.end(), line);
        const bool present = it != lines_.end() && *it == line;
        if (on && !present) lines_.insert(it, line);
        if (!on && present) lines_.erase(it);
    }
    // True when it removed the line.
    bool ToggleFlag(int line) {
        const bool was = IsFlagged(line);
        SetFlag(line, !was);
        return was;
    }
    void ClearFlags() { lines_.clear(); }
    const std::vector<int>& lines() const { return lines_; }

private:
    std::vector<int> lines_;
};

}  // namespace zul
