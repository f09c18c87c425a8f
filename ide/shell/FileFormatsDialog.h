// The File Formats dialog: tab "Compiler" with the compile settings, tab "System" with the file
// associations.
//
// In: qev.ini's "fileformats" section (read at creation and again on Cancel), the file associations,
// the user's choices. Out: the settings the Compile command reads (formats(), always what the controls
// show), the keys written on OK, and the association rows whose check changed applied on OK (a failure
// to write them is reported).
#pragma once

#include "FileFormats.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QComboBox;
class QListWidget;
class QTabWidget;

namespace zul {

class FileAssociations;
class MessagePresenter;
class SettingsFile;

class FileFormatsDialog : public QDialog {
    Q_OBJECT

public:
    // `associations` may be null: the System tab then lists nothing to change.
    FileFormatsDialog(SettingsFile& settings, FileAssociations* associations, MessagePresenter& presenter,
                      QWidget* parent = nullptr);

    const FileFormats& formats() const { return formats_; }

    QTabWidget* tabs() const { return tabs_; }
    QComboBox* combo(const char* name) const;
    QCheckBox* check(const char* name) const;
    QListWidget* associationList() const { return list_; }

    void OKBtnClick();
    void CancelBtnClick();
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void toControls();
    void fromControls();
    void erroroptionchange();
    void fillAssociations();

    SettingsFile& settings_;
    FileAssociations* associations_;
    MessagePresenter& presenter_;
    FileFormats formats_;
    QTabWidget* tabs_;
    QCheckBox *keepScratch_, *keepTre_, *keepSta_, *errorsAll_, *warningsAll_;
    QComboBox *debug_, *list_format_, *object_, *error_, *noErrors_, *onError_;
    QListWidget* list_;
    std::vector<bool> associated_;  // the rows' checks as found when the dialog was shown
    bool updating_ = false;
};

}  // namespace zul
