// The random program of the 16F877A's seed 22, cut down to fit one code page: with one-byte
// pointers its globals and locals leave too few bytes in banks 0 and 1 for f0's and f1's
// temporaries, which go to bank 2 (reached directly); the values are the host's.
// expect a0:2 2536
// expect a0+2:2 32767
// expect a0+4:2 32768
// expect a0+6:2 3053
// expect a0+8:2 1
// expect a0+10:2 6
// expect a0+12:2 5075
// expect a0+14:2 50368
// expect g1:4 1
// expect g2:4 1
// expect g3 0
// expect v4 1
// expect v4+1:2 22641
// expect v4+3 128
// expect g5 0
// expect g6 255
// expect a7:4 1
// expect a7+4:4 4294967294
// expect a7+8:4 1
// expect a7+12:4 4294967295
// expect a7+16:4 11
// expect a7+20:4 1
// expect a7+24:4 4118348551
// expect a7+28:4 3
// expect g8:4 4294939862
// expect v9 62
// expect v9+1:4 4294967295
// expect v9+5 1
// expect v9+6:4 1667872413
// expect v9+10 200
// expect v9+11:4 2147483648
// expect v9+15 1
// expect v9+16:4 3063142992
// expect crc:4 2580890397
// expect done 165
#ifdef __QOE__
#device PIC16F877A
#fuses HS,NOWDT,NOLVP
#else
#include <stdio.h>
// These are macros and not typedefs because the program writes signed int8 and unsigned int32, and
// C lets signed and unsigned combine with char, short and int but not with a typedef name.
#define int8 char
#define int16 short
#define int32 int
#endif
typedef unsigned int8 u8;
typedef signed int8 s8;
typedef unsigned int16 u16;
typedef signed int16 s16;
typedef unsigned int32 u32;
typedef signed int32 s32;

// The expected values address members by byte offset with no padding: m1 of an st0 at +1 and m2 at
// +3, and an st1 takes 5 bytes, so v9[2].m0 is v9+10.
struct st0 { signed int8 m0; u16 m1; u8 m2; };
struct st1 { u8 m0; s32 m1; };
s16 a0[8] = {2536, 32767, -32768, 3053, 1, 0x6, 13953, -15168};
u32 g1 = 1615270867;
u32 g2 = 0;
s8 g3 = -1;
struct st0 v4 = {127, 0x5871, 128};
unsigned int8 g5 = 255;
signed int8 g6 = -128;
u32 a7[8] = {1, 4294967294, 0x1, 0xFFFFFFFF, 11, 1, 4118348551, 0x3};
unsigned int32 g8 = 4294967295;
struct st1 v9[4] = {{62, -1}, {1, 1667872413}, {0xC8, (s32)2147483648}, {1, -1231824304}};
// p6 aliases g6, so each store through *p6 changes what later reads of g6 see, and the compiler
// may not keep an older copy of g6 across one.
s8 *p6 = &g6;
u32 crc = 0xFFFFFFFF;
u8 done = 0;

// Rotates crc left by 3 and XORs in v, so the result depends on the order of the calls as well as
// on the values. Signed arguments are sign-extended first: -15168 enters as 0xFFFFC4C0.
void mix(u32 v)
{
   crc = ((crc << 3) | (crc >> 29)) ^ v;
}

