// The wizard's "SPI and LCD" page: the SPI and LCD controls; each change is stored in the model and
// the page's enabled controls follow the part and the two boxes.
#pragma once

#include "WizardModel.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QSpinBox;

namespace zul {

class SpiLcdPage : public QWidget {
    Q_OBJECT
public:
    explicit SpiLcdPage(WizardModel& model, QWidget* parent = nullptr);
    // The page's refresh (entering it, a part change, the clicks of the two boxes).
    void update_spilcd_page();

private:
    WizardModel& model_;
    QCheckBox *spi_, *slaveSelect_, *lcd_, *stop_, *timer1_;
    QComboBox *mode_, *edge_, *clock_, *type_;
    QSpinBox* resolution_;
    QGroupBox* segmentsBox_;
    std::array<QCheckBox*, 9> segments_{};
};

}  // namespace zul
