// The window "Code" of the GUI programs: a text shown in one text box filling a modal window on an
// aqua background.
//
// In: the text. Out: the window, shown modally until the user closes it.
#pragma once

#include <QString>

class QWidget;

namespace zul {

void ShowCodeWindow(const QString& text, QWidget* parent = nullptr);

}  // namespace zul