// Works through the globals and leaves its parameters unread. The result is 1 for any state, since
// the right side of its last || is the constant 255.
s8 f0(s32 f0_a, u32 f0_b)
{
   s16 l0_0 = 32767;
   u8 l0_1 = 25;
   // OR with -1 gives -1 whatever g5 and a7[4] hold, so g2 becomes 0xFFFFFFFF.
   g2 = ((s8)((signed int8)(-1) | g5) | (s8)(u8)(u8)a7[4]);
   // The pattern (x | 3) ^ 1 recurs in the divisors here: it forces the low two bits to 10, so a
   // divisor can be neither 0 nor -1. A zero division and the overflow of the most negative value
   // divided by -1 are both ruled out.
   g1 %= (unsigned int32)((u32)((s32)(-(signed int32)1876851352) | 3) ^ 1);
   l0_1 = ((unsigned int32)g2 <= (unsigned int32)(s32)(signed int32)(s16)(g6 + a0[1]));
   *p6 = (~(s8)((u32)((u8)0x0 ^ g1) >> 30));
   g5 = g8;
   // Needs the new g5 and the g6 just stored through p6. With g3 = 0, g6 = -1 and a nonzero
   // remainder this is 1 + (-1 ^ 27434) = -27434, which sign-extends to 4294939862 in g8.
   g8 = (s16)((((signed int8)g5 % (s8)((s8)(v9[0].m0 | 3) ^ 1)) || (s32)(g6 != a0[1])) + (g3 + (g6 ^ 27434)));
   return (signed int8)(a7[(*p6 <= v4.m0) & 7] || (unsigned int8)255);
}

// main calls this with 1, 1 and -63. The results that matter are left in g1, g2, g3, g5, g6 and
// g8, partly by way of f0.
void f1(s32 f1_a, s8 f1_b, s32 f1_c)
{
   u8 i0;
   u8 i1;
   u8 i2;
   signed int16 l1_0 = 0;
   // The mask keeps the shift count below the 32-bit width. With g5 = 255 the count is 31, so 11
   // >> 31 gives 0 and the OR leaves 255.
   g5 = ((u16)((u32)(a7[4] | *p6) >> (g5 & 31)) | g5);
   for (i0 = 0; i0 < 1; i0++) {
      if ((u32)(1591535384 ^ (unsigned int16)(-a7[5]))) {
         g2 = (f1_a & ((unsigned int32)(unsigned int32)32767 != (u32)f1_a));
      } else {
         --v9[g8 & 3].m1;
      }
      g5 = (f1_b + 65534);
      if ((v9[2].m0 != (unsigned int32)f1_b)) {
         // Masking with 7 keeps the index inside a7 even for a negative f1_c: -63 & 7 is 1, and
         // a7[1] is large enough to take the branch that copies g8 into g1.
         if ((a7[(unsigned int8)(f1_c & 7)] >= (g1 >> 5))) {
            g1 = g8;
         } else {
            f1_b = (f1_b | (s16)(s8)(~g6));
            f1_a = f0(f1_c, a0[6]);
            f1_a *= g3;
         }
      } else {
         l1_0 = f0(((u8)((unsigned int8)f1_a < (u8)1) >> (u8)(((u16)l1_0 << 14) & 7)), (u32)219);
      }
      if ((*p6 > g5)) break;
   }
   i1 = 0;
   do {
      f1_b = f0((u16)((unsigned int16)a0[i1] << 10), (u16)((unsigned int16)l1_0 << (unsigned int8)(4157568200 & 15)));
      // No label matches 0 and there is no default, so control goes straight to the increment.
      switch (0) {
      case 1:
         v4.m1 = ((u16)(u16)((u8)(*p6 && 32768) >> (u8)((g2 - g5) & 7)) << (u8)(0x1 & 15));
         *p6 %= (s8)((s8)(((signed int32)(u8)255 / (signed int32)((s32)((u8)234 | 3) ^ 1)) | 3) ^ 1);
         break;
      }
      i1++;
   } while (i1 < 2);
   // The || yields 1, and g5 = 214 selects v9[2], whose 200 & 7 is a shift by 0, so g2 ends as 1.
   // This replaces the 0xFFFFFFFF left by f0.
   g2 = ((unsigned int8)((s16)(g3 + (u16)65535) || *p6) >> (v9[(unsigned int16)(g5 & 3)].m0 & 7));
   for (i2 = 0; i2 < 2; i2++) {
      // The low byte of (s8)g1 - g1 is 0 for any g1, because sign extension changes only the
      // higher bits, so the default label is taken.
      switch ((signed int8)(s32)((s8)g1 - g1)) {
      case 1:
         f1_b = (s32)a7[1];
         f0((s32)((s32)(!f1_c) <= (s32)(signed int32)((s32)(signed int8)(-1) % (s32)((s32)(g8 | 3) ^ 1))), (g1 + ((s16)l1_0 % (s16)((signed int16)(l1_0 | 3) ^ 1))));
      default:
         g3 *= (signed int8)(s8)((s8)((signed int8)0 * (u8)254) + ((unsigned int32)(u32)1 / (unsigned int32)((u32)(2147483647 | 3) ^ 1)));
      }
   }
}

