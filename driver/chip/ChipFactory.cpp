/*
 * Turns a device ID or part name into a chip model and keeps that model as the current chip. Both
 * lookups end in chipFor, which either hands back the current chip or builds, attaches and
 * configures a new one. The modes and break style are stored in the factory and also pushed to the
 * current chip, so they may be set before or after a lookup. The unit's own chip is kept apart and
 * never becomes the current one.
 */
#include "ChipFactory.h"
#include "ChipContext.h"

namespace zul::drv {

std::optional<DEVICE_RECORD> TGetPic::MatchRecord(uint16_t id, FamilySet families) {
    std::optional<DEVICE_RECORD> found;
    devices_.ForEachDeviceRecord(
        [&](const DEVICE_RECORD& r) {
            const uint16_t mask = r.get(device_field::hw_device_mask);
            const uint16_t own = r.get(device_field::hw_device_id) & mask;
            // With ID word 0x1220 and mask 0xFFE0, the ID 0x1225 matches, as its low five bits are
            // ignored. The test for zero keeps a record with an empty mask from matching every ID.
            if (own != 0 && own == (id & mask)) {
                found = r;
                // Returning false ends the walk, so the first match wins.
                return false;
            }
            return true;
        },
        families);
    return found;
}

void TGetPic::copySettings(TVirtualChip& chip) {
    if (auto* pic = dynamic_cast<TFPIC*>(&chip)) {
        pic->EraseMode = eraseMode_;
        pic->ProgramMode = programMode_;
    }
    if (auto* debug = dynamic_cast<TDebugCapable*>(&chip); debug && IsDebugCapable(chip)) {
        debug->InitBreakStyle(breakStyle_);
        if (context) debug->SetOutputCallback(context->host.targetOutput);
    }
}

std::shared_ptr<TVirtualChip> TGetPic::chipFor(const DEVICE_RECORD& record) {
    std::shared_ptr<TVirtualChip> chip = makeChip ? makeChip(record) : MakeChipForRecord(record);
    if (!chip) {
        // current_ keeps its old chip, but CurrentChip now gives none, and the next lookup builds
        // afresh instead of reusing it.
        present_ = false;
        return nullptr;
    }
    // The same part name keeps the old object with its memory images; the chip just built is
    // dropped.
    if (present_ && current_ && current_->PartName() == record.name()) {
        copySettings(*current_);
        return current_;
    }
    current_ = chip;
    present_ = true;
    if (!chip->HasPartRecord()) chip->SetDeviceRecord(record);
    chip->Attach(context);
    if (auto* pic = dynamic_cast<TFPIC*>(chip.get())) {
        DEBUGGER_RECORD icd;
        if (record.get(device_field::icd_type) != 0 &&
            devices_.FindDebuggerRecord(record.get(device_field::icd_type), icd))
            pic->SetIcdRecord(icd);
    }
    copySettings(*chip);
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

std::shared_ptr<TVirtualChip> TGetPic::GetIcdChip(int firmwareType) {
    if (firmwareType == 1 || firmwareType == 2) {
        // The cast gives null for no chip as well as for one of the other class, so types 1 and 2
        // share one object, while a change to or from type 0 replaces it.
        if (!std::dynamic_pointer_cast<TFZULICD>(icdChip_)) icdChip_ = std::make_shared<TFZULICD>();
    } else if (firmwareType == 0) {
        if (!std::dynamic_pointer_cast<TFMCICD>(icdChip_)) icdChip_ = std::make_shared<TFMCICD>();
    } else {
        icdChip_.reset();
    }
    if (icdChip_) icdChip_->Attach(context);
    return icdChip_;
}

void TGetPic::SetEraseMode(uint8_t mode) {
    eraseMode_ = mode;
    if (auto pic = CurrentPic()) pic->EraseMode = mode;
}

void TGetPic::SetProgramMode(uint8_t mode) {
    programMode_ = mode;
    if (auto pic = CurrentPic()) pic->ProgramMode = mode;
}

void TGetPic::SetBreakStyle(uint8_t style) {
    breakStyle_ = style;
    // A live chip gets SetBreakStyle, whereas copySettings uses InitBreakStyle when a chip is
    // handed out.
    if (auto debug = AsDebugCapable(CurrentChip())) debug->SetBreakStyle(style);
}

}  // namespace zul::drv
