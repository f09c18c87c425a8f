// The modal window "Memory Device": a memory-device record in controls, saved in place on OK.
//
// In: the record name and the user's edits. Out: the record rewritten through the device
// database, or nothing on Cancel. The meaning of the controls is MemoryForm.
#pragma once

#include "DeviceDatabase.h"
#include "MemoryForm.h"

#include <QDialog>

#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace zul {

class HexEdit;
class MessagePresenter;
class NumericEdit;

class MemoryDeviceDialog : public QDialog {
    Q_OBJECT

public:
    MemoryDeviceDialog(std::string deviceFile, MessagePresenter& presenter, QWidget* parent = nullptr);
    void setDeviceFile(const std::string& path) { database_.SetDeviceFile(path); }

    // Runs the dialog on the record of that name; returns the name.
    std::string Edit(const std::string& name);
    bool Open(const std::string& name);
    bool Save();
    MemoryValues Collect() const;

    NumericEdit* sizeField() const { return size_; }
    HexEdit* idField() const { return deviceId_; }
    HexEdit* maskField() const { return deviceMask_; }
    QComboBox* algorithmList() const { return algorithm_; }
    QCheckBox* obsoleteBox() const { return obsolete_; }
    QLineEdit* pdfField() const { return pdfFile_; }

private:
    DeviceDatabase database_;
    MessagePresenter& presenter_;
    std::optional<MemoryForm> form_;

    QLabel* name_;
    NumericEdit* size_;
    HexEdit* deviceId_;
    HexEdit* deviceMask_;
    QComboBox* algorithm_;
    QCheckBox* obsolete_;
    QLineEdit* pdfFile_;
};

}  // namespace zul
