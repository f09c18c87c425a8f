// What the Output window's lists lead to, provided by the main window.
//
// In: nothing. Out: opening a file as a plain source page (its page index, -1 when it cannot be
// opened), selecting a line and columns on a page (the columns counted as the compiler or the find
// commands count them; for an error, the name its message ends with), and the help page of a
// message number.
#pragma once

#include <QString>

#include <functional>

namespace zul {

enum class ColumnCount {
    Compiler,    // bytes of code 0x20 and above: a tab counts nothing
    Characters,  // characters: a tab counts one
};

struct OutputNavigator {
    std::function<int(const QString& file)> openFile;
    std::function<void(int page, int line, int firstColumn, int lastColumn, ColumnCount columns, const QString& name)>
        showSourcePosition;
    std::function<void(int number)> showMessageHelp;
};

}  // namespace zul
