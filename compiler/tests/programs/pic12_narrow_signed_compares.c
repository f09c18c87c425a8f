// Signed compares of a one-byte value with a 16- and a 32-bit one on the small cores, each operator
// both ways round, over the ends of both ranges, and with an unsigned 16-bit one; the masks of all
// pairs folded into one sum each (h16, h32, hu16) and two of them kept whole.
// expect h16:2 42921
// expect h32:2 43388
// expect hu16:2 57885
// expect one 58
// expect two 5
// levels 0 9 16
// parts PIC12F509 PIC16F505 PIC16F877A
#device PIC12F509 *=8
typedef unsigned int8 u8;
typedef signed int8 s8;
typedef unsigned int16 u16;
typedef signed int16 s16;
typedef signed int32 s32;
u16 h16, h32, hu16;
u8 one, two;
const s8 narrow[5] = {-128, -1, 0, 1, 127};
const s16 wide16[8] = {-32768, -129, -128, -1, 0, 127, 128, 32767};
const u16 wideu16[7] = {0, 1, 127, 128, 255, 256, 65535};
const s32 wide32[7] = {-2147483647 - 1, -129, -1, 0, 128, 65535, 2147483647};

u8 m16(s8 a, s16 b)
{
   u8 r = 0;
   if (a < b) r |= 1;
   if (b < a) r |= 2;
   if (a <= b) r |= 4;
   if (b <= a) r |= 8;
   if (a > b) r |= 16;
   if (a >= b) r |= 32;
   return r;
}

u8 m32(s8 a, s32 b)
{
   u8 r = 0;
   if (a < b) r |= 1;
   if (b < a) r |= 2;
   if (a <= b) r |= 4;
   if (b <= a) r |= 8;
   if (a > b) r |= 16;
   if (a >= b) r |= 32;
   return r;
}

u8 mu16(s8 a, u16 b)
{
   u8 r = 0;
   if (a < b) r |= 1;
   if (b < a) r |= 2;
   if (a <= b) r |= 4;
   if (b <= a) r |= 8;
   if (a > b) r |= 16;
   if (a >= b) r |= 32;
   return r;
}

void main()
{
   u8 i, j;
   for (i = 0; i < 5; i++) {
      for (j = 0; j < 8; j++) h16 = h16 * 7 + m16(narrow[i], wide16[j]);
      for (j = 0; j < 7; j++) h32 = h32 * 7 + m32(narrow[i], wide32[j]);
      for (j = 0; j < 7; j++) hu16 = hu16 * 7 + mu16(narrow[i], wideu16[j]);
   }
   one = m16(-1, -129);
   two = m32(127, 2147483647);
   while (1) ;
}
