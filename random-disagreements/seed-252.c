// Random program of seed 252 (compiler/testing/RandomProgram.cpp).
// level 0: did not finish
//    done not written within 10000000 cycles
// level 9: did not finish
//    done not written within 10000000 cycles
// level 10: did not finish
//    done not written within 10000000 cycles
// level 15: did not finish
//    done not written within 10000000 cycles
// level 16: did not finish
//    done not written within 10000000 cycles
// levels 0 9 10 15 16
// expect g0:4 1
// expect g1:2 0
// expect g2:4 0
// expect g3:2 1
// expect a4:4 0
// expect a4+4:4 1263832642
// expect a4+8:4 3
// expect a4+12:4 1
// expect g5 178
// expect g6 178
// expect crc:4 1088430127
// expect done 165
#ifdef __QOI__
#device PIC18F452
#fuses HS,NOWDT,NOLVP
#else
#include <stdio.h>
// The typedefs and the declarations below combine these names with a sign keyword, which works for
// macros but not for typedef names.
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

s32 g0 = 0xB;
signed int16 g1 = 0;
s32 g2 = 0;
signed int16 g3 = -4462;
unsigned int32 a4[4] = {1, 0x4B548E42, 0x3, 1};
signed int8 g5 = 15;
u8 g6 = 178;
s32 *p2 = &g2;
s8 *p5 = &g5;
u32 crc = 0xFFFFFFFF;
u8 done = 0;

// Rotates crc left by three, then XORs in v. The first call, with g0 = 1, turns 0xFFFFFFFF into
// 0xFFFFFFFE; later results depend on all earlier ones, so the call order is fixed.
void mix(u32 v)
{
   crc = ((crc << 3) | (crc >> 29)) ^ v;
}

// Leaves a4[0] at 0xFFFFFFFF, g2 at 14872 and g5 at 0, and moves the old g5 into g3. The copy to
// g3 has to happen before g5 is overwritten.
void f0(void)
{
   unsigned int32 l0_0 = 0x0;
   a4[l0_0 & 3] = (~l0_0);
   g3 = g5;
   g2 = (s32)(s16)14872;
   // The cast turns 65535 into -1, so case 1 does not match and l0_0 is still 0 when it is stored
   // in g5.
   switch ((s8)65535) {
   case 1:
      g1--;
      l0_0 *= g2;
      break;
   }
   g5 = a4[((unsigned int16)32768 << 5) & 3];
   g5 = l0_0;
}

// Returns f1_a unchanged; its effect is the store into a4[0] or a4[1] and, when *p5 is nonzero, a
// new g2. f1_c is not read.
u32 f1(unsigned int32 f1_a, s16 f1_b, u16 f1_c)
{
   u8 i0;
   unsigned int8 l1_0 = 254;
   unsigned int16 l1_1 = 0;
   // The index is 1 if g3 equals g0, otherwise 0. Nothing in the expression depends on i0, so all
   // three passes store the same value.
   for (i0 = 0; i0 < 3; i0++) {
      a4[(g3 == g0) & 3] = (((~g0) & f1_b) * f1_b);
   }
   if (*p5) {
      g2 = (u16)(-((unsigned int16)((u16)f1_b << (unsigned int8)(g5 & 15)) << (u8)((!127) & 15)));
      l1_1++;
   }
   return f1_a;
}

u32 f2(s8 f2_a, signed int8 f2_b)
{
   s8 l2_0 = 1;
   s32 l2_1 = (s32)2147483648;
   l2_0 = (g1 * ((u32)(*p2 ^ l2_0) << (unsigned int8)((*p2 | 1609791684) & 31)));
   l2_0 = (l2_0 > 0x0) ? (s8)(g6 ^ g3) : (s8)(u8)82;
   f2_b--;
   // The comparison gives 0 or 1 and its complement is cut to a byte, so the result is 255 or 254
   // and a caller's test against zero fails. No global is written.
   return (u8)(~((s16)(g5 ^ g1) != (g3 || f2_b)));
}

