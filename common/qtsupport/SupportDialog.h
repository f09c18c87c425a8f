// The "Technical Support Information" dialog of the GUI programs.
//
// In: the product's name and version, the user's choice of an immediate response. Out: a new mail
// to the support mailbox prepared in the user's mail program (a mailto: link), the subject naming
// the product and ending in "{?}" when a response with a tracking number is asked for. When no mail
// program starts, an error box says so and names the address; the dialog stays open.
#pragma once

#include "UrlOpener.h"

#include <QDialog>
#include <QString>

class QCheckBox;

namespace zul {

class MessagePresenter;

QUrl SupportMailUrl(const QString& product, bool respond);

// Hints for writing to support, the check box `respond` and the button "Start e-mail software",
// which opens the mail and closes the dialog with OK.
class SupportDialog : public QDialog {
    Q_OBJECT

public:
    // presenter: where a failure is said (none: a message box over the dialog).
    SupportDialog(const QString& product, UrlOpener opener, QWidget* parent = nullptr,
                  MessagePresenter* presenter = nullptr);
    QCheckBox* respondBox() const { return respond_; }
    void startMail();

private:
    QString product_;
    UrlOpener opener_;
    MessagePresenter* presenter_;
    QCheckBox* respond_;
};

// Shows the dialog modally; the product is the application's name and version.
void ShowSupportDialog(QWidget* parent = nullptr, UrlOpener opener = OpenUrlWithDesktop,
                       MessagePresenter* presenter = nullptr);

}  // namespace zul
