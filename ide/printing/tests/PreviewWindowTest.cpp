// The print preview window on the offscreen platform: navigation, zoom, grid and two-page view,
// with grabs saved for a person to look at.
#include "PreviewPrinter.h"
#include "PreviewWindow.h"
#include "PrintTarget.h"
#include "WidgetGrabs.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zul {
namespace {

// Records pages on the screen's sheet, each with a big page number and a frame.
void Record(PreviewPrinter& printer, int pages) {
    // Pages start between BeginDoc and EndDoc: BeginDoc opens the first, so NewPage is called from
    // the second on.
    printer.BeginDoc();
    for (int page = 1; page <= pages; ++page) {
        if (page > 1) printer.NewPage();
        QPainter& canvas = printer.Canvas();
        const PageMetrics& m = printer.metrics();
        canvas.setPen(QPen(Qt::black, 4));
        // The frame lies one inch inside each edge of the sheet, so every recorded page has ink
        // for the grabs to show.
        canvas.drawRect(m.dpiX, m.dpiY, m.pageWidth - 2 * m.dpiX, m.pageHeight - 2 * m.dpiY);
        QFont font = canvas.font();
        // A pixel size equal to the vertical resolution makes the number one inch high at whatever
        // resolution the sheet has.
        font.setPixelSize(m.dpiY);
        canvas.setFont(font);
        canvas.drawText(QRect(0, 0, m.pageWidth, m.pageHeight), Qt::AlignCenter, QString::number(page));
    }
    printer.NewPage();  // never drawn on: dropped
    printer.EndDoc();
}

// Leaves out a border of 2 pixels, so a panel's edge does not count as ink. An image of 4 pixels
// or fewer in either direction has nothing left to look at and counts as white.
bool AllWhite(const QImage& image) {
    for (int y = 2; y < image.height() - 2; ++y)
        for (int x = 2; x < image.width() - 2; ++x)
            if (image.pixelColor(x, y) != QColor(Qt::white)) return false;
    return true;
}

// The status texts tell of three pages although two are kept: Record starts a third and leaves it
// blank, and it is dropped by the time PageCount is read.
TEST(PreviewPrinter, RecordsOnePicturePerPageAndDropsAnEmptyLastPage) {
    PreviewPrinter printer;
    std::vector<QString> statuses;
    printer.onStatus = [&](const QString& message, int, StatusType) { statuses.push_back(message); };
    Record(printer, 2);
    EXPECT_EQ(printer.PageCount(), 2);
    // Without a print target the printer records on the screen's sheet.
    EXPECT_EQ(printer.metrics(), ScreenSheetMetrics());
    EXPECT_EQ(statuses,
              (std::vector<QString>{QStringLiteral("Paginating page 1"), QStringLiteral("Paginating page 2"),
                                    QStringLiteral("Paginating page 3"), QStringLiteral("Pagination Complete")}));
}

TEST(PreviewWindow, OnePageDisablesNavigation) {
    PreviewPrinter printer;
    Record(printer, 1);
    PreviewWindow window(printer);
    // It opens maximized, and where nobody maximizes it, it still takes the screen's available area.
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
    // Read before show(), so this is the geometry the constructor gave the window and not one set
    // by the platform.
    EXPECT_EQ(window.geometry(), window.screen()->availableGeometry());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(window.nextPageBut()->isEnabled());
    EXPECT_FALSE(window.prevPageBut()->isEnabled());
    EXPECT_FALSE(window.firstPageSpeed()->isEnabled());
    EXPECT_FALSE(window.lastPageSpeed()->isEnabled());
    EXPECT_FALSE(window.pageNumSpeed()->isEnabled());
    EXPECT_EQ(window.curPageLabel()->text(), QStringLiteral("Page 1 of 1"));
    testing::SaveGrab(window, QStringLiteral("preview-one-page"));
}

TEST(PreviewWindow, GoToPageMovesToTheChosenPageAndCancelKeepsTheCurrentOne) {
    PreviewPrinter printer;
    Record(printer, 5);
    PreviewWindow window(printer);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(window.pageNumSpeed()->isEnabled());
    // Moves to page 2 first, so the jump to page 4 starts neither from the first page nor from the
    // last.
    window.NextPage();
    // Answers the go-to-page dialog once it is shown: `value` typed, then OK or Cancel.
    const auto answer = [](int value, bool ok, const char* grab) {
        // The click that opens the dialog does not return until the dialog closes. The answer is
        // therefore queued beforehand and runs in the dialog's own event loop.
        QTimer::singleShot(0, [=] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Go to Page Number"));
            auto* pageNum = dialog->findChild<QSpinBox*>(QStringLiteral("PageNum"));
            ASSERT_TRUE(pageNum);
            EXPECT_EQ(pageNum->minimum(), 1);
            EXPECT_EQ(pageNum->maximum(), 5);
            // QSpinBox keeps a value within its limits: 9 becomes 5 here, which is how the last
            // case below ends on the last page.
            pageNum->setValue(value);
            if (grab) testing::SaveGrab(*dialog, QLatin1String(grab));
            if (ok)
                dialog->accept();
            else
                dialog->reject();
        });
    };
    answer(4, true, "preview-go-to-page");
    window.pageNumSpeed()->click();
    EXPECT_EQ(window.curPageLabel()->text(), QStringLiteral("Page 4 of 5"));
    EXPECT_TRUE(window.nextPageBut()->isEnabled());
    EXPECT_TRUE(window.prevPageBut()->isEnabled());
    // Types 1 and cancels; the label must stay on page 4, so the typed number has no effect
    // without OK.
    answer(1, false, nullptr);
    window.pageNumSpeed()->click();
    EXPECT_EQ(window.curPageLabel()->text(), QStringLiteral("Page 4 of 5"));
    // A number past the last page stops at the last page.
    answer(9, true, nullptr);
    window.pageNumSpeed()->click();
    EXPECT_EQ(window.curPageLabel()->text(), QStringLiteral("Page 5 of 5"));
    EXPECT_FALSE(window.nextPageBut()->isEnabled());
    EXPECT_FALSE(window.lastPageSpeed()->isEnabled());
    testing::SaveGrab(window, QStringLiteral("preview-after-go-to-page"));
}

