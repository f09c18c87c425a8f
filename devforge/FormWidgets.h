// Filling and reading the controls of the record dialogs.
//
// In: values of the record forms. Out: drop-down lists of value names (a stored value past the
// list shows as its number, so it survives a save), check lists of bit sets, numbers in numeric
// fields, and texts kept byte for byte (Latin-1).
#pragma once

#include "DeviceValueLists.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class QComboBox;
class QListWidget;
class QWidget;

namespace zul {

class NumericEdit;

void FillValueList(QComboBox* list, ValueNames names, unsigned value);
unsigned ValueListValue(const QComboBox* list);

// Items `names`, item k checked when bit k + firstBit of bits is set.
void FillCheckList(QListWidget* list, const std::vector<QString>& names, uint64_t bits, int firstBit);
uint64_t CheckListBits(const QListWidget* list, int firstBit);

void SetNumber(NumericEdit* field, long long value);
long long NumberOf(const NumericEdit* field);
NumericEdit* NewNumberField(QWidget* parent);

// Record texts are bytes: shown and read back as Latin-1 so that every byte survives.
QString RecordText(const std::string& bytes);
std::string RecordBytes(const QString& text);

}  // namespace zul
