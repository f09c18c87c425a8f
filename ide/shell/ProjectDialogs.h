// The project dialogs: "Include Files" (the include folders in search order) and "Manual Project
// Create" (a main file and a part for a new project).
//
// In: an include list and the check box's caption and state; the main file, the part list and the
// include list of a new project. Out: on "Save" the edited list (every entry followed by ";") and the
// check box's state, nothing changed otherwise; on "Create" the main file and the chosen part.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;

namespace zul {

class IncludeFilesDialog : public QDialog {
    Q_OBJECT

public:
    explicit IncludeFilesDialog(QWidget* parent = nullptr);

    void setList(const std::string& list);
    std::string list() const;
    QListWidget* entries() const { return list_; }
    QLineEdit* newName() const { return newname_; }
    QCheckBox* checkBox() const { return cbox_; }

    void MoveUp();
    void MoveDown();
    void Delete();
    void Add();

private:
    QListWidget* list_;
    QLineEdit* newname_;
    QCheckBox* cbox_;
};

// EditIncludeDirList: the dialog on `list`; true after "Save", when `list` and `flag` are the edited ones.
bool EditIncludeDirList(std::string& list, const QString& caption, bool& flag, QWidget* parent);
// EditProjectIncludeDirs: the same on a project file's [Directories] Include, written back on "Save".
// The list returned is the new one after "Save", else the one read; errorText when it cannot be written.
std::string EditProjectIncludeDirs(const std::string& projectFile, const QString& caption, bool& flag, QWidget* parent,
                                   std::string* errorText);

class ManualProjectDialog : public QDialog {
    Q_OBJECT

public:
    explicit ManualProjectDialog(QWidget* parent = nullptr);

    // Fills the part list once; "PIC16C74" is chosen when it is there.
    void setParts(const std::vector<std::string>& parts);
    bool hasParts() const;
    QLineEdit* mainFile() const { return mainFile_; }
    QComboBox* device() const { return device_; }
    std::string includeList;
    // "Review/Edit Include File Dirs" made the list the default for new projects.
    bool makeDefault = false;

private:
    QLineEdit* mainFile_;
    QComboBox* device_;
};

}  // namespace zul
