// The "Global Defines" dialog: a grid of nine defines (identifier, value), "Enabled", and the buttons
// Load, Save, Clear and OK.
//
// In: the "defines" section of qev.ini (read once, at creation), the user's edits, .def files chosen
// in the file dialogs (starting in the main file's folder). Out: the defines text of the grid as it is
// now (edits survive closing the window; "Enabled" is not stored), qev.ini written on OK, .def files.
#pragma once

#include "GlobalDefines.h"

#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QTableWidget;

namespace zul {

class FileDialogs;
class MessagePresenter;
class SettingsFile;

class GlobalDefinesDialog : public QDialog {
    Q_OBJECT

public:
    using FolderQuery = std::function<std::string()>;

    GlobalDefinesDialog(SettingsFile& settings, FileDialogs& dialogs, MessagePresenter& presenter,
                        FolderQuery startFolder, QWidget* parent = nullptr);

    // The text the compiler gets: empty unless "Enabled" is checked.
    std::string GetGlobalDefines() const;
    // The grid's rows as they are now.
    GlobalDefines defines() const;

    QTableWidget* grid() const { return grid_; }
    QCheckBox* enabledBox() const { return enabled_; }

    void LoadClick();
    void SaveClick();
    void ClearClick();
    void OKClick();

private:
    void toGrid(const GlobalDefines& defines);

    SettingsFile& settings_;
    FileDialogs& dialogs_;
    MessagePresenter& presenter_;
    FolderQuery startFolder_;
    QTableWidget* grid_;
    QCheckBox* enabled_;
};

}  // namespace zul
