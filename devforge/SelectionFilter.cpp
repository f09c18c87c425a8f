// The selection filter over the part records, and the features text of a part.
#include "SelectionFilter.h"

#include "DeviceDatabase.h"

#include <algorithm>
#include <bit>

namespace zul {

namespace {

namespace f = device_field;

// A family code outside these five never passes, whatever the filter says. RunSelectionFilter asks
// the database for the same five families, so a family added here has to be added to that mask
// too.
bool familyChecked(const SelectionFilter& filter, uint8_t family) {
    switch (family) {
    case Family12Bit:
        return filter.family12Bit;
    case Family14Bit:
        return filter.family14Bit;
    case FamilyPic18:
        return filter.familyPic18;
    case FamilySX:
        return filter.familySX;
    case FamilyDsPIC:
        return filter.familyDsPic;
    default:
        return false;
    }
}

// The dsPIC name comes from the default branch. Other unknown codes do not reach it from
// RunSelectionFilter, because familyChecked has already turned them away.
const char* familyText(uint8_t family) {
    switch (family) {
    case Family12Bit:
        return "QOA";
    case Family14Bit:
        return "QOE";
    case FamilyPic18:
        return "QOI";
    case FamilySX:
        return "QOW";
    default:
        return "QOUXA";
    }
}

// Both ends of a range belong to it, and the ranges meet without gaps from 1 up: 14 pins is
// From8To14, 15 is From15To23. A part with no port pins passes only under Any.
bool pinsInRange(PinRange range, int pins) {
    switch (range) {
    case PinRange::Any:
        return true;
    case PinRange::From1To7:
        return pins >= 1 && pins <= 7;
    case PinRange::From8To14:
        return pins >= 8 && pins <= 14;
    case PinRange::From15To23:
        return pins >= 15 && pins <= 23;
    case PinRange::From24To34:
        return pins >= 24 && pins <= 34;
    case PinRange::From35Up:
        return pins >= 35;
    }
    return false;
}

// Each term reads "not asked for, or present", so an unchecked feature never excludes a part.
// Flash has no field of its own here: an upper-case F anywhere in the record name stands for it,
// as in PIC16F84A.
bool featuresHold(const SelectionFilter& filter, const DEVICE_RECORD& r) {
    return (!filter.uart || r.get(f::has_uart)) && (!filter.ad || r.get(f::ad_kind)) &&
           (!filter.eeprom || r.get(f::data_eeprom)) && (!filter.spi || r.get(f::HAS_SPI)) &&
           (!filter.flash || r.name().find('F') != std::string::npos) && (!filter.icdDebug || r.get(f::icd_type));
}

std::string cell(std::string text) {
    // The size test matters because resize alone would pad a shorter text with zero characters up
    // to the limit.
    if (text.size() > kMaxSelectionCell) text.resize(kMaxSelectionCell);
    return text;
}

}  // namespace

int IoPinCount(const DEVICE_RECORD& record) {
    int pins = 0;
    // Each set mask bit is one pin, so a port mask of 0x3F adds 6. The letters skip I.
    for (char port : std::string_view("ABCDEFGHJK")) pins += std::popcount(record.portMask(port));
    return pins;
}

int RamBytes(const DEVICE_RECORD& record) {
    // Only whole banks are counted for PIC18: three present banks give 3 * 256 = 768, even where
    // part of a bank is not plain RAM.
    if (record.isPic18()) {
        int banks = 0;
        for (int b = 0; b < 16; ++b) banks += record.bankPresent(b);
        return 256 * banks;
    }
    // The first 512 record bytes are the RAM map here, one entry per address, and a zero entry
    // means usable. The result is therefore between 0 and 512.
    return static_cast<int>(std::count(record.bytes.begin(), record.bytes.begin() + 512, 0));
}

std::string FeaturesText(const DEVICE_RECORD& r) {
    auto n = [](unsigned v) { return std::to_string(v); };
    std::string t;
    if (r.get(f::has_uart)) t += "UART";
    // The "9" and "(2)" join directly onto "UART", giving "UART9(2)", which is why the gap after
    // it is added in a separate step.
    if (r.get(f::has_9sci)) t += "9";
    if (r.get(f::has_uart2)) t += "(2)";
    if (r.get(f::has_uart)) t += "   ";
    if (r.get(f::ad_kind)) t += "ADC(" + n(r.get(f::ADC_CHANNELS)) + ")   ";
    // The field counts blocks of 16 bytes: a value of 16 shows as EEPROM(256).
    if (r.get(f::data_eeprom)) t += "EEPROM(" + n(r.get(f::data_eeprom) * 16u) + ")   ";
    if (r.get(f::HAS_SPI)) t += "SPI   ";
    if (r.get(f::has_usb)) t += "USB   ";
    if (r.get(f::has_i2c_master))
        t += "I2C-M   ";
    else if (r.get(f::HAS_I2C))
        t += "I2C   ";
    if (r.get(f::has_cmcon)) t += "COMP   ";
    if (r.get(f::has_vref)) t += "VREF   ";
    if (r.get(f::HAS_PSP)) t += "PSP  ";
    // The added 1 is a timer that has no field, so a part with only TIMER1 and TIMER2 set shows
    // TIMERS(3).
    const unsigned timers = r.get(f::HAS_TIMER1) + r.get(f::HAS_TIMER2) + r.get(f::HAS_TIMER3) + r.get(f::HAS_TIMER4) +
                            r.get(f::has_timer5) + 1u;
    t += "TIMERS(" + n(timers) + ")   ";
    if (r.get(f::HAS_CAN)) t += "CAN   ";
    if (r.get(f::CCP_COUNT)) t += "CCP(" + n(r.get(f::CCP_COUNT)) + ")  ";
    if (r.get(f::has_lcd)) t += "LCD   ";
    if (r.get(f::has_motorcon)) t += "MOTOR   ";
    if (r.get(f::HAS_ROM_ACCESS)) t += "PRGMEM   ";
    if (r.family() == FamilySX) t += "COMP    MIWU    ";
    if (r.family() == FamilySX && r.get(f::HAS_TIMER1)) t += "CCP    PWM   ";
    return t;
}

SelectionResult RunSelectionFilter(DeviceDatabase& database, const SelectionFilter& filter) {
    SelectionResult result;
    std::vector<std::string> shownNames;
    database.ForEachDeviceRecord(
        [&](const DEVICE_RECORD& r) {
            const uint8_t family = r.family();
            if (!familyChecked(filter, family)) return true;
            const int pins = IoPinCount(r);
            if (!pinsInRange(filter.pins, pins) || !featuresHold(filter, r)) return true;
            const int ram = RamBytes(r);
            const uint32_t rom = r.maxCodeSize();
            if (filter.minimumRam > ram || filter.minimumRom > static_cast<long long>(rom)) return true;
            std::string device = r.name();
            if (filter.skipRevisions && family != FamilySX) {
                // At most one trailing capital is dropped, so PIC16F84A and PIC16F84 share one
                // name and the first that passes stands for both. The row still keeps the full
                // record name, which is needed to open the right record.
                if (!device.empty() && device.back() >= 'A' && device.back() <= 'Z') device.pop_back();
                if (std::find(shownNames.begin(), shownNames.end(), device) != shownNames.end()) return true;
            }
            // This test comes before the name is remembered, so an obsolete revision does not
            // block a later current one of the same name.
            if (filter.skipObsolete && r.get(f::IS_OBSOLETE)) return true;
            shownNames.push_back(device);
            // Counting goes on after the table is full: with 300 passing parts, rows stops at 249
            // and passing reaches 300.
            ++result.passing;
            if (result.rows.size() < kMaxSelectionRows)
                result.rows.push_back(
                    {r.name(), cell(device), familyText(family), pins, rom, ram, cell(FeaturesText(r))});
            return true;
        },
        familyBit(Family12Bit) | familyBit(Family14Bit) | familyBit(FamilyPic18) | familyBit(FamilySX) |
            familyBit(FamilyDsPIC));
    return result;
}

std::string SelectedText(const SelectionResult& result) {
    std::string text = std::to_string(result.rows.size()) + " Selected";
    // The subtraction cannot wrap, since passing is raised for every row stored. With 300 passing
    // and 249 listed, the text ends in "(51 more pass; narrow the filters)".
    if (result.passing > result.rows.size())
        text += " (" + std::to_string(result.passing - result.rows.size()) + " more pass; narrow the filters)";
    return text;
}

}  // namespace zul
