/*
 * Moves record values into Qt controls and back, mostly as pairs of a filling and a reading
 * function. A drop-down entry carries its value as item data, while a check list encodes bits by
 * position, so both calls of that pair need the same firstBit.
 */
#include "FormWidgets.h"

#include "NumericEdit.h"

#include <QComboBox>
#include <QListWidget>

#include <cmath>

namespace zul {

void FillValueList(QComboBox* list, ValueNames names, unsigned value) {
    list->clear();
    for (size_t k = 0; k < names.size(); ++k) list->addItem(QString::fromLatin1(names[k]), unsigned(k));
    // With five names, a value of 9 adds a sixth entry "9" whose data is 9; findData then selects
    // it and ValueListValue returns 9, not the index 5.
    if (value >= names.size()) list->addItem(QString::number(value), value);
    list->setCurrentIndex(list->findData(value));
}

unsigned ValueListValue(const QComboBox* list) { return list->currentData().toUInt(); }

void FillCheckList(QListWidget* list, const std::vector<QString>& names, uint64_t bits, int firstBit) {
    list->clear();
    for (size_t k = 0; k < names.size(); ++k) {
        auto* item = new QListWidgetItem(names[k], list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState((bits >> (k + size_t(firstBit))) & 1 ? Qt::Checked : Qt::Unchecked);
    }
}

// Bits that have no item come back as 0, so a caller that needs them has to merge them itself.
uint64_t CheckListBits(const QListWidget* list, int firstBit) {
    uint64_t bits = 0;
    for (int k = 0; k < list->count(); ++k)
        if (list->item(k)->checkState() == Qt::Checked) bits |= uint64_t{1} << (k + firstBit);
    return bits;
}

void SetNumber(NumericEdit* field, long long value) { field->setValue(double(value)); }

long long NumberOf(const NumericEdit* field) { return std::llround(field->value()); }

NumericEdit* NewNumberField(QWidget* parent) {
    auto* field = new NumericEdit(parent);
    field->setDecimals(0);
    return field;
}

// The explicit length keeps zero bytes inside the text.
QString RecordText(const std::string& bytes) { return QString::fromLatin1(bytes.data(), qsizetype(bytes.size())); }

std::string RecordBytes(const QString& text) { return text.toLatin1().toStdString(); }

}  // namespace zul
