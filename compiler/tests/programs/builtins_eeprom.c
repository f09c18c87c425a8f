// WRITE_EEPROM and READ_EEPROM round trip on an 18F452: the bytes stand in the data EEPROM at the end
// (gpsim's "dump e") and read back; interrupts stay enabled across the writes; each write has ended
// (EECON1.WR clear) when the call returns.
// expect eeprom+3 0x12
// expect eeprom+200 0xA5
// expect eeprom+201 0x5A
// expect back3 0x12
// expect back200 0xA5
// expect gie 1
// expect busy 0
// cycles 100000
// levels 0 9 10
#include <18F452.h>

#byte INTCON = 0xFF2
#byte EECON1 = 0xFA6

int back3, back200, gie, value, busy;
long address;

void main()
{
   enable_interrupts(GLOBAL);
   write_eeprom(3, 0x12);
   busy = (EECON1 >> 1) & 1;
   value = 0xA5;
   address = 200;
   write_eeprom(address, value);
   write_eeprom(201, ~value);
   back3 = read_eeprom(3);
   back200 = read_eeprom(address);
   gie = INTCON >> 7;
   while (1) ;
}
