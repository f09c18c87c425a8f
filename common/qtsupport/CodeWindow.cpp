/*
 * Builds the modal text window on the stack and returns once the user has closed it. The box, the
 * buttons and the layout are children of the window and are destroyed with it.
 */
#include "CodeWindow.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zul {

void ShowCodeWindow(const QString& text, QWidget* parent) {
    QDialog window(parent);
    window.setWindowTitle(QStringLiteral("Code"));
    window.setObjectName(QStringLiteral("fqevpopup"));
    auto* memo = new QPlainTextEdit(&window);
    memo->setObjectName(QStringLiteral("memo"));
    memo->setReadOnly(true);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    memo->setPlainText(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &window);
    // A Close button has the reject role, so the box emits rejected, not accepted; without this
    // connection the button would do nothing.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &window, &QDialog::reject);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(memo);
    layout->addWidget(buttons);
    window.resize(560, 440);
    window.exec();
}

}  // namespace zul
