// The wizard's "Analog" page: the port configurations of the part's A/D description as radio buttons
// or check boxes, the reference ranges, the clocks and the result widths; each change is stored in
// the model.
#pragma once

#include "WizardModel.h"

#include <QWidget>

#include <array>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;

namespace zul {

class AnalogPage : public QWidget {
    Q_OBJECT
public:
    explicit AnalogPage(WizardModel& model, QWidget* parent = nullptr);
    // The page's refresh on entering it.
    void update_analog_page();
    // The controls of the part's description (after a part change).
    void showPart();
    // Shows an error of the refresh; a message box by default.
    std::function<void(const QString&)> showError;

private:
    WizardModel& model_;
    QGroupBox *radioBox_, *checkBox_;
    QGridLayout* radioGrid_;
    QButtonGroup* ports_;
    std::array<QCheckBox*, 16> boxes_{};
    QComboBox *range_, *clock_, *bits_;
    QLabel* rangeLabel_;
};

}  // namespace zul
