// Small operations on the unit that the chip model and the establishment share: the target's supply,
// the programming voltage, and the target clock from the unit's count.
#pragma once

#include "ZulCommands.h"

#include <cstdint>

namespace zul::drv {

// The target supply: analog input 0 of the unit's signal states (command 0x15) x 0.026195 V.
double ReadTargetVdd(ZulCommands& zul);
// Programming voltage on: 3 V when flag is false or the target supply reads below 4 V, else 5 V.
void PowerTarget(ZulCommands& zul, bool flag);
// The wait after the programming voltage is switched on before the target is read. The part's own
// entry timing is microseconds and the unit keeps it before it answers; this only lets the MCLR line
// settle on a board (an RC of a pull-up and a capacitor).
inline constexpr uint32_t kProgrammingVoltageSettleMs = 50;
// The target's clock in MHz from the unit's hardware type (EEPROM byte 0) and its count (command
// 0x66): 32 / count x the unit's base clock (20 MHz for types 0x20 and 0x40, 40 for 0x60 and 0xA0,
// 3.68 otherwise). A count of 0 is an EICDException.
double ClockFromCount(uint8_t hardwareType, uint16_t count);

}  // namespace zul::drv
