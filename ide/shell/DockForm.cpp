#include "DockForm.h"

#include "DockingLib.h"

#include <QCloseEvent>

namespace zul {

DockForm::DockForm(const QString& caption, QWidget* parent) : QDockWidget(caption, parent) {
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible) DoDockShow();
    });
}

void DockForm::DoDockShow() {
    if (OnDockShow) OnDockShow(this);
}

void DockForm::CloseHandler(CloseAction& action) {
    if (dockingLib_) dockingLib_->FormClosing(this);
    action = CloseAction::Hide;
}

std::optional<DockZone> DockForm::DockZoneAt(QSize client, QPoint point) {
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
    for (const auto& zone : zones) {
        const Box& r = zone.select;
        if (point.x() >= r.left && point.x() < r.right && point.y() >= r.top && point.y() < r.bottom)
            return DockZone{zone.edge, zone.edge == Qt::NoDockWidgetArea, zone.preview.rect()};
    }
    return std::nullopt;
}

bool DockForm::HandleDockClient(QDockWidget* client, QPoint point) {
    if (StandardDocking || !client || client == this || !dockingLib_) return false;
    const std::optional<DockZone> zone = DockZoneAt(size(), point);
    if (!zone) return false;
    if (dockingLib_->panelOf(this) < 0) {
        if (zone->centre) return false;
        dockingLib_->DockSideBySide(this, client, zone->edge);
        return true;
    }
    if (zone->centre) return dockingLib_->DockInTabWindow(this, client);
    dockingLib_->DockBeside(this, client, zone->edge);
    return true;
}

bool DockForm::DenyTabDock(QDockWidget*) { return false; }

bool DockForm::RestoreCustomLayout(int, int, int, int, int, bool) { return false; }

void DockForm::closeEvent(QCloseEvent* event) {
    CloseAction action = CloseAction::Hide;
    CloseHandler(action);
    if (action == CloseAction::None) {
        event->ignore();
        return;
    }
    QDockWidget::closeEvent(event);
    if (action == CloseAction::Free) deleteLater();
}

}  // namespace zul
