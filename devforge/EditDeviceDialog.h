// The modal window "Edit Device": one part record of devices.dat in controls, saved in place.
//
// In: the name of a part record, the user's edits. Out: the record rewritten through the device
// database (new keywords appended first), or nothing when the user quits or the values cannot be
// saved. What the controls mean and how they map to the record is PartForm; this class only shows
// PartValues and reads them back.
#pragma once

#include "DeviceDatabase.h"
#include "PartForm.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace zul {

class FileDialogs;
class HexEdit;
class MessagePresenter;
class NumericEdit;

class EditDeviceDialog : public QDialog {
    Q_OBJECT

public:
    EditDeviceDialog(std::string deviceFile, MessagePresenter& presenter, FileDialogs& files,
                     QWidget* parent = nullptr);

    // Runs the dialog on the part record of that name; returns the name (not editable here).
    std::string Edit(const std::string& name);
    // Reads the record and fills the controls; false, after saying so, when there is none.
    bool Open(const std::string& name);
    // "Save": writes the record when the values can be saved, and closes the dialog with OK.
    bool Save();
    // "Save As...": asks for a file, copies the database there and saves the record into the copy,
    // which is the database devforge edits from then on (deviceFileChanged tells the other windows);
    // the file opened before is left as it was. The chosen file is replaced only by a copy saved
    // whole; when the values cannot be saved, the database is damaged or the save fails, it keeps
    // every byte (a damaged database is reported before a file is asked for).
    bool SaveAs();
    std::function<void(const std::string& path)> deviceFileChanged;
    void setDeviceFile(const std::string& path) { database_.SetDeviceFile(path); }
    const std::string& deviceFile() const { return database_.deviceFile(); }
    // The values the controls show now.
    PartValues Collect();

    // The controls, for the window tests.
    QWidget* Field(std::string_view name) const;  // the control of a plain field
    NumericEdit* maxCodeSizeField() const { return maxCodeSize_; }
    NumericEdit* dataEepromField() const { return dataEeprom_; }
    HexEdit* idAddressField() const { return idAddress_; }
    QLineEdit* pinoutField() const { return pinout_; }
    QLineEdit* pdfField() const { return pdfFile_; }
    QComboBox* uartList(UartPin pin) const { return uartPins_[pin]; }
    HexEdit* portField(int port) const { return ports_[size_t(port)]; }
    QRadioButton* familyButton(int button) const { return familyButtons_[size_t(button)]; }
    QTableWidget* slotTable() const { return slots_; }
    QTableWidget* ramTable() const { return ramMap_; }
    QTableWidget* bankTable() const { return banks_; }
    QListWidget* errataList() const { return errata_; }
    QListWidget* interruptList() const { return interrupts_; }
    QLabel* legend() const { return legend_; }
    QGroupBox* adGroup() const { return adGroup_; }
    QPushButton* pdfButton() const { return pdfButton_; }
    QPushButton* quitButton() const { return quit_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* saveAsButton() const { return saveAs_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildPlainField(const PlainField& field);
    QGroupBox* buildGroup(PartGroup group, const QString& title);
    QGroupBox* buildFamilyGroup();
    void buildTables();
    void fill(const PartValues& values);
    void fillSlots(const PartValues& values);
    void fillRamTables(const PartValues& values);
    void applyLayout(uint8_t family);
    void colourScratch();
    void choosePdfFile();
    std::optional<uint8_t> checkedFamily() const;

    DeviceDatabase database_;
    MessagePresenter& presenter_;
    FileDialogs& files_;
    std::optional<PartForm> form_;
    FamilyButtons captions_;

    QLabel* name_ = nullptr;
    std::vector<QWidget*> plain_;  // one per PartPlainFields() entry
    std::vector<QLabel*> plainLabels_;
    std::vector<QRadioButton*> familyButtons_;
    QButtonGroup* familyGroup_ = nullptr;
    NumericEdit* maxCodeSize_ = nullptr;
    NumericEdit* dataEeprom_ = nullptr;
    HexEdit* idAddress_ = nullptr;
    QLabel* idLabel_ = nullptr;
    QLineEdit* pinout_ = nullptr;
    std::vector<QComboBox*> uartPins_;
    std::vector<HexEdit*> ports_;
    QLineEdit* pdfFile_ = nullptr;
    QPushButton* pdfButton_ = nullptr;
    QListWidget* errata_ = nullptr;
    QListWidget* interrupts_ = nullptr;
    QTableWidget* slots_ = nullptr;
    QTableWidget* ramMap_ = nullptr;
    QTableWidget* banks_ = nullptr;
    QLabel* legend_ = nullptr;
    QGroupBox* adGroup_ = nullptr;
    QGroupBox* featuresGroup_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* saveAs_ = nullptr;
    QPushButton* quit_ = nullptr;
    bool fitted_ = false;  // sized to the screen when first shown
};

}  // namespace zul
