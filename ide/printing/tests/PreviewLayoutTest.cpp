// The preview window's layout arithmetic for the zoom choices and the one- and two-page views.
#include "PreviewLayout.h"

#include <gtest/gtest.h>

namespace zul {
namespace {

// A letter sheet at 300 dpi shown on a 96 dpi screen in a 1000 x 800 scroll area.
PreviewLayoutInput Input(int zoomIndex, bool twoPages = false, double zoom = 1.0) {
    PreviewLayoutInput input;
    input.zoomIndex = zoomIndex;
    input.zoom = zoom;
    input.twoPages = twoPages;
    input.client = QSize(1000, 800);
    input.screenDpi = 96;
    input.metrics = {300, 300, 2550, 3300, 0, 0};
    return input;
}

TEST(PreviewLayout, ZoomEntriesGiveTheirPanelSizes) {
    struct Case {
        int index;
        int width, height;
        const char* text;
    };
    for (const Case c : {Case{3, 204, 264, "25%"}, Case{6, 816, 1056, "100%"}, Case{7, 1020, 1320, "125%"},
                         Case{9, 1632, 2112, "200%"}, Case{11, 3264, 4224, "400%"}}) {
        const PreviewLayout layout = LayOutPreview(Input(c.index));
        EXPECT_EQ(layout.panel, QSize(c.width, c.height)) << c.text;
        EXPECT_EQ(layout.zoomText, QLatin1String(c.text));
        EXPECT_FALSE(layout.fitPageDown || layout.fitWidthDown);
    }
}

TEST(PreviewLayout, FitPageAndFitWidthFillTheClientLessTwentyPixels) {
    const PreviewLayout page = LayOutPreview(Input(kZoomFitPage));
    EXPECT_TRUE(page.fitPageDown);
    EXPECT_EQ(page.panel.height(), 780);
    // Narrower than the client: its width less one, centred; exactly as high as the client less 20:
    // the panel's height and 20, at the top.
    EXPECT_EQ(page.container, QSize(999, 800));
    EXPECT_EQ(page.firstPanel, QPoint(999 / 2 - page.panel.width() / 2, 10));
    const PreviewLayout width = LayOutPreview(Input(kZoomFitWidth));
    EXPECT_TRUE(width.fitWidthDown);
    EXPECT_EQ(width.panel.width(), 980);
    EXPECT_EQ(width.container.height(), width.panel.height() + 20);
    EXPECT_EQ(width.firstPanel.y(), 10);
    EXPECT_EQ(LayOutPreview(Input(-1)).zoomIndex, kZoomFitPage);
}

TEST(PreviewLayout, TwoPagesSitSideBySideOnlyWhenFittingThePage) {
    PreviewLayoutInput wide = Input(kZoomFitPage, true);
    wide.client = QSize(1600, 800);
    const PreviewLayout two = LayOutPreview(wide);
    EXPECT_TRUE(two.twoPages);
    EXPECT_EQ(two.secondPanel, two.firstPanel + QPoint(two.panel.width() + 20, 0));
    EXPECT_EQ(two.firstPanel.x(), 1599 / 2 - (2 * two.panel.width() + 20) / 2);
    EXPECT_EQ(LayOutPreview(Input(kZoomFitPage, true)).firstPanel.x(), 10);  // wider than the client
    EXPECT_FALSE(LayOutPreview(Input(6, true)).twoPages);
}

TEST(PreviewLayout, CustomKeepsTheZoomOfTheClicks) {
    const PreviewLayout custom = LayOutPreview(Input(kZoomCustom, false, 1.5 * 1.5));
    EXPECT_EQ(custom.panel.width(), int(96 * 2.25 * 8.5));
    EXPECT_EQ(custom.zoomText, QStringLiteral("225%"));
    EXPECT_EQ(custom.firstPanel, QPoint(10, 10));  // larger than the client
}

}  // namespace
}  // namespace zul
