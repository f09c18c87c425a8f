// Random program of seed 226 (compiler/testing/RandomProgram.cpp).
// level 0: wrong result
//    // expect crc:4 2889462562: got 0xAD15B322
// level 9: wrong result
//    // expect crc:4 2889462562: got 0xAD15B322
// level 10: wrong result
//    // expect crc:4 2889462562: got 0xAD15B322
// level 15: wrong result
//    // expect crc:4 2889462562: got 0xAD15B322
// level 16: wrong result
//    // expect crc:4 2889462562: got 0xAD15B322
// levels 0 9 10 15 16
// expect a0:4 0
// expect a0+4:4 3959300911
// expect a0+8:4 4045215874
// expect a0+12:4 4294967295
// expect a1:2 1
// expect a1+2:2 0
// expect v2:4 4294967295
// expect v2+4:2 1
// expect v3:4 1
// expect v3+4:2 0
// expect g4:2 0
// expect g5:2 0
// expect g6 250
// expect v7:4 2147483647
// expect v7+4:2 65535
// expect v7+6:4 3
// expect v7+10:2 65535
// expect v7+12:4 1
// expect v7+16:2 0
// expect v7+18:4 1
// expect v7+22:2 0
// expect g8:4 1
// expect crc:4 2889462562
// expect done 165
#ifdef __QOI__
#device PIC18F452
#fuses HS,NOWDT,NOLVP
#else
#include <stdio.h>
// Macros rather than typedefs, because the code puts "signed" and "unsigned" directly in front of
// these names.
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

// In the printed labels an element takes six bytes with no padding: v7+18:4 is v7[3].m0 (3 * 6)
// and v7+22:2 is its m1. The host layout may differ, so offsets must not be used to reach members.
struct st0 { signed int32 m0; unsigned int16 m1; };
s32 a0[4] = {0, -335666385, -249751422, -1};
u16 a1[2] = {1, 0x8000};
struct st0 v2 = {-1, 8328};
struct st0 v3 = {1, 56993};
u16 g4 = 65534;
s16 g5 = -1;
signed int8 g6 = 76;
struct st0 v7[4] = {{2147483647, 0xFFFF}, {0x3, 0xFFFF}, {-1, 0}, {1, 0}};
u32 g8 = 0x3;
s16 *p5 = &g5;
// p5 and p6 keep these targets for the whole run, so *p5 is g5 and *p6 is g6 in every function
// below.
s8 *p6 = &g6;
u32 *p8 = &g8;
u32 crc = 0xFFFFFFFF;
u8 done = 0;

// Folds one value into crc by a three-bit left rotation and an XOR. Zero still counts, because the
// rotation happens anyway, so adding, dropping or reordering a call changes the final number.
void mix(u32 v)
{
   crc = ((crc << 3) | (crc >> 29)) ^ v;
}

// Sets g4 to 0 or 1 and returns its complement, so the result is -1 or -2. Callers pass &g8, which
// therefore receives the value stored through f0_a.
s16 f0(unsigned int32 *f0_a)
{
   u8 l0_0 = 0x80;
   s16 l0_1 = 0x7;
   signed int8 l0_2 = 113;
   l0_1 = ((signed int16)*p8 > (s16)(signed int16)(l0_1 & (u8)a0[0]));
   *p8 = (((s16)(u16)0xFFFF / (s16)-32768) - ((s8)0x4C & ((u32)v7[0].m0 << (l0_0 & 31))));
   g4 = ((s32)(l0_1 & a0[0]) == g6);
   *f0_a = (unsigned int16)(((unsigned int8)v7[a1[0] & 3].m0 != (u8)(!v2.m1)) & (v2.m1 | 29194));
   return (~g4);
}

