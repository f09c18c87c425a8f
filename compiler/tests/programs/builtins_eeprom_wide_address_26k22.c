// WRITE_EEPROM above address 255 on an 18F26K22 (1,024 bytes of data EEPROM): the address goes into
// EEADR and EEADRH, so a constant 0x300 and a run-time 0x3FF land there (gpsim's "dump e") and not
// at 0x00/0xFF. (gpsim 0.31 reads this part's EEPROM at EEADR alone, so a read above 255 is not
// checked here.)
// expect eeprom+768 0x77
// expect eeprom+1023 0x55
// expect eeprom+0 0
// expect eeprom+255 0
// cycles 200000
// levels 0 9 10
#include <18F26K22.h>

long address;

void main()
{
   write_eeprom(0x300, 0x77);
   address = 0x3FF;
   write_eeprom(address, 0x55);
   while (1) ;
}