// Leaves g3 at 1 and, through p5, copies g6 into g5. If g0 is 0, g6 is cleared first, so both end
// at 0.
void f3(unsigned int32 *f3_a, s32 f3_b)
{
   u8 i0;
   signed int8 l3_0 = 1;
   unsigned int32 l3_1 = 0x78D0DEEA;
   signed int8 l3_2 = -1;
   g3 = (s16)1;
   if (g0) {
      // g6 is at most 255 and differs from the large constant, so the inner comparison is 1. The
      // outer test is then 1 != 1, and the block is skipped.
      if (((u16)0x1 != (g6 != (u32)0xAE7EE7E8))) {
         switch ((signed int8)(signed int32)((s16)((signed int8)(-128) | (signed int16)(-32768)) & (s32)0x1EB414A1)) {
         case 1:
            a4[(g3 & 0x70) & 3] = (u8)((u8)((s32)((s32)0xC ^ g6) == *p5) << (u8)(g1 & 7));
         case -1:
            g5 = ((signed int32)a4[3] < (signed int32)g2) ? (s8)(-g1) : (s8)f3_b;
         default:
            g1 ^= ((unsigned int32)4294967295 - (g5 >= 10));
         }
         *p2++;
         if ((signed int32)(*p5 + f2(g1, f3_b))) {
            g6--;
         } else {
            *p5 -= ((*p2 - l3_0) - (signed int32)(-865388314));
            g2 = ((unsigned int8)(s8)g2 <= (signed int8)((-(signed int8)1) * g6));
            l3_0 = ((!(unsigned int16)(~(u16)0xFFFE)) == (u8)(g6 * (u8)0x0));
         }
      }
      if (((unsigned int16)0x0 != 56478)) {
         --l3_0;
      } else {
         g0 = *f3_a;
      }
      *p5 = ((unsigned int32)f2(l3_1, g0) - (u16)(-((u16)g3 >> (u8)(32768 & 15))));
   } else {
      l3_2 = (((g6 | 0x1) * g0) + (u16)32768);
      g6 = (u16)(u8)(-(!l3_1));
   }
   *p5 = g6;
   i0 = 0;
   while (i0 < 1) {
      l3_0 ^= (~g5);
      i0++;
   }
}

// Reads globals but changes none, so only the returned value matters to the caller.
s16 f4(u32 f4_a, unsigned int16 f4_b)
{
   u8 i0;
   u8 i1;
   u8 i2;
   u16 l4_0 = 65534;
   s16 l4_1 = 0;
   // f2 returns 254 or 255, which does not equal the 0 in l4_1, so f4_a becomes a plain copy of
   // *p2 and the argument passed in is lost.
   f4_a = (*p2 ^ ((signed int16)f2((s8)(s8)0xE, (s8)(s8)(-1)) == (s16)l4_1));
   f4_b = (-f4_b);
   l4_0 += ((!g0) * (0 + g3));
   if (((unsigned int8)g2 < (u8)((unsigned int32)g1 != (u32)f4_a))) {
      i0 = 0;
      while (i0 < 3) {
         f4_b = ((signed int32)*p2 < (signed int32)g6) ? (unsigned int16)(u16)0x6 : (unsigned int16)(!f4_b);
         f4_b = ((u32)(unsigned int32)((u32)((u32)(u32)1 >> 25) << 11) >= (u32)*p5);
         f4_b = f4_b;
         i0++;
      }
   }
   // l4_1 is still 0, so the right side is 10, and a comparison result of 0 or 1 cannot exceed it.
   // Case 0 is selected.
   switch (((f4_b >= g1) > (signed int16)(0xA ^ l4_1))) {
   case 2:
      f4_a = ((u32)*p2 << 4);
      break;
   case 0:
      // With l4_0 = 65534 the right comparison is 0, so the early return is taken when *p2 is
      // greater than *p5. Otherwise the function ends by returning g3.
      if (((*p2 <= *p5) == ((s16)0x7FFF == l4_0))) return (*p5 - (f4_a + g1));
      f4_b = l4_1;
      break;
   case 1:
      if ((u32)((unsigned int8)(~(u8)254) ^ ((unsigned int32)4294967295 >> (u8)(g0 & 31)))) {
         f2(f4_a, g3);
         f4_a <<= 14;
      } else {
         l4_1 /= (signed int16)1;
         l4_0++;
         f4_a = (u8)g0;
      }
      i1 = 0;
      do {
         i2 = 0;
         while (i2 < 3) {
            f4_b ^= ((unsigned int8)(g6 | 70) >= (u8)g0);
            l4_1 |= l4_0;
            if (((!l4_0) > ((u32)0x80000000 > (unsigned int32)g5))) return (l4_0 << 5);
            i2++;
         }
         --l4_0;
         i1++;
      } while (i1 < 3);
      break;
   }
   return g3;
}

