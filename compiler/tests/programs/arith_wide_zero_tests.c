// Variables of two and four bytes tested against 0, from level 7 on by ORing their bytes in W: != and
// == in if statements, ! and a ?: whose W value follows the test, a while whose bit is shifted out
// and a do-while over a 32-bit value; at the edges 0, 1, 0x00FF, 0x0100, 0x8000, 0xFFFF and a set
// byte above a zero one.
// expect set16 62
// expect zero16 1
// expect sum:2 115
// expect set32 30
// expect zero32 1
// expect steps 8
// expect steps32 8
// levels 0 9 10 16
#device PIC18F452
#fuses HS,NOWDT,NOLVP
typedef unsigned int8 u8;
typedef unsigned int16 u16;
typedef unsigned int32 u32;

u16 w16[6] = {0, 1, 0x0100, 0x8000, 0xFFFF, 0x00FF};
u32 w32[5] = {0, 1, 0x00010000, 0x80000000, 0x01000000};
u8 set16, zero16, set32, zero32, steps, steps32;
u16 sum;

void main()
{
   u8 i;
   u16 v, bit;
   u32 x;
   set16 = 0;
   zero16 = 0;
   sum = 0;
   for (i = 0; i < 6; i++) {
      v = w16[i];
      if (v != 0) set16 |= 1 << i;
      if (v == 0) zero16++;
      sum += v != 0 ? i : 100;
   }
   set32 = 0;
   zero32 = 0;
   for (i = 0; i < 5; i++) {
      x = w32[i];
      if (x != 0) set32 |= 1 << i;
      if (!x) zero32++;
   }
   bit = 0x4000;
   steps = 0;
   while (bit != 0) {
      bit >>= 2;
      steps++;
   }
   x = 0x80000000;
   steps32 = 0;
   do {
      x >>= 4;
      steps32++;
   } while (x != 0);
   while (1) ;
}
