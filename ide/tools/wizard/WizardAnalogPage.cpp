/*
 * Shows the A/D choices of the selected part and writes the user's picks into the model's analog
 * choices. The constructor builds the fixed controls and connects them once. showPart then
 * rebuilds what depends on the part and ends in update_analog_page, which can also run alone to
 * set the pin style, the enabled state and the clock texts. Values loaded from the model must not
 * come back as user changes, so they are loaded under signal blockers or by a setter whose signal
 * is not connected.
 */
#include "WizardAnalogPage.h"

#include "WizardPageControls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace zul {

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }

// Signals are blocked because clearing and refilling would send currentIndexChanged and overwrite
// the stored choice. An index outside the list is pulled to its nearer end: 5 with three items
// selects 2, and -1 selects 0. An empty list gets no selection, since its upper clamp limit would
// fall below 0.
void fill(QComboBox* list, const std::vector<std::string>& items, int selected) {
    const QSignalBlocker quiet(list);
    list->clear();
    for (const std::string& item : items) list->addItem(text(item));
    list->setCurrentIndex(items.empty() ? -1 : std::clamp(selected, 0, static_cast<int>(items.size()) - 1));
}

std::vector<std::string> descriptions(const std::vector<AdcConstant>& constants) {
    std::vector<std::string> out;
    for (const AdcConstant& c : constants) out.push_back(c.description);
    return out;
}

}  // namespace

AnalogPage::AnalogPage(WizardModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    showError = [this](const QString& message) { QMessageBox::warning(this, QStringLiteral("Error"), message); };
    radioBox_ = named(new QGroupBox(QStringLiteral("Analog Pins")), "adc_pinsrb");
    radioGrid_ = new QGridLayout(radioBox_);
    radioGrid_->setVerticalSpacing(0);
    ports_ = new QButtonGroup(this);
    checkBox_ = named(new QGroupBox(QStringLiteral("Analog Pins")), "adc_pinscb");
    auto* boxGrid = new QGridLayout(checkBox_);
    // The boxes run down columns of eight: i = 9 is named CheckBox10 and stands in row 1 of column
    // 1.
    for (size_t i = 0; i < boxes_.size(); ++i) {
        boxes_[i] = named(new QCheckBox, ("CheckBox" + std::to_string(i + 1)).c_str());
        boxGrid->addWidget(boxes_[i], static_cast<int>(i % 8), static_cast<int>(i / 8));
        store(this, boxes_[i], &QCheckBox::toggled, model_.analog.boxes[i]);
    }
    range_ = named(new QComboBox, "adcrange");
    clock_ = named(new QComboBox, "adcclock");
    bits_ = named(new QComboBox, "adcbits");
    auto* lists = new QFormLayout;
    rangeLabel_ = new QLabel(QStringLiteral("Range"));
    lists->addRow(rangeLabel_, range_);
    lists->addRow(QStringLiteral("Clock"), clock_);
    lists->addRow(QStringLiteral("Result"), bits_);

    auto* pinsColumn = new QVBoxLayout;
    pinsColumn->addWidget(radioBox_);
    pinsColumn->addWidget(checkBox_);
    pinsColumn->addStretch();
    auto* listsColumn = new QVBoxLayout;
    listsColumn->addLayout(lists);
    listsColumn->addStretch();
    auto* outer = new QGroupBox(QStringLiteral("Analog Input"));
    auto* columns = new QHBoxLayout(outer);
    columns->addLayout(pinsColumn, 3);
    columns->addLayout(listsColumn, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(outer);

    // idClicked reports clicks, not setChecked, so marking the stored port in showPart stores
    // nothing.
    store(this, ports_, &QButtonGroup::idClicked, model_.analog.port);
    store(this, range_, &QComboBox::currentIndexChanged, model_.analog.range);
    store(this, clock_, &QComboBox::currentIndexChanged, model_.analog.clock);
    store(this, bits_, &QComboBox::currentIndexChanged, model_.adcBits);
}

void AnalogPage::showPart() {
    const AnalogChoices& a = model_.analog;
    const AdcDescription& d = a.description;
    // buttons() returns its own list, so entries can be removed inside the loop. The old buttons
    // go first because the new ones reuse the ids from 0.
    for (QAbstractButton* button : ports_->buttons()) {
        ports_->removeButton(button);
        delete button;
    }
    for (size_t i = 0; i < d.ports.size(); ++i) {
        auto* radio = new QRadioButton(text(d.ports[i].description));
        radio->setObjectName(QStringLiteral("adc_port_%1").arg(i));
        ports_->addButton(radio, static_cast<int>(i));
        radioGrid_->addWidget(radio, static_cast<int>(i % 8), static_cast<int>(i / 8));
    }
    // The id is the port's index in the description. A stored port without a button leaves all of
    // them unchecked.
    if (QAbstractButton* chosen = ports_->button(a.port)) chosen->setChecked(true);
    // The boxes are reused for each part. Those past the description's list lose their text and
    // are hidden, but still take their stored tick.
    for (size_t i = 0; i < boxes_.size(); ++i) {
        const QSignalBlocker quiet(boxes_[i]);
        boxes_[i]->setText(i < d.checkBoxes.size() ? text(d.checkBoxes[i]) : QString());
        boxes_[i]->setVisible(i < d.checkBoxes.size());
        boxes_[i]->setChecked(a.boxes[i]);
    }
    fill(range_, descriptions(d.ranges), a.range);
    range_->setVisible(!d.ranges.empty());
    rangeLabel_->setVisible(!d.ranges.empty());
    fill(clock_, descriptions(d.clocks), a.clock);
    fill(bits_, model_.adcBitsItems, model_.adcBits);
    update_analog_page();
}

void AnalogPage::update_analog_page() {
    checkBox_->hide();
    AnalogView view;
    std::string error;
    // A false result comes with a message in error. The view still decides which pin group is
    // visible and what is enabled before that message is shown; only the clock texts are skipped.
    const bool shown =
        UpdateAnalogPage(model_.analog, model_.record ? &*model_.record : nullptr, model_.clock, view, &error);
    radioBox_->setVisible(view.radioStyle);
    checkBox_->setVisible(!view.radioStyle);
    for (QWidget* w : std::initializer_list<QWidget*>{radioBox_, checkBox_, clock_, range_})
        w->setEnabled(view.converter);
    if (!shown) {
        showError(QString::fromStdString(error));
        return;
    }
    // Replacing the texts in place keeps the selected clock. The smaller count ends the loop, so
    // surplus texts are dropped and surplus items keep their present text.
    for (size_t i = 0; i < view.clockItems.size() && static_cast<int>(i) < clock_->count(); ++i)
        clock_->setItemText(static_cast<int>(i), text(view.clockItems[i]));
}

}  // namespace zul
