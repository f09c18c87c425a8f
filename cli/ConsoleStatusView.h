// The compile status window as printed lines.
//
// In: the rows of the compile status model as they change. Out: on the output stream, the caption,
// the project line, each new activity line, the ROM and RAM bars as the library's texts of them, the
// summary and count lines, and after a compile with an error the error panel ("ERROR", the file and
// line, the message). Line counts are not printed.
#pragma once

#include "CompileStatus.h"

#include <iosfwd>
#include <string>

namespace zul {

class ConsoleStatusView : public CompileStatusObserver {
public:
    explicit ConsoleStatusView(std::ostream& out);
    void rowChanged(const CompileStatusState& state, StatusRow row) override;

private:
    void print(const std::string& text);

    std::ostream& out_;
    std::string lastPrinted_;
};

}  // namespace zul
