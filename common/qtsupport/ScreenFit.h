// Windows that fit the screen they open on.
//
// In: a window whose large content sits in a scroll area, and the space it may take (the available
// area of its screen when none is given). Out: the window sized to its content's wish, but never
// larger than that space; its content scrolls where it does not fit.
#pragma once

#include <QRect>

class QLayout;
class QScrollArea;
class QWidget;

namespace zul {

// A scroll area without frame holding `content`, laid out by `layout`; the area takes the content's
// width and height as its own wish, so that the window grows to show it whole when there is room.
QScrollArea* ScrollingContent(QLayout* layout, QWidget* parent);

// Resizes `window` to its size hint bounded by `available` (a null rectangle: the available area of
// the window's screen) and moves it inside that area.
void FitToScreen(QWidget& window, QRect available = {});

}  // namespace zul
