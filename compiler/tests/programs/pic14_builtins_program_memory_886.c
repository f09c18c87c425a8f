// Program memory of a 16F886, which writes blocks of 8 words (each write erasing its block):
// WRITE_PROGRAM_EEPROM of one word inside a block of #rom words keeps the block's other words;
// WRITE_PROGRAM_MEMORY of an odd count from the block's seventh word on crosses into the next block,
// whose words after the written ones keep their contents; the blank word after them stays 0x3FFF.
// Interrupts stay enabled around the writes.
// expect words:4 0x02020101
// expect words+4:4 0x04041234
// expect words+8:4 0x06060505
// expect words+12:4 0x27651321
// expect words+16:4 0x0A0A3F19
// expect words+20:2 0x3FFF
// expect gie 1
// cycles 400000
// levels 0 9 10
#include <16F886.h>
#fuses HS,NOWDT,NOLVP
#rom 0x1E00 = {0x0101, 0x0202, 0x0303, 0x0404, 0x0505, 0x0606, 0x0707, 0x0808, 0x0909, 0x0A0A}
#byte INTCON = 0x0B

long words[11];
int data[5];
int i, gie;

void main()
{
   enable_interrupts(GLOBAL);
   write_program_eeprom(0x1E02, 0x1234);
   data[0] = 0x21; data[1] = 0x13; data[2] = 0x65; data[3] = 0x27; data[4] = 0x19;
   write_program_memory(0x1E06, data, 5);
   for (i = 0; i < 11; i++)
      words[i] = read_program_eeprom(0x1E00 + i);
   gie = (INTCON & 0x80) != 0;
   while (1);
}
