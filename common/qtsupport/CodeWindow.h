// The window "Code" of the GUI programs: a text shown read-only in a fixed-pitch text box of the
// desktop's colours, in a modal window closed by its Close button.
//
// In: the text. Out: the window, shown modally until the user closes it.
#pragma once

#include <QString>

class QWidget;

namespace zul {

void ShowCodeWindow(const QString& text, QWidget* parent = nullptr);

}  // namespace zul
