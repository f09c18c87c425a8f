// The mouse-over value hint's logic: when the pointer counts as moved, and where the hint goes.
//
// In: pointer positions over an editor, the hint text's measured size and the screen's size. Out:
// whether to close the hint and restart the 300 ms timer, and the hint window's place and size.
#pragma once

#include <string>

namespace zul {

// The last pointer position; a move of more than one pixel in either direction counts.
class HintMouseTracker {
public:
    // True when the hint is to be closed and its timer restarted.
    bool Move(int x, int y);

private:
    int lastX_ = -1, lastY_ = -1;
};

struct HintGeometry {
    int x = 0, y = 0, width = 0, height = 0;
};

// Place of the hint for a pointer at (x, y): the text measures textWidth x lineHeight per line, with
// `lines` lines when wrapped to the width; the screen is screenW x screenH.
HintGeometry PlaceHint(int x, int y, int textWidth, int lineHeight, int lines, int screenW, int screenH);

// Tabs become two blanks.
std::string HintText(const std::string& expression, const std::string& value);

}  // namespace zul