void main()
{
   u8 i0;
   u8 i1;
   u8 i2;
   u8 i3;
   u8 i4;
   u8 i5;
   u8 i6;
   u8 i7;
   u8 i8;
   u16 m0 = 0xFFFE;
   signed int16 m1 = 0;
   signed int32 m2 = 671319055;
   // ORing with 3 and flipping bit 0 leaves an even, nonzero divisor, so it is neither 0 nor -1.
   // With *p2 = 0 the quotient is 0 and m1 becomes -29.
   m1 = (((signed int8)(*p2 && 32768) / (signed int8)((s8)((g6 >= a4[2]) | 3) ^ 1)) | ((s32)(signed int8)1 | (s16)(m1 - 29)));
   i0 = 0;
   do {
      g0 = (*p5 || m1);
      // The old g2 feeds the new one through p2, so the passes differ: starting from 0 with m1 =
      // -29, g2 becomes -32796 and then -32792.
      g2 = ((((signed int32)(s32)0x1 % (s32)((s32)((u8)31 | 3) ^ 1)) | (*p2 | m1)) - (signed int16)32767);
      i0++;
   } while (i0 < 2);
   *p5 = (!(s32)((signed int8)(-*p5) & f2(g6, g0)));
   m2 = (u16)(~m0);
   f1(((unsigned int8)m2 >= (u8)(*p5 == *p2)), g6, (g3 > (g5 ^ *p5)));
   i1 = 0;
   while (i1 < 1) {
      // !0x68A3 is 0 and its complement cut to a byte is 255. The later test of m0 + 1 is
      // therefore on 256, which is nonzero in 16 bits.
      m0 = (u16)(u8)(~(!0x68A3));
      g5 = ((!m1) ^ ((g1 >= *p2) * (u32)2147483648));
      f0();
      i1++;
   }
   i2 = 0;
   do {
      if ((u16)(m0 + 1)) {
         switch ((signed int8)(signed int32)(f4((unsigned int32)1, *p2) - g0)) {
         case -128:
            g1 -= (u16)((s16)g6 % (s16)((signed int16)(1 | 3) ^ 1));
            a4[(m2 * m0) & 3] = (unsigned int32)(unsigned int16)0x8000;
            break;
         case 3:
            *p5 = g0;
            break;
         default:
            g2 |= (s32)(signed int16)(-1);
         }
      }
      // g2 may have just been set to -1 by the switch above; its low 16 bits are then 65535, which
      // selects default.
      switch ((u16)*p2) {
      case 1:
         if (((u16)(u16)(0 * 32768) != (unsigned int16)(s32)(g0 | a4[i2]))) {
            *p5 = (signed int8)(!0x9048F1C);
            a4[(s16)(-32768) & 3] = (unsigned int32)(s32)(s16)(-32768);
            g3--;
         } else {
            g6 ^= ((*p5 != g1) | (m0 >> 0));
            g1 = (s16)(s32)14;
            g5 = *p2;
         }
         *p5 %= (signed int8)8;
         break;
      default:
         if (((m1 && a4[0]) <= (m0 && m1))) {
            // The cast cuts 0x80000000 to 0, so f1 stores 0 in the a4 element it picks. This call
            // is kept for that store, since m2 is overwritten on the next line.
            m2 = f1((m2 != g3), (s16)0x80000000, (g6 + m0));
            m2 = ((s16)((unsigned int8)0 & g3) ^ (g3 & g0));
            // With g3 = 0, m2 is 0 and g2 returns to 0, undoing the -1 set earlier in the same
            // pass.
            g2 = ((unsigned int32)((u32)m2 >> (u8)(g5 & 31)) << 15);
         } else {
            m2 ^= m0;
            *p2 = (a4[i2] >> 6);
            g3 = ((-(g5 * (signed int32)1)) - (s16)((*p5 & g3) ^ (!m1)));
         }
      }
      i2++;
   } while (i2 < 4);
   *p5 = ((s32)g0 < (s32)a4[1]) ? (signed int8)(g2 * g1) : (signed int8)(g1 < m1);
   switch ((s16)(~g1)) {
   case 2:
      i3 = 0;
      do {
         for (i4 = 0; i4 < 1; i4++) {
            *p5--;
         }
         for (i5 = 0; i5 < 3; i5++) {
            m1 = f2(*p2, ((u32)1 - (s16)m2));
            if ((g6 == 0x7FFF)) break;
         }
         i3++;
      } while (i3 < 4);
      break;
   default:
      g6 = g6;
   }
   i6 = 0;
   do {
      m1 += g0;
      i7 = 0;
      do {
         // *p5 and g5 name the same byte here, so the comparison adds nothing: g5 becomes 13 if g2
         // is 0 and 12 otherwise.
         g5 = ((s8)12 + ((*p5 < g5) + (!g2)));
         i7++;
      } while (i7 < 1);
      i6++;
   } while (i6 < 2);
   // With g0 = 1 the sum is a multiple of 4, because 3 | g3 ends in two set bits. It cannot be 1,
   // so default runs.
   switch ((signed int8)(s32)(g0 + (signed int16)((signed int8)3 | g3))) {
   case 1:
      if ((m0 >> 14)) {
         --g1;
         f0();
      }
      m2 = (((s32)(g2 + g5) / (signed int32)((s32)(g3 | 3) ^ 1)) * (s16)((m2 != *p2) & m1));
      break;
   default:
      if ((signed int8)(((signed int32)*p2 <= (signed int32)g6) * g5)) {
         for (i8 = 0; i8 < 3; i8++) {
            ++g3;
            if ((g0 != m2)) break;
         }
         // For g5 = 13 the index is 1, and the low byte of a4[1] is 0x42, or 66. The inner test is
         // 1, which differs from g6 = 178, so g3 is 1.
         g3 = (((s8)a4[*p5 & 3] > (s8)*p5) != g6);
         f3(&a4[3], g0);
      } else {
         if (((s8)(-*p5) >= (signed int16)(signed int32)410062827)) {
            *p5 = g2;
         }
      }
   }
   m2 = f4(((778331948 ^ g3) - (u8)m1), ((m2 * g0) - *p2));
   mix(g0);
   mix(g1);
   mix(g2);
   mix(g3);
   mix(a4[0]);
   mix(a4[1]);
   mix(a4[2]);
   mix(a4[3]);
   // g5 is signed, so a final -78 is mixed in as 0xFFFFFFB2, while the report prints its byte as
   // 178.
   mix(g5);
   mix(g6);
   // Written last: until this holds 165, crc may still be changing.
   done = 0xA5;
#ifdef __QOI__
   while (1) ;
#else
   // Labels give the byte offset and, after the colon, the size; one-byte values carry no size.
   // The inner cast keeps exactly that many bytes.
   printf("// expect g0:4 %lu\n", (unsigned long)(u32)(g0));
   printf("// expect g1:2 %lu\n", (unsigned long)(u16)(g1));
   printf("// expect g2:4 %lu\n", (unsigned long)(u32)(g2));
   printf("// expect g3:2 %lu\n", (unsigned long)(u16)(g3));
   printf("// expect a4:4 %lu\n", (unsigned long)(u32)(a4[0]));
   printf("// expect a4+4:4 %lu\n", (unsigned long)(u32)(a4[1]));
   printf("// expect a4+8:4 %lu\n", (unsigned long)(u32)(a4[2]));
   printf("// expect a4+12:4 %lu\n", (unsigned long)(u32)(a4[3]));
   printf("// expect g5 %lu\n", (unsigned long)(u8)(g5));
   printf("// expect g6 %lu\n", (unsigned long)(u8)(g6));
   printf("// expect crc:4 %lu\n", (unsigned long)(u32)(crc));
   printf("// expect done %lu\n", (unsigned long)(u8)(done));
#endif
}
