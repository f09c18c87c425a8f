/*
 * Prepares a support mail as a mailto: link and hands it to an opener. ShowSupportDialog() builds
 * the product name and runs the dialog, the button calls startMail(), and that passes the link
 * from SupportMailUrl() to OpenOrSay(). The dialog keeps its own opener, so a failed start can be
 * tried again; a presenter is only pointed to and must outlive the dialog.
 */
#include "SupportDialog.h"

#include "QtMessagePresenter.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace zul {

namespace {

const char kSupportAddress[] = "support@example.com";

const char kSupportHints[] =
    "When you write to technical support:\n"
    "\n"
    "- Attach the source file that shows the problem.\n"
    "- For a problem with the generated code, attach the listing (.lst) file as well.\n"
    "- Send one problem per message.\n"
    "- To get a status report on an earlier message, put its tracking number in braces, such as "
    "{1234}, into the subject.";

}  // namespace

QUrl SupportMailUrl(const QString& product, bool respond) {
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(QString::fromLatin1(kSupportAddress));
    QUrlQuery query;
    // "ZUL C 3.190" with a response asked for gives the subject "ZUL C 3.190 {?}".
    query.addQueryItem(QStringLiteral("subject"), respond ? product + QStringLiteral(" {?}") : product);
    url.setQuery(query);
    return url;
}

SupportDialog::SupportDialog(const QString& product, UrlOpener opener, QWidget* parent, MessagePresenter* presenter)
    : QDialog(parent), product_(product), opener_(std::move(opener)), presenter_(presenter) {
    setWindowTitle(QStringLiteral("Technical Support Information"));
    setObjectName(QStringLiteral("fqevsupport"));
    auto* hints = new QPlainTextEdit(QString::fromLatin1(kSupportHints), this);
    hints->setReadOnly(true);
    respond_ = new QCheckBox(QStringLiteral("An immediate response with tacking number is requested."), this);
    respond_->setObjectName(QStringLiteral("respond"));
    auto* mail = new QPushButton(QStringLiteral("Start e-mail software"), this);
    connect(mail, &QPushButton::clicked, this, &SupportDialog::startMail);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hints);
    layout->addWidget(respond_);
    layout->addWidget(mail, 0, Qt::AlignRight);
    resize(460, 300);
}

void SupportDialog::startMail() {
    QtMessagePresenter boxes(this);
    // The dialog closes only when OpenOrSay() returns true; otherwise the check box stays as the
    // user set it. The local boxes, parented to this dialog, serve when no presenter was given.
    if (OpenOrSay(opener_, presenter_ ? *presenter_ : boxes, SupportMailUrl(product_, respond_->isChecked()))) accept();
}

void ShowSupportDialog(QWidget* parent, UrlOpener opener, MessagePresenter* presenter) {
    // trimmed() drops the blank left over when the name or the version is empty.
    const QString product =
        (QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion()).trimmed();
    SupportDialog dialog(product, std::move(opener), parent, presenter);
    dialog.exec();
}

}  // namespace zul
