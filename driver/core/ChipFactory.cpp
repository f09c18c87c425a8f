/*
 * Both lookups end in chipFor, which hands back the current chip while the part name stays the
 * same, so callers share one object and its state. A different part replaces it.
 */
#include "ChipFactory.h"

namespace zul::drv {

std::optional<DEVICE_RECORD> TGetPic::MatchRecord(uint16_t id, FamilySet families) {
    std::optional<DEVICE_RECORD> found;
    devices_.ForEachDeviceRecord(
        [&](const DEVICE_RECORD& r) {
            const uint16_t mask = r.get(device_field::hw_device_mask);
            const uint16_t own = r.get(device_field::hw_device_id) & mask;
            // Without the zero test, a record with mask 0 would match every ID, since both sides
            // become 0.
            if (own != 0 && own == (id & mask)) {
                found = r;
                return false;
            }
            return true;
        },
        families);
    return found;
}

std::shared_ptr<TVirtualChip> TGetPic::chipFor(const DEVICE_RECORD& record) {
    if (current_ && current_->PartName() == record.name()) return current_;
    std::shared_ptr<TVirtualChip> chip = makeChip ? makeChip(record) : nullptr;
    // A null result is stored too, so the next lookup builds again.
    current_ = chip;
    return chip;
}

std::shared_ptr<TVirtualChip> TGetPic::GetChip(uint16_t id, FamilySet families) {
    std::optional<DEVICE_RECORD> record = MatchRecord(id, families);
    if (!record) return nullptr;
    return chipFor(*record);
}

std::shared_ptr<TVirtualChip> TGetPic::GetChipByName(const std::string& name) {
    DEVICE_RECORD record;
    if (!devices_.FindDeviceRecord(name, record)) return nullptr;
    return chipFor(record);
}

}  // namespace zul::drv
