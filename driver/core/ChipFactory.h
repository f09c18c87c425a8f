// The chip factory: finds the part record of a device ID or a part name in devices.dat and hands out
// the chip model of that part, keeping the last one as the current chip.
//
// In: the device database, a device ID with a set of families, or a part name. Out: the chip model,
// or none. A record matches an ID when (its ID word AND its ID mask) is not zero and equals (ID AND
// its ID mask); the first match in file order wins.
//
// The chip models themselves are built by makeChip from the matched record; until the chip classes
// exist the product's makeChip gives none, so a match gives no chip yet (detection then reports the
// part as not supported).
#pragma once

#include "DeviceDatabase.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zul::drv {

class ZulCommands;

// The part-independent face of a chip model.
class TVirtualChip {
public:
    explicit TVirtualChip(DEVICE_RECORD record) : record_(std::move(record)) {}
    virtual ~TVirtualChip() = default;
    const DEVICE_RECORD& Record() const { return record_; }
    std::string PartName() const { return record_.name(); }
    // Puts the target into programming mode for reading (detection with KeepVoltage).
    virtual void BeginDataRead(ZulCommands&) {}

private:
    DEVICE_RECORD record_;
};

class TGetPic {
public:
    explicit TGetPic(DeviceDatabase& devices) : devices_(devices) {}

    // The first part record of the families whose ID matches id.
    std::optional<DEVICE_RECORD> MatchRecord(uint16_t id, FamilySet families);
    std::shared_ptr<TVirtualChip> GetChip(uint16_t id, FamilySet families);
    std::shared_ptr<TVirtualChip> GetChipByName(const std::string& name);
    std::shared_ptr<TVirtualChip> CurrentChip() const { return current_; }
    void Forget() { current_.reset(); }

    std::function<std::shared_ptr<TVirtualChip>(const DEVICE_RECORD&)> makeChip;

private:
    std::shared_ptr<TVirtualChip> chipFor(const DEVICE_RECORD& record);

    DeviceDatabase& devices_;
    std::shared_ptr<TVirtualChip> current_;
};

}  // namespace zul::drv
