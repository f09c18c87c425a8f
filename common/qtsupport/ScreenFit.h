// Windows that fit the screen they open on.
//
// In: a window whose large content sits in a scroll area, and the space it may take (the available
// area of its screen when none is given). Out: the window sized to its content's wish, but never
// larger than that space; its content scrolls where it does not fit. A text box's width for its
// longest line.
#pragma once

#include <QRect>

class QLayout;
class QPlainTextEdit;
class QScrollArea;
class QWidget;

namespace zul {

// A scroll area without frame holding `content`, laid out by `layout`; the area takes the content's
// width and height as its own wish, so that the window grows to show it whole when there is room.
QScrollArea* ScrollingContent(QLayout* layout, QWidget* parent);

// Resizes `window` to its size hint bounded by `available` (a null rectangle: the available area of
// the window's screen) and, when it is shown, moves it inside that area.
void FitToScreen(QWidget& window, QRect available = {});
// The same with the size `wanted` in place of the size hint (never below the window's minimum size).
void ResizeOnScreen(QWidget& window, QSize wanted, QRect available = {});

// A window that opens maximized: it also takes the available area of its screen (its parent's
// screen) as its rectangle, so that it fills the screen where no window manager maximizes it.
void OpenMaximized(QWidget& window);

// The width a text box needs to show its widest line whole: the line with its tabs expanded at the
// box's tab stops, the box's margins, frame and vertical scroll bar.
int TextBoxWidthForLines(const QPlainTextEdit& box);

}  // namespace zul
