// Program memory on an 18F4620 (64-byte write blocks, each its own erase row): WRITE_PROGRAM_EEPROM
// loads the word's whole block through FLASHLOAD and writes it; WRITE_PROGRAM_MEMORY keeps the
// leading bytes of a block, erases each row it starts and writes each block at its last byte. gpsim
// 0.31 gives every PIC18 eight holding registers, so there a block's write lands only its last 8
// bytes, and an erased row reads 0x00.
// expect wrote:2 0xBEEF
// expect tail 0x11
// expect tail+1 0x22
// expect tail+2 0x33
// expect tail+4 0xFF
// expect rows+0 0x00
// expect rows+55 0x00
// expect rows+56 57
// expect rows+63 64
// expect rows+64 0x00
// expect rows+120 121
// expect rows+127 128
// expect wren 0
// cycles 2000000
// levels 0 9 10
#include <18F4620.h>

#byte EECON1 = 0xFA6

int wren, n;
long wrote;
int tail[8];
int rows[128];
int three[3];

void main()
{
   write_program_eeprom(0x6100, 0xBEEF);
   wrote = read_program_eeprom(0x6100);

   three[0] = 0x11; three[1] = 0x22; three[2] = 0x33;
   write_program_memory(0x6338, three, 3);
   read_program_memory(0x6338, tail, 8);

   for (n = 0; n < 128; n++)
      rows[n] = n + 1;
   write_program_memory(0x6400, rows, 128);
   for (n = 0; n < 128; n++)
      rows[n] = 0xEE;
   read_program_memory(0x6400, rows, 128);
   wren = EECON1 & 4;
   while (1) ;
}
