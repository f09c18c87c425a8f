// The editors of table cells: per column, a hexadecimal or decimal number of a few digits, or a
// text of limited length.
//
// In: the rule of each column. Out: a line editor per cell edit that accepts only what the rule
// allows; a cell whose text is already longer than the rule allows keeps it whole.
#pragma once

#include <QStyledItemDelegate>

#include <vector>

namespace zul {

struct CellRule {
    enum Kind { Text, Hex, Decimal } kind = Text;
    int length = 0;  // characters or digits; 0 = no limit
};

class CellDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    CellDelegate(std::vector<CellRule> columns, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    CellRule ruleOf(const QModelIndex& index) const;

    std::vector<CellRule> columns_;
};

}  // namespace zul
