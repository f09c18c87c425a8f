#include "CodeWindow.h"
#include "EnterNumber.h"
#include "FakePresenter.h"
#include "FileDialogs.h"
#include "ModalWindows.h"
#include "NumericEdit.h"
#include "QtMessagePresenter.h"
#include "SupportDialog.h"
#include "TempFolder.h"
#include "WidgetGrabs.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace zul;
using zul::testing::OnNextModal;

TEST(NumericEdit, TypedKeysFollowTheRulesOnTheRealField) {
    QWidget window;
    auto* field = new NumericEdit(&window);
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(field->text(), QStringLiteral("0.00"));  // the test runs in the C locale
    EXPECT_EQ(field->width(), 73);
    EXPECT_TRUE(field->alignment() & Qt::AlignRight);

    field->setFocus();
    field->setCursorPosition(0);
    QTest::keyClicks(field, QStringLiteral("53"));
    EXPECT_EQ(field->text(), QStringLiteral("53.00"));
    QTest::keyClick(field, Qt::Key_Minus);
    EXPECT_EQ(field->text(), QStringLiteral("-53.00"));
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->text(), QStringLiteral("-53.00"));  // the last decimal became 0 again
    QTest::keyClick(field, Qt::Key_Home);
    QTest::keyClick(field, Qt::Key_Right);
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(field->text(), QStringLiteral("-3.00"));

    QApplication::clipboard()->setText(QStringLiteral("12ab3"));
    field->selectAll();
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("123.00"));
    EXPECT_DOUBLE_EQ(field->value(), 123.0);

    // Leaving the field with a value outside its range raises invalidEntry and keeps the text.
    QSignalSpy invalid(field, &NumericEdit::invalidEntry);
    field->setRange(1, 10);
    other->setFocus();
    EXPECT_EQ(invalid.count(), 1);
    EXPECT_EQ(field->text(), QStringLiteral("123.00"));
    field->setDecimals(12);
    EXPECT_EQ(field->decimals(), 9);
}

TEST(EnterNumber, ReturnsTheTypedNumberRounded) {
    OnNextModal([](QWidget* modal) {
        auto* dialog = qobject_cast<EnterNumberDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Enter Number"));
        EXPECT_EQ(dialog->numberField()->text(), QStringLiteral("0"));
        dialog->numberField()->setFocus();
        QTest::keyClicks(dialog->numberField(), QStringLiteral("42"));
        dialog->reject();  // closed without OK: the number shown counts all the same
    });
    EXPECT_EQ(EnterNumber(QStringLiteral("Address:")), 42);
}

TEST(QtMessagePresenter, ShowsTheButtonSetAndMapsTheAnswer) {
    QtMessagePresenter presenter;
    struct Case {
        uint8_t buttons;
        QMessageBox::StandardButton press;
        uint8_t answer;
        int buttonCount;
    };
    const Case cases[] = {
        {12, QMessageBox::Yes, 3, 2},   {12, QMessageBox::No, 2, 2},     {8, QMessageBox::Ok, 0, 1},
        {3, QMessageBox::Cancel, 1, 2}, {14, QMessageBox::Cancel, 1, 3},
    };
    for (const auto& c : cases) {
        OnNextModal([c](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Caption"));
            EXPECT_EQ(box->text(), QStringLiteral("Text"));
            EXPECT_EQ(int(box->buttons().size()), c.buttonCount);
            ASSERT_NE(box->button(c.press), nullptr);
            box->button(c.press)->click();
        });
        EXPECT_EQ(XMessageBox(presenter, "Text", "Caption", c.buttons), c.answer) << int(c.buttons);
    }
}

// A question can name its default button, the one Return presses; without one the toolkit's own
// stays, and a named answer that is not among the buttons changes nothing.
TEST(QtMessagePresenter, ReturnPressesTheNamedDefaultButton) {
    QtMessagePresenter presenter;
    struct Case {
        ButtonSet buttons;
        MessageAnswer named, answer;
    };
    const Case cases[] = {
        {ButtonSet::YesNo, MessageAnswer::No, MessageAnswer::No},
        {ButtonSet::YesNo, MessageAnswer::Yes, MessageAnswer::Yes},
        {ButtonSet::YesNoCancel, MessageAnswer::Cancel, MessageAnswer::Cancel},
        {ButtonSet::OkCancel, MessageAnswer::Cancel, MessageAnswer::Cancel},
        {ButtonSet::YesNo, MessageAnswer::Other, MessageAnswer::Yes},
        {ButtonSet::YesNo, MessageAnswer::Ok, MessageAnswer::Yes},
    };
    for (const auto& c : cases) {
        OnNextModal([](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            QTest::keyClick(box, Qt::Key_Return);
        });
        EXPECT_EQ(presenter.showWithDefault("Text", "Caption", MessageKind::Confirmation, c.buttons, c.named), c.answer)
            << int(c.buttons) << " " << int(c.named);
    }
}

