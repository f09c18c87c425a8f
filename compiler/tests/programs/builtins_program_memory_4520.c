// Program memory on an 18F4520 (32-byte write blocks, 64-byte erase rows). WRITE_PROGRAM_EEPROM
// loads the word's whole block through FLASHLOAD and writes it; WRITE_PROGRAM_MEMORY aligns to
// 32-byte blocks, keeps the leading bytes and writes each block at its last byte, erasing a row it
// starts. gpsim 0.31 gives every PIC18 eight holding registers, so there a block's write lands only
// its last 8 bytes (a write after every 8 bytes, as on the 18F452, would land all of them), and an
// erased row reads 0x00 (gpsim's blank words read 0x3FFF, so the kept byte checked is an even one).
// expect wrote:2 0xBEEF
// expect kept 1
// expect tail 0x11
// expect tail+1 0x22
// expect tail+2 0x33
// expect tail+4 0xFF
// expect row+0 0x00
// expect row+23 0x00
// expect row+24 25
// expect row+31 32
// expect row+32 0x00
// expect row+56 57
// expect row+63 64
// expect wren 0
// cycles 2000000
// levels 0 9 10
#include <18F4520.h>

#byte EECON1 = 0xFA6

int kept, wren, n;
long wrote, next, untouched;
int tail[8];
int row[64];
int three[3];

void main()
{
   write_program_eeprom(0x6100, 0xBEEF);
   wrote = read_program_eeprom(0x6100);
   next = read_program_eeprom(0x6102);
   untouched = read_program_eeprom(0x6180);
   kept = next == untouched;

   three[0] = 0x11; three[1] = 0x22; three[2] = 0x33;
   write_program_memory(0x6218, three, 3);
   read_program_memory(0x6218, tail, 8);

   for (n = 0; n < 64; n++)
      row[n] = n + 1;
   write_program_memory(0x6300, row, 64);
   for (n = 0; n < 64; n++)
      row[n] = 0xEE;
   read_program_memory(0x6300, row, 64);
   wren = EECON1 & 4;
   while (1) ;
}
