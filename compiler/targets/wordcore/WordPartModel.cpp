// The 14-bit part-model rules: ports, the RAM map of the record and the moving special registers.
#include "WordPartModel.h"

#include "WordPartRegisters.h"

#include <algorithm>

namespace zul::compiler {

namespace {
// PORT, LAT (the port itself), TRIS and the record byte of the pin mask.
const PortRegisters kWordPorts[] = {
    {'A', 5, 5, 0x85, 603}, {'B', 6, 6, 0x86, 604}, {'C', 7, 7, 0x87, 605},
    {'D', 8, 8, 0x88, 606}, {'E', 9, 9, 0x89, 607},
};

// "*=8" is the default already: accepted, changes nothing.
const PointerOption kWordPointerOptions[] = {{"*=16", 16}, {"*=8", 0}};

// The record maps data addresses 0..511; the map's entries above stay used.
constexpr size_t kRecordRamBytes = 512;

// A/D kind and comparator kinds that move registers.
constexpr uint8_t kAdcInBank0 = 10;

bool isOneOf(uint16_t value, std::initializer_list<uint16_t> set) {
    return std::find(set.begin(), set.end(), value) != set.end();
}
}  // namespace

std::span<const PortRegisters> WordPartModel::ports() const { return kWordPorts; }

std::span<const PointerOption> WordPartModel::pointerOptions() const { return kWordPointerOptions; }

void WordPartModel::FreeRecordRam(const DEVICE_RECORD& record, std::vector<uint8_t>& map) const {
    for (size_t a = 0; a < kRecordRamBytes && a < map.size(); ++a) map[a] = record.ramMap(a);
}

uint16_t WordPartModel::RegisterAddress(PartRegister which, const DEVICE_RECORD& record) const {
    const uint8_t adc = record.get(device_field::ad_kind);
    const uint16_t device = record.get(device_field::device_base);
    // A known part's comparator registers are its own; the rules below hold for other records.
    if (const WordPartRegisters* known = WordRegistersOfPart(record.name())) {
        if (which == PartRegister::Cmcon) return known->cmcon;
        if (which == PartRegister::Cvrcon) return known->cvrcon;
        if (which == PartRegister::Timer1Low && known->tmr1l != 0) return known->tmr1l;
    }
    switch (which) {
    case PartRegister::Adcon0:
        return adc == kAdcInBank0 ? 8 : 0x1F;
    case PartRegister::Adcon1:
        return adc == kAdcInBank0 ? 0x88 : 0x9F;
    case PartRegister::Adresl:
        return adc == kAdcInBank0 ? 9 : 0x9E;
    case PartRegister::Adresh:
        return adc == kAdcInBank0 ? 9 : 0x1E;
    case PartRegister::Cmcon:
        switch (record.get(device_field::has_cmcon)) {
        case 2:
        case 6:
            return 0x19;
        case 4:
        case 9:
            return 0x9C;
        case 5:
            return 0x119;
        default:
            return 0x1F;
        }
    case PartRegister::Cvrcon:
        if (adc == 10 || adc == 11 || isOneOf(device, {629, 630, 676, 684})) return 0x99;
        if (adc == 4) return 0x9D;
        return isOneOf(adc, {6, 9, 13}) ? 0x9C : 0x9F;
    case PartRegister::PspControl:
        return 0x89;
    case PartRegister::Timer1Low:
        return 0x0E;
    case PartRegister::I2cPinSelect:
        return device == 14000 ? 0x9E : 0;  // the PIC14000's MISC
    case PartRegister::AnalogSelect:
        if (device == 88) return 0x9B;
        return adc == 13 ? 0x91 : 0x9D;
    }
    return 0;
}

uint16_t WordPartModel::BankAddressOffset(const DEVICE_RECORD& record, int bank) const {
    const uint16_t device = record.get(device_field::device_base);
    if (isOneOf(device, {66, 67, 76, 77, 866, 867, 876, 877})) return bank >= 2 ? 0x90 : 0xA0;
    if (isOneOf(device, {71, 711, 2508, 2509})) return 0xFF;
    return 0xA0;
}

}  // namespace zul::compiler
