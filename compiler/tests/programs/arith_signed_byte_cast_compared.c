// A cast to a signed byte is kept before a compare: (s8)(x % d) with a remainder of 255 is -1, below
// zero and equal to -1, in an if and as a value; the same for a 16-bit sum, a 32-bit product cast
// to a signed byte or to a signed 16-bit value, and an unsigned byte cast of a negative value.
// expect below 1
// expect equal 1
// expect value 1
// expect sum 1
// expect prod 1
// expect wide 1
// expect ubyte 1
// expect notbelow 0
// levels 0 9 10 16
// parts PIC18F452 PIC16F877A
#device PIC18F452
#fuses HS,NOWDT,NOLVP

typedef signed int16 s16;
typedef signed int8 s8;
typedef unsigned int8 u8;
typedef signed int32 s32;

s16 x, d, y;
s32 p, q;
u8 below, equal, value, sum, prod, wide, ubyte, notbelow;

void main() {
   x = 255;
   d = 19806;
   if ((s8)(x % d) < 0) below = 1;
   if ((s8)(x % d) == -1) equal = 1;
   value = (s8)(x % d) < 0;
   y = 200;
   if ((s8)(x + y) < 0) sum = 1;
   p = 0x1FF;
   q = 0x10001;
   if ((s8)(p * q) == -1) prod = 1;
   if ((s16)(p * q) == 0x1FF) wide = 1;
   y = -2;
   if ((u8)y == 254) ubyte = 1;
   if ((s8)(x - y) < 0) notbelow = 1;
   while (1) ;
}
