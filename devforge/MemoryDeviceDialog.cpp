/*
 * Shows one memory-device record in a modal form and writes it back on OK. Open finds the record,
 * builds a MemoryForm from it and fills the controls; Save collects the controls into that same
 * form and hands it to SaveMemoryForm, closing the window only on success. Open has to succeed
 * before Save can write, and no other record should be looked up through database_ in between,
 * because the write goes to the record found last.
 */
#include "MemoryDeviceDialog.h"

#include "FormRules.h"
#include "FormWidgets.h"
#include "HexEdit.h"
#include "Messages.h"
#include "NumericEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zul {

MemoryDeviceDialog::MemoryDeviceDialog(std::string deviceFile, MessagePresenter& presenter, QWidget* parent)
    : QDialog(parent), database_(std::move(deviceFile)), presenter_(presenter) {
    setWindowTitle(QStringLiteral("Memory Device"));
    setModal(true);
    name_ = new QLabel(this);
    QFont big = name_->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    name_->setFont(big);
    size_ = NewNumberField(this);
    size_->setFixedWidth(100);
    auto* identification = new QGroupBox(QStringLiteral("Device Identification"), this);
    auto* idLayout = new QFormLayout(identification);
    deviceId_ = new HexEdit(4, identification);
    deviceMask_ = new HexEdit(4, identification);
    idLayout->addRow(QStringLiteral("HW device ID:"), deviceId_);
    idLayout->addRow(QStringLiteral("HW Mask:"), deviceMask_);
    algorithm_ = new QComboBox(this);
    obsolete_ = new QCheckBox(QStringLiteral("Obsolete"), this);
    pdfFile_ = new QLineEdit(this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Memory:"), size_);
    form->addRow(identification);
    form->addRow(QStringLiteral("Algorithm:"), algorithm_);
    form->addRow(obsolete_);
    form->addRow(QStringLiteral("PDF Filename:"), pdfFile_);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(ok, &QPushButton::clicked, this, [this] { Save(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* whole = new QVBoxLayout(this);
    whole->addWidget(name_);
    whole->addLayout(form);
    whole->addLayout(buttons);
    resize(340, sizeHint().height());
}

std::string MemoryDeviceDialog::Edit(const std::string& name) {
    // The window runs only when the record was loaded. The name comes back unchanged after OK,
    // Cancel or a failed lookup, so it does not tell the caller whether something was saved.
    if (Open(name)) exec();
    return name;
}

bool MemoryDeviceDialog::Open(const std::string& name) {
    // Dropping the old form first means that a failed lookup leaves none, and Save then refuses
    // instead of writing the previous record's values.
    form_.reset();
    try {
        DEVICE_RECORD record;
        if (!database_.FindDeviceRecord(name, record)) {
            ShowErrorMessage(presenter_, RecordNotFoundText(name, database_.deviceFile()));
            return false;
        }
        form_.emplace(record);
    } catch (const DeviceDatabaseError& e) {
        ShowErrorMessage(presenter_, e.what());
        return false;
    }
    const MemoryValues& v = form_->values;
    name_->setText(QString::fromStdString(v.name));
    SetNumber(size_, v.size);
    deviceId_->setValue(uint32_t(v.deviceId));
    deviceMask_->setValue(uint32_t(v.deviceMask));
    FillValueList(algorithm_, ProgrammingAlgorithmNames(), v.algorithm);
    obsolete_->setChecked(v.obsolete);
    pdfFile_->setText(RecordText(v.pdfFile));
    return true;
}

MemoryValues MemoryDeviceDialog::Collect() const {
    // Starting from the form's values keeps the name, which has a label but no input control.
    // Without a form the other values still come from the controls.
    MemoryValues v = form_ ? form_->values : MemoryValues{};
    v.size = NumberOf(size_);
    v.deviceId = deviceId_->value();
    v.deviceMask = deviceMask_->value();
    v.algorithm = uint8_t(ValueListValue(algorithm_));
    v.obsolete = obsolete_->isChecked();
    v.pdfFile = RecordBytes(pdfFile_->text());
    return v;
}

bool MemoryDeviceDialog::Save() {
    if (!form_) return false;
    // The edits replace only the current values; the form's shown values stay as read. After a
    // refused save the next OK therefore still compares with the record and finds every change.
    form_->values = Collect();
    if (!SaveMemoryForm(database_, *form_, presenter_)) return false;
    accept();
    return true;
}

}  // namespace zul
