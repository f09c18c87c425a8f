// The compiler-debug log of #cdebug: a text file of tokens and tables, for looking into the compiler.
//
// In: lines from the debug dumps. Out: the file "c.log" in the folder of the main source, created
// by "#cdebug0" and closed at the end of the compile.
#pragma once

#include <fstream>
#include <string>

namespace zul::compiler {

class DebugLog {
public:
    // Creates (or empties) the log; false when it cannot be written.
    bool Open(const std::string& path);
    bool isOpen() const { return file_.is_open(); }
    void WriteLine(const std::string& line);
    void Close();

private:
    std::ofstream file_;
};

}  // namespace zul::compiler
