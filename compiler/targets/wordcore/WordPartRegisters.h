// The special registers whose address differs between 14-bit parts.
//
// In: a part's name ("PIC16F88" or "16F88"). Out: its registers, each 0 where the part has none;
// null for a part the table does not know (a hand-made record), for which the rules of the part
// model and the usual addresses hold.
#pragma once

#include <cstdint>
#include <string_view>

namespace zul::compiler {

struct WordPartRegisters {
    uint16_t cmcon, cvrcon, wdtcon;
    uint16_t tmr1l, t1con;  // TMR1H follows TMR1L
    uint16_t tmr2, pr2, t2con;
    uint16_t pcon;
    uint16_t tmr3l, t3con;  // TMR3H follows TMR3L
    uint16_t sspbuf, sspcon, sspstat;
    uint16_t lcdcon, lcdps, lcdse;  // the LCD driver's control, prescaler and (first) segment enables
    uint16_t lcddata;               // the first segment data register
};

// Program-memory access through PMCON1 (in place of EECON1 with EEPGD): its address registers and
// data registers, and PMCON2 on the parts that write their program memory (0 on those that only
// read it). On the parts with latched writes PMCON1 also has CFGS (bit 6: configuration words in
// place of program memory), LWLO (bit 5: a write only loads its word into the write latches) and
// FREE (bit 4: the write erases a row); a write there never erases, so rows are erased apart.
struct WordProgramRegisters {
    uint16_t pmcon1, pmcon2, pmadrl, pmadrh, pmdatl, pmdath;
    bool latchedWrites;
};

const WordPartRegisters* WordRegistersOfPart(std::string_view name);
// The PMCON1 registers of the part, or null for a part without them (those with EECON1, those that
// cannot read their program memory, and hand-made records).
const WordProgramRegisters* WordProgramRegistersOfPart(std::string_view name);
// The part's registers, or for a record the table does not know Timers 1 and 2 at their usual
// addresses (TMR1L 0x0E, T1CON 0x10, TMR2 0x11, PR2 0x92, T2CON 0x12) and nothing else.
const WordPartRegisters& WordRegistersOrUsual(std::string_view name);

}  // namespace zul::compiler
