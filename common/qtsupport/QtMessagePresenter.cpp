#include "QtMessagePresenter.h"

#include <QInputDialog>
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
    return QMessageBox::NoButton;
}

}  // namespace

MessageAnswer QtMessagePresenter::show(const std::string& text, const std::string& caption, MessageKind kind,
                                       ButtonSet buttons) {
    return showWithDefault(text, caption, kind, buttons, MessageAnswer::Other);
}

// MessageAnswer::Other, or an answer that is not one of the buttons, leaves the toolkit's own default.
MessageAnswer QtMessagePresenter::showWithDefault(const std::string& text, const std::string& caption, MessageKind kind,
                                                  ButtonSet buttons, MessageAnswer defaultAnswer) {
    QMessageBox box(iconOf(kind), QString::fromStdString(caption), QString::fromStdString(text), buttonsOf(buttons),
                    parent_);
    if (const QMessageBox::StandardButton d = buttonOf(defaultAnswer);
        d != QMessageBox::NoButton && buttonsOf(buttons).testFlag(d))
        box.setDefaultButton(d);
    switch (box.exec()) {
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
    if (!ok) return std::nullopt;
    return text.toStdString();
}

}  // namespace zul
