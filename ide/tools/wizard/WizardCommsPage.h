// The wizard's "Communications" page: the RS-232, I2C and PSP controls; each change is stored in the
// model, and the handled controls rebuild the selected RS-232 line and the enabled controls.
#pragma once

#include "WizardModel.h"

#include <QWidget>

#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace zul {

class CommunicationsPage : public QWidget {
    Q_OBJECT
public:
    explicit CommunicationsPage(WizardModel& model, QWidget* parent = nullptr);
    // The page's refresh (entering it, a part change and the handled clicks).
    void update_communications_page();
    // The controls from the model without the refresh (a part change: new pin lists, no line selected).
    void showChoices();

private:
    WizardModel& model_;
    QCheckBox *rs232_, *useEnable_, *i2c_, *i2cWdt_, *i2cForceHw_, *psp_;
    QComboBox *line_, *parity_, *xmit_, *rcv_, *bits_, *enablePin_, *sda_, *scl_, *i2cMode_, *i2cSpeed_;
    QLineEdit *baud_, *stream_, *address_;
    QLabel* addressLabel_;
    std::array<QCheckBox*, 5> options_{};
    std::vector<QWidget*> rs232Controls_, i2cControls_;
};

}  // namespace zul
