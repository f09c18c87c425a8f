// The Fuse Review and Interrupt Review dialogs as real windows offscreen: the project's part is
// preselected, the memo holds the part's lines, another part refills it, and a missing description
// file is reported without a dialog. Grabs are saved for a person to look at.
#include "KeywordReviewDialog.h"

#include "FakePresenter.h"
#include "TempFolder.h"
#include "WidgetGrabs.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace zul {
namespace {

const std::string kStage = std::string(ZUL_STAGE_DIR) + "/";

KeywordDescriptions descriptionsOf(const char* file) {
    KeywordDescriptions descriptions;
    EXPECT_TRUE(descriptions.load(kStage + "mivc/" + file, nullptr));
    return descriptions;
}

QString memoOf(const std::vector<std::string>& lines) {
    QStringList text;
    for (const std::string& line : lines) text << QString::fromStdString(line);
    return text.join(QLatin1Char('\n'));
}

TEST(KeywordReviewDialogs, ShowTheProjectsPartAndFollowTheChoice) {
    DeviceDatabase database(kStage + "utils/devices.dat");
    DEVICE_RECORD pic18, pic12;
    ASSERT_TRUE(database.FindDeviceRecord("PIC18F452", pic18));
    ASSERT_TRUE(database.FindDeviceRecord("PIC12F509", pic12));

    KeywordReviewDialog fuses(KeywordReview::Fuses, kStage + "utils/devices.dat", descriptionsOf("fuses.txt"), 0x452F,
                              false);
    fuses.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fuses));
    EXPECT_EQ(fuses.windowTitle(), "Fuse Review");
    EXPECT_EQ(fuses.target()->currentText(), "PIC18F452");
    EXPECT_EQ(fuses.memo()->toPlainText(), memoOf(FuseReviewLines(pic18, database, descriptionsOf("fuses.txt"))));
    EXPECT_TRUE(fuses.memo()->toPlainText().contains("PROTECT\tCode protected from reads"));
    EXPECT_TRUE(fuses.memo()->isReadOnly());
    // The longest line shows whole: no scrolling sideways.
    EXPECT_FALSE(fuses.memo()->horizontalScrollBar()->isVisible());
    testing::SaveGrab(fuses, "fuse-review-18F452");
    // The fuse list keeps file order; a 12-bit part lists its keywords too.
    fuses.target()->setCurrentIndex(fuses.target()->findText("PIC12F509"));
    EXPECT_FALSE(fuses.memo()->toPlainText().isEmpty());
    EXPECT_EQ(fuses.memo()->toPlainText(), memoOf(FuseReviewLines(pic12, database, descriptionsOf("fuses.txt"))));

    KeywordReviewDialog ints(KeywordReview::Interrupts, kStage + "utils/devices.dat", descriptionsOf("ints.txt"),
                             0x452F, false);
    ints.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ints));
    EXPECT_EQ(ints.windowTitle(), "Interrupt Review");
    EXPECT_EQ(ints.target()->currentText(), "PIC18F452");
    EXPECT_TRUE(ints.memo()->toPlainText().startsWith("RTCC\t\tTimer 0 (RTCC) overflow\nTIMER0\t\tTimer 0 overflow\n"))
        << ints.memo()->toPlainText().toStdString();
    testing::SaveGrab(ints, "interrupt-review-18F452");
    QStringList names;
    for (int i = 0; i < ints.target()->count(); ++i) names << ints.target()->itemText(i);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << "the interrupt review sorts its parts";
    // A 12-bit part lists nothing, also right after a PIC18 part.
    ints.target()->setCurrentIndex(ints.target()->findText("PIC12F509"));
    EXPECT_EQ(ints.memo()->toPlainText(), "");
}

TEST(KeywordReviewDialogs, AMissingDescriptionFileIsReported) {
    testing::TempFolder folder;
    testing::FakePresenter presenter;
    KeywordReviewEnvironment environment{&presenter, kStage + "utils/devices.dat", folder.path() + "/", false};
    ShowKeywordReview(nullptr, KeywordReview::Interrupts, environment, "");  // returns without a dialog
    ASSERT_EQ(presenter.messages.size(), 1u);
    EXPECT_NE(presenter.messages[0].find("ints.txt"), std::string::npos);
}

}  // namespace
}  // namespace zul
