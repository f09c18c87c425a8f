/*
 * Runs a modal warning box and hands back which button closed it and how its check box stood at
 * that moment.
 */
#include "WarningDialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zul {

bool AskDriverWarning(QWidget* parent, const std::string& text, const std::string& caption, bool& showWarnings) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("Twarningdlg"));
    dialog.setWindowTitle(QString::fromStdString(caption));
    auto* layout = new QVBoxLayout(&dialog);
    auto* memo = new QPlainTextEdit(QString::fromStdString(text), &dialog);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setReadOnly(true);
    auto* show = new QCheckBox(QStringLiteral("Show Warnings"), &dialog);
    show->setChecked(true);
    auto* buttons = new QHBoxLayout;
    auto* go = new QPushButton(QStringLiteral("Continue"), &dialog);
    auto* stop = new QPushButton(QStringLiteral("Stop"), &dialog);
    go->setDefault(true);
    // Codes 1 and 2 differ from the 0 that QDialog gives for Escape or the window's close button,
    // so closing the box that way counts as not continuing.
    QObject::connect(go, &QPushButton::clicked, &dialog, [&] { dialog.done(1); });
    QObject::connect(stop, &QPushButton::clicked, &dialog, [&] { dialog.done(2); });
    buttons->addWidget(show);
    buttons->addStretch();
    buttons->addWidget(go);
    buttons->addWidget(stop);
    layout->addWidget(memo);
    layout->addLayout(buttons);
    const int result = dialog.exec();
    // Read whichever way the dialog ended, so a cleared box counts with "Stop" too. The check box
    // is a child of the dialog and is still alive here.
    showWarnings = show->isChecked();
    return result == 1;
}

}  // namespace zul
