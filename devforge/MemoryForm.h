// Memory Device without widgets: a memory-device record (family 7) as the values its controls
// show, and back.
//
// In: the record, the values the user changed. Out: the values to show (size, device ID and mask,
// algorithm, obsolete flag, data-sheet name), the problems that keep them from being saved, and
// the record to write: the changed fields, and byte 826 cleared as every edit of a memory device
// does. Untouched fields keep their bytes.
#pragma once

#include "DeviceRecord.h"

#include <string>
#include <vector>

namespace zul {

class DeviceDatabase;
class MessagePresenter;

struct MemoryValues {
    std::string name;
    long long size = 0;  // "Memory:", MAX_CODE_SIZE
    long long deviceId = 0;
    long long deviceMask = 0;
    uint8_t algorithm = 0;  // position in ProgrammingAlgorithmNames()
    bool obsolete = false;
    std::string pdfFile;  // the stored name + ".pdf"
    bool operator==(const MemoryValues&) const = default;
};

class MemoryForm {
public:
    explicit MemoryForm(const DEVICE_RECORD& record);

    MemoryValues values;
    const MemoryValues& shown() const { return shown_; }

    std::vector<std::string> Problems() const;
    DEVICE_RECORD Apply() const;

private:
    DEVICE_RECORD original_;
    MemoryValues shown_;
};

// OK of Memory Device: checks, then rewrites the record found last. false, with the reason shown,
// when nothing was written.
bool SaveMemoryForm(DeviceDatabase& database, const MemoryForm& form, MessagePresenter& presenter);

}  // namespace zul
