// The chip factory: finds the part record of a device ID or a part name in devices.dat and hands out
// the chip model of that part, keeping the last one as the current chip.
//
// In: the device database, a device ID with a set of families, or a part name. Out: the chip model,
// or none. A record matches an ID when (its ID word AND its ID mask) is not zero and equals (ID AND
// its ID mask); the first match in file order wins. The class follows the record's programming
// algorithm (MakeChipForRecord: the family whose algorithms include it); a record with an algorithm no
// family has gives none.
//
// A lookup that finds the part of the current chip returns that chip with its images; erase mode,
// program mode and break style live here and are copied into every chip handed out.
#pragma once

#include "Chip.h"
#include "DeviceDatabase.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zul::drv {

class TGetPic {
public:
    explicit TGetPic(DeviceDatabase& devices) : devices_(devices) {}

    // The first part record of the families whose ID matches id.
    std::optional<DEVICE_RECORD> MatchRecord(uint16_t id, FamilySet families);
    std::shared_ptr<TVirtualChip> GetChip(uint16_t id, FamilySet families);
    std::shared_ptr<TVirtualChip> GetChipByName(const std::string& name);
    std::shared_ptr<TVirtualChip> CurrentChip() const { return present_ ? current_ : nullptr; }
    // The current chip as a PIC, or none.
    std::shared_ptr<TFPIC> CurrentPic() const { return std::dynamic_pointer_cast<TFPIC>(CurrentChip()); }
    void Forget() {
        current_.reset();
        present_ = false;
    }
    // The unit itself as a programming target: TFZULICD for firmware types 1 and 2, TFMCICD for 0.
    std::shared_ptr<TVirtualChip> GetIcdChip(int firmwareType);

    void SetEraseMode(uint8_t mode);
    void SetProgramMode(uint8_t mode);
    void SetBreakStyle(uint8_t style);
    uint8_t EraseMode() const { return eraseMode_; }
    uint8_t ProgramMode() const { return programMode_; }

    // Tests replace the chip classes with their own.
    std::function<std::shared_ptr<TVirtualChip>(const DEVICE_RECORD&)> makeChip;
    // What the chips work through (the session's).
    ChipContext* context = nullptr;

private:
    std::shared_ptr<TVirtualChip> chipFor(const DEVICE_RECORD& record);
    void copySettings(TVirtualChip& chip);

    DeviceDatabase& devices_;
    std::shared_ptr<TVirtualChip> current_;
    std::shared_ptr<TVirtualChip> icdChip_;
    bool present_ = false;
    uint8_t programMode_ = 1, eraseMode_ = 0, breakStyle_ = 0;
};

}  // namespace zul::drv
