// Byte compares whose jump the compare skips itself, once nothing on either way reads W or the
// flags the subtraction left (CPFSLT, CPFSGT, CPFSEQ in place of the subtraction and the bit test):
// x >= y, x == y, x == 7, x > 254, x <= 2, y > 126, y != 254 over the edges 0, 127/128, 254/255
// and equal bytes; loops counted against a constant, one of them running through 255 to 0. Kept
// as they were: a loop whose body shifts through the carry the compare left, a two-byte count
// down, a test of Z that falls through when equal. Then a byte that takes a literal through W
// with nothing reading W after (c = (c << 1) ^ 0x07) takes it in place.
// expect res+0 0x53
// expect hits+0 4
// expect crc+0 0x71
// expect shifted+0 0
// expect res+1 0x50
// expect hits+1 2
// expect crc+1 0x73
// expect shifted+1 1
// expect res+2 0x47
// expect hits+2 4
// expect crc+2 0x7F
// expect shifted+2 2
// expect res+3 0x61
// expect hits+3 3
// expect crc+3 0x78
// expect shifted+3 3
// expect res+4 0x60
// expect hits+4 2
// expect crc+4 0x6C
// expect shifted+4 4
// expect res+5 0x29
// expect hits+5 3
// expect crc+5 0x6A
// expect shifted+5 0
// expect loops 5
// expect evens 2
// expect wrapped 6
// expect wide:2 0x1200
// levels 0 9 10 16
#device PIC18F452
#fuses HS,NOWDT,NOLVP
typedef unsigned int8 u8;
typedef unsigned int16 u16;

u8 xs[6] = {0, 1, 7, 128, 254, 255};
u8 ys[6] = {0, 2, 7, 127, 255, 254};
u8 res[6];
u8 hits[6];
u8 crc[6];
u8 shifted[6];
u8 loops, evens, wrapped;
u16 wide;

void main()
{
   u8 i, x, y, r, h, c;
   for (i = 0; i < 6; i++) {
      x = xs[i];
      y = ys[i];
      r = 0;
      h = 0;
      if (x >= y) { r |= 1; h++; }
      if (x == y) { r |= 2; h++; }
      if (x == 7) { r |= 4; h++; }
      if (x > 254) { r |= 8; h++; }
      if (x <= 2) { r |= 16; h++; }
      if (y > 126) { r |= 32; h++; }
      if (y != 254) { r |= 64; h++; }
      res[i] = r;
      hits[i] = h;
      c = x;
      if (c & 0x80)
         c = (c << 1) ^ 0x07;
      else
         c <<= 1;
      c = (c + 0x31) | 0x40;
      crc[i] = c;
   }
   loops = 0;
   for (i = 1; i < 46; i += 9) {
      shifted[loops] = i >> 3;
      loops++;
   }
   evens = 0;
   for (i = 0; i <= 20; i++)
      if (i == 4 || i == 8) evens++;
   wrapped = 0;
   i = 250;
   do {
      i++;
      wrapped++;
   } while (i > 3);
   wide = 0x1234;
   while (wide != 0x1200) wide--;
   while (1) ;
}
