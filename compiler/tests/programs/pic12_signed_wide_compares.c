// Signed 16- and 32-bit compares of variables and constants by one subtraction through the bytes
// (signs alike and differing, the ends of the range, a borrow across a byte, equal values), wide
// variables tested against 0 by ORing their bytes, and byte ANDs, ORs and XORs tested against 0
// with no compare of their own; each result a set of bits.
// expect sc 226
// expect sk 191
// expect sl 139
// expect sm 60
// expect sn 58
// expect ss 243
// expect zt 90
// expect zu 105
// expect an 185
// expect ao 37
// expect nz 1
// levels 0 9 16
// parts PIC12F509 PIC16F505 PIC16F877A
#device PIC12F509 *=8
typedef unsigned int8 u8;
typedef unsigned int16 u16;
typedef unsigned int32 u32;
typedef signed int16 s16;
typedef signed int32 s32;
u8 sc, sk, sl, sm, sn, ss, zt, zu, an, ao, nz;

u8 cmp16(s16 a, s16 b)
{
   u8 r = 0;
   if (a < b) r |= 1;
   if (a <= b) r |= 2;
   if (a > b) r |= 4;
   if (a >= b) r |= 8;
   return r;
}

u8 k16(s16 a)
{
   u8 r = 0;
   if (a < -300) r |= 1;
   if (a <= 0x7F) r |= 2;
   if (a > -1) r |= 4;
   if (a >= 0x1200) r |= 8;
   if (a < 0x7FFF) r |= 16;
   if (a > -32767) r |= 32;
   return r;
}

u8 cmp32(s32 a, s32 b)
{
   u8 r = 0;
   if (a < b) r |= 1;
   if (a <= b) r |= 2;
   if (a > b) r |= 4;
   if (a >= b) r |= 8;
   if (a < 100000) r |= 16;
   if (a >= -70000) r |= 32;
   return r;
}

u8 zero16(u16 v, u32 l)
{
   u8 r = 0;
   if (v) r |= 1;
   if (v == 0) r |= 2;
   if (l != 0) r |= 4;
   if (!l) r |= 8;
   return r;
}

u8 masked(u8 a, u8 b)
{
   u8 r = 0;
   if ((a & b) == 0) r |= 1;
   if (a & b) r |= 2;
   if ((a | b) == 0) r |= 4;
   if (a ^ b) r |= 8;
   if ((a & 0x0F) != 0) r |= 16;
   return r;
}

void run()
{
   sc = cmp16(-5, 7) + 16 * cmp16(7, -5);
   sc += cmp16(-32768, 32767) * 2 + cmp16(0x0100, 0x00FF) + cmp16(-1, -1) + cmp16(-256, -255);
   sk = k16(-301) + k16(-300) + k16(0x7F) * 3 + k16(0x80) + k16(-1) + k16(0x7FFF) + k16(-32767) + k16(-32768);
   sl = cmp32(-100000, 5) + cmp32(99999, -2147483647) * 2;
   sm = cmp32(0x10000, 0xFFFF);
   sn = cmp32(-70000, -70000);
   ss = cmp32(-1, 0) + 16 * cmp32(0x7FFFFFFF, -2147483647 - 1);
   zt = zero16(0, 0) + 16 * zero16(0x0100, 0x01000000);
   zu = zero16(1, 0) + zero16(0, 0x80) * 16;
   an = masked(0x0F, 0xF0) + masked(0x18, 0x10) * 16;
   ao = masked(0, 0) + masked(0x20, 0x20) * 16;
   nz = 0;
   if (sc != 0) nz++;
}

void main()
{
   run();
   while (1);
}
