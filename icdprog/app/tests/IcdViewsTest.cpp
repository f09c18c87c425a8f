// The message window, the burn-code prompt and the progress window of start-up and the download road.
#include "WindowFixture.h"
#include "IcdWindows.h"
#include "ModalWindows.h"

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>

using namespace zul;
using namespace zul::testing;

TEST(IcdViews, MessageBurnCodeAndProgress) {
    QMainWindow main;
    FakePresenter presenter;
    IcdViews views(main, presenter);
    views.ShowMessageWindow("ICD", "Connecting to ICD");
    EXPECT_TRUE(views.MessageWindow()->isVisible());
    EXPECT_EQ(views.MessageWindow()->windowTitle(), "ICD");
    Shot(*views.MessageWindow(), "message-window");
    views.HideMessageWindow();
    EXPECT_FALSE(views.MessageWindow()->isVisible());

    // A decimal number is required: a text is refused with the message, a number closes the prompt.
    views.onBurnCodeShown = [&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Download to Taget Prompt");
        EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
        auto* edit = dialog.findChild<QLineEdit*>("answer");
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), "7");
        QPushButton* ok = dialog.findChild<QPushButton*>();
        edit->setText("abc");
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_EQ(presenter.messages.back(), "Invalid number: Please enter a decimal number");
        EXPECT_TRUE(dialog.isVisible());
        edit->setText("42");
        Shot(dialog, "burn-code");
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    };
    EXPECT_EQ(views.AskBurnCode("Board number?", "7", true), std::optional<std::string>("42"));

    // The progress window as the driver's callback drives it; Cancel asks the operation to stop.
    bool cancelled = false;
    ProgressWindow progress(views);
    views.onCancel = [&] {
        cancelled = true;
        progress.RequestCancel();
    };
    const uint8_t text[] = "\x0b"
                           "Downloading";
    EXPECT_EQ(ProgressWindow::DriverProgressCallback(40, 1, text), 1);
    EXPECT_TRUE(views.ProgressDialog()->isVisible());
    EXPECT_EQ(views.ProgressDialog()->windowTitle(), "Downloading");
    EXPECT_EQ(views.ProgressDialog()->findChild<QProgressBar*>()->value(), 40);
    Shot(*views.ProgressDialog(), "progress-window");
    QTest::mouseClick(views.ProgressDialog()->findChild<QPushButton*>(), Qt::LeftButton);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(ProgressWindow::DriverProgressCallback(60, 1, text), 0);
    EXPECT_FALSE(views.ProgressDialog()->isVisible());
}

// The connection dialog that opens when the automatic connection fails says why, and that Abort ends
// the program (and that the USB unit needs +U); Abort leaves the program unconnected.
TEST_F(LogicFixture, TheConnectionDialogSaysWhyItIsUpAndWhatAbortDoes) {
    QMainWindow main;
    IcdViews views(main, install.presenter);
    Tcntdlg dialog{binding, install.presenter, state, {ini, install.folder / "utils/"}, &views, false, false};
    driver->establishOk = 0;
    std::snprintf(driver->error, sizeof driver->error, "%s",
                  "Cannot open COM1 (/dev/ttyS0): No such file or directory");
    dialog.FormCreate();
    bool shown = false;
    OnNextModal([&](QWidget* modal) {
        shown = true;
        EXPECT_EQ(modal->windowTitle(), "Start Connection");
        auto* reason = modal->findChild<QLabel*>("reason");
        auto* note = modal->findChild<QLabel*>("note");
        ASSERT_TRUE(reason && note);
        EXPECT_TRUE(reason->isVisible());
        EXPECT_EQ(reason->text(),
                  "Could not connect to the ICD: Cannot open COM1 (/dev/ttyS0): No such file or directory");
        EXPECT_TRUE(note->isVisible());
        EXPECT_TRUE(note->text().startsWith("Abort ends the program."));
        EXPECT_NE(note->text().indexOf("+U"), -1);
        Shot(*modal, "start-connection");
        QPushButton* abort = nullptr;
        for (QPushButton* button : modal->findChildren<QPushButton*>())
            if (button->text() == "Abort") abort = button;
        ASSERT_NE(abort, nullptr);
        QTest::mouseClick(abort, Qt::LeftButton);
    });
    Tconnectioninfo record;
    dialog.PrepareConnection(true, record);
    EXPECT_TRUE(shown);
    EXPECT_EQ(record.connected, 0);
}