u16 f2(u16 f2_a, signed int8 f2_b, s8 f2_c)
{
   signed int16 l2_0 = -32768;
   signed int16 l2_1 = 28388;
   unsigned int32 l2_2 = 0x4;
   a0[(u32)((unsigned int16)3 & 7)] = (unsigned int8)(s32)(g3 < (g6 && f2_b));
   --l2_2;
   a0[(!g8) & 7] |= (65535 + f2_b);
   return l2_1;
}

void f3(unsigned int32 f3_a, s32 f3_b, signed int32 f3_c)
{
   u16 l3_0 = 0;
   g8 = ((u32)(g1 * (g6 == (unsigned int8)a0[0])) <= ((s32)(a0[6] & v9[0].m1) || (unsigned int32)(v4.m1 ^ g8)));
   switch ((unsigned int8)0xFF) {
   case 129:
      f3_c = ((s16)(*p6 <= *p6) + (g2 ^ (~g1)));
      break;
   case 0:
      l3_0 /= (u16)((u16)(v4.m2 | 3) ^ 1);
      g3 = ((signed int32)g6 % (s32)-865527009);
      break;
   }
   l3_0 = ((s8)(-1) | ((s32)g6 / (signed int32)((signed int32)(*p6 | 3) ^ 1)));
   switch (g6) {
   case 51:
      f3_b = (l3_0 ^ (signed int32)(u32)g6);
      v9[l3_0 & 3].m0 ^= (unsigned int8)127;
      break;
   default:
      f1((signed int32)(s8)(-1), a7[f3_b & 7], (~(g6 ^ (s32)(-1663828877))));
   }
}

