// Where the preview window puts its page panels for a zoom choice, worked out without widgets.
//
// In: the zoom list's index (-1 for none), the zoom of the last layout (for "Custom"), whether two
// pages are shown, the scroll area's client size, the screen's pixels per inch and the page metrics.
// Out: the zoom (1.0 = 100%), which fit button is down, whether two pages stay on, the size of a page
// panel, the size of the container inside the scroll area, the panels' places and the zoom text.
#pragma once

#include "PrintLayout.h"

#include <QPoint>
#include <QSize>
#include <QString>

namespace zul {

// The zoom list of the preview window.
constexpr int kZoomFitPage = 0;
constexpr int kZoomFitWidth = 1;
constexpr int kZoomCustom = 2;
constexpr int kZoomEntryCount = 12;
const char* ZoomEntryText(int index);

struct PreviewLayoutInput {
    int zoomIndex = kZoomFitPage;
    double zoom = 1.0;
    bool twoPages = false;
    QSize client;
    int screenDpi = 96;
    PageMetrics metrics;
};

struct PreviewLayout {
    int zoomIndex = kZoomFitPage;
    double zoom = 1.0;
    bool fitPageDown = false;
    bool fitWidthDown = false;
    bool twoPages = false;
    QSize panel;
    QSize container;
    QPoint firstPanel;
    QPoint secondPanel;
    QString zoomText;
};

PreviewLayout LayOutPreview(const PreviewLayoutInput& input);

// The zoom text: the zoom in percent, grouped digits, no decimals, and "%".
QString ZoomText(double zoom);

}  // namespace zul
