// Where a dockable window dragged with the mouse would go, worked out from the rectangles on the
// screen without touching a widget.
//
// In: the mouse position, the windows it may be dropped onto (front to back, with whether each sits
// in a dock panel), the dock panels' rectangles (empty along their edge when closed), a quarter of
// the main window's client, the outline the dragged window would float at, and whether a whole tab
// window is dragged. Out: the drop (onto a window's zone, into a panel, or floating) and the preview
// rectangle that shows it, in screen coordinates.
#pragma once

#include <QRect>

#include <array>
#include <optional>
#include <vector>

namespace zul {

// Where a window dropped onto a dockable window goes: beside it at an edge, or with it in a tab
// window (the centre), and the rectangle that shows it, both in the target's client coordinates.
struct DockZone {
    Qt::DockWidgetArea edge = Qt::NoDockWidgetArea;  // NoDockWidgetArea: the centre
    bool centre = false;
    QRect preview;
};

// The zone under a point of a client area: left and right fifths, top and bottom fifths between
// them, the centre; none outside.
std::optional<DockZone> DockZoneAt(QSize client, QPoint point);

struct DockDropScene {
    struct Window {
        QRect screen;
        bool inPanel = false;
        bool tabPage = false;  // a page of a floating tab window (alone or side by side): every drop joins it
    };
    std::vector<Window> windows;  // front to back
    std::array<QRect, 3> panels;  // left, bottom, right
    QSize quarter;                // of the main window's client width and height
};

struct DockDrop {
    enum class Kind { Float, Window, Panel };
    Kind kind = Kind::Float;
    int window = -1;  // index into the scene's windows
    DockZone zone;
    int panel = -1;
    QRect preview;
};

// A window under the point takes the drop by its zone; a page of a floating tab window (alone or in a
// side-by-side window) takes any single window into its tab window (the preview its whole client). A
// tab window dropped onto a page of a floating tab window is refused and floats. Else a panel within
// 10 pixels of the point; else the window floats at its outline.
DockDrop FindDockDrop(const DockDropScene& scene, QPoint point, const QRect& floatOutline, bool tabWindow);

}  // namespace zul
