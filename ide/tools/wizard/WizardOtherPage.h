// The wizard's "Other" page: the CCP unit and its mode controls with their explanation, the PWM
// options, the comparator mode and its pins, and the voltage reference; each change is stored in the
// model and the page is shown again.
#pragma once

#include "WizardModel.h"

#include <QWidget>

#include <array>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace zul {

class OtherPage : public QWidget {
    Q_OBJECT
public:
    explicit OtherPage(WizardModel& model, QWidget* parent = nullptr);
    // The page's refresh (entering it and the clicks of the CCP controls).
    void update_other_page();
    // The unit list and the enabled groups after a part change.
    void showPart();
    // Asks for the wanted PWM frequency ("More Options"); the number prompt by default.
    std::function<long long(const QString& prompt)> enterNumber;

private:
    void showPwmOptions();
    void showComparator();

    WizardModel& model_;
    QComboBox *unit_, *mode_, *edge_, *input_, *match_;
    QGroupBox *ccpBox_, *edgeBox_, *inputBox_, *matchBox_, *pwmBox_, *comparator_, *vrefBox_;
    QListWidget* pwm_;
    QPushButton* more_;
    std::array<QLabel*, 3> explanation_{};
    std::array<QLabel*, 6> comparatorLabels_{};
    QSpinBox* spin_;
    QButtonGroup* vref_;
    QCheckBox* vrefToRa2_;
};

}  // namespace zul
