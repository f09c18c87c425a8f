#include "CodeWindow.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace zul {

void ShowCodeWindow(const QString& text, QWidget* parent) {
    QDialog window(parent);
    window.setWindowTitle(QStringLiteral("Code"));
    window.setObjectName(QStringLiteral("fqevpopup"));
    auto* memo = new QPlainTextEdit(&window);
    memo->setObjectName(QStringLiteral("memo"));
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Base, QColor(0, 255, 255));
    memo->setPalette(palette);
    memo->setPlainText(text);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memo);
    window.resize(500, 400);
    window.exec();
}

}  // namespace zul
