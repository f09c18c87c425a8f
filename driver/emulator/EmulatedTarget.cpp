/*
 * Models the memories of one PIC part and how they answer to programming. A device record becomes
 * a TargetPart, and the constructor sizes the arrays from it; the flash array of the other family
 * stays empty, so address tests against it fail by themselves. WriteProgram and ReadProgram take
 * the family from access_, which must therefore be set before them, and pass each unit to a word
 * or byte routine that maps the address to flash, ID locations, debug vector or configuration.
 * Erase acts on the arrays directly, and the configuration bytes decide whether ReadProgram hides
 * the flash.
 */
#include "EmulatedTarget.h"

namespace zul::emu {

TargetPart TargetPart::FromRecord(const DEVICE_RECORD& record, DeviceDatabase& devices, uint8_t revision) {
    TargetPart p;
    p.name = record.name();
    p.pic18 = record.isPic18();
    const uint16_t mask = record.get(device_field::hw_device_mask);
    // The record's mask selects the ID bits, and the revision fills just the low five bits the
    // mask leaves free: mask 0x3FE0, ID 0x0FC0 and revision 1 give 0x0FC1.
    p.deviceId = static_cast<uint16_t>((record.get(device_field::hw_device_id) & mask) | (revision & ~mask & 0x1F));
    p.programWords = record.maxCodeSize();
    // The record counts data EEPROM in blocks of 16 bytes, so 8 means 128 bytes.
    p.eepromBytes = 16u * record.get(device_field::data_eeprom);
    int words = 1;
    for (int i = 1; i <= record.slotCount(); ++i) {
        const KEYWORD_SLOT slot = record.keywordSlot(i);
        if (slot.keyword == 0) break;
        // The highest configuration word named by any slot sizes the PIC18 configuration space: a
        // highest word of 7 gives 14 bytes.
        words = std::max<int>(words, slot.fuseWord);
        // The first PROTECT slot with a nonzero mask wins; later ones still count towards the
        // number of words.
        if (devices.GetKeywordName(slot.keyword) == "PROTECT" && p.protectMask == 0) {
            p.protectMask = slot.mask;
            p.protectValue = slot.value;
            p.protectWord = slot.fuseWord;
        }
    }
    p.configBytes = p.pic18 ? static_cast<unsigned>(2 * words) : 2;
    p.calibration = !p.pic18 && record.get(device_field::osccal_location) != 0;
    if (p.calibration) p.osccalAddress = record.get(device_field::osccal_location);
    if (p.calibration) p.factoryConfig = 0x2FFF;  // band-gap bits 12-13 as shipped: 10
    DEBUGGER_RECORD icd;
    if (record.get(device_field::icd_type) != 0 && devices.FindDebuggerRecord(record.get(device_field::icd_type), icd))
        p.wSaveAddress = icd.get(debugger_field::waddress);
    return p;
}

// The body must read the member part, because p has been moved from by then. SetConfigWord writes
// two bytes, so config_ has to be sized before it is called.
EmulatedTarget::EmulatedTarget(TargetPart p) : part(std::move(p)) {
    flash14_.assign(part.pic18 ? 0 : part.programWords, 0x3FFF);
    flash18_.assign(part.pic18 ? 2 * part.programWords : 0, 0xFF);
    eeprom_.assign(part.eepromBytes, 0xFF);
    config_.assign(part.configBytes, 0xFF);
    if (!part.pic18) SetConfigWord(part.factoryConfig);
    id14_.assign(4, 0x3FFF);
    id18_.assign(8, 0xFF);
    // Comes after the fill above, which would otherwise leave the last word erased.
    if (part.calibration && !flash14_.empty()) flash14_.back() = part.calibrationWord;
}

bool EmulatedTarget::IsPic18Code(uint8_t code) {
    return code == 0x20 || code == 0x21 || (code >= 0x28 && code <= 0x2F);
}

bool EmulatedTarget::IsProgramEraseCode(uint8_t code) {
    switch (code) {
    case 0x10:
    case 0x12:
    case 0x16:
    case 0x18:
    case 0x19:
    case 0x2B:
    case 0x2C:
    case 0x2D:
    case 0x2E:
    case 0x2F:
        return true;
    default:
        return false;
    }
}

bool EmulatedTarget::DebugVectorWritten() const {
    // The vector is stored low byte first, so the high byte of its first word is at index 1.
    if (part.pic18) return (debugVector18_[1] & 0xFF) == 0xEF;  // GOTO, first word high byte
    // The top three of the 14 bits must be 101: 0x2FF0 masks to 0x2800 and matches, while an
    // erased 0x3FFF masks to 0x3800 and does not.
    return (debugVector14_ & 0x3800) == 0x2800;                 // GOTO
}

bool EmulatedTarget::CodeProtected() const {
    if (part.protectMask == 0) return false;
    // protectWord counts from 1, so word 5 starts at byte 8.
    const size_t at = 2 * static_cast<size_t>(part.protectWord - 1);
    // A word that starts beyond the configuration bytes counts as unprotected.
    if (at + 1 >= config_.size() + 1) return false;
    const unsigned word = config_[at] | (at + 1 < config_.size() ? config_[at + 1] << 8 : 0xFF00);
    return (word & part.protectMask) == part.protectValue;
}

// These two views look at neither the access code nor code protection, which lets the unit load
// its simulation from a protected part.
uint16_t EmulatedTarget::Word(uint32_t address) const { return readWord14(address); }
uint8_t EmulatedTarget::Byte(uint32_t address) const { return readByte18(address); }

uint16_t EmulatedTarget::readWord14(uint32_t a) const {
    uint16_t w = 0x3FFF;
    if (a < flash14_.size())
        w = flash14_[a];
    else if (a >= 0x2000 && a <= 0x2003)
        w = id14_[a - 0x2000];
    else if (a == 0x2004)
        w = debugVector14_;
    else if (a == 0x2006)
        w = part.deviceId;
    else if (a == 0x2007)
        w = static_cast<uint16_t>((config_[0] | config_[1] << 8) & 0x3FFF);
    if (a < flash14_.size()) {
        // Stuck bits are laid over the value on reading and the cell keeps what was written, so
        // they outlast an erase. Mask 0x0001 with value 0x0001 turns 0x1234 into 0x1235.
        auto s = stuckBits.find(a);
        if (s != stuckBits.end())
            w = static_cast<uint16_t>((w & ~s->second.first) | (s->second.second & s->second.first));
    }
    return w;
}

void EmulatedTarget::writeWord14(uint32_t a, uint16_t word, bool erase) {
    word &= 0x3FFF;
    // Without an erase a bit can fall but not rise: 0x3FF0 written over with 0x300F leaves 0x3000.
    auto put = [&](uint16_t& cell) { cell = erase ? word : static_cast<uint16_t>(cell & word); };
    if (a < flash14_.size())
        put(flash14_[a]);
    else if (a >= 0x2000 && a <= 0x2003)
        put(id14_[a - 0x2000]);
    else if (a == 0x2004)
        put(debugVector14_);
    else if (a == 0x2007) {
        // The configuration is kept as two bytes, so the word is put together, changed under the
        // same rule as flash, and split again.
        uint16_t cell = static_cast<uint16_t>(config_[0] | config_[1] << 8);
        put(cell);
        SetConfigWord(cell);
    }
}

uint8_t EmulatedTarget::readByte18(uint32_t a) const {
    uint8_t v = 0xFF;
    if (a < flash18_.size()) {
        v = flash18_[a];
        auto s = stuckBits.find(a);
        if (s != stuckBits.end())
            v = static_cast<uint8_t>((v & ~s->second.first) | (s->second.second & s->second.first));
    } else if (a >= 0x200000 && a < 0x200008)
        v = id18_[a - 0x200000];
    else if (a >= 0x200028 && a < 0x20002C)
        v = debugVector18_[a - 0x200028];
    else if (a >= 0x300000 && a < 0x300000 + config_.size())
        v = config_[a - 0x300000];
    else if (a == 0x3FFFFE)
        v = static_cast<uint8_t>(part.deviceId & 0xFF);
    else if (a == 0x3FFFFF)
        v = static_cast<uint8_t>(part.deviceId >> 8);
    return v;
}

// The debug vector and the configuration take the new byte whatever the erase flag says; flash and
// ID locations follow it.
void EmulatedTarget::writeByte18(uint32_t a, uint8_t byte, bool erase) {
    if (a < flash18_.size())
        flash18_[a] = erase ? byte : static_cast<uint8_t>(flash18_[a] & byte);
    else if (a >= 0x200000 && a < 0x200008)
        id18_[a - 0x200000] = erase ? byte : static_cast<uint8_t>(id18_[a - 0x200000] & byte);
    else if (a >= 0x200028 && a < 0x20002C)
        debugVector18_[a - 0x200028] = byte;
    else if (a >= 0x300000 && a < 0x300000 + config_.size())
        config_[a - 0x300000] = byte;  // written as a whole
}

void EmulatedTarget::WriteProgram(uint32_t address, const Bytes& data) {
    if (part.name.empty()) return;
    const bool erase = IsProgramEraseCode(access_);
    if (IsPic18Code(access_) != part.pic18) return;  // the other family's algorithm programs nothing
    if (part.pic18) {
        for (size_t i = 0; i < data.size(); ++i)
            writeByte18(address + static_cast<uint32_t>(i), static_cast<uint8_t>(data[i]), erase);
    } else {
        // Addresses count words while the data is bytes, low first: data[4] and data[5] go to
        // address + 2. A last byte without a partner is not written.
        for (size_t i = 0; i + 1 < data.size(); i += 2)
            writeWord14(address + static_cast<uint32_t>(i / 2),
                        static_cast<uint16_t>(static_cast<uint8_t>(data[i]) | static_cast<uint8_t>(data[i + 1]) << 8),
                        erase);
    }
}

Bytes EmulatedTarget::ReadProgram(uint32_t address, unsigned count) const {
    Bytes out;
    const bool pic18Mode = IsPic18Code(access_);
    const bool present = !part.name.empty() && pic18Mode == part.pic18;
    // Protection zeroes flash addresses alone; ID locations, configuration and device ID stay
    // readable.
    const bool protectedPart = present && CodeProtected();
    if (pic18Mode) {
        for (unsigned i = 0; i < count; ++i) {
            const uint32_t a = address + i;
            uint8_t v = present ? readByte18(a) : (a == 0x3FFFFE || a == 0x3FFFFF ? 0xFF : 0xFF);
            if (protectedPart && a < flash18_.size()) v = 0;
            out += static_cast<char>(v);
        }
    } else {
        for (unsigned i = 0; i < count; i += 2) {
            const uint32_t a = address + i / 2;
            uint16_t w = present ? readWord14(a) : 0x3FFF;
            if (protectedPart && a < flash14_.size()) w = 0;
            out += static_cast<char>(w & 0xFF);
            // An odd count ends with the low byte of its last word.
            if (i + 1 < count) out += static_cast<char>(w >> 8);
        }
    }
    return out;
}

void EmulatedTarget::PatchProgram(uint32_t address, const Bytes& data) {
    const uint8_t saved = access_;
    // WriteProgram takes both family and erase mode from access_, so an erasing code of the part's
    // own family is lent to it and the unit's code put back afterwards.
    access_ = part.pic18 ? 0x2B : 0x10;
    WriteProgram(address, data);
    access_ = saved;
}

Bytes EmulatedTarget::ReadProgramOfPart(uint32_t address, unsigned count) {
    const uint8_t saved = access_;
    access_ = part.pic18 ? 0x2B : 0x10;
    Bytes out = ReadProgram(address, count);
    access_ = saved;
    return out;
}

void EmulatedTarget::WriteEeprom(uint32_t address, const Bytes& data) {
    if (part.name.empty()) return;
    // EEPROM bytes are replaced without needing an erase, and those beyond the end are dropped.
    for (size_t i = 0; i < data.size(); ++i)
        if (address + i < eeprom_.size()) eeprom_[address + i] = static_cast<uint8_t>(data[i]);
}

Bytes EmulatedTarget::ReadEeprom(uint32_t address, unsigned count) const {
    Bytes out;
    for (unsigned i = 0; i < count; ++i)
        out += static_cast<char>(!part.name.empty() && address + i < eeprom_.size() ? eeprom_[address + i] : 0xFF);
    return out;
}

void EmulatedTarget::Erase(int kind) {
    if (part.name.empty()) return;
    // Kind 0 leaves the configuration alone, so a protected part stays protected. The fill covers
    // the last program word too, and the calibration word goes with it.
    if (kind == 0 || kind == 2) {
        std::fill(flash14_.begin(), flash14_.end(), 0x3FFF);
        std::fill(flash18_.begin(), flash18_.end(), 0xFF);
        std::fill(id14_.begin(), id14_.end(), 0x3FFF);
        std::fill(id18_.begin(), id18_.end(), 0xFF);
        debugVector14_ = 0x3FFF;
        std::fill(debugVector18_.begin(), debugVector18_.end(), 0xFF);
    }
    if (kind == 1 || kind == 2) std::fill(eeprom_.begin(), eeprom_.end(), 0xFF);
    if (kind == 2) {
        std::fill(config_.begin(), config_.end(), 0xFF);
        // Bits 14 and 15 do not exist on these parts, so the 0xFF fill is brought back to 0x3FFF.
        // The factory band-gap bits are not restored.
        if (!part.pic18) SetConfigWord(0x3FFF);
    }
}

}  // namespace zul::emu
