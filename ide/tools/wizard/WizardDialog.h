// The "New project" dialog: a tab strip over the wizard's eleven pages, the General page's controls,
// "View Code" for the page showing, and the run of the whole wizard (save dialog, dialog, files).
//
// In: the wizard's model and the device database. Out: the model changed by the controls; for a
// run, the paths of the new source and header files (empty when the dialog was cancelled).
#pragma once

#include "WizardModel.h"

#include <QDialog>

#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QTableWidget;
class QPushButton;
class QStackedWidget;
class QTabBar;

namespace zul {

class FileDialogs;
class FuseFrame;
class GroupedNumberEdit;
class QoiTimersPage;
class AnalogPage;
class CommunicationsPage;
class OtherPage;
class SpiLcdPage;
class TimersPage;

class WizardDialog : public QDialog {
    Q_OBJECT
public:
    // The page names in tab order.
    static const QStringList& PageNames();

    WizardDialog(WizardModel& model, DeviceDatabase& database, QWidget* parent = nullptr);

    // The part and the General page's controls from the model, page 0 showing.
    void showModel();
    // The View Code text of the page showing.
    QString pageCodeText() const;
    // Set when a generator's text is to be shown (the IDE's "Code" window by default).
    std::function<void(const QString&)> showCode;
    // Shows an information message ("Can not allocate all pins"); a message box by default.
    std::function<void(const QString&)> inform;
    // Shows a help topic ("ProjectWizard"); the Help button is there only when this is set.
    void setHelp(std::function<void(const QString& topic)> showHelp);
    // OK only with a part chosen.
    void accept() override;

private:
    QWidget* makeGeneralPage();
    QWidget* makeInterruptsPage();
    QWidget* makeHeaderFilesPage();
    QWidget* makeDriversPage();
    QWidget* makeIoPinsPage();
    void update_iopins_page();
    void fillDriverList();
    void partChanged();
    void storeControls();
    // The refresh of the page now showing.
    void pageChanged(int index);
    void update_interrupts_page();
    void update_headerfiles_page();

    WizardModel& model_;
    DeviceDatabase& database_;
    QTabBar* tabs_;
    QStackedWidget* pages_;
    QComboBox* device_;
    GroupedNumberEdit* clock_;
    QCheckBox *icd_, *sixteenBit_, *delayWdt_;
    QButtonGroup* braces_;
    QLabel* mainName_;
    FuseFrame* fuseFrame_;
    QListWidget* interrupts_;
    QListWidget* drivers_;
    QTableWidget* pinTable_;
    AnalogPage* analogPage_ = nullptr;
    CommunicationsPage* commsPage_ = nullptr;
    OtherPage* otherPage_ = nullptr;
    SpiLcdPage* spiLcdPage_ = nullptr;
    TimersPage* timersPage_ = nullptr;
    QoiTimersPage* qoiTimersPage_ = nullptr;
    QPushButton* help_;
    std::function<void(const QString&)> showHelp_;
};

// The frame both wizards share: the tab strip over the pages, and under them "View Code" (named
// `viewName`, running `viewCode`), OK, Cancel and a hidden Help button (running `help`), which is
// returned.
QPushButton* LayOutWizardFrame(QDialog& dialog, QTabBar* tabs, QStackedWidget* pages, const char* viewName,
                               std::function<void()> viewCode, std::function<void()> help);

// The wizard of a run of the IDE: the part list read once, the choices kept from run to run.
class ProjectWizard {
public:
    // Throws DeviceDatabaseError for a damaged database (a missing one gives no parts). The driver
    // list is read from the database's folder.
    ProjectWizard(const std::string& deviceDatabase, bool sameLineBraces, QWidget* parent);
    WizardModel& model() { return model_; }
    WizardDialog& dialog() { return *dialog_; }

private:
    DeviceDatabase database_;
    WizardModel model_;
    std::unique_ptr<WizardDialog> dialog_;
};

// The whole wizard: reads the keyword descriptions of the compiler folder (a file that cannot be read
// is reported; its keywords then show bare), refreshes the part, asks for the source file, shows the
// dialog and writes the files. Returns the source and header paths, or nothing when a dialog was cancelled or a file
// could not be written (the error has been shown through `showError`).
struct WizardResult {
    std::string source, header;
};
std::optional<WizardResult> RunProjectWizard(WizardDialog& dialog, WizardModel& model, FileDialogs& files,
                                             const std::string& folder, const std::string& compilerFolder,
                                             const std::string& includeList,
                                             const std::function<void(const std::string&)>& showError);

}  // namespace zul
