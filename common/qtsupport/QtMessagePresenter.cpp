/*
 * Turns the program's message kinds, button sets and answers into their QMessageBox counterparts,
 * runs the box modally and turns the chosen button back into an answer. show() is
 * showWithDefault() with no default named, so both take the same path. The local MessageBox class
 * adds a flag to Qt's box for a Yes/No question left without an answer, and that flag is read
 * before the result of exec(). Texts cross between std::string and QString as UTF-8. The parent
 * window is shared by the boxes and askText() and is not owned.
 */
#include "QtMessagePresenter.h"

#include <QCloseEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>

namespace zul {

namespace {

QMessageBox::StandardButtons buttonsOf(ButtonSet set) {
    switch (set) {
    case ButtonSet::Ok:
        return QMessageBox::Ok;
    case ButtonSet::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case ButtonSet::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case ButtonSet::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case ButtonSet::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    }
    // Reached only by a value outside the enumeration; the box then still has a button to close it
    // with.
    return QMessageBox::Ok;
}

QMessageBox::Icon iconOf(MessageKind kind) {
    switch (kind) {
    case MessageKind::Plain:
        return QMessageBox::NoIcon;
    case MessageKind::Information:
        return QMessageBox::Information;
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton buttonOf(MessageAnswer answer) {
    switch (answer) {
    case MessageAnswer::Ok:
        return QMessageBox::Ok;
    case MessageAnswer::Cancel:
        return QMessageBox::Cancel;
    case MessageAnswer::No:
        return QMessageBox::No;
    case MessageAnswer::Yes:
        return QMessageBox::Yes;
    case MessageAnswer::Retry:
        return QMessageBox::Retry;
    case MessageAnswer::Other:
        break;
    }
    // Other has no button of its own; showWithDefault() reads NoButton as no default named.
    return QMessageBox::NoButton;
}

// A message box that Escape and the window's close button leave without an answer when none of its
// buttons means "leave it" (Yes/No): Qt would take No for them, and a "Save changes?" answered No
// throws the changes away. A box with Cancel (or a single button) keeps Qt's rule.
class MessageBox : public QMessageBox {
public:
    // The comparison is with the exact set, so Yes, No and Cancel together do not match.
    MessageBox(Icon icon, const QString& caption, const QString& text, StandardButtons buttons, QWidget* parent)
        : QMessageBox(icon, caption, text, buttons, parent), leaveUnanswered_(buttons == (Yes | No)) {}
    bool unanswered() const { return unanswered_; }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // matches() asks for the platform's cancel keys, Escape among them. reject() ends exec()
        // without a button being clicked.
        if (leaveUnanswered_ && event->matches(QKeySequence::Cancel)) {
            unanswered_ = true;
            reject();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        if (!leaveUnanswered_) {
            QMessageBox::closeEvent(event);
            return;
        }
        unanswered_ = true;
        // QMessageBox::closeEvent() is passed over because it would settle on a button itself.
        // QDialog's version rejects the visible dialog, which ends exec().
        QDialog::closeEvent(event);
    }

private:
    bool leaveUnanswered_;
    bool unanswered_ = false;
};

}  // namespace

MessageAnswer QtMessagePresenter::show(const std::string& text, const std::string& caption, MessageKind kind,
                                       ButtonSet buttons) {
    return showWithDefault(text, caption, kind, buttons, MessageAnswer::Other);
}

// MessageAnswer::Other, or an answer that is not one of the buttons, leaves the toolkit's own default.
MessageAnswer QtMessagePresenter::showWithDefault(const std::string& text, const std::string& caption, MessageKind kind,
                                                  ButtonSet buttons, MessageAnswer defaultAnswer) {
    MessageBox box(iconOf(kind), QString::fromStdString(caption), QString::fromStdString(text), buttonsOf(buttons),
                   parent_);
    // Cancel named for OkCancel passes this test; Ok named for YesNo fails it, and
    // setDefaultButton() is not called.
    if (const QMessageBox::StandardButton d = buttonOf(defaultAnswer);
        d != QMessageBox::NoButton && buttonsOf(buttons).testFlag(d))
        box.setDefaultButton(d);
    const int chosen = box.exec();
    if (box.unanswered()) return MessageAnswer::Other;
    switch (chosen) {
    case QMessageBox::Ok:
        return MessageAnswer::Ok;
    case QMessageBox::Cancel:
        return MessageAnswer::Cancel;
    case QMessageBox::No:
        return MessageAnswer::No;
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::Retry:
        return MessageAnswer::Retry;
    default:
        return MessageAnswer::Other;
    }
}

std::optional<std::string> QtMessagePresenter::askText(const std::string& caption, const std::string& prompt) {
    bool ok = false;
    const QString text = QInputDialog::getText(parent_, QString::fromStdString(caption), QString::fromStdString(prompt),
                                               QLineEdit::Normal, QString(), &ok);
    // An accepted empty line returns an empty string, a cancelled dialog returns nothing. The text
    // alone could not tell the two apart, so ok decides.
    if (!ok) return std::nullopt;
    return text.toStdString();
}

}  // namespace zul
