// WRITE_EEPROM with #device WRITE_EEPROM=ASYNC on an 18F452: the call returns while the write still
// runs (WR set), the next write waits for it before it starts, so back-to-back writes all land in
// the data EEPROM (gpsim's "dump e"); interrupts stay enabled.
// expect eeprom+5 0x11
// expect eeprom+6 0x22
// expect eeprom+7 0x33
// expect eeprom+8 0x44
// expect busy 1
// expect back 0x33
// expect gie 1
// cycles 200000
// levels 0 9 10
#include <18F452.h>
#device WRITE_EEPROM=ASYNC

#byte INTCON = 0xFF2
#byte EECON1 = 0xFA6

int busy, back, gie, value;

void main()
{
   enable_interrupts(GLOBAL);
   write_eeprom(5, 0x11);
   busy = (EECON1 >> 1) & 1;
   value = 0x22;
   write_eeprom(6, value);
   write_eeprom(7, 0x33);
   write_eeprom(8, 0x44);
   while (EECON1 & 2) ;
   back = read_eeprom(7);
   gie = INTCON >> 7;
   while (1) ;
}
