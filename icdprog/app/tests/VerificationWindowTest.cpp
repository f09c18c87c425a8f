// The verification window with the reports the driver gives: pages, the 199-row rule and the fuse
// names drawn red where they differ.
// The driver interface first: Qt defines "slots".
#include "WindowFixture.h"
#include "VerificationWindow.h"

#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

using namespace zul;

TEST(VerificationWindow, PagesRowsAndRedFuseNames) {
    std::string report;
    for (int i = 0; i < 250; ++i) report += "0x" + std::to_string(1000 + i) + "\t3FFF\t0123\n";
    report += "\n0x2100\tFF\t01\n\n"
              "Config1\t3F\t3A\nConfig2\tFF\tFF\nHS\tWDT\tNOLVP\nHS\tNOWDT\tNOLVP\n";
    VerificationWindow window;
    window.Fill(ParseVerificationReport(report));
    EXPECT_EQ(window.ProgramList()->topLevelItemCount(), 200);
    EXPECT_EQ(window.ProgramList()->topLevelItem(199)->text(0), "****");
    EXPECT_EQ(window.ProgramList()->topLevelItem(199)->text(3), "Additional verification errors not shown");
    EXPECT_EQ(window.DataList()->topLevelItemCount(), 1);
    EXPECT_EQ(window.Pages()->currentIndex(), 0);
    EXPECT_TRUE(window.Pages()->isTabVisible(1));
    EXPECT_EQ(window.FuseList()->topLevelItemCount(), 3);
    EXPECT_EQ(window.FuseList()->topLevelItem(1)->foreground(0).color(), QColor(Qt::red));  // WDT vs NOWDT
    EXPECT_EQ(window.FuseList()->topLevelItem(0)->foreground(0).color(), QApplication::palette().color(QPalette::Text));
    EXPECT_EQ(window.ActualMemo()->toPlainText(), "3F FF ");
    EXPECT_EQ(window.ExpectedMemo()->toPlainText(), "3A FF ");

    // Only a configuration section: that page alone, shown first.
    window.Fill(ParseVerificationReport("\n\nConfig1\t3F\t3A\nConfig2\tFF\tFF\nHS\tWDT\nHS\tNOWDT\n"));
    EXPECT_FALSE(window.Pages()->isTabVisible(0));
    EXPECT_FALSE(window.Pages()->isTabVisible(1));
    EXPECT_EQ(window.Pages()->currentIndex(), 2);
    window.show();
    zul::testing::Shot(window, "verification-window");
    // Shown modally, closed with Ok.
    QTimer::singleShot(0, &window, [&] { window.accept(); });
    window.ShowResults(ParseVerificationReport(report));
    EXPECT_EQ(window.result(), QDialog::Accepted);
}