// The argument is not read; the work is done on globals. Each call moves the high byte of a1[1]
// down, so 0xFF00 becomes 0x00FF and then 0 after a second call.
void f1(u16 f1_a)
{
   s16 l1_0 = -32768;
   a1[1] >>= 8;
   if (((s32)(u32)0 > (s32)(signed int32)(v3.m0 | *p8))) {
      v7[3].m0 = (unsigned int8)(-(!(signed int32)(g6 + *p8)));
   } else {
      g6--;
   }
   // l1_0 is still -32768 and its complement is 32767, which cannot exceed 65535, so the else
   // branch runs.
   if (((s16)(~l1_0) > (unsigned int16)65535)) {
      g6--;
      l1_0 = f0(&g8);
      l1_0 = f0(&g8);
   } else {
      // A comparison result of 0 or 1 shifted right by six is 0, so every call clears v3.m1.
      v3.m1 = ((unsigned int8)((v2.m1 >> 3) <= a1[(u32)1 & 1]) >> 6);
   }
   *p8 = (!(s32)((signed int16)(l1_0 + g5) ^ v7[v2.m0 & 3].m0));
}

// Reloads g6 through p6, sets one v7 element to 1, then calls f1 four times. f2_a decides only at
// the end whether a0[0] is changed.
void f2(unsigned int8 f2_a, unsigned int32 f2_b)
{
   u8 i0;
   u8 i1;
   u8 i2;
   signed int16 l2_0 = 0x5370;
   unsigned int32 l2_1 = 0xFFFFFFFF;
   *p6 = ((u8)(~((signed int32)a0[3] <= (signed int32)(u8)1)) >> (u8)(((signed int32)0 ^ a1[1]) & 7));
   // The mask keeps the index in 0 to 3 even when g8 is 0 and the subtraction wraps. With g8 = 3
   // the element is v7[2].
   v7[(g8 - (s16)1) & 3].m0 = (signed int32)1;
   // Negating 0x5370 gives 0xAC90 in 16 bits, and shifting by six leaves 0x2400. That matches
   // neither case, so control goes straight to the loop below.
   switch ((unsigned int16)((unsigned int16)(-l2_0) << 6)) {
   case 0:
      v7[(*p5 | *p8) & 3].m0 = g8;
      break;
   case 3:
      i0 = 0;
      while (i0 < 3) {
         if (((s32)(u16)(a1[0] << (u8)(l2_0 & 15)) != (s32)(s32)(v2.m0 ^ f2_a))) {
            *p5 = (u8)((unsigned int8)((unsigned int16)(a1[0] + 0x1) || v7[i0].m1) << 6);
         }
         g4 = (g8 + (!f2_b));
         l2_0++;
         i0++;
      }
      break;
   }
   i1 = 0;
   while (i1 < 1) {
      g6 = *p6;
      i2 = 0;
      // g6 enters as -2 when the shift count above is 0. If all four f1 calls take their g6--
      // branch, it ends at -6, which is the 250 in the expected values.
      while (i2 < 4) {
         // The logical expression is 1, so this keeps only bit 0 of g8.
         g8 &= (unsigned int32)(((s8)(-1) || v7[i2].m0) && (unsigned int32)4294967294);
         f1(v3.m1);
         // With v2.m0 = -1 the left byte is 0xFF, which is at least as large as any comparison
         // result, so v2.m1 becomes 1.
         v2.m1 = ((unsigned int8)(s32)(((u32)0xFFFFFFFE + a0[i1]) | v2.m0) >= (unsigned int8)((s32)v2.m0 < (signed int32)(!v7[3].m1)));
         i2++;
      }
      if ((1 != f2_a)) {
         a0[(signed int32)(u32)0 & 3] ^= v7[i1].m1;
      }
      i1++;
   }
}

