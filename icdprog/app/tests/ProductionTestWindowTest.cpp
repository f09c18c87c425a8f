// The production test window with the fake unit on its fixture.
#include "WindowFixture.h"
#include "ProductionTestWindow.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

using namespace zul;
using namespace zul::testing;

TEST_F(LogicFixture, ProductionTestWindow) {
    binding.SelectDriver(0);
    binding.BindDriverEntryPoints();
    driver->revision = 0x65;  // a TVKU-40, revision number 5
    ProductionTestWindow window(nullptr, binding.Dbg());
    window.show();  // shows the revision as Get does, once the window is up
    QTRY_COMPARE(window.Results()->toPlainText(), QString("Revision number read"));
    EXPECT_EQ(window.Revision()->value(), 5);
    EXPECT_EQ(window.Kind()->text(), "TVKU-40");
    EXPECT_EQ(window.Results()->toPlainText(), "Revision number read");

    QTest::mouseClick(window.Button("Test"), Qt::LeftButton);
    EXPECT_EQ(driver->productionCalls, 8);
    EXPECT_EQ(driver->productionKind, 0x60);
    EXPECT_EQ(window.Results()->toPlainText(),
              "All tests passed\nFirmware Version: ZUL 1.25\nCurrent: 42mA\nVdd: 50\nVpp: 130");
    EXPECT_TRUE(window.Button("Test")->isEnabled());
    Shot(window, "production-test");

    // A unit whose B4 does not follow RTS fails test 3: that line alone, no later test.
    driver->productionCalls = 0;
    driver->productionFailAt = 3;
    std::strcpy(driver->error, "B4 does not follow RTS");
    QTest::mouseClick(window.Button("Test"), Qt::LeftButton);
    EXPECT_EQ(driver->productionCalls, 3);
    EXPECT_EQ(window.Results()->toPlainText(), "(Test #3) B4 does not follow RTS");

    // Set keeps the kind bits: 31 on this unit writes 0x7F.
    window.Revision()->setValue(31);
    QTest::mouseClick(window.Button("Set"), Qt::LeftButton);
    EXPECT_EQ(driver->writtenRevision, 0x7F);
    EXPECT_EQ(window.Results()->toPlainText(), "Revision number set");
    driver->revision = 0xC3;
    QTest::mouseClick(window.Button("Get"), Qt::LeftButton);
    EXPECT_EQ(window.Revision()->value(), 3);
    EXPECT_EQ(window.Kind()->text(), "Unknown ICD type");
}
