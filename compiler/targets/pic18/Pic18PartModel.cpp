// The PIC18 part-model rules: ports, RAM banks and special registers.
#include "Pic18PartModel.h"

#include <algorithm>

namespace zul::compiler {

namespace {
// Ports of the PIC18 parts; there is no port I. Port K's LAT is its PORT address.
const PortRegisters kPic18Ports[] = {
    {'A', 0xF80, 0xF89, 0xF92, 603}, {'B', 0xF81, 0xF8A, 0xF93, 604}, {'C', 0xF82, 0xF8B, 0xF94, 605},
    {'D', 0xF83, 0xF8C, 0xF95, 606}, {'E', 0xF84, 0xF8D, 0xF96, 607}, {'F', 0xF85, 0xF8E, 0xF97, 608},
    {'G', 0xF86, 0xF8F, 0xF98, 609}, {'H', 0xF87, 0xF90, 0xF99, 923}, {'J', 0xF88, 0xF91, 0xF9A, 924},
    {'K', 0xF7D, 0xF7D, 0xF7F, 933},
};

// clang-format off
const BuiltinRegisters kPic18BuiltinRegisters = {
    .status = 0xFD8,
    .intcon = 0xFF2,
    .intcon2 = 0xFF1,
    .rcon = 0xFD0,
    .fsr0l = 0xFE9, .indf0 = 0xFEF,
    .pcl = 0xFF9, .pclath = 0xFFA,
    .sfrBase = 0xF00,
    .sfrBaseOfZeroByte = 0xFF2,  // INTCON
    .adcon2 = 0xFC0,
    .tmr1l = 0xFCE, .tmr1h = 0xFCF,
    .eecon1 = 0xFA6, .eecon2 = 0xFA7, .eedata = 0xFA8, .eeadr = 0xFA9,
    .sspcon1 = 0xFC6, .sspstat = 0xFC7, .sspbuf = 0xFC9,
    .osccon = 0xFD3,
    .sspcon2 = 0xFC5, .sspadd = 0xFC8, .pir1 = 0xF9E, .pir2 = 0xFA1,
    .fsr0h = 0xFEA,
    .uart1 = {0xFAB, 0xFAD, 0xFAE, 0xFAC, 0xFAF, 0x7CF5, 0x7CF4},
    .uart2 = {0xF6B, 0xF6D, 0xF6E, 0xF6C, 0xF6F, 0x7D25, 0x7D24},
};
// clang-format on

const PointerOption kPic18PointerOptions[] = {{"*=16", 16}, {"*=8", 8}};

// Sixteen banks of 256 bytes span data addresses 0x000 to 0xFFF, so a bank number times 256 is the
// bank's first address.
constexpr int kRamBanks = 16;
constexpr size_t kBankSize = 256;
}  // namespace

// The span views a constant table of static lifetime, so a caller may keep it without copying.
std::span<const PortRegisters> Pic18PartModel::ports() const { return kPic18Ports; }

std::span<const PointerOption> Pic18PartModel::pointerOptions() const { return kPic18PointerOptions; }

const BuiltinRegisters* Pic18PartModel::builtinRegisters() const { return &kPic18BuiltinRegisters; }

// Works on the caller's map in place, one entry per data address: entries of banks the record
// reports present become 0, the others keep the value they came with. The map is never resized.
void Pic18PartModel::FreeRecordRam(const DEVICE_RECORD& record, std::vector<uint8_t>& map) const {
    for (int bank = 0; bank < kRamBanks; ++bank) {
        if (!record.bankPresent(bank)) continue;
        const size_t first = static_cast<size_t>(bank) * kBankSize;
        // The end is clamped because a map may stop inside a bank: with 1400 entries, bank 5
        // starts at 1280 and only 1280 to 1399 are cleared.
        if (first < map.size())
            std::fill(map.begin() + first, map.begin() + std::min(first + kBankSize, map.size()), 0);
    }
}

// The record matters only for PspControl and AnalogSelect; the other registers have one fixed
// address.
uint16_t Pic18PartModel::RegisterAddress(PartRegister which, const DEVICE_RECORD& record) const {
    switch (which) {
    case PartRegister::Cvrcon:
        return 0xFB5;
    case PartRegister::Cmcon:
        return 0xFB4;
    case PartRegister::Adcon0:
        return 0xFC2;
    case PartRegister::Adcon1:
        return 0xFC1;
    case PartRegister::Adresl:
        return 0xFC3;
    case PartRegister::Adresh:
        return 0xFC4;
    case PartRegister::PspControl:
        // Bit 7 of port E's mask decides; without it the result is 0xF96, the TRIS address in port
        // E's table row.
        return (record.portMask('E') & 0x80) != 0 ? 0xFB0 : 0xF96;
    case PartRegister::AnalogSelect:
        // Tested before the converter kind, so base 88 gives 155 even when ad_kind is 13.
        if (record.get(device_field::device_base) == 88) return 155;
        return record.get(device_field::ad_kind) == 13 ? 145 : 157;
    // Same address as tmr1l in the built-in register table; the two must agree.
    case PartRegister::Timer1Low:
        return 0xFCE;
    case PartRegister::I2cPinSelect:
        return 0;
    }
    // Reached only by a value that matches no case, which yields 0 just as I2cPinSelect does.
    return 0;
}

}  // namespace zul::compiler
