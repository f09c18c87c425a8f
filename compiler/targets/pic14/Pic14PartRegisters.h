// The special registers whose address differs between 14-bit parts.
//
// In: a part's name ("PIC16F88" or "16F88"). Out: its registers, each 0 where the part has none;
// null for a part the table does not know (a hand-made record), for which the rules of the part
// model and the usual addresses hold.
#pragma once

#include <cstdint>
#include <string_view>

namespace zul::compiler {

struct Pic14PartRegisters {
    uint16_t cmcon, cvrcon, wdtcon;
    uint16_t tmr1l, t1con;  // TMR1H follows TMR1L
    uint16_t tmr2, pr2, t2con;
    uint16_t pcon;
    uint16_t tmr3l, t3con;  // TMR3H follows TMR3L
    uint16_t sspbuf, sspcon, sspstat;
    uint16_t lcdcon, lcdps, lcdse;  // the LCD driver's control, prescaler and (first) segment enables
    uint16_t lcddata;               // the first segment data register
};

const Pic14PartRegisters* Pic14RegistersOfPart(std::string_view name);
// The part's registers, or for a record the table does not know Timers 1 and 2 at their usual
// addresses (TMR1L 0x0E, T1CON 0x10, TMR2 0x11, PR2 0x92, T2CON 0x12) and nothing else.
const Pic14PartRegisters& Pic14RegistersOrUsual(std::string_view name);

}  // namespace zul::compiler