// Changes no globals, so callers depend only on the result. That result is odd, because the final
// OR includes a 1.
s8 f3(s8 f3_a, unsigned int8 f3_b, u8 f3_c)
{
   u8 i0;
   u8 i1;
   signed int32 l3_0 = 1;
   s32 l3_1 = 0x7FFFFFFF;
   l3_0 = (((signed int32)(s32)((unsigned int16)65535 ^ v3.m0) == (s32)g4) != (unsigned int16)(0xFFFE - g4));
   if ((f3_c >> 5)) {
      if (*p8) {
         l3_1 = (signed int32)(signed int8)(~((s8)(u8)255 % (s8)-56));
      } else {
         i0 = 0;
         do {
            // Setting the two low bits and then flipping bit 0 leaves them as binary 10. The
            // divisor is therefore at least 2, whatever g5 holds.
            f3_c /= (unsigned int8)((unsigned int8)(g5 | 3) ^ 1);
            f3_b = *p6;
            i0++;
         } while (i0 < 3);
      }
      f3_c = ((signed int16)f3_a / (s16)1);
   } else {
      i1 = 0;
      while (i1 < 1) {
         l3_1 = (s16)(a1[g4 & 1] & f3_a);
         f3_b *= ((f3_b <= 0xD) ^ g4);
         f3_a = (3443900722 > 0) ? (s8)v2.m1 : (s8)0;
         i1++;
      }
   }
   f3_b = (0x2B >= f3_a) ? (u8)f3_c : (unsigned int8)(*p8 == (unsigned int16)65535);
   // The right shift leaves bit 0 set, and a left shift of at most seven keeps that bit inside the
   // byte. The value is nonzero, so the negation gives 0.
   f3_b = (!(unsigned int8)((u8)((unsigned int8)(u8)255 >> (f3_c & 7)) << (unsigned int8)(f3_b & 7)));
   f3_c = l3_0;
   l3_0 = g4;
   // 255 + 17719 is nonzero, so the || yields 1 without evaluating its right side. The remainder
   // leaves l3_1 unchanged, since it is smaller in magnitude than the divisor.
   return (((s16)(255 - (signed int16)(-17719)) || (signed int16)(a1[1] + f3_a)) | (((s32)l3_1 % (signed int32)(s32)2147483648) + (*p8 ^ a1[0])));
}

