#include "ConsoleStatusView.h"

#include <ostream>

namespace zul {

ConsoleStatusView::ConsoleStatusView(std::ostream& out) : out_(out) {}

// Blank rows and a row that repeats the line just printed (a summary shown in two rows) are skipped.
void ConsoleStatusView::print(const std::string& text) {
    if (text.find_first_not_of(' ') == std::string::npos || text == lastPrinted_) return;
    lastPrinted_ = text;
    out_ << text << "\n";
    out_.flush();
}

// clang-format off
void ConsoleStatusView::rowChanged(const CompileStatusState& state, StatusRow row) {
    switch (row) {
        case StatusRow::Caption: print(state.caption); break;
        case StatusRow::Line1: print(state.line1); break;
        case StatusRow::Line2: print(state.line2); break;
        case StatusRow::Line7: print(state.line7); break;
        case StatusRow::Line3: print(state.line3); break;
        case StatusRow::ErrorPanel:
            print("ERROR");
            print(state.error1);
            print(state.error2);
            break;
        // The window shows both bars once the memory summary arrives, at 0% too; printed, a bar is
        // the library's text of it (the activity row repeating it is then skipped as a repeat).
        case StatusRow::Rom: print(state.romText); break;
        case StatusRow::Ram: print(state.ramText); break;
        case StatusRow::LineCount:
        case StatusRow::Layout: break;
    }
}
// clang-format on

}  // namespace zul
