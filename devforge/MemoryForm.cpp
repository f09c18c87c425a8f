// Memory Device's values: read from the record, checked, and written back where they changed.
#include "MemoryForm.h"

#include "DeviceDatabase.h"
#include "FormRules.h"
#include "Messages.h"

namespace zul {

namespace {

namespace f = device_field;

// The result serves both as the starting point for editing and as the reference for detecting
// changes, so a conversion here must have its inverse in MemoryForm::Apply.
MemoryValues readValues(const DEVICE_RECORD& r) {
    MemoryValues v;
    v.name = r.name();
    v.size = r.maxCodeSize();
    v.deviceId = r.get(f::hw_device_id);
    v.deviceMask = r.get(f::hw_device_mask);
    v.algorithm = r.get(f::programming_algorithm);
    v.obsolete = r.get(f::IS_OBSOLETE) != 0;
    v.pdfFile = r.pdfFile() + ".pdf";
    return v;
}

}  // namespace

// Members are initialised in declaration order: values comes first in the class and shown_ last,
// so shown_ copies finished values. Moving shown_ above values would copy an object not yet built.
MemoryForm::MemoryForm(const DEVICE_RECORD& record) : values(readValues(record)), original_(record), shown_(values) {}

std::vector<std::string> MemoryForm::Problems() const {
    std::vector<std::string> problems;
    // Only a changed number is checked, so a value the record already held cannot block an edit of
    // another field.
    if (values.size != shown_.size && (values.size < 0 || values.size > 0xFFFFFF))
        problems.push_back(OutOfRange("The memory size", values.size, 0xFFFFFF));
    if (values.deviceId != shown_.deviceId && (values.deviceId < 0 || values.deviceId > 0xFFFF))
        problems.push_back(OutOfRange("The HW device ID", values.deviceId, 0xFFFF));
    if (values.deviceMask != shown_.deviceMask && (values.deviceMask < 0 || values.deviceMask > 0xFFFF))
        problems.push_back(OutOfRange("The HW mask", values.deviceMask, 0xFFFF));
    if (values.pdfFile != shown_.pdfFile) CheckPdfName(values.pdfFile, problems);
    return problems;
}

// Call it only when Problems() is empty: the casts cut silently, and a device ID of 0x10000 would
// be stored as 0.
DEVICE_RECORD MemoryForm::Apply() const {
    DEVICE_RECORD r = original_;
    r.set(f::osccal_location, 0);  // a memory device has no calibration word
    if (values.size != shown_.size) r.setMaxCodeSize(static_cast<uint32_t>(values.size));
    if (values.deviceId != shown_.deviceId) r.set(f::hw_device_id, static_cast<uint16_t>(values.deviceId));
    if (values.deviceMask != shown_.deviceMask) r.set(f::hw_device_mask, static_cast<uint16_t>(values.deviceMask));
    if (values.algorithm != shown_.algorithm) r.set(f::programming_algorithm, values.algorithm);
    // The comparison is between flags, not bytes: a stored 5 shows as checked and stays 5 unless
    // the box ends up cleared, which writes 0.
    if (values.obsolete != shown_.obsolete) r.set(f::IS_OBSOLETE, values.obsolete ? 1 : 0);
    if (values.pdfFile != shown_.pdfFile) r.setPdfFile(StoredPdfName(values.pdfFile));
    return r;
}

bool SaveMemoryForm(DeviceDatabase& database, const MemoryForm& form, MessagePresenter& presenter) {
    const std::vector<std::string> problems = form.Problems();
    if (!problems.empty()) {
        ShowErrorMessage(presenter, NotSavedText(form.values.name, problems));
        return false;
    }
    try {
        // Reached only with no problems, which is what makes the narrowing casts in Apply
        // lossless.
        database.RewriteFoundRecord(form.Apply());
    } catch (const DeviceDatabaseError& e) {
        ShowErrorMessage(presenter, e.what());
        return false;
    }
    return true;
}

}  // namespace zul
