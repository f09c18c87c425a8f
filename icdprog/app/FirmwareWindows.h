// The firmware windows over their logic: "Update Firmware" (the firmware selection), "Firmware
// Selection" (one image out of an archive) and "Firmware Message" (the split-firmware notice).
#pragma once

#include "FirmwareSelection.h"

#include <QDialog>

#include <functional>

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
    QPushButton* OkButton() const { return ok_; }
    QTimer* DescriptionTimer() const { return timer_; }

private:
    FileDialogs& dialogs_;
    TFirmwareSelection* logic_ = nullptr;
    QWidget* latestGroup_;
    std::vector<QRadioButton*> latest_;
    QRadioButton* radios_[3];
    QComboBox* versions_;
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

}  // namespace zul
