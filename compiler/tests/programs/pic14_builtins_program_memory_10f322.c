// Program memory of a 10F322, which reaches it through PMCON1 at 0x24 and writes whole 16-word rows
// through its write latches (LWLO), erasing rows apart (FREE):
// WRITE_PROGRAM_EEPROM of blank words in an erased row keeps the row's #rom words and the word
// written before; WRITE_PROGRAM_MEMORY inside that row (not at its start) writes its words and keeps
// the others; WRITE_PROGRAM_MEMORY of an odd count at the start of a #rom row erases the row first,
// so the words after the written ones are blank. Interrupts stay enabled around the writes.
// expect words:4 0x02020101
// expect words+4:4 0x3FFF3FFF
// expect words+8:4 0x12340567
// expect words+12:4 0x00113FFF
// expect words+16:2 0x0022
// expect words+18:4 0x13213FFF
// expect words+22:4 0x3F192765
// expect words+26:4 0x3FFF3FFF
// expect gie 1
// cycles 200000
// levels 0 9 10
#include <10F322.h>
#fuses NOWDT
#rom 0x1C0 = {0x0101, 0x0202, 0x0303, 0x0404, 0x0505, 0x0606, 0x0707, 0x0808, 0x0909, 0x0A0A, 0x0B0B, 0x0C0C, 0x0D0D, 0x0E0E, 0x0F0F, 0x1010}
#rom 0x1E0 = {0x0101, 0x0202}
#byte INTCON = 0x0B

long words[15];
int data[5];
int i, gie;

void main()
{
   enable_interrupts(GLOBAL);
   write_program_eeprom(0x1E4, 0x0567);
   write_program_eeprom(0x1E5, 0x1234);
   data[0] = 0x11; data[1] = 0x00; data[2] = 0x22; data[3] = 0x00;
   write_program_memory(0x1E7, data, 4);
   data[0] = 0x21; data[1] = 0x13; data[2] = 0x65; data[3] = 0x27; data[4] = 0x19;
   write_program_memory(0x1C0, data, 5);
   for (i = 0; i < 9; i++)
      words[i] = read_program_eeprom(0x1E0 + i);
   for (i = 0; i < 6; i++)
      words[9 + i] = read_program_eeprom(0x1BF + i);
   gie = (INTCON & 0x80) != 0;
   while (1);
}
