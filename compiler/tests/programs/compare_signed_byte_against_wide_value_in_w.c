// A signed byte compared with a four-byte value held in W (a variable cast to 32 bits, signed or
// unsigned): the four bytes fill every scratch byte, so the byte's sign cannot be filled there; the
// compare takes the sign from the wide value once the signs are known equal. The byte is a sum with
// a product of 0 (the element saved in a temporary), an element, or read through a pointer. Each
// value is compared in its own type: (u32)h of a negative h is above every byte.
// expect r1 0
// expect r2 15
// expect r3 0
// expect r4 7
// expect r5 15
// expect r6 7
// expect r7 4
// expect r8 4
// parts PIC18F452 PIC16F877A
#device PIC18F452
#fuses HS,NOWDT,NOLVP

typedef signed int8 s8;
typedef unsigned int8 u8;
typedef signed int32 s32;
typedef unsigned int32 u32;

s8 a[4] = {-37, -1, 100, -128};
s8 g = 127, h = -50, m1 = -1;
u8 ub = 200;
s8 *p;
u8 k, r1, r2, r3, r4, r5, r6, r7, r8;

void main() {
   for (k = 0; k < 4; k++) {
      p = &a[k];
      r1 |= (a[k] + (s8)(0 * a[k]) >= (u32)g) << k;
      r2 |= (a[k] + (s8)(0 * a[k]) < (s32)g) << k;
      r3 |= (a[k] + (s8)(0 * a[k]) > (u32)ub) << k;
      r4 |= (a[k] + (s8)(0 * a[k]) >= (s32)h) << k;
      r5 |= (a[k] + (s8)(0 * a[k]) < (u32)h) << k;
      r6 |= ((s32)h <= a[k] + (s8)(0 * a[k])) << k;
      r7 |= (*p + (s8)(0 * *p) > (s32)m1) << k;
      if ((s32)m1 < a[k] + (s8)(0 * a[k])) r8 |= 1 << k;
   }
   while (1) ;
}
