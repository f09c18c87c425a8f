// Unsigned 16- and 32-bit compares of variables and constants, each of <, <=, > and >=, where
// the borrow crosses a byte (0x01FF against 0x0200), where the subtrahend's byte plus the borrow
// wraps to 0 (0xFF00 against 0xFF01), with constants whose low bytes are 0x00 or 0xFF, and a 16-bit
// value against an 8-bit one; each result a bit of a byte, two results to a byte. With 8-bit
// pointers, so that the values spread over both banks of the 12F509 and more of the 16F505.
// expect eq 195
// expect edge 58
// expect wrap 60
// expect kl 15
// expect kh 19
// expect kt 108
// expect km 108
// expect mx 65
// expect w1 60
// expect w2 58
// expect w3 227
// expect w4 172
// levels 0 9 16
// parts PIC12F509 PIC16F505
#device PIC12F509 *=8
typedef unsigned int8 u8;
typedef unsigned int16 u16;
typedef unsigned int32 u32;
u8 eq, edge, wrap, kl, kh, kt, km, mx, w1, w2, w3, w4;

u8 cmp16(u16 a, u16 b)
{
   u8 r = 0;
   if (a < b) r |= 1;
   if (a <= b) r |= 2;
   if (a > b) r |= 4;
   if (a >= b) r |= 8;
   return r;
}

u8 k16(u16 a)
{
   u8 r = 0;
   if (a < 0x1234) r |= 1;
   if (a <= 0x12FF) r |= 2;
   if (a > 0x00FF) r |= 4;
   if (a >= 0x1200) r |= 8;
   if (a < 0x0100) r |= 16;
   if (a > 0xFEFF) r |= 32;
   if (a >= 0x80FF) r |= 64;
   return r;
}

u8 mix(u16 a, u8 b)
{
   u8 r = 0;
   if (a < b) r |= 1;
   if (a > b) r |= 2;
   if (b <= a) r |= 4;
   return r;
}

u8 cmp32(u32 a, u32 b)
{
   u8 r = 0;
   if (a < b) r |= 1;
   if (a <= b) r |= 2;
   if (a > b) r |= 4;
   if (a >= b) r |= 8;
   return r;
}

u8 k32(u32 a)
{
   u8 r = 0;
   if (a < 0x10000) r |= 1;
   if (a <= 0x123456FF) r |= 2;
   if (a > 0x12345678) r |= 4;
   if (a >= 0x00FF0000) r |= 8;
   return r;
}

void run()
{
   eq = cmp16(0x1234, 0x1235) | cmp16(0x1235, 0x1234) << 4;
   edge = cmp16(0x12FF, 0x12FF) | cmp16(0x01FF, 0x0200) << 4;
   wrap = cmp16(0x0100, 0x00FF) | cmp16(0xFF00, 0xFF01) << 4;
   kl = k16(0x1233);
   kh = k16(0x00FF);
   kt = k16(0xFF00);
   km = k16(0x1300) | mix(0x0100, 0xFF) << 4;
   mx = mix(0x00FE, 0xFF) | mix(0x00FF, 0xFF) << 4;
   w1 = cmp32(0x00010000, 0x0000FFFF) | cmp32(0xFFFF0000, 0xFFFF0001) << 4;
   w2 = cmp32(0x12345678, 0x12345678) | cmp32(0x00FFFFFF, 0xFF000000) << 4;
   w3 = k32(0x0000FFFF) | k32(0x12345679) << 4;
   w4 = k32(0x12345700) | k32(0x00FF0000) << 4;
}

void main()
{
   run();
   while (1) ;
}
