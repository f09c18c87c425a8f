// Program memory of a 16F877A (data-EEPROM kind "4 word": program writes go through FLASHLOAD)
// read and written through EEDATH:EEDATA: READ_PROGRAM_EEPROM of a #rom word, READ_PROGRAM_MEMORY
// of an odd count (the byte after it untouched) and of a count of 0, run-time or constant (nothing read),
// WRITE_PROGRAM_EEPROM of one word and WRITE_PROGRAM_MEMORY of two words read back; interrupts stay
// enabled around the writes.
// expect w1:2 0x0304
// expect buf:4 0xEE040102
// expect buf+4:2 0xEEEE
// expect w2:2 0x1234
// expect out:4 0x3F332211
// expect rom:4 0x05060304
// expect gie 1
// cycles 300000
// levels 0 9 10
#include <16F877A.h>
#fuses HS,NOWDT,NOLVP
#rom 0x1E00 = {0x0102, 0x0304, 0x0506}
#byte INTCON = 0x0B

int gie, n;
long w1, w2;
int buf[6], out[4], rom[4];

void main()
{
   memset(buf, 0xEE, 6);
   enable_interrupts(GLOBAL);
   w1 = read_program_eeprom(0x1E01);
   read_program_memory(0x1E00, buf, 3);
   n = 0;
   read_program_memory(0x1E00, buf + 4, n);
   read_program_memory(0x1E00, buf + 4, 0);
   write_program_eeprom(0x1F00, 0x1234);
   w2 = read_program_eeprom(0x1F00);
   out[0] = 0x11; out[1] = 0x22; out[2] = 0x33; out[3] = 0x3F;
   write_program_memory(0x1F10, out, 4);
   memset(out, 0, 4);
   read_program_memory(0x1F10, out, 4);
   n = 4;
   read_program_memory(0x1E01, rom, n);
   gie = (INTCON & 0x80) != 0;
   while (1);
}
