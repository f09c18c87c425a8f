// The firmware windows over their logic: "Update Firmware" (the firmware selection), "Firmware
// Selection" (one image out of an archive), "Firmware Message" (the split-firmware notice) and "ICD
// Selection" (the debugger type, when the unit cannot tell its own).
#pragma once

#include "FirmwareRoad.h"
#include "FirmwareSelection.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class QWidget;

namespace zul {

class FileDialogs;
class MessagePresenter;

class FirmwareSelectionWindow : public QDialog, public IFirmwareSelectionView {
    Q_OBJECT
public:
    FirmwareSelectionWindow(QWidget* parent, FileDialogs& dialogs);
    void SetLogic(TFirmwareSelection* logic) { logic_ = logic; }

    // IFirmwareSelectionView
    void SetLatest(const std::vector<std::string>& items, bool visible) override;
    void SelectLatest(int item) override;
    void SetVersions(const std::vector<std::string>& items) override;
    void SelectVersion(int item) override;
    void SetVersionsEnabled(bool enabled) override;
    void SetRadio(int radio, bool enabled, bool checked) override;
    void SetOtherPanelEnabled(bool enabled) override;
    std::string OtherFile() const override;
    void SetOtherFile(const std::string& file) override;
    void SetDescription(const std::string& text) override;
    void SetNoFirmwareNote(const std::string& text) override;
    bool Visible() const override { return isVisible(); }
    bool RunModal() override;
    void CloseOk() override { accept(); }
    std::optional<std::string> AskFirmwareFile(const std::string& folder) override;
    std::optional<int> SelectArchiveMember(const std::vector<std::string>& descriptions) override;

    // For the tests: called with the archive selection open (its combo box), instead of a loop.
    std::function<std::optional<int>(QDialog&, QComboBox&)> onArchiveSelection;
    QRadioButton* Radio(int radio) const { return radios_[radio]; }
    QWidget* LatestGroup() const { return latestGroup_; }
    QRadioButton* LatestItem(int item) const;
    QComboBox* Versions() const { return versions_; }
    QLineEdit* FirmwareEdit() const { return edit_; }
    QLabel* Description() const { return description_; }
    QLabel* NoFirmwareNote() const { return noFirmware_; }
    QPushButton* OkButton() const { return ok_; }
    QTimer* DescriptionTimer() const { return timer_; }

private:
    FileDialogs& dialogs_;
    TFirmwareSelection* logic_ = nullptr;
    QWidget* latestGroup_;
    std::vector<QRadioButton*> latest_;
    QRadioButton* radios_[3];
    QComboBox* versions_;
    QLabel* noFirmware_;
    QWidget* otherPanel_;
    QLineEdit* edit_;
    QLabel* description_;
    QPushButton* ok_;
    QTimer* timer_;
};

class SplitFirmwareWindow : public QDialog, public ISplitFirmwareView {
    Q_OBJECT
public:
    SplitFirmwareWindow(QWidget* parent, TSplitFirmwareNotice& logic);
    bool RunModal() override;
    QCheckBox* ShowAgain() const { return box_; }
    QPushButton* ContinueButton() const { return continue_; }
    QTimer* Timer() const { return timer_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    TSplitFirmwareNotice& logic_;
    QCheckBox* box_;
    QPushButton* continue_;
    QTimer* timer_;
};

// Ticdselection: the red warning, the radio group "ICD Types" with no item selected, "Continue" and
// "Cancel" (the default button, so Return alone never picks a firmware family).
class IcdSelectionWindow : public QDialog, public IIcdSelectionDialog {
    Q_OBJECT
public:
    IcdSelectionWindow(QWidget* parent, MessagePresenter& presenter);
    // Shown modally with no item selected; the chosen item, or nullopt for Cancel.
    std::optional<int> SelectIcdType() override;
    int SelectedItem() const;  // -1 when none
    uint8_t SelectedRevision() const { return IcdSelectionRevision(SelectedItem()); }

    QPlainTextEdit* Note() const { return note_; }
    QWidget* TypesGroup() const { return group_; }
    QRadioButton* Item(int item) const;
    QPushButton* ContinueButton() const { return continue_; }
    QPushButton* CancelButton() const { return cancel_; }

private:
    MessagePresenter& presenter_;
    QPlainTextEdit* note_;
    QWidget* group_;
    QButtonGroup* items_;
    QPushButton* continue_;
    QPushButton* cancel_;
};

}  // namespace zul
