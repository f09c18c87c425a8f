/*
 * Connects the communications controls to the model's CommsChoices in both directions. A user's
 * change is stored first; where it affects the RS-232 line or what is enabled,
 * update_communications_page then lets the model code rebuild the line, reloads the controls
 * through showChoices and sets the enabled states. showChoices blocks signals while it loads,
 * which keeps this circle from starting over. The connections hold references into the model, so
 * the model must outlive the page.
 */
#include "WizardCommsPage.h"

#include "WizardPageControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace zul {

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }

// Shows a pin name in a pin list; no selection for an empty name.
void selectPin(QComboBox* pins, const std::string& name) { pins->setCurrentIndex(pins->findText(text(name))); }

}  // namespace

CommunicationsPage::CommunicationsPage(WizardModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    CommsChoices& c = model_.comms;
    auto* rs232Group = new QGroupBox(QStringLiteral("RS-232"));
    rs232_ = checkBox("NP_RS232", "Use RS-232");
    line_ = comboList("np_rs232x", kRs232Lines);
    baud_ = named(new QLineEdit, "np_rs232_b");
    parity_ = comboList("NP_rs232_p", kRs232Parities);
    xmit_ = named(new QComboBox, "np_rs232_x");
    rcv_ = named(new QComboBox, "np_rs232_r");
    bits_ = comboList("np_rs232_bit", kRs232DataBits);
    stream_ = named(new QLineEdit, "np_rs232_stream");
    useEnable_ = checkBox("np_rs232_eblel", "Enable pin");
    enablePin_ = named(new QComboBox, "np_rs232_eble");
    // The names pair by index with the captions in kRs232Options, and that index is also the
    // flag's place in the model.
    static const char* const kOptionNames[] = {"np_rs232_wdt", "np_rs232_invert", "np_rs232_flt", "np_rs232_errors",
                                               "np_rs232_brgh10k"};
    auto* optionsLayout = new QHBoxLayout;
    for (size_t i = 0; i < options_.size(); ++i) {
        options_[i] = checkBox(kOptionNames[i], kRs232Options[i]);
        optionsLayout->addWidget(options_[i]);
    }
    auto* rs232Form = new QFormLayout;
    rs232Form->addRow(rs232_, line_);
    // Caption and field join rs232Controls_ together, so a refresh enables or greys out both.
    const auto row = [&](const char* caption, QWidget* field) {
        auto* label = new QLabel(QString::fromUtf8(caption));
        rs232Form->addRow(label, field);
        rs232Controls_.insert(rs232Controls_.end(), {label, field});
    };
    row("Baud", baud_);
    row("Parity", parity_);
    row("Transmit", xmit_);
    row("Receive", rcv_);
    row("Bits", bits_);
    row("Stream", stream_);
    rs232Form->addRow(useEnable_, enablePin_);
    rs232Form->addRow(optionsLayout);
    // enablePin_ is left out because it also depends on the "Enable pin" box, and rs232_ and line_
    // because they must stay usable while RS-232 is off.
    rs232Controls_.push_back(useEnable_);
    rs232Controls_.insert(rs232Controls_.end(), options_.begin(), options_.end());
    auto* rs232Layout = new QVBoxLayout(rs232Group);
    rs232Layout->addLayout(rs232Form);
    rs232Layout->addStretch();

    auto* i2cGroup = new QGroupBox(QStringLiteral("I2C"));
    i2c_ = checkBox("NP_I2C", "Use I2C");
    sda_ = named(new QComboBox, "np_I2C_sda");
    scl_ = named(new QComboBox, "np_I2C_scl");
    i2cMode_ = comboList("np_i2c_mode", kI2cModes);
    i2cSpeed_ = comboList("np_i2c_speed", kI2cSpeeds);
    i2cWdt_ = checkBox("np_i2c_wdt", "Restart_wdt");
    i2cForceHw_ = checkBox("np_i2c_frchw", "Force_hw");
    address_ = named(new QLineEdit, "np_i2c_add");
    // The address is written directly behind "0x" in the #use i2c line, so only hexadecimal digits
    // can be typed. The pattern also accepts an empty field.
    address_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]*")), address_));
    addressLabel_ = new QLabel(QStringLiteral("Address"));
    auto* sdaLabel = new QLabel(QStringLiteral("SDA"));
    auto* sclLabel = new QLabel(QStringLiteral("SCL"));
    auto* i2cForm = new QFormLayout;
    i2cForm->addRow(i2c_);
    i2cForm->addRow(sdaLabel, sda_);
    i2cForm->addRow(sclLabel, scl_);
    i2cForm->addRow(i2cMode_, i2cSpeed_);
    i2cForm->addRow(i2cWdt_, i2cForceHw_);
    i2cForm->addRow(addressLabel_, address_);
    // The address and its label are not in this list because they are enabled for slave mode
    // alone.
    i2cControls_ = {sdaLabel, sda_, sclLabel, scl_, i2cMode_, i2cSpeed_, i2cWdt_, i2cForceHw_};
    auto* i2cLayout = new QVBoxLayout(i2cGroup);
    i2cLayout->addLayout(i2cForm);
    i2cLayout->addStretch();
    psp_ = checkBox("NP_PSP", "Hardware PSP");
    i2cLayout->addWidget(psp_);

    auto* outer = new QGroupBox(QStringLiteral("Communications"));
    auto* columns = new QHBoxLayout(outer);
    columns->addWidget(rs232Group, 3);
    columns->addWidget(i2cGroup, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(outer);

    const auto refresh = [this] { update_communications_page(); };
    // The model keeps pins by name, so the list's text is stored rather than its index; with no
    // selection that text is empty. The inner lambda holds a reference to the model's field but
    // its own copy of then, which would otherwise be gone when the signal arrives.
    const auto pinOf = [](QComboBox* pins, std::string& field, std::function<void()> then = {}) {
        QObject::connect(pins, &QComboBox::currentIndexChanged, pins, [pins, &field, then] {
            field = pins->currentText().toStdString();
            if (then) then();
        });
    };
    // The controls connected with refresh either appear in the RS-232 line or decide what is
    // enabled. The value is meant to be in the model before refresh runs, because the refresh
    // reads it from there.
    store(this, rs232_, &QCheckBox::toggled, c.rs232, refresh);
    store(this, line_, &QComboBox::currentIndexChanged, c.line, refresh);
    store(this, parity_, &QComboBox::currentIndexChanged, c.parity, refresh);
    store(this, bits_, &QComboBox::currentIndexChanged, c.dataBits, refresh);
    pinOf(xmit_, c.xmit, refresh);
    pinOf(rcv_, c.rcv, refresh);
    pinOf(enablePin_, c.enablePin, refresh);
    store(this, useEnable_, &QCheckBox::toggled, c.useEnable, refresh);
    for (size_t i = 0; i < options_.size(); ++i) store(this, options_[i], &QCheckBox::toggled, c.options[i], refresh);
    // textEdited is sent for typing but not for setText, so loading the field from the model does
    // not count as an edit.
    connect(stream_, &QLineEdit::textEdited, this, [this](const QString& s) {
        model_.comms.stream = s.toStdString();
        update_communications_page();
    });
    connect(baud_, &QLineEdit::textEdited, this, [this](const QString& s) { model_.comms.baud = s.toStdString(); });
    store(this, i2c_, &QCheckBox::toggled, c.i2c, refresh);
    store(this, i2cMode_, &QComboBox::currentIndexChanged, c.i2cMode, refresh);
    // The speed, the I2C pins, the two I2C options, the address and the PSP box change neither the
    // RS-232 line nor the enabled states, so storing them is enough; they are read when the
    // section text or the pin marks are made.
    store(this, i2cSpeed_, &QComboBox::currentIndexChanged, c.i2cSpeed);
    pinOf(sda_, c.sda);
    pinOf(scl_, c.scl);
    store(this, i2cWdt_, &QCheckBox::toggled, c.i2cRestartWdt);
    store(this, i2cForceHw_, &QCheckBox::toggled, c.i2cForceHw);
    connect(address_, &QLineEdit::textEdited, this,
            [this](const QString& s) { model_.comms.i2cAddress = s.toStdString(); });
    store(this, psp_, &QCheckBox::toggled, c.psp);
}

