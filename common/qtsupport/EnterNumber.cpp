/*
 * Lays out the number prompt and runs it modally, with NumericEdit handling the typing.
 * EnterNumber reads the field after the dialog has closed, which works because the dialog object
 * lives until the function returns.
 */
#include "EnterNumber.h"

#include "NumericEdit.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace zul {

EnterNumberDialog::EnterNumberDialog(const QString& prompt, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Enter Number"));
    prompt_ = new QLabel(prompt, this);
    prompt_->setObjectName(QStringLiteral("prompt"));
    prompt_->setAlignment(Qt::AlignCenter);
    number_ = new NumericEdit(this);
    number_->setObjectName(QStringLiteral("number"));
    number_->setDecimals(0);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    // NumericEdit passes Enter on because it is no printable character, so the dialog can press
    // this default button.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt_);
    layout->addWidget(number_, 0, Qt::AlignHCenter);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    number_->setFocus();
}

long long EnterNumberDialog::number() const {
    const double limit = double(std::numeric_limits<long long>::max());
    return std::llround(std::fmax(-limit, std::fmin(limit, number_->value())));
}

long long EnterNumber(const QString& prompt, QWidget* parent) {
    EnterNumberDialog dialog(prompt, parent);
    // The result of exec is dropped, so callers cannot tell OK from a cancelled prompt.
    dialog.exec();
    return dialog.number();
}

}  // namespace zul
