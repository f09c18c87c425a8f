// The modal window "ICD Information ": one debugger style ("@ICD" and a letter) in controls, its
// debug executive loaded from a HEX file, saved in place on OK.
//
// In: the record name, the user's edits and HEX files. Out: the record rewritten through the
// device database, or nothing on Cancel. The meaning of the controls is DebuggerForm.
#pragma once

#include "DebuggerForm.h"
#include "DeviceDatabase.h"

#include <QDialog>

#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace zul {

class FileDialogs;
class HexEdit;
class MessagePresenter;

class IcdInformationDialog : public QDialog {
    Q_OBJECT

public:
    IcdInformationDialog(std::string deviceFile, MessagePresenter& presenter, FileDialogs& files,
                         QWidget* parent = nullptr);
    void setDeviceFile(const std::string& path) { database_.SetDeviceFile(path); }

    // Runs the dialog on the style ("@ICD" and a letter); returns its name without "@" afterwards.
    std::string Edit(const std::string& name);
    bool Open(const std::string& name);
    // OK: writes the record; true when written (the dialog then closes).
    bool Save();
    // "Load from HEX file", "+" and "-".
    void LoadFromHexFile();
    void InsertRow();
    void RemoveRow();
    DebuggerValues Collect();

    // The controls, for the window tests.
    QLineEdit* nameField() const { return name_; }
    HexEdit* startField() const { return start_; }
    HexEdit* sizeField() const { return size_; }
    QLabel* dateLabel() const { return date_; }
    QLabel* countLabel() const { return count_; }
    QTableWidget* reservedRamTable() const { return reservedRam_; }
    QTableWidget* readAlgorithmTable() const { return readAlgorithm_; }
    QListWidget* chipList() const { return chips_; }
    QLineEdit* forcedFusesField() const { return forcedFuses_; }

private:
    void fill(const DebuggerValues& values);
    void fillReadAlgorithm();
    void takeReadAlgorithm();
    void showLoad();

    DeviceDatabase database_;
    MessagePresenter& presenter_;
    FileDialogs& files_;
    std::optional<DebuggerForm> form_;

    QLineEdit* name_;
    HexEdit* start_;
    HexEdit* size_;
    QLabel* date_;
    QLabel* count_;
    HexEdit* romStart_;
    HexEdit* romEnd_;
    QTableWidget* reservedRam_;
    QTableWidget* readAlgorithm_;
    HexEdit* wAddress_;
    QListWidget* chips_;
    QLineEdit* forcedFuses_;
};

}  // namespace zul
