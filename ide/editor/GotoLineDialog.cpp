/*
 * Lays out a number field with OK and Cancel at fixed positions, and turns the field's
 * floating-point value into an int on request.
 */
#include "GotoLineDialog.h"

#include "GroupedNumberEdit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zul {

GotoLineDialog::GotoLineDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Goto Line"));
    setFixedSize(169, 91);
    auto* label = new QLabel(QStringLiteral("Goto Line:"), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->move(8, 8);
    number_ = new GroupedNumberEdit(this);
    number_->setObjectName(QStringLiteral("RzNumericEdit1"));
    number_->setGeometry(8, 24, 153, 24);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ButtonOK"));
    ok->setGeometry(8, 56, 75, 25);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    cancel->setGeometry(88, 56, 75, 25);
    // An auto-default button takes Enter while it has the focus; switching that off leaves Enter
    // with OK.
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    number_->setFocus();
}

void GotoLineDialog::SelectNumber() {
    number_->setFocus();
    number_->selectAll();
}

int GotoLineDialog::LineNumber() const {
    // The clamp comes before the conversion because the field's double may lie outside the range
    // of int. 12.5 gives 13; zero and negative numbers pass through, so the result need not be an
    // existing line.
    const double limit = std::numeric_limits<int>::max();
    return int(std::llround(std::clamp(number_->value(), -limit, limit)));
}

void GotoLineDialog::keyPressEvent(QKeyEvent* event) {
    // QDialog rejects on a plain Escape, so the key is consumed here; everything else, Enter
    // included, goes on to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace zul
