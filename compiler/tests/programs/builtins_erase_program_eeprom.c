// ERASE_PROGRAM_EEPROM on an 18F452 erases the 64-byte row that holds the address and nothing else:
// the row's first and last words read erased (gpsim 0.31 erases to 0x00; the part itself to 0xFF),
// the words either side of the row keep their #rom values, and WREN ends clear.
// expect below:2 0x2222
// expect first:2 0
// expect last:2 0
// expect above:2 0x3333
// expect wren 0
// cycles 200000
// levels 0 9 10
#include <18F452.h>

#rom 0x603E = {0x2222, 0x1111, 0x1111, 0x1111}
#rom 0x607E = {0x1111, 0x3333}
#byte EECON1 = 0xFA6

long below, first, last, above, address;
int wren;

void main()
{
   address = 0x6052;
   erase_program_eeprom(address);
   below = read_program_eeprom(0x603E);
   first = read_program_eeprom(0x6040);
   last = read_program_eeprom(0x607E);
   above = read_program_eeprom(0x6080);
   wren = EECON1 & 4;
   while (1) ;
}
