// The "New project" dialog of the SX parts: a tab strip over the seven pages, "View Code" for the
// page showing, and the run of the whole wizard (save dialog, dialog, files).
//
// In: the SX wizard's model and the device database. Out: the model changed by the controls; for a
// run, the paths of the new source and header files.
#pragma once

#include "SxWizardModel.h"
#include "WizardDialog.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTabBar;
class QTableWidget;
class QVBoxLayout;

namespace zul {

class FileDialogs;
class GroupedNumberEdit;

class SxWizardDialog : public QDialog {
    Q_OBJECT
public:
    // The page names in tab order.
    static const QStringList& PageNames();

    SxWizardDialog(SxWizardModel& model, DeviceDatabase& database, QWidget* parent = nullptr);

    // The part and every page's controls from the model, page 0 showing.
    void showModel();
    // The View Code text of the page showing.
    QString pageCodeText() const;
    // Set when a generator's text is to be shown (the IDE's "Code" window by default).
    std::function<void(const QString&)> showCode;
    // Shows an information message ("Can not allocate all pins"); a message box by default.
    std::function<void(const QString&)> inform;
    // Shows a help topic ("ProjectWizard"); the Help button is there only when this is set.
    void setHelp(std::function<void(const QString& topic)> showHelp);
    // OK only with a part chosen and choices the files can be made with.
    void accept() override;

private:
    // The controls of one multi-function timer's group.
    struct TimerGroup {
        QGroupBox* box = nullptr;
        QButtonGroup* mode = nullptr;
        QGroupBox *source = nullptr, *compare = nullptr, *edge = nullptr, *goal = nullptr;
        QComboBox* prescaler = nullptr;
        QCheckBox *external = nullptr, *output = nullptr;
        QSpinBox *compare1 = nullptr, *compare2 = nullptr, *frequency = nullptr, *duty = nullptr;
        QButtonGroup* edgeButtons = nullptr;
        std::array<QLabel*, 3> descriptions{};
    };

    QWidget* makeGeneralPage();
    QWidget* makeCommunicationsPage();
    QWidget* makeTimersPage();
    QWidget* makeOtherPage();
    QGroupBox* makeTimerGroup(int number);
    QWidget* makeInterruptsPage();
    QWidget* makeDriversPage();
    QWidget* makeIoPinsPage();

    void update_general_page();
    void fillOscillators();
    void update_communications_page();
    void update_timers_page();
    void update_other_page();
    // t1boxClick / t2boxClick: the timer group's description, while it is visible.
    void timerBoxClick(int number);
    void update_interrupts_page();
    void update_iopins_page();
    void pageChanged(int index);
    void storeClock();

    SxWizardModel& model_;
    DeviceDatabase& database_;
    QTabBar* tabs_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QComboBox* device_ = nullptr;
    GroupedNumberEdit* clock_ = nullptr;
    QGroupBox* osc_ = nullptr;
    QVBoxLayout* oscLayout_ = nullptr;
    QButtonGroup* oscButtons_ = nullptr;
    QCheckBox *enable16_ = nullptr, *delayWdt_ = nullptr;
    QLabel* mainName_ = nullptr;
    QCheckBox *rs232_ = nullptr, *i2c_ = nullptr;
    QSpinBox* baud_ = nullptr;
    QComboBox *parity_ = nullptr, *xmit_ = nullptr, *rcv_ = nullptr, *sda_ = nullptr, *scl_ = nullptr;
    std::vector<QWidget*> rs232Controls_, i2cControls_;
    QButtonGroup *wdt_ = nullptr, *t0Source_ = nullptr, *resolution_ = nullptr;
    QSpinBox* frequency0_ = nullptr;
    QLabel* overflow0_ = nullptr;
    std::array<QLabel*, 3> comparatorLabels_{};
    std::array<TimerGroup, 2> timers_;
    bool describing_ = false;  // a timer description is being built
    QCheckBox *intrb_ = nullptr, *intrtcc_ = nullptr;
    std::array<QCheckBox*, 8> intrb_bits_{}, intrb_falling_{};
    std::array<std::array<QCheckBox*, 3>, 2> timerInterrupts_{};
    QListWidget* drivers_ = nullptr;
    QTableWidget* pinTable_ = nullptr;
    QPushButton* help_ = nullptr;
    std::function<void(const QString&)> showHelp_;
};

// The SX wizard of a run of the IDE: the part list read once, the choices kept from run to run.
class SxProjectWizard {
public:
    // Throws DeviceDatabaseError for a damaged database (a missing one gives no parts). The driver
    // list is read from the database's folder.
    SxProjectWizard(const std::string& deviceDatabase, QWidget* parent);
    SxWizardModel& model() { return model_; }
    SxWizardDialog& dialog() { return *dialog_; }
    // The database has SX parts: the IDE offers the wizard.
    bool hasParts() const { return !model_.partNames.empty(); }

private:
    DeviceDatabase database_;
    SxWizardModel model_;
    std::unique_ptr<SxWizardDialog> dialog_;
};

// The whole SX wizard: refreshes the part, asks for the source file, shows the dialog and writes the
// files. Returns the source and header paths, or nothing when a dialog was cancelled or a file could
// not be written (the error has been shown through `showError`).
std::optional<WizardResult> RunSxProjectWizard(SxWizardDialog& dialog, SxWizardModel& model, FileDialogs& files,
                                               const std::string& folder,
                                               const std::function<void(const std::string&)>& showError);

}  // namespace zul