// Escape and the window's close button: a Yes/No box has no button that leaves things as they are, so
// they answer neither Yes nor No ("anything else", 4) and a "Save changes?" is called off, not answered
// No. A box with Cancel or a single button keeps that button's answer.
TEST(QtMessagePresenter, EscapeOrClosingAYesNoBoxIsNoAnswer) {
    QtMessagePresenter presenter;
    struct Case {
        uint8_t buttons;
        bool escape;  // else the window is closed
        uint8_t answer;
    };
    const Case cases[] = {
        {12, true, 4}, {12, false, 4}, {14, true, 1}, {14, false, 1},
        {3, true, 1},  {3, false, 1},  {8, true, 0},  {8, false, 0},
    };
    for (const auto& c : cases) {
        OnNextModal([c](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            if (c.escape) {
                zul::testing::SaveGrab(*box, QStringLiteral("message-box-%1").arg(int(c.buttons)));
                QTest::keyClick(box, Qt::Key_Escape);
            } else {
                box->close();
            }
            // A box that ignored the key or the close would still be up: answer it so the test ends.
            if (box->isVisible() && !box->buttons().isEmpty()) box->buttons().first()->click();
        });
        EXPECT_EQ(XMessageBox(presenter, "Save changes to /w/e.c", "Confirm", c.buttons), c.answer)
            << int(c.buttons) << (c.escape ? " Escape" : " closed");
    }
}

// The wizard's View Code window: the text read-only in the desktop's text-box colours, closed with
// its Close button.
TEST(CodeWindow, ShowsTheTextInTheDesktopColours) {
    bool shown = false;
    zul::testing::OnNextModal([&](QWidget* modal) {
        shown = true;
        EXPECT_EQ(modal->windowTitle(), "Code");
        auto* memo = modal->findChild<QPlainTextEdit*>("memo");
        ASSERT_NE(memo, nullptr);
        EXPECT_TRUE(memo->isReadOnly());
        EXPECT_EQ(memo->toPlainText(), "\nInserted into .c file in main():\n\n   setup_adc(ADC_OFF);\n");
        EXPECT_EQ(memo->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
        const QImage grab = zul::testing::SaveGrab(*modal, "code-window");
        EXPECT_EQ(grab.pixelColor(memo->geometry().center()), QApplication::palette().color(QPalette::Base));
        auto* buttons = modal->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Close), Qt::LeftButton);
    });
    zul::ShowCodeWindow("\r\nInserted into .c file in main():\r\n\r\n   setup_adc(ADC_OFF);\r\n");
    EXPECT_TRUE(shown);
}

TEST(SupportDialog, StartsAMailToSupportAndClosesWithOk) {
    QUrl opened;
    SupportDialog dialog(QStringLiteral("ZUL C 3.190"), [&](const QUrl& url) {
        opened = url;
        return true;
    });
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Technical Support Information"));
    dialog.respondBox()->setChecked(true);
    dialog.startMail();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(opened.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(QUrlQuery(opened).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QStringLiteral("ZUL C 3.190 {?}"));
    EXPECT_EQ(QUrlQuery(SupportMailUrl(QStringLiteral("ZUL C"), false)).queryItemValue(QStringLiteral("subject")),
              QStringLiteral("ZUL C"));
}

// Without a mail program the button says so, with the address to write to, and the dialog stays open.
TEST(SupportDialog, NoMailProgramIsSaidInABox) {
    zul::testing::FakePresenter presenter;
    int tries = 0;
    SupportDialog dialog(
        QStringLiteral("ZUL C 3.190"),
        [&](const QUrl&) {
            ++tries;
            return false;
        },
        nullptr, &presenter);
    dialog.show();
    dialog.startMail();
    EXPECT_EQ(tries, 1);
    ASSERT_EQ(presenter.messages.size(), 1u);
    EXPECT_EQ(presenter.messages[0],
              "Error: No e-mail program could be started for a message to support@example.com. Install one (the "
              "desktop opens mailto: links with it), or write to support@example.com yourself.");
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.isVisible());
}

// A name typed without an extension in the save dialog gets the extension of the filter entry.
TEST(QtFileDialogs, SaveGivesTheFilterEntrysExtension) {
    EXPECT_EQ(DefaultSaveSuffix("Source files|*.c;*.h", 1), "c");
    EXPECT_EQ(DefaultSaveSuffix("Intel HEX files|*.hex", 1), "hex");
    EXPECT_EQ(DefaultSaveSuffix("C Source Files|*.c|Project files|*.pjt|All files|*.*", 2), "pjt");
    EXPECT_EQ(DefaultSaveSuffix("All files|*.*", 1), "c");
    EXPECT_EQ(DefaultSaveSuffix("", 1), "c");

    zul::testing::TempFolder folder;
    QtFileDialogs dialogs;
    dialogs.setNextTitle("Save from Target");
    OnNextModal([](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Save from Target");
        dialog->selectFile("back");
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const auto chosen = dialogs.askSaveFile("Intel HEX files|*.hex", 1, folder.path(), "");
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, folder / "back.hex");
}
