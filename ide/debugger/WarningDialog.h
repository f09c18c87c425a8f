// The driver's warning dialog: the warning text, "Continue" and "Stop", and "Show Warnings".
#pragma once

#include <string>

class QWidget;

namespace zul {

// Shows the dialog modally; true for "Continue"; `showWarnings` gets the box's state.
bool AskDriverWarning(QWidget* parent, const std::string& text, const std::string& caption, bool& showWarnings);

}  // namespace zul
