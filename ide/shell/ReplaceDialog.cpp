/*
 * Builds the dialog's fields and buttons, and turns button clicks into signals without searching
 * itself. A receiver then reads the texts or takes a complete request.
 */
#include "ReplaceDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QHBoxLayout>

namespace zul {

ReplaceDialog::ReplaceDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Replace"));
    setObjectName(QStringLiteral("ReplaceDialog"));
    setModal(false);
    find_ = new QLineEdit(this);
    replace_ = new QLineEdit(this);
    matchCase_ = new QCheckBox(QStringLiteral("Match &case"), this);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Fi&nd what:"), find_);
    fields->addRow(QStringLiteral("Re&place with:"), replace_);
    fields->addRow(matchCase_);
    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    QPushButton* next = buttons->addButton(QStringLiteral("&Find Next"), QDialogButtonBox::ActionRole);
    QPushButton* one = buttons->addButton(QStringLiteral("&Replace"), QDialogButtonBox::ActionRole);
    QPushButton* all = buttons->addButton(QStringLiteral("Replace &All"), QDialogButtonBox::ActionRole);
    // The three action buttons leave the dialog open; only Cancel rejects it. Rejecting hides the
    // dialog, so the typed texts are still there when it is shown again.
    buttons->addButton(QDialogButtonBox::Cancel);
    next->setDefault(true);
    connect(next, &QPushButton::clicked, this, &ReplaceDialog::findNext);
    connect(one, &QPushButton::clicked, this, [this] { emit replace(false); });
    connect(all, &QPushButton::clicked, this, [this] { emit replace(true); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addWidget(buttons);
}

QString ReplaceDialog::findText() const { return find_->text(); }
void ReplaceDialog::setFindText(const QString& text) { find_->setText(text); }
QString ReplaceDialog::replaceText() const { return replace_->text(); }
bool ReplaceDialog::matchCase() const { return matchCase_->isChecked(); }

// Direction and find-next are fixed, so SearchState::replace sets the whole-file bit and not the
// backwards bit. Replace All with match case, for example, gives 0x20 | 0x08 | 0x04 = 0x2C.
ReplaceRequest ReplaceDialog::request(bool replaceAll) const {
    ReplaceRequest r;
    r.findText = findText();
    r.replaceText = replaceText();
    r.down = true;
    r.findNext = false;
    r.matchCase = matchCase();
    r.replaceAll = replaceAll;
    return r;
}

}  // namespace zul
