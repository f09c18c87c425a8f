/*
 * Works out the preview's geometry as plain arithmetic: a zoom choice becomes a scale, the scale
 * gives the page panel's size in screen pixels, and that gives the container's size and the
 * panels' places. LayOutPreview does this in one pass from its input, with the fixed zooms taken
 * from a table indexed like the zoom list.
 */
#include "PreviewLayout.h"

#include <QLocale>

#include <cmath>

namespace zul {

namespace {

constexpr const char* kZoomEntries[kZoomEntryCount] = {"Fit To Page", "Fit To Width", "Custom", "25%",  "50%",  "75%",
                                                       "100%",        "125%",         "150%",   "200%", "300%", "400%"};
// Runs parallel to kZoomEntries, so the two change together. The first three entries are not read,
// as those zooms are computed or come from the input.
constexpr double kZoomFactors[kZoomEntryCount] = {0, 0, 0, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};

}  // namespace

const char* ZoomEntryText(int index) { return index >= 0 && index < kZoomEntryCount ? kZoomEntries[index] : ""; }

QString ZoomText(double zoom) { return QLocale().toString(zoom * 100, 'f', 0) + QLatin1Char('%'); }

PreviewLayout LayOutPreview(const PreviewLayoutInput& input) {
    PreviewLayout out;
    const PageMetrics& m = input.metrics;
    out.zoomIndex = input.zoomIndex < 0 ? kZoomFitPage : input.zoomIndex;
    out.fitPageDown = out.zoomIndex == kZoomFitPage;
    out.fitWidthDown = out.zoomIndex == kZoomFitWidth;
    const double dpi = input.screenDpi;
    // The 20 pixels are a margin of 10 on both sides: a client height of 1076 at 96 dpi with an 11
    // inch page gives 1056 / 96 / 11 = 1.0.
    if (out.zoomIndex == kZoomFitPage)
        out.zoom = (input.client.height() - 20) / dpi / (double(m.pageHeight) / m.dpiY);
    else if (out.zoomIndex == kZoomFitWidth)
        out.zoom = (input.client.width() - 20) / dpi / (double(m.pageWidth) / m.dpiX);
    else if (out.zoomIndex == kZoomCustom)
        out.zoom = input.zoom;
    else if (out.zoomIndex < kZoomEntryCount)
        out.zoom = kZoomFactors[out.zoomIndex];
    else
        out.zoom = 1.0;
    out.twoPages = input.twoPages && out.zoomIndex == kZoomFitPage;

    out.panel = QSize(int(std::trunc(dpi * out.zoom * m.pageWidth / m.dpiX)),
                      int(std::trunc(dpi * out.zoom * m.pageHeight / m.dpiY)));
    const int totalWidth = out.panel.width() + 20 + (out.twoPages ? out.panel.width() + 20 : 0);
    const int height =
        out.panel.height() + 20 < input.client.height() ? input.client.height() - 1 : out.panel.height() + 20;
    const int width = totalWidth < input.client.width() ? input.client.width() - 1 : totalWidth;
    out.container = QSize(width, height);
    const int top = out.panel.height() + 20 < height ? height / 2 - out.panel.height() / 2 : 10;
    // Centres the pages when there is room: one panel of 816 pixels in a client 1000 wide gives
    // 999 / 2 - 816 / 2 = 91 in whole pixels.
    const int left = totalWidth < width ? width / 2 - (totalWidth - 20) / 2 : 10;
    out.firstPanel = QPoint(left, top);
    out.secondPanel = QPoint(left + out.panel.width() + 20, top);
    out.zoomText = ZoomText(out.zoom);
    return out;
}

}  // namespace zul
