// The Stack window's logic, without widgets: the halted program's call stack as lines of text.
//
// In: the driver's return addresses, as the session knows them better (CallReturns), and the watch
// library's interpretation of them (reading target RAM through the RAM window's read service), and
// the line the user double-clicks. Out: the lines (with a last one saying why callers are missing
// when the session cannot know them), the driver's error text, and the source of the function a line
// names shown in an editor.
#pragma once

#include "DebugTargetAccess.h"

#include <string>
#include <vector>

namespace zul {

class RamLogic;

class StackLogic {
public:
    static constexpr const char* kStackError = "Error getting the stack information";

    StackLogic(DebugTargetAccess& target, RamLogic* ram) : target_(target), ram_(ram) {}

    // Rebuilds the lines; false when the driver failed or the driver is being unloaded.
    bool Refresh();
    const std::vector<std::string>& Lines() const { return lines_; }
    // Shows the source of the function `line` names; false when it cannot be found.
    bool OpenFunction(const std::string& line);

    // The leading run of identifier characters (digits, letters, '_' and '@').
    static std::string FunctionName(const std::string& line);
    // The library's text as lines: split at CR and LF, leading blanks dropped, empty lines skipped,
    // quoted runs (" or ') kept together.
    static std::vector<std::string> SplitLines(const std::string& text);
    // The source position of the innermost frame that is on a line ("name(...) file:line", the file
    // without its folder): file number = the first of the source files with that name; false when no
    // frame is (a frame in a routine the compiler made shows "?").
    static bool FirstFramePosition(const std::vector<std::string>& frames, const std::vector<std::string>& sourceFiles,
                                   int& file, int& line);

private:
    DebugTargetAccess& target_;
    RamLogic* ram_;
    std::vector<std::string> lines_;
};

}  // namespace zul
