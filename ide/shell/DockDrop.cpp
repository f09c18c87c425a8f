/*
 * Decides where a dragged window would land from rectangles alone. FindDockDrop asks the windows
 * first and the panels only when no window holds the point; for a window it moves the point into
 * client coordinates, lets DockZoneAt pick the zone, and moves the preview back to the screen.
 */
#include "DockDrop.h"

namespace zul {

std::optional<DockZone> DockZoneAt(QSize client, QPoint point) {
    // Integer division leaves the remainder to the right and bottom zones: a width of 103 gives
    // fifths of 20, so the right zone runs from 80 to 103. Below a width of 5 the fifth is 0 and
    // the right zone covers the whole client.
    const int w = client.width(), h = client.height(), fifthW = w / 5, fifthH = h / 5;
    // Each rectangle as left, top, right, bottom; the right and bottom edges lie outside it.
    struct Box {
        int left, top, right, bottom;
        QRect rect() const { return QRect(left, top, right - left, bottom - top); }
    };
    const struct {
        Box select;
        Qt::DockWidgetArea edge;
        Box preview;
    } zones[] = {
        {{0, 0, fifthW, h}, Qt::LeftDockWidgetArea, {0, 0, w / 2, h}},
        {{fifthW, 0, 4 * fifthW, fifthH}, Qt::TopDockWidgetArea, {0, 0, w, h / 2}},
        {{4 * fifthW, 0, w, h}, Qt::RightDockWidgetArea, {w / 2, 0, w, h}},
        {{fifthW, 4 * fifthH, 4 * fifthW, h}, Qt::BottomDockWidgetArea, {0, h / 2, w, h}},
        {{fifthW, fifthH, 4 * fifthW, 4 * fifthH}, Qt::NoDockWidgetArea, {fifthW, fifthH, 4 * fifthW, 4 * fifthH}},
    };
    // The selecting boxes don't overlap, so their order doesn't matter; a corner belongs to the
    // left or right zone, as those span the full height.
    for (const auto& zone : zones) {
        const Box& r = zone.select;
        if (point.x() >= r.left && point.x() < r.right && point.y() >= r.top && point.y() < r.bottom)
            return DockZone{zone.edge, zone.edge == Qt::NoDockWidgetArea, zone.preview.rect()};
    }
    return std::nullopt;
}

namespace {

// The rectangle a window docked into the panel would take: a quarter of the client beside the
// panel's inner edge, together with what the panel already holds.
QRect panelPreview(int tag, const QRect& panel, QSize quarter) {
    switch (tag) {
    case 0:
        return QRect(panel.topLeft(), QSize(quarter.width(), panel.height()));
    case 1:
        // Grows upwards from the panel's top: a closed panel at 600 with height 0 and a quarter of
        // 200 previews 400 to 600.
        return QRect(panel.left(), panel.top() - quarter.height(), panel.width(), quarter.height() + panel.height());
    default:
        return QRect(panel.left() - quarter.width(), panel.top(), quarter.width() + panel.width(), panel.height());
    }
}

}  // namespace

DockDrop FindDockDrop(const DockDropScene& scene, QPoint point, const QRect& floatOutline, bool tabWindow) {
    DockDrop drop;
    drop.preview = floatOutline;
    for (size_t i = 0; i < scene.windows.size(); ++i) {
        const DockDropScene::Window& window = scene.windows[i];
        // The first window holding the point settles the drop, so the list must run front to back;
        // a refusal floats at the outline and doesn't try what lies beneath.
        if (!window.screen.contains(point)) continue;
        std::optional<DockZone> zone = DockZoneAt(window.screen.size(), point - window.screen.topLeft());
        if (zone && window.tabPage) zone = DockZone{Qt::NoDockWidgetArea, true, QRect(QPoint(), window.screen.size())};
        if (!zone || (tabWindow && window.tabPage)) return drop;
        drop.kind = DockDrop::Kind::Window;
        drop.window = int(i);
        drop.zone = *zone;
        drop.preview = zone->preview.translated(window.screen.topLeft());
        return drop;
    }
    for (int tag = 0; tag < 3; ++tag) {
        const QRect& panel = scene.panels[size_t(tag)];
        // The margin gives a closed panel, which has no thickness, a strip to hit: one at x 100
        // takes 90 to 109. Where strips overlap, the lower tag wins.
        if (!panel.adjusted(-10, -10, 10, 10).contains(point)) continue;
        drop.kind = DockDrop::Kind::Panel;
        drop.panel = tag;
        drop.preview = panelPreview(tag, panel, scene.quarter);
        return drop;
    }
    return drop;
}

}  // namespace zul
