/*
 * Edits table cells in a line editor: the column's rule restricts typing when the editor is
 * filled, and hexadecimal text is normalised on its way back to the model.
 */
#include "CellDelegate.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace zul {

CellDelegate::CellDelegate(std::vector<CellRule> columns, QObject* parent)
    : QStyledItemDelegate(parent), columns_(std::move(columns)) {}

CellRule CellDelegate::ruleOf(const QModelIndex& index) const {
    // A column past the end of the rules gets the default one, text without a limit.
    return index.column() < int(columns_.size()) ? columns_[size_t(index.column())] : CellRule{};
}

QWidget* CellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
    return new QLineEdit(parent);
}

void CellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* line = static_cast<QLineEdit*>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    const CellRule rule = ruleOf(index);
    if (rule.length) {
        // QLineEdit cuts text to its maximum length, so the limit grows first: a rule of 4 with 6
        // characters stored gives 6.
        const int length = std::max(rule.length, int(text.size()));
        line->setMaxLength(length);
        const QString digits = rule.kind == CellRule::Hex ? QStringLiteral("[0-9A-Fa-f]") : QStringLiteral("[0-9]");
        if (rule.kind != CellRule::Text)
            line->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("%1{0,%2}").arg(digits).arg(length)), line));
    }
    line->setText(text);
}

void CellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    QString text = static_cast<QLineEdit*>(editor)->text();
    // The validator accepts both cases, so 1f typed is stored as 1F.
    if (ruleOf(index).kind == CellRule::Hex) text = text.toUpper();
    model->setData(index, text, Qt::EditRole);
}

}  // namespace zul
