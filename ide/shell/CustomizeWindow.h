// The "Customize Window": which toolbars and buttons are shown (page "Toolbars") and which keys
// each menu command has (page "Keyboard").
//
// In: the toolbar manager, the settings file and the user's choices. Out: the toolbar choices
// applied and, with the key assignments, written to qev.ini by OK; key changes act on the commands
// at once. Creating the window loads the stored key assignments.
#pragma once

#include <QDialog>

#include <functional>
#include <string>

#include <vector>

class QComboBox;
class QKeySequenceEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace zul {

class SettingsFile;
class ToolbarManager;

class CustomizeWindow : public QDialog {
    Q_OBJECT

public:
    CustomizeWindow(ToolbarManager& toolbars, SettingsFile& settings, QWidget* parent = nullptr);

    void FormShow();
    // OK: applies the toolbar choices and writes qev.ini.
    void BitBtn1Click();
    void ResetToolbarsButtonClick();
    void CategoryCBSelect(int index);
    void CommandsLBClick();
    void AssignBClick();
    void RemoveBClick();

    QListWidget* toolbarList() const { return toolbarCheckListBox_; }
    QListWidget* toolbarCommands() const { return toolbarCommands_; }
    QComboBox* categories() const { return categoryCB_; }
    QListWidget* commandsList() const { return commandsLB_; }
    QListWidget* currentKeys() const { return currentKeysLB_; }
    QKeySequenceEdit* hotKey() const { return hotKey_; }
    QPushButton* assignButton() const { return assignB_; }
    QPushButton* removeButton() const { return removeB_; }

    // Told when OK could not write qev.ini (the file and the reason).
    std::function<void(const std::string&)> OnMessage;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ToolbarCheckListBoxClick();
    void ToolbarCommandsClick();
    int itemIndex(const QString& name) const;
    QAction* selectedCommand() const;

    ToolbarManager& toolbars_;
    SettingsFile& settings_;
    std::vector<bool> toolbarChecks_;  // the visibility being chosen, per entry of the manager's list
    QStringList itemNames_;

    QListWidget* toolbarCheckListBox_ = nullptr;
    QListWidget* toolbarCommands_ = nullptr;
    QPlainTextEdit* toolbarDescMemo_ = nullptr;
    QComboBox* categoryCB_ = nullptr;
    QListWidget* commandsLB_ = nullptr;
    QListWidget* currentKeysLB_ = nullptr;
    QKeySequenceEdit* hotKey_ = nullptr;
    QPushButton* assignB_ = nullptr;
    QPushButton* removeB_ = nullptr;
};

}  // namespace zul
