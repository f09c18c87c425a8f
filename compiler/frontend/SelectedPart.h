// The selected part: the part that #device chose for the rest of the compile.
//
// In: a part name from #device, looked up in the compile's device database. Out: the part's record
// and the small accessors the other stages ask (family, device number, processor id, debugger type),
// and the device-selected and device-locked flags.
#pragma once

#include "DeviceRecord.h"

#include <cstdint>
#include <string>

namespace zul::compiler {

class CompileSession;

class SelectedPart {
public:
    explicit SelectedPart(CompileSession& session);

    void ResetTargetOptions();
    // Loads the part; a failed search leaves the record of the part selected before (if any).
    bool SelectDevice(const std::string& name);
    void LockDevice() { locked_ = true; }
    bool IsDeviceLocked() const { return locked_; }
    bool IsDeviceSelected() const { return selected_; }

    // The family this build compiles: 3 PIC18, 1 14-bit core, 0 12-bit core.
    uint8_t CompilerFamily() const;
    // The part's family byte: 0 12-bit, 1 14-bit, 2 UC, 3 PIC18, 4 SX, 5 AVR, 6 dsPIC.
    uint8_t CoreType() const { return record_.get(device_field::family); }
    uint16_t DeviceNumber() const { return record_.get(device_field::device_base); }
    uint16_t ProcessorId() const { return record_.get(device_field::mplabn); }
    uint8_t IcdType() const { return record_.get(device_field::icd_type); }
    bool PartHasIcd() const { return IcdType() != 0; }
    std::string DeviceName() const { return record_.name(); }

private:
    CompileSession& session_;
    DEVICE_RECORD record_;
    bool selected_ = false;
    bool locked_ = false;
};

// The product that compiles a family: 0 "QOA", 1 "QOE", 2 "QOR", 3 "QOI", 4 "QOW", 5 "QOV",
// 6 "QOUXA" (by the family's low 7 bits); empty for any other family.
std::string FamilyProductName(uint8_t family);

}  // namespace zul::compiler
