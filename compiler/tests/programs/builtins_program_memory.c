// Program memory on an 18F452 (8-byte write blocks, 64-byte erase rows): READ_PROGRAM_MEMORY and
// READ_PROGRAM_EEPROM read #rom words; WRITE_PROGRAM_EEPROM writes a word into blank memory
// (through FLASHLOAD and FLASHWR, the rest of its block kept); WRITE_PROGRAM_MEMORY writes 3 bytes
// at offset 5 of a block, keeping the 5 before them, and 255 bytes from offset 5 of another block
// whole (a 16-bit count, rows erased on the way); a count of 0 copies or writes nothing; WREN ends
// clear.
// expect rom0 0x34
// expect rom1 0x12
// expect rom2 0x78
// expect word:2 0x5678
// expect small:2 0x1234
// expect wrote:2 0xBEEF
// expect kept 1
// expect block+5 0x11
// expect block+6 0x22
// expect block+7 0x33
// expect blank 0xFF
// expect first 0
// expect last 254
// expect middle 100
// expect zero 0x77
// expect unwritten 0xFF
// expect wren 0
// cycles 2000000
// levels 0 9 10
#include <18F452.h>

#rom 0x6000 = {0x1234, 0x5678}
#byte EECON1 = 0xFA6

int rom0, rom1, rom2, blank, first, last, middle, zero, wren, n, kept, unwritten;
long word, small, wrote, next, untouched, count;
int block[8];
int data[255];
int three[3];

void main()
{
   read_program_memory(0x6000, &rom0, 1);
   read_program_memory(0x6001, &rom1, 1);
   read_program_memory(0x6002, &rom2, 1);
   word = read_program_eeprom(0x6002);
   read_program_memory(0x6000, &small, 2);

   write_program_eeprom(0x6100, 0xBEEF);
   wrote = read_program_eeprom(0x6100);
   next = read_program_eeprom(0x6102);
   untouched = read_program_eeprom(0x6180);
   kept = next == untouched;

   three[0] = 0x11; three[1] = 0x22; three[2] = 0x33;
   write_program_memory(0x6205, three, 3);
   read_program_memory(0x6200, block, 8);
   blank = block[0];

   for (n = 0; n < 255; n++)
      data[n] = n;
   count = 255;
   write_program_memory(0x6305, data, count);
   for (n = 0; n < 255; n++)
      data[n] = 0xEE;
   read_program_memory(0x6305, data, count);
   first = data[0];
   middle = data[100];
   last = data[254];

   zero = 0x77;
   count = 0;
   read_program_memory(0x6000, &zero, count);
   read_program_memory(0x6000, &zero, 0);
   write_program_memory(0x6500, data, count);
   write_program_memory(0x6500, data, 0);
   read_program_memory(0x6500, &unwritten, 1);
   wren = EECON1 & 4;
   while (1) ;
}
