// Program memory of a 16F877 (data-EEPROM kind "Normal", write type 1: one word at a time through
// FLASHWR): WRITE_PROGRAM_EEPROM and WRITE_PROGRAM_MEMORY of an odd count (the last word's high
// byte erased) read back with READ_PROGRAM_MEMORY, the words before and after them untouched.
// expect w1:2 0x0ABC
// expect out:6 0x3F5533220000
// expect around:4 0x3FFF0101
// cycles 300000
// levels 0 9 10
#include <16F877.h>
#fuses HS,NOWDT,NOLVP
#rom 0x1E00 = {0x0101, 0x0202, 0x0303, 0x0404}

long w1;
int data[3], out[6];
long around[2];

void main()
{
   write_program_eeprom(0x1E01, 0xABC);
   w1 = read_program_eeprom(0x1E01);
   data[0] = 0x22; data[1] = 0x33; data[2] = 0x55;
   write_program_memory(0x1E02, data, 3);
   out[0] = 0; out[1] = 0;
   read_program_memory(0x1E02, out + 2, 4);
   around[0] = read_program_eeprom(0x1E00);
   around[1] = read_program_eeprom(0x1E04);
   while (1);
}
