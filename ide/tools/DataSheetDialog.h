// The "View Data Sheet" dialog: a part's data sheet, or another PDF file of the data-sheet folder,
// opened by the desktop.
//
// In: the data-sheet folder setting, the device database, the project file (its part preselected),
// whether SX parts are offered, the user's choice. Out: the chosen PDF's file URL handed to the URL
// opener (the desktop's program for PDF files unless replaced); a
// changed folder stored in qev.ini when a View button is pressed. A part's missing data sheet is
// reported as "Not Found: " + its path, with Retry (the user may put it in place) and Cancel; an
// other PDF gone since the list was made, an empty list, or no program to show the file, in an error
// box with the reason.
#pragma once

#include "UrlOpener.h"

#include <QDialog>

#include <functional>
#include <string>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace zul {

class MessagePresenter;
class SettingsFile;

struct DataSheetEnvironment {
    SettingsFile* settings = nullptr;
    MessagePresenter* presenter = nullptr;
    std::string installDir;      // ending with "/"
    std::string deviceDatabase;  // the path of devices.dat
    bool withSx = false;         // SX parts are offered too
    UrlOpener openDocument = OpenUrlWithDesktop;
};

class DataSheetDialog : public QDialog {
    Q_OBJECT

public:
    DataSheetDialog(const DataSheetEnvironment& environment, const std::string& projectFile, QWidget* parent = nullptr);

    QComboBox* target() const { return target_; }
    QLineEdit* path() const { return path_; }
    QListWidget* otherList() const { return otherList_; }
    QPushButton* viewPartButton() const { return viewPart_; }
    QPushButton* viewOtherButton() const { return viewOther_; }

    // Either View button: a changed folder is stored, then the chosen file opened.
    void ViewPartClick();
    void ViewOtherClick();

private:
    void fillOtherList();
    void open(const std::string& path);
    void storeFolder();

    DataSheetEnvironment env_;
    std::string remembered_;  // the folder as read when the dialog was made
    QComboBox* target_;
    QLineEdit* path_;
    QListWidget* otherList_;
    QPushButton* viewPart_;
    QPushButton* viewOther_;
};

// The dialog for the project file, shown modally.
void ShowDataSheetDialog(QWidget* parent, const DataSheetEnvironment& environment, const std::string& projectFile);

}  // namespace zul
