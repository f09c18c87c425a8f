/*
 * Connects the SPI and LCD controls to the `spiLcd` choices of the wizard model. The constructor
 * builds the two groups and binds each input control to its field, so a user's change is stored at
 * once. The "Hardware SPI" and "Hardware LCD" boxes also run update_spilcd_page(), which copies
 * the model back into the controls and enables them as the part and those two choices allow. The
 * constructor does not show the model's values, so update_spilcd_page() must run before the page
 * is right.
 */
#include "WizardSpiLcdPage.h"

#include "WizardPageControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace zul {

// The bindings keep references to the fields of model_.spiLcd, so the model has to outlive the
// page.
SpiLcdPage::SpiLcdPage(WizardModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    SpiLcdChoices& c = model_.spiLcd;
    auto* spiGroup = new QGroupBox(QStringLiteral("SPI"));
    spi_ = checkBox("NP_SPI", "Hardware SPI");
    mode_ = comboList("SPI_MS", kSpiModes);
    edge_ = comboList("SPI_DATA", kSpiEdges);
    clock_ = comboList("SPI_CLOCK", kSpiClocks);
    slaveSelect_ = checkBox("spi_ss", "Use Slave Select Pin");
    auto* spiForm = new QFormLayout;
    spiForm->addRow(spi_);
    spiForm->addRow(mode_);
    spiForm->addRow(QStringLiteral("Data Valid When Clock Goes"), edge_);
    spiForm->addRow(QStringLiteral("Clock"), clock_);
    spiForm->addRow(slaveSelect_);
    auto* spiLayout = new QVBoxLayout(spiGroup);
    spiLayout->addLayout(spiForm);
    spiLayout->addStretch();

    auto* lcdGroup = new QGroupBox(QStringLiteral("LCD"));
    lcd_ = checkBox("NP_LCD", "Hardware LCD");
    type_ = comboList("lcd_type", kLcdTypes);
    stop_ = checkBox("lcd_stop", "STOP_ON_SLEEP");
    timer1_ = checkBox("lcd_timer1", "USE_TIMER_1");
    resolution_ = new QSpinBox;
    resolution_->setObjectName(QStringLiteral("lcd_res"));
    resolution_->setRange(0, 15);
    segmentsBox_ = new QGroupBox(QStringLiteral("Segments"));
    auto* segmentGrid = new QGridLayout(segmentsBox_);
    for (size_t i = 0; i < segments_.size(); ++i) {
        segments_[i] = checkBox(kLcdSegmentBoxes[i], kLcdSegmentBoxes[i]);
        // Five boxes to a column: box 7 goes to row 7 % 5 = 2, column 7 / 5 = 1.
        segmentGrid->addWidget(segments_[i], static_cast<int>(i % 5), static_cast<int>(i / 5));
        // Binding within the loop is harmless to the model, as a new check box starts unticked and
        // nothing toggles it before the user or update_spilcd_page() does.
        store(this, segments_[i], &QCheckBox::toggled, c.segments[i]);
    }
    auto* lcdForm = new QFormLayout;
    lcdForm->addRow(lcd_);
    lcdForm->addRow(type_);
    lcdForm->addRow(stop_);
    lcdForm->addRow(timer1_);
    lcdForm->addRow(QStringLiteral("Resolution"), resolution_);
    auto* lcdLayout = new QVBoxLayout(lcdGroup);
    lcdLayout->addLayout(lcdForm);
    lcdLayout->addWidget(segmentsBox_);
    lcdLayout->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(spiGroup);
    layout->addWidget(lcdGroup);

    // Just the two module boxes need the refresh, since the enabled state of the other controls
    // depends on them.
    const auto refresh = [this] { update_spilcd_page(); };
    store(this, spi_, &QCheckBox::toggled, c.spi, refresh);
    store(this, lcd_, &QCheckBox::toggled, c.lcd, refresh);
    // Connected after comboList() has filled the lists, as the first item added changes the index
    // to 0 and would overwrite the stored choice.
    store(this, mode_, &QComboBox::currentIndexChanged, c.spiMode);
    store(this, edge_, &QComboBox::currentIndexChanged, c.spiEdge);
    store(this, clock_, &QComboBox::currentIndexChanged, c.spiClock);
    store(this, type_, &QComboBox::currentIndexChanged, c.lcdType);
    store(this, slaveSelect_, &QCheckBox::toggled, c.spiSlaveSelect);
    store(this, stop_, &QCheckBox::toggled, c.lcdStopOnSleep);
    store(this, timer1_, &QCheckBox::toggled, c.lcdTimer1);
    store(this, resolution_, &QSpinBox::valueChanged, c.lcdResolution);
}

void SpiLcdPage::update_spilcd_page() {
    const SpiLcdChoices& c = model_.spiLcd;
    const SpiLcdView view = UpdateSpiLcdPage(c, model_.record ? &*model_.record : nullptr);
    // Setting a changed value would otherwise store it again, and for the two module boxes call
    // this method from within itself. The blockers last to the end of the method.
    const QSignalBlocker q1(spi_), q2(lcd_), q3(mode_), q4(edge_), q5(clock_), q6(type_), q7(slaveSelect_), q8(stop_),
        q9(timer1_), q10(resolution_);
    // Values are shown even for controls disabled below, so the choices stay visible and are kept
    // while a module is off.
    spi_->setChecked(c.spi);
    lcd_->setChecked(c.lcd);
    mode_->setCurrentIndex(c.spiMode);
    edge_->setCurrentIndex(c.spiEdge);
    clock_->setCurrentIndex(c.spiClock);
    slaveSelect_->setChecked(c.spiSlaveSelect);
    type_->setCurrentIndex(c.lcdType);
    stop_->setChecked(c.lcdStopOnSleep);
    timer1_->setChecked(c.lcdTimer1);
    resolution_->setValue(c.lcdResolution);
    // The module boxes depend on the part alone; if they followed their own tick, an unticked box
    // could not be ticked again.
    spi_->setEnabled(view.spiBox);
    lcd_->setEnabled(view.lcdBox);
    for (QWidget* w : std::initializer_list<QWidget*>{mode_, edge_, clock_, slaveSelect_})
        w->setEnabled(view.spiChoices);
    // Disabling segmentsBox_ disables the nine check boxes inside it too, so they are not listed
    // one by one.
    for (QWidget* w : std::initializer_list<QWidget*>{type_, stop_, timer1_, resolution_, segmentsBox_})
        w->setEnabled(view.lcdControls);
    for (size_t i = 0; i < segments_.size(); ++i) {
        // The segment boxes are not covered by the blockers above, so each gets its own for the
        // time it is set.
        const QSignalBlocker quiet(segments_[i]);
        segments_[i]->setChecked(c.segments[i]);
    }
}

}  // namespace zul
