// Program memory of a 16F74, which reads it through PMCON1 (0x18C) with PMADR/PMADRH and
// PMDATA/PMDATH (0x10D/0x10F, 0x10C/0x10E) and cannot write it: READ_PROGRAM_EEPROM gives #rom
// words and a blank one; READ_PROGRAM_MEMORY copies words low byte first across the boundary where
// the address's low byte carries into PMADRH, an odd count only the last word's low byte.
// expect w1:2 0x1234
// expect w2:2 0x0567
// expect blank:2 0x3FFF
// expect bytes:4 0x1C0D0567
// expect bytes+4:2 0xAA2B
// levels 0 9 10
// cycles 20000
#include <16F74.h>
#fuses HS,NOWDT
#rom 0xEFE = {0x1234, 0x0567, 0x1C0D, 0x3A2B, 0x0E3F}

long w1, w2, blank;
int bytes[6];

void main()
{
   bytes[5] = 0xAA;
   w1 = read_program_eeprom(0xEFE);
   w2 = read_program_eeprom(0xEFF);
   blank = read_program_eeprom(0xF10);
   read_program_memory(0xEFF, bytes, 5);
   while (1);
}
