// The wizard's "Timers" and "QOITimers" pages: the controls of the timer choices; each change is
// stored in the model and the page's periods and enabled groups are shown again.
#pragma once

#include "WizardModel.h"

#include <QWidget>

#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSpinBox;

namespace zul {

class GroupedNumberEdit;

class TimersPage : public QWidget {
    Q_OBJECT
public:
    explicit TimersPage(WizardModel& model, QWidget* parent = nullptr);
    // The page's refresh (entering it, and every change of its controls).
    void update_timers_page();

private:
    WizardModel& model_;
    GroupedNumberEdit* frequency0_;
    QButtonGroup *source_, *resolution_, *t1Divisor_, *t2Divisor_, *wdt_;
    QGroupBox *t0ResBox_, *timer1_, *t1Group_, *timer2_, *t2Resolution_, *wdtBox_;
    QCheckBox *rtccOff_, *rtcc8Bit_, *t1ClockOut_, *t1Sync_, *t2Enabled_, *noWdt_;
    QLabel* overflow0_;
    QComboBox* t1Mode_;
    std::array<QLabel*, 4> t1Overflow_{};
    QSpinBox *t2p_, *t2i_;
    QLabel *t2pTime_, *t2iTime_;
};

class QoiTimersPage : public QWidget {
    Q_OBJECT
public:
    explicit QoiTimersPage(WizardModel& model, QWidget* parent = nullptr);
    void update_qoitimers_page();

private:
    WizardModel& model_;
    QGroupBox *timer3_, *t3ResBox_, *timer4_, *t4Resolution_;
    QComboBox* t3Mode_;
    QButtonGroup *t3Divisor_, *t4Divisor_;
    std::array<QLabel*, 4> t3Overflow_{};
    QCheckBox* t4Enabled_;
    QSpinBox *t4p_, *t4i_;
    QLabel *t4pTime_, *t4iTime_;
};

}  // namespace zul