// The statements before the mix calls feed one another through the globals, so their order
// matters. For example, g6 becomes 1 before g8 and the arguments of f1 are worked out from it.
void main()
{
   u8 i0;
   u8 i1;
   u32 m0 = 1;
   u8 m1 = 1;
   v4.m0 = (signed int8)(((u8)(g6 <= (signed int8)22) >> (u8)(g3 & 7)) < (u8)(-(v4.m1 || g1)));
   g6 = ((unsigned int8)((u8)((unsigned int8)0x1 & g6) << 0) < (u8)a0[(1 + v4.m2) & 7]);
   m1 = (v9[(unsigned int16)((unsigned int32)v4.m1 & 3)].m1 || g1);
   // Keeps the low 16 bits of g1: 1615270867 becomes 5075.
   a0[6] = g1;
   g3 = ((u16)((s8)(~g3) || v4.m2) / (u16)((u16)(v9[0].m0 | 3) ^ 1));
   g8 = ((g8 && (u32)3378792867) ^ (g1 == (g6 <= v4.m1)));
   f1(((s8)(u32)v9[1].m0 == (s8)(signed int8)*p6), g8, ((s32)(~g2) ^ ((s16)v9[0].m0 % (signed int16)-32768)));
   // Uses the g3 and g8 that f1 left: the divisor is (0 | 3) ^ 1 = 2, and -27434 % 2 is 0.
   g5 = ((signed int32)g8 % (s32)((signed int32)(g3 | 3) ^ 1));
   // Folds the final globals into crc member by member, so padding on the host cannot affect the
   // result.
   mix(a0[0]);
   mix(a0[1]);
   mix(a0[2]);
   mix(a0[3]);
   mix(a0[4]);
   mix(a0[5]);
   mix(a0[6]);
   mix(a0[7]);
   mix(g1);
   mix(g2);
   mix(g3);
   mix(v4.m0);
   mix(v4.m1);
   mix(v4.m2);
   mix(g5);
   mix(g6);
   mix(a7[0]);
   mix(a7[1]);
   mix(a7[2]);
   mix(a7[3]);
   mix(a7[4]);
   mix(a7[5]);
   mix(a7[6]);
   mix(a7[7]);
   mix(g8);
   mix(v9[0].m0);
   mix(v9[0].m1);
   mix(v9[1].m0);
   mix(v9[1].m1);
   mix(v9[2].m0);
   mix(v9[2].m1);
   mix(v9[3].m0);
   mix(v9[3].m1);
   // Set after the last mix, so 165 shows that main got through the whole computation.
   done = 0xA5;
#ifdef __QOE__
   while (1) ;
#else
   // The host build prints the expect lines themselves. Casting to the unsigned type of the
   // object's own width first stops sign extension from showing: a0[7] = -15168 prints as 50368,
   // and g6 = -1 as 255.
   printf("// expect a0:2 %lu\n", (unsigned long)(u16)(a0[0]));
   printf("// expect a0+2:2 %lu\n", (unsigned long)(u16)(a0[1]));
   printf("// expect a0+4:2 %lu\n", (unsigned long)(u16)(a0[2]));
   printf("// expect a0+6:2 %lu\n", (unsigned long)(u16)(a0[3]));
   printf("// expect a0+8:2 %lu\n", (unsigned long)(u16)(a0[4]));
   printf("// expect a0+10:2 %lu\n", (unsigned long)(u16)(a0[5]));
   printf("// expect a0+12:2 %lu\n", (unsigned long)(u16)(a0[6]));
   printf("// expect a0+14:2 %lu\n", (unsigned long)(u16)(a0[7]));
   printf("// expect g1:4 %lu\n", (unsigned long)(u32)(g1));
   printf("// expect g2:4 %lu\n", (unsigned long)(u32)(g2));
   printf("// expect g3 %lu\n", (unsigned long)(u8)(g3));
   printf("// expect v4 %lu\n", (unsigned long)(u8)(v4.m0));
   printf("// expect v4+1:2 %lu\n", (unsigned long)(u16)(v4.m1));
   printf("// expect v4+3 %lu\n", (unsigned long)(u8)(v4.m2));
   printf("// expect g5 %lu\n", (unsigned long)(u8)(g5));
   printf("// expect g6 %lu\n", (unsigned long)(u8)(g6));
   printf("// expect a7:4 %lu\n", (unsigned long)(u32)(a7[0]));
   printf("// expect a7+4:4 %lu\n", (unsigned long)(u32)(a7[1]));
   printf("// expect a7+8:4 %lu\n", (unsigned long)(u32)(a7[2]));
   printf("// expect a7+12:4 %lu\n", (unsigned long)(u32)(a7[3]));
   printf("// expect a7+16:4 %lu\n", (unsigned long)(u32)(a7[4]));
   printf("// expect a7+20:4 %lu\n", (unsigned long)(u32)(a7[5]));
   printf("// expect a7+24:4 %lu\n", (unsigned long)(u32)(a7[6]));
   printf("// expect a7+28:4 %lu\n", (unsigned long)(u32)(a7[7]));
   printf("// expect g8:4 %lu\n", (unsigned long)(u32)(g8));
   printf("// expect v9 %lu\n", (unsigned long)(u8)(v9[0].m0));
   printf("// expect v9+1:4 %lu\n", (unsigned long)(u32)(v9[0].m1));
   printf("// expect v9+5 %lu\n", (unsigned long)(u8)(v9[1].m0));
   printf("// expect v9+6:4 %lu\n", (unsigned long)(u32)(v9[1].m1));
   printf("// expect v9+10 %lu\n", (unsigned long)(u8)(v9[2].m0));
   printf("// expect v9+11:4 %lu\n", (unsigned long)(u32)(v9[2].m1));
   printf("// expect v9+15 %lu\n", (unsigned long)(u8)(v9[3].m0));
   printf("// expect v9+16:4 %lu\n", (unsigned long)(u32)(v9[3].m1));
   printf("// expect crc:4 %lu\n", (unsigned long)(u32)(crc));
   printf("// expect done %lu\n", (unsigned long)(u8)(done));
#endif
}
