// The advanced window "ICD Advanced" and its tool frames (PIC16, PIC18, dsPIC, erase/verify) in the
// frame panel on its right. It draws what its logic (TAdvancedCtrl) tells it and hands every click to
// it; the square-wave workers run on threads of their own while the window waits disabled.
#pragma once

#include "AdvancedControl.h"

#include <QDialog>

#include <functional>
#include <map>

class QAbstractButton;
class QAction;
class QComboBox;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace zul {

class FileDialogs;
class SquareWaveThread;

class AdvancedWindow : public QDialog, public IAdvancedView {
    Q_OBJECT
public:
    static constexpr int kFramePanelWidth = 250;
    AdvancedWindow(QWidget* parent, FileDialogs& dialogs, const std::vector<std::string>& partNames);
    ~AdvancedWindow() override;
    void SetLogic(TAdvancedCtrl* logic, const DbgEntries* dbg) {
        logic_ = logic;
        dbg_ = dbg;
    }
    std::function<void(const std::string&, const std::string&)> onConfiguration;  // raw, fuses
    std::function<void()> onWriteOneWord, onHideWriteOneWord;

    // IAdvancedView
    void SetControlsEnabled(bool enabled, bool mcp250xx) override;
    void ShowPart(const std::string& text, bool red) override;
    void TickRunState(bool running) override;
    void TickModes(uint8_t programMode, uint8_t eraseMode) override;
    void TickOptions(bool cpuFuses, bool lowVoltage, bool downloadComplete, uint8_t updateIndex) override;
    void ShowStatus(const std::string& text) override;
    void ShowFrame(ToolFrame frame, int widthChange) override;
    std::optional<std::string> AskSaveHexFile() override;
    std::optional<std::string> AskOpenFile(const std::string& title) override;
    void ShowConfiguration(const std::string& raw, const std::string& fuses) override;
    void ShowWriteOneWord() override;
    void HideWriteOneWord() override;

    // Controls by their caption (the window's and the shown frame's), for the tests.
    QAbstractButton* Control(const QString& caption) const;
    QComboBox* PartList() const { return parts_; }
    QPlainTextEdit* Result() const { return result_; }
    QAction* Option(const QString& caption) const;
    QWidget* FramePanel() const { return framePanel_; }
    bool WorkerRunning() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QWidget* MakePicFrame(int family);
    QWidget* MakeEraseVerifyFrame();
    void ToggleWorker(QPushButton* button, int kind, int family);
    void StopWorkers();

    FileDialogs& dialogs_;
    TAdvancedCtrl* logic_ = nullptr;
    const DbgEntries* dbg_ = nullptr;
    QComboBox* parts_;
    QPlainTextEdit* result_;
    QWidget* framePanel_;
    QWidget* frame_ = nullptr;
    std::map<ToolFrame, QPushButton*> frameButtons_;
    QRadioButton* erase_[3];
    QRadioButton* program_[2];
    QRadioButton* halt_;
    QRadioButton* run_;
    QGroupBox* eraseGroup_;
    QGroupBox* programGroup_;
    QGroupBox* otherGroup_;
    QGroupBox* targetGroup_;
    QAction* options_[3];
    QAction* sources_[4];
    SquareWaveThread* worker_ = nullptr;
    QPushButton* workerButton_ = nullptr;
    int baseWidth_ = 0;
};

}  // namespace zul