// Loads the controls from the model with all child widgets silenced until the function returns.
// Otherwise clear and addItems would store an empty or first pin name over values still to be read
// here, and handlers with a refresh would call back into this function.
void CommunicationsPage::showChoices() {
    const CommsChoices& c = model_.comms;
    std::vector<std::unique_ptr<QSignalBlocker>> quiet;
    for (QObject* w : findChildren<QWidget*>()) quiet.push_back(std::make_unique<QSignalBlocker>(w));
    QStringList pinNames;
    for (const std::string& name : model_.pinNames) pinNames << text(name);
    // The lists are refilled before any selection, because selectPin looks the names up in them. A
    // name the new part does not have ends up with no selection.
    for (QComboBox* pins : {xmit_, rcv_, enablePin_, sda_, scl_}) {
        pins->clear();
        pins->addItems(pinNames);
    }
    rs232_->setChecked(c.rs232);
    // An index of -1, as left by a part change, shows an empty line selector.
    line_->setCurrentIndex(c.line);
    baud_->setText(text(c.baud));
    parity_->setCurrentIndex(c.parity);
    selectPin(xmit_, c.xmit);
    selectPin(rcv_, c.rcv);
    bits_->setCurrentIndex(c.dataBits);
    stream_->setText(text(c.stream));
    useEnable_->setChecked(c.useEnable);
    selectPin(enablePin_, c.enablePin);
    for (size_t i = 0; i < options_.size(); ++i) options_[i]->setChecked(c.options[i]);
    i2c_->setChecked(c.i2c);
    selectPin(sda_, c.sda);
    selectPin(scl_, c.scl);
    i2cMode_->setCurrentIndex(c.i2cMode);
    i2cSpeed_->setCurrentIndex(c.i2cSpeed);
    i2cWdt_->setChecked(c.i2cRestartWdt);
    i2cForceHw_->setChecked(c.i2cForceHw);
    address_->setText(text(c.i2cAddress));
    psp_->setChecked(c.psp);
}

// The model is refreshed first, because that can pick a line and an enable pin which showChoices
// must then display. A null record stands for no loaded part and leaves the I2C and PSP controls
// disabled, while the RS-232 controls depend on the choices alone.
void CommunicationsPage::update_communications_page() {
    const CommsView view =
        UpdateCommunicationsPage(model_.comms, model_.pins, model_.record ? &*model_.record : nullptr);
    showChoices();
    for (QWidget* w : rs232Controls_) w->setEnabled(view.rs232Controls);
    enablePin_->setEnabled(view.enableList);
    i2c_->setEnabled(view.i2cBox);
    for (QWidget* w : i2cControls_) w->setEnabled(view.i2cControls);
    addressLabel_->setEnabled(view.i2cAddress);
    address_->setEnabled(view.i2cAddress);
    psp_->setEnabled(view.psp);
}

}  // namespace zul
