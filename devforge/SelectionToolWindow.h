// The window "Device Selection Tool": the part records that pass the family, pin, size and
// feature filters, one row each, filtered again on every change of a filter control.
//
// In: the device database and the filter controls. Out: the table of passing parts; a double-click
// on a row opens the row's own record in Edit Device (through the callback). Which parts pass and
// what a row shows is SelectionFilter.
#pragma once

#include "SelectionFilter.h"

#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QButtonGroup;
class QTableWidget;

namespace zul {

class NumericEdit;

class SelectionToolWindow : public QDialog {
    Q_OBJECT

public:
    // editPart opens Edit Device on a record name.
    SelectionToolWindow(std::string deviceFile, std::function<void(const std::string&)> editPart,
                        QWidget* parent = nullptr);
    void setDeviceFile(const std::string& path) { deviceFile_ = path; }

    // The filter the controls set now.
    SelectionFilter Filter() const;
    // Runs the filter and fills the table (only while the window is shown).
    void Refilter();
    // The record name of a row.
    std::string RecordNameOf(int row) const;
    void OpenRow(int row);

    QCheckBox* familyBox(int family) const;  // 0, 1, 3, 4 or 6
    QButtonGroup* pinsGroup() const { return pins_; }
    NumericEdit* minimumRamField() const { return minimumRam_; }
    NumericEdit* minimumRomField() const { return minimumRom_; }
    QCheckBox* featureBox(const QString& caption) const;
    QCheckBox* skipRevisionsBox() const { return skipRevisions_; }
    QCheckBox* skipObsoleteBox() const { return skipObsolete_; }
    QTableWidget* table() const { return table_; }
    QLabel* selectedLabel() const { return selected_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCheckBox* addBox(QWidget* parent, const QString& caption, bool checked);

    std::string deviceFile_;
    std::function<void(const std::string&)> editPart_;
    SelectionResult result_;

    QCheckBox* family12_;
    QCheckBox* family14_;
    QCheckBox* familyPic18_;
    QCheckBox* familyDsPic_;
    QCheckBox* familySx_;
    QButtonGroup* pins_;
    NumericEdit* minimumRam_;
    NumericEdit* minimumRom_;
    std::vector<QCheckBox*> features_;
    QCheckBox* skipRevisions_;
    QCheckBox* skipObsolete_;
    QTableWidget* table_;
    QLabel* selected_;
};

}  // namespace zul
