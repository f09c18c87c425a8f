// The compiler-debug log.
#include "DebugLog.h"

namespace zul::compiler {

// Keeps one log stream, emptied by each Open; lines written while it is closed are dropped, and
// Close may be repeated.
bool DebugLog::Open(const std::string& path) {
    Close();
    file_.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
    return file_.is_open();
}

void DebugLog::WriteLine(const std::string& line) {
    if (file_.is_open()) file_ << line << '\n';
}

void DebugLog::Close() {
    if (file_.is_open()) file_.close();
}

}  // namespace zul::compiler
