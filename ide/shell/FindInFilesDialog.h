// The Find dialog: the text of the active page (Edit > Find) or of many files (Project > Find text
// in project, the editor pop-up's search of the project for a word).
//
// In: the text and its history, "Ignore Case", the files to search (the project's, a folder with or
// without subfolders, the include folders) or the direction on the active page. Out: the history
// brought up to date; the results in the Output window's find list with the first one shown; "String
// not found." when there is none, the dialog then staying open with its text; the folders that do not exist and, in one message at the end, the
// files that could not be read.
#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace zul {

class FileSearch;
class MainWindow;
class MessagePresenter;
class ProjectCommands;

class FindInFilesDialog : public QDialog {
    Q_OBJECT

public:
    // Sets the main window's find hooks and adds Project > "Find text in project".
    FindInFilesDialog(MainWindow& main, ProjectCommands& projects, MessagePresenter& presenter);

    void ShowFindInFiles();
    void ShowFindInFile(const QString& text);
    void FindWordInProject(const QString& word);
    void FindBtnClick();
    void FindAllBtnClick();

    // Scopes of "Search all files in" and directions of "Direction from cursor".
    enum Scope { kProject = 0, kGivenDirectory = 1, kIncludeDirectories = 2 };
    QComboBox* key() const { return key_; }
    QCheckBox* ignoreCase() const { return ignoreCase_; }
    QButtonGroup* searchIn() const { return searchIn_; }
    QButtonGroup* searchDir() const { return searchDir_; }
    QGroupBox* searchInBox() const { return searchInBox_; }
    QGroupBox* searchDirBox() const { return searchDirBox_; }
    QGroupBox* directoryOptions() const { return directoryBox_; }
    QLineEdit* theDirectory() const { return theDirectory_; }
    QCheckBox* includeSubdirs() const { return includeSubdirs_; }
    QPushButton* findButton() const { return findBtn_; }
    QPushButton* findAllButton() const { return findAllBtn_; }

private:
    // The history as the main window keeps it (read from qev.ini when the window is first shown).
    void fillHistory();
    void updateHistory();
    // The Given Directory Options show only for a directory search.
    void applyHeightRule();
    void searchProject(FileSearch& search);
    void searchDirectory(FileSearch& search, const QString& folder, bool subfolders);

    MainWindow& main_;
    ProjectCommands& projects_;
    MessagePresenter& presenter_;
    QGridLayout* grid_;
    QComboBox* key_;
    QCheckBox* ignoreCase_;
    QGroupBox* searchInBox_;
    QGroupBox* searchDirBox_;
    QButtonGroup* searchIn_;
    QButtonGroup* searchDir_;
    QGroupBox* directoryBox_;
    QLineEdit* theDirectory_;
    QCheckBox* includeSubdirs_;
    QPushButton* findBtn_;
    QPushButton* findAllBtn_;
};

}  // namespace zul
