// The difference of two addresses of one-byte elements is a signed count of the pointer's width:
// on a core of one-byte pointers a negative one was taken as a byte above 127 (254 for -2), widened
// without its sign and never below 0.
// expect r1:4 -2
// expect r2:2 -3
// expect r3 1
// expect r4:2 2
// parts PIC18F452 PIC16F877A
#device PIC18F452
#fuses HS,NOWDT,NOLVP

typedef unsigned int8 u8;
typedef signed int8 s8;
typedef signed int16 s16;
typedef unsigned int32 u32;

s8 m1[4] = {1, 2, 3, 4};
s8 *w;
u32 r1;
s16 r2, r4;
u8 r3;

void main() {
   w = m1;
   r1 = (u32)(s16)(w - &m1[2]);
   r2 = w - &m1[3];
   if (w - (m1 + 1) < 0) r3 = 1;
   w += 2;
   r4 = w - m1;
   while (1) ;
}
