// The Snapshot dialog ("Snapshot of debugger state") and the Comments dialog.
//
// In: the snapshot options (SnapshotDialogLogic, which outlives the dialog), the user's choices, the
// profiles folder and the open and save dialogs. Out: the options changed, ".sna" profiles loaded and
// saved, a comment appended to the snapshot file, and the result NowResult when "Now" closes the
// dialog (the controller then writes a snapshot).
#pragma once

#include "FileDialogs.h"
#include "SnapshotLogic.h"

#include <QDialog>

#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace zul {

class Tfqevnotes : public QDialog {
    Q_OBJECT

public:
    explicit Tfqevnotes(QWidget* parent = nullptr);
    QStringList Lines() const;
    QPlainTextEdit* memo() const { return memo_; }

private:
    QPlainTextEdit* memo_;
};

class Tfqevdbgsnap : public QDialog {
    Q_OBJECT

public:
    static constexpr int NowResult = 6;

    Tfqevdbgsnap(SnapshotDialogLogic& logic, std::string profilesDir, QWidget* parent = nullptr);

    // The controls from the options (every showing) and back.
    void LoadControls();
    void StoreControls();
    void RefreshProfiles();
    void LoadProfile(const std::string& file);
    void SaveProfile(const std::string& file);
    void AppendComment();

    // The open and save dialogs (QtFileDialogs unless a test sets its own).
    void SetFileDialogs(FileDialogs* dialogs) { dialogs_ = dialogs; }
    // Runs the Comments dialog; true when it ended with OK (tests answer it themselves).
    std::function<bool(Tfqevnotes&)> RunNotes;
    // Shows an error text; the default is a message box.
    std::function<void(const std::string&)> OnError;

    QCheckBox* check(const char* name) const;
    QLineEdit* field(const char* name) const;
    QRadioButton* whereButton(int index) const;
    QListWidget* profileList() const { return profilelist_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdateVisibility();
    void Error(const std::string& text);

    SnapshotDialogLogic& logic_;
    std::string profilesDir_;
    QButtonGroup* where_;
    QLineEdit* snapfilename_;
    QPushButton* browseButton_;
    QPushButton* combutton_;
    QListWidget* profilelist_;
    std::unique_ptr<FileDialogs> ownDialogs_;
    FileDialogs* dialogs_;
};

}  // namespace zul
