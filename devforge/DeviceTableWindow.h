// The main window "Device Table Editor": the record names of one list mode and the buttons Edit,
// Delete, Copy, Select and Close.
//
// In: the user's clicks. Out: the commands of DeviceTableEditor run on the selected item and the
// list kept in step with what they did; Select shows the Device Selection Tool.
#pragma once

#include "DeviceTableEditor.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace zul {

class DeviceTableWindow : public QDialog {
    Q_OBJECT

public:
    DeviceTableWindow(DeviceTableEditor& editor, std::function<void()> showSelectionTool, ListMode startMode,
                      QWidget* parent = nullptr);

    ListMode mode() const;
    void SetMode(ListMode mode);
    // Fills the list for the list mode and selects its first item.
    void LoadList();
    void EditSelected();
    void DeleteSelected();
    void CopySelected();

    QListWidget* list() const { return list_; }
    QRadioButton* modeButton(ListMode mode) const;
    QPushButton* editButton() const { return edit_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* copyButton() const { return copy_; }
    QPushButton* selectButton() const { return select_; }
    QPushButton* closeButton() const { return close_; }

private:
    DeviceTableEditor& editor_;
    QListWidget* list_;
    QButtonGroup* modes_;
    QPushButton* edit_;
    QPushButton* delete_;
    QPushButton* copy_;
    QPushButton* select_;
    QPushButton* close_;
};

}  // namespace zul
