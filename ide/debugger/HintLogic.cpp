/*
 * Works out the hint's behaviour from plain numbers and strings, with no window involved; only the
 * tracker keeps state between calls, namely the last position it was given.
 */
#include "HintLogic.h"

#include <algorithm>
#include <cstdlib>

namespace zul {

bool HintMouseTracker::Move(int x, int y) {
    // A negative stored coordinate means no position yet, so the first point is compared with
    // itself and counts as no move.
    if (lastX_ < 0) lastX_ = x;
    if (lastY_ < 0) lastY_ = y;
    const bool moved = std::abs(lastX_ - x) > 1 || std::abs(lastY_ - y) > 1;
    lastX_ = x;
    lastY_ = y;
    return moved;
}

HintGeometry PlaceHint(int x, int y, int textWidth, int lineHeight, int lines, int screenW, int screenH) {
    HintGeometry g;
    g.width = std::min(textWidth + 4, screenW / 2 - 30);
    g.height = lines * lineHeight + 7;
    g.x = x;
    if (g.x + g.width > screenW) g.x = std::max(x - g.width, 15);
    const int firstY = y + lineHeight;
    g.y = firstY;
    // With lineHeight 16, height 23 and screenH 720, a pointer at y 700 starts the hint at 716,
    // and one step up gives 696. The hint may now cover the pointer's row, hence the shift of 5
    // sideways.
    if (g.y > 20) {
        while (g.y > 20 && g.height + g.y > screenH) g.y -= 20;
        if (g.y != firstY) g.x = g.x == x ? g.x + 5 : g.x - 5;
    } else if (g.height + g.y > screenH) {
        g.height = screenH - g.y - 20;
    }
    return g;
}

std::string HintText(const std::string& expression, const std::string& value) {
    std::string text;
    for (char c : expression + "=" + value) {
        if (c == '\t')
            text += "  ";
        else
            text += c;
    }
    return text;
}

}  // namespace zul
