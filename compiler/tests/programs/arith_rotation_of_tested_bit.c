// Both ways of a bit test start by shifting the tested bit out through the carry (the bit-by-bit CRC
// and LFSR steps): the shift goes in front of the test, which then tests the carry. A way that shifts
// into W and reads the variable again before it stores W keeps its own shift.
// expect crc16:2 0x29B1
// expect crc8 0xF4
// expect mixed 0xE6
// expect lfsr8 0xB9
// expect lfsr16:2 0x11DB
// levels 0 7 9 16
#device PIC18F452
#fuses HS,NOWDT,NOLVP

unsigned int8 data[9] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
unsigned int16 crc16, lfsr16;
unsigned int8 crc8, mixed, lfsr8;

unsigned int8 crc8_step(unsigned int8 c, unsigned int8 b) {
   unsigned int8 k;
   c ^= b;
   for (k = 0; k < 8; k++) {
      if (c & 0x80)
         c = (c << 1) ^ 0x07;
      else
         c <<= 1;
   }
   return c;
}

void main() {
   unsigned int8 i, k;
   crc16 = 0xFFFF;
   crc8 = 0;
   for (i = 0; i < 9; i++) {
      crc16 ^= (unsigned int16)data[i] << 8;
      for (k = 0; k < 8; k++) {
         if (crc16 & 0x8000)
            crc16 = (crc16 << 1) ^ 0x1021;
         else
            crc16 <<= 1;
      }
      crc8 = crc8_step(crc8, data[i]);
   }
   mixed = 0xC3;
   for (k = 0; k < 5; k++) {
      if (mixed & 0x80)
         mixed = (mixed << 1) ^ mixed;
      else
         mixed <<= 1;
   }
   lfsr8 = 0x5A;
   for (k = 0; k < 13; k++) {
      if (lfsr8 & 1)
         lfsr8 = (lfsr8 >> 1) ^ 0xB8;
      else
         lfsr8 >>= 1;
   }
   lfsr16 = 0xACE1;
   for (k = 0; k < 21; k++) {
      if (lfsr16 & 1)
         lfsr16 = (lfsr16 >> 1) ^ 0xB400;
      else
         lfsr16 >>= 1;
   }
   while (1)
      ;
}
