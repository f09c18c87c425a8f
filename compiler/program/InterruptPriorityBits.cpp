// The priority bits of the interrupt sources (PIC18 parts), one per position.
#include "InterruptPriorityBits.h"

#include <array>

namespace zul::compiler {

namespace {

constexpr uint16_t bit(uint16_t reg, int number) { return static_cast<uint16_t>(reg * 8 + number); }

// Indexed by position like the lists; positions 48 to 51 have none.
const std::array<uint16_t, kInterruptPositions + 1> kPriorityBits = {
    0,              // position 0 is no source
    bit(0xFF1, 2),  // 1 RTCC
    bit(0xFF1, 2),  // 2 TIMER0
    bit(0xF9F, 0),  // 3 TIMER1
    bit(0xF9F, 1),  // 4 TIMER2
    bit(0xFA2, 1),  // 5 TIMER3
    0,              // 6 EXT
    bit(0xFF0, 6),  // 7 EXT1
    bit(0xFF0, 7),  // 8 EXT2
    0,              // 9 EXT3
    bit(0xFF1, 0),  // 10 RB
    bit(0xF9F, 7),  // 11 PSP
    bit(0xF9F, 6),  // 12 AD
    bit(0xF9F, 5),  // 13 RDA
    bit(0xF9F, 4),  // 14 TBE
    bit(0xF9F, 3),  // 15 SSP
    bit(0xF9F, 2),  // 16 CCP1
    bit(0xFA2, 0),  // 17 CCP2
    bit(0xFA2, 3),  // 18 BUSCOL
    bit(0xFA2, 2),  // 19 LOWVOLT
    bit(0xFA5, 7),  // 20 CANIRX
    bit(0xFA5, 6),  // 21 CANWAKE
    bit(0xFA5, 5),  // 22 CANERR
    bit(0xFA2, 6),  // 23 COMP
    0,              // 24 EEPROM
    bit(0xFA5, 2),  // 25 TBE0
    bit(0xFA5, 3),  // 26 TBE1
    bit(0xFA5, 4),  // 27 TBE2
    bit(0xFA5, 0),  // 28 RDA0
    bit(0xFA5, 1),  // 29 RDA1
    0,              // 30 RDA2
    bit(0xFA5, 4),  // 31 TBE2
    0,              // 32 TIMER4
    0,              // 33 CCP3
    0,              // 34 CCP4
    0,              // 35 CCP5
    0,              // 36 CANTX2
    0,              // 37 CANTX1
    0,              // 38 CANTX0
    0,              // 39 CANRX1
    0,              // 40 CANRX0
    bit(0xFA2, 7),  // 41 OSCF
    bit(0xFA2, 2),  // 42 LVD
    0,              // 43 PWMTB
    0,              // 44 IC3DR
    0,              // 45 IC2QEI
    0,              // 46 IC1
    0,              // 47 TIMER5
};

}  // namespace

uint16_t InterruptPriorityBitOf(int position) {
    return position >= 1 && position <= kInterruptPositions ? kPriorityBits[static_cast<size_t>(position)] : 0;
}

}  // namespace zul::compiler