TEST(PreviewWindow, ZoomEntriesGivePanelSizesAndClicksZoomByOneAndAHalf) {
    PreviewPrinter printer;
    Record(printer, 3);
    PreviewWindow window(printer);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const PageMetrics& m = printer.metrics();
    const int dpi = window.logicalDpiY();
    // The expected size is worked out from the window's own resolution, so the test does not
    // depend on 96 dpi. At 96 dpi a Letter sheet at 0.25 is 96 * 0.25 * 8.5 = 204 pixels wide and
    // 264 high.
    for (const auto& [index, zoom] : {std::pair{3, 0.25}, std::pair{6, 1.0}, std::pair{9, 2.0}}) {
        window.SelectZoom(index);
        EXPECT_EQ(window.pagePanel(1)->size(),
                  QSize(int(dpi * zoom * m.pageWidth / m.dpiX), int(dpi * zoom * m.pageHeight / m.dpiY)));
    }
    window.SelectZoom(6);
    EXPECT_EQ(window.zoomLabel()->text(), QStringLiteral("100%"));
    window.gridBut()->click();
    testing::SaveGrab(window, QStringLiteral("preview-100-grid"));
    // The click goes to the widget inside the panel, which covers the page. The left button takes
    // the zoom from 1.0 to 1.5 and moves the zoom box to its Custom entry.
    QTest::mouseClick(window.pagePanel(1)->findChild<QWidget*>(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_DOUBLE_EQ(window.zoom(), 1.5);
    EXPECT_EQ(window.zoomBox()->currentText(), QStringLiteral("Custom"));
    // The right button divides by the same factor, 1.5 / 1.5 = 1.0, so the two clicks cancel out.
    QTest::mouseClick(window.pagePanel(1)->findChild<QWidget*>(), Qt::RightButton, {}, QPoint(50, 50));
    EXPECT_DOUBLE_EQ(window.zoom(), 1.0);
}

TEST(PreviewWindow, TwoPageViewOnTheLastPageShowsAnEmptySecondPanel) {
    PreviewPrinter printer;
    Record(printer, 3);
    PreviewWindow window(printer);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.twoPageBut()->click();
    ASSERT_TRUE(window.pagePanel(2)->isVisible());
    // From page 1 the second panel shows page 2 and has to hold ink. Without this check, the white
    // panel further down could also come from a panel that is never painted.
    EXPECT_FALSE(AllWhite(testing::SaveGrab(*window.pagePanel(2), QStringLiteral("preview-two-pages-second"))));
    // Three pages leave page 3 without a partner: it goes to the first panel, and the second stays
    // visible but blank.
    window.lastPageSpeed()->click();
    EXPECT_EQ(window.curPageLabel()->text(), QStringLiteral("Page 3 of 3"));
    EXPECT_FALSE(window.nextPageBut()->isEnabled());
    EXPECT_TRUE(window.prevPageBut()->isEnabled());
    testing::SaveGrab(window, QStringLiteral("preview-two-pages-last"));
    EXPECT_FALSE(AllWhite(window.pagePanel(1)->grab().toImage()));
    EXPECT_TRUE(AllWhite(window.pagePanel(2)->grab().toImage()));
    // Any zoom but fit to page goes back to one page.
    window.SelectZoom(6);
    EXPECT_FALSE(window.pagePanel(2)->isVisible());
}

}  // namespace
}  // namespace zul
