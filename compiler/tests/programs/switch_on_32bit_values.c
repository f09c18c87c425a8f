// A switch on a 32-bit value compares every byte of it with each case: a value whose low byte
// matches a case but whose other bytes do not takes the default, a case above 0xFFFF or below zero
// is found, and a switch on the 32-bit result of `&` takes the case of that result.
// expect r1 2
// expect r2 2
// expect r3 2
// expect r4 3
// expect r5 4
// expect r6 5
// expect r7 2
// expect r8 7
// expect r9 1
// expect r10 6
// levels 0 9 10 16
// parts PIC18F452 PIC16F877A
#device PIC18F452
#fuses HS,NOWDT,NOLVP

typedef unsigned int32 u32;
typedef signed int32 s32;
typedef unsigned int8 u8;

u32 x, y;
s32 s;
u8 r1, r2, r3, r4, r5, r6, r7, r8, r9, r10;

u8 pick(u32 v)
{
   switch (v) {
   case 7: return 1;
   case 0x10007: return 3;
   case 0x4907: return 6;
   }
   return 2;
}

void main() {
   x = 0x4908;
   x--;
   switch (x) { case 7: r1 = 1; break; default: r1 = 2; }
   x = 0x10007;
   switch (x) { case 7: r2 = 1; break; default: r2 = 2; }
   s = -249;
   switch (s) { case 7: r3 = 1; break; default: r3 = 2; }
   switch (x) { case 7: r4 = 1; break; case 0x10007: r4 = 3; break; default: r4 = 2; }
   s = -70000;
   switch (s) { case 0x10007: r5 = 1; break; case -70000: r5 = 4; break; default: r5 = 2; }
   x = 0xF;
   y = 1;
   switch (x & 7) { case 0: r6 = 1; break; case 7: r6 = 5; break; default: r6 = 2; }
   switch (y & 1) { case 0: r7 = 1; break; default: r7 = 2; }
   switch (y & 1) { case 0: r8 = 1; break; case 1: r8 = 7; break; }
   r9 = pick(7);
   r10 = pick(0x4907);
   while (1) ;
}
