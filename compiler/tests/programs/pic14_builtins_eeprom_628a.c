// Data EEPROM on a 16F628A ("62x Style" kind, registers in bank 1): bytes written at constant
// and run-time addresses read back through READ_EEPROM and found in the EEPROM dump; interrupts
// stay enabled around the writes.
// expect back0 0x12
// expect back1 0xA5
// expect back2 0x5A
// expect gie 1
// expect eeprom+3 0x12
// expect eeprom+0x40 0xA5
// expect eeprom+0x7F 0x5A
// cycles 400000
// levels 0 5 9 10
#include <16F628A.h>
#fuses HS,NOWDT,NOLVP,NOMCLR
#byte INTCON = 0x0B

int back0, back1, back2, gie, a, v;

void main()
{
   enable_interrupts(GLOBAL);
   write_eeprom(3, 0x12);
   a = 0x40; v = 0xA5;
   write_eeprom(a, v);
   write_eeprom(0x7F, 0x5A);
   back0 = read_eeprom(3);
   back1 = read_eeprom(a);
   a = 0x7F;
   back2 = read_eeprom(a);
   gie = (INTCON & 0x80) != 0;
   while (1);
}