void main()
{
   u8 i0;
   u8 i1;
   u8 i2;
   u8 i3;
   u8 i4;
   u8 m0 = 254;
   unsigned int16 m1 = 32768;
   // For v2.m0 = -1 the unsigned shift by 31 brings the sign bit down to 1, so a1[1] is written.
   a1[((u32)v2.m0 >> (u8)(127 & 31)) & 1] = ((s16)(g5 - (!v2.m0)) | ((v2.m1 * v7[2].m0) - 2147483647));
   // Masking -1 with 3 gives index 3. v7[3].m0 starts as 1, so case 1 is chosen.
   switch ((unsigned int16)v7[(signed int32)(-1) & 3].m0) {
   case 3:
      m1 *= g6;
      switch ((s8)(signed int32)((unsigned int16)(-v3.m1) * v3.m0)) {
      case 127:
         if ((signed int16)(m0 < g5)) {
            g4 = ((u32)0xAA111A78 * ((s16)(g4 | g6) == (a0[1] ^ v3.m0)));
            g4 = (u16)0x4F95ED1B;
            --m0;
         }
         break;
      case 1:
         m1 = f0(&g8);
         i0 = 0;
         do {
            g6 = ((~g5) + ((s32)(signed int32)(*p8 & *p5) == (s32)(*p8 >> (unsigned int8)(0x8BF & 31))));
            *p8 = *p8;
            i0++;
         } while (i0 < 3);
      default:
         switch (m0) {
         case 3:
            a1[((unsigned int32)m0 % (u32)((unsigned int32)(g8 | 3) ^ 1)) & 1] = (u16)(unsigned int8)254;
            g5 = (u8)(-((m1 | m1) < (u16)(~g4)));
            break;
         case 1:
            v3.m0 = ((unsigned int16)0 == (u16)(-v3.m1));
            break;
         }
      }
      break;
   case 1:
      i1 = 0;
      while (i1 < 3) {
         *p8++;
         // With g5 = -1 the index is 1 and the stored value is 0xFF00, since the bits above 16 are
         // dropped.
         a1[g5 & 1] = ((unsigned int16)g5 << 8);
         // XOR with -1 complements the constant, giving 1333925002, whose low 16 bits are 5258.
         // Default is taken and writes g5 back to itself.
         switch ((unsigned int16)(s32)(0 | ((s32)(-1333925003) ^ g5))) {
         case 7:
            m0 = ((((unsigned int16)0x9BD & v7[0].m1) * (~a1[1])) & (u16)1);
            break;
         case 32768:
            *p8 = (m1 | (signed int32)(-1));
            break;
         case 0:
            g8 = (((a1[1] + *p8) | g6) - ((v7[1].m0 ^ (s8)(-128)) * (u16)(40616 - v2.m1)));
            m0 = (g6 > m0) ? (u8)64738 : (unsigned int8)(*p8 || (u8)0x1);
            break;
         default:
            *p5 = (u32)g5;
         }
         i1++;
      }
      break;
   case 5:
      a0[0] &= g8;
      break;
   default:
      *p6 = a1[(-((s32)a0[0] % (signed int32)((s32)(v2.m0 | 3) ^ 1))) & 1];
   }
   // With v3.m0 = 1 and g5 = -1 the test is 0 > -1, so f2_a is 1 and f2 leaves a0[0] alone.
   f2(((signed int32)(v3.m0 + (s32)(-1)) > (s32)(g5 & 0xFFFFFFFF)), ((signed int16)0x7FFF ^ (a1[0] + (s32)2147483648)));
   i2 = 0;
   do {
      // The division truncates toward zero to -656504134, and the mask turns that into index 2.
      v7[((s32)(s32)(-1969512403) / (signed int32)3) & 3].m1 &= g5;
      v3.m1 = ((*p6 == ((unsigned int32)*p6 <= (u32)g8)) + ((m0 | 1167788534) * f3(a0[i2], g4, g6)));
      i2++;
   } while (i2 < 2);
   g8 *= m1;
   // The constant works out to 2147483393, which a 16-bit value cannot equal. The test is 1, so
   // default raises m1.
   switch ((*p5 != (signed int32)((signed int32)0x7FFFFFFF ^ (u8)254))) {
   case 0:
      a0[((signed int8)127 - g8) & 3] += (*p8 > g8);
      break;
   default:
      ++m1;
   }
   f1((u16)(((s8)0x1 / (s8)0x3) | (s32)2147483648));
   for (i3 = 0; i3 < 2; i3++) {
      // The first argument is 0xFE shifted left and cut to a byte, 252, so this time f2 does XOR
      // a0[0]. v7[0].m1 is 0xFFFF on both passes, so the two XORs cancel.
      f2((unsigned int8)((unsigned int8)(~1) << 1), (u16)(m0 ^ (m1 >> 2)));
      // f3 returns an odd value, so the switch enters at case 3 or default. Case 3 has no break
      // and continues into the division of v2.m0.
      switch (f3((signed int8)32768, (v3.m1 * g8), (m1 == 32768))) {
      case 3:
         a0[(0x1 ^ v7[i3].m0) & 3]--;
         *p8 = (m0 >> 0);
      case 0:
         v2.m0 /= (s32)3;
         *p6 |= *p6;
         break;
      case -128:
         *p6 |= (s8)0x80;
         if ((((s16)30895 < g6) == (signed int16)(g5 & m0))) {
            g5 &= (signed int16)(0x5 && *p5);
            m1 = (signed int8)(-f3(a1[0], g4, v7[3].m0));
         } else {
            v2.m0 *= (s32)((signed int8)(-120) && (signed int16)((unsigned int8)0x1 & *p5));
            --v3.m0;
         }
         break;
      default:
         if ((((u32)v3.m0 >> 22) < (v3.m0 > a0[1]))) {
            v2.m1 %= (u16)((u16)((s8)g6 | 3) ^ 1);
            m0 = (m0 != g8);
         } else {
            g6 = (!m1);
            g6 = (a0[f3(m0, *p6, v2.m1) & 3] + g5);
            *p8 = (a0[i3] >= *p5);
         }
      }
      // A value of 0 or 1 in m0 gives 0 here (1 >> 1), which selects the else branch; 254 would
      // give 254 >> 6 = 3.
      if ((unsigned int32)(m0 >> (m0 & 7))) {
         switch ((!g8)) {
         case 99:
            a0[(v2.m0 * a1[1]) & 3] /= (s32)1;
            break;
         case 255:
            f3((s8)(~5), ((unsigned int16)(unsigned int8)88 / (unsigned int16)((u16)(((s16)*p5 != (s16)4294967294) | 3) ^ 1)), (g4 + f3((signed int8)255, g4, (unsigned int8)(s32)2147483648)));
            *p8 = v3.m0;
            break;
         default:
            a1[i3] = (*p8 & (unsigned int32)(v3.m0 != v2.m0));
         }
         *p5 = ((~*p5) ^ ((v2.m1 * g4) - g4));
         i4 = 0;
         while (i4 < 3) {
            v7[i3].m0++;
            a1[0] = a1[i3];
            i4++;
         }
      } else {
         // The divisor is 2. With a1[0] = 1 and v2.m0 = -1 the product is -1, so default runs and
         // raises m1.
         switch ((s8)(s32)(((u16)a1[0] % (u16)((u16)(0 | 3) ^ 1)) * (*p5 | v2.m0))) {
         case 1:
            *p5 = ((unsigned int16)v3.m0 < (u16)a1[0]) ? (s16)((unsigned int16)g5 << (unsigned int8)((signed int8)(-128) & 15)) : (signed int16)g8;
            g4 = ((u16)(~*p5) << 13);
         default:
            m1++;
         }
      }
   }
   ++g5;
   // This call fixes the final g4 and g8, so it must come before the mixes. With a1[0] = 1,
   // v7[1].m0 = 3 and v2.m1 = 1, g8 becomes 1.
   m0 = f0(&g8);
   mix(a0[0]);
   mix(a0[1]);
   mix(a0[2]);
   mix(a0[3]);
   mix(a1[0]);
   mix(a1[1]);
   mix(v2.m0);
   mix(v2.m1);
   mix(v3.m0);
   mix(v3.m1);
   mix(g4);
   mix(g5);
   // g6 is signed, so -6 enters crc as 0xFFFFFFFA, although the report shows it as 250.
   mix(g6);
   mix(v7[0].m0);
   mix(v7[0].m1);
   mix(v7[1].m0);
   mix(v7[1].m1);
   mix(v7[2].m0);
   mix(v7[2].m1);
   mix(v7[3].m0);
   mix(v7[3].m1);
   mix(g8);
   done = 0xA5;
#ifdef __QOI__
   while (1) ;
#else
   printf("// expect a0:4 %lu\n", (unsigned long)(u32)(a0[0]));
   printf("// expect a0+4:4 %lu\n", (unsigned long)(u32)(a0[1]));
   printf("// expect a0+8:4 %lu\n", (unsigned long)(u32)(a0[2]));
   printf("// expect a0+12:4 %lu\n", (unsigned long)(u32)(a0[3]));
   printf("// expect a1:2 %lu\n", (unsigned long)(u16)(a1[0]));
   printf("// expect a1+2:2 %lu\n", (unsigned long)(u16)(a1[1]));
   printf("// expect v2:4 %lu\n", (unsigned long)(u32)(v2.m0));
   printf("// expect v2+4:2 %lu\n", (unsigned long)(u16)(v2.m1));
   printf("// expect v3:4 %lu\n", (unsigned long)(u32)(v3.m0));
   printf("// expect v3+4:2 %lu\n", (unsigned long)(u16)(v3.m1));
   printf("// expect g4:2 %lu\n", (unsigned long)(u16)(g4));
   printf("// expect g5:2 %lu\n", (unsigned long)(u16)(g5));
   printf("// expect g6 %lu\n", (unsigned long)(u8)(g6));
   printf("// expect v7:4 %lu\n", (unsigned long)(u32)(v7[0].m0));
   printf("// expect v7+4:2 %lu\n", (unsigned long)(u16)(v7[0].m1));
   printf("// expect v7+6:4 %lu\n", (unsigned long)(u32)(v7[1].m0));
   printf("// expect v7+10:2 %lu\n", (unsigned long)(u16)(v7[1].m1));
   printf("// expect v7+12:4 %lu\n", (unsigned long)(u32)(v7[2].m0));
   printf("// expect v7+16:2 %lu\n", (unsigned long)(u16)(v7[2].m1));
   printf("// expect v7+18:4 %lu\n", (unsigned long)(u32)(v7[3].m0));
   printf("// expect v7+22:2 %lu\n", (unsigned long)(u16)(v7[3].m1));
   printf("// expect g8:4 %lu\n", (unsigned long)(u32)(g8));
   printf("// expect crc:4 %lu\n", (unsigned long)(u32)(crc));
   printf("// expect done %lu\n", (unsigned long)(u8)(done));
#endif
}
