// Random program of seed 10 (compiler/testing/RandomProgram.cpp).
// level 0: wrong result
//    // expect v2+12:4 4294967294: got 0xFFFFFFFF
//    // expect crc:4 2875535210: got 0xAB652F2A
// level 9: wrong result
//    // expect v2+12:4 4294967294: got 0xFFFFFFFF
//    // expect crc:4 2875535210: got 0xAB652F2A
// level 10: wrong result
//    // expect v2+12:4 4294967294: got 0xFFFFFFFF
//    // expect crc:4 2875535210: got 0xAB652F2A
// level 15: wrong result
//    // expect v2+12:4 4294967294: got 0xFFFFFFFF
//    // expect crc:4 2875535210: got 0xAB652F2A
// level 16: wrong result
//    // expect v2+12:4 4294967294: got 0xFFFFFFFF
//    // expect crc:4 2875535210: got 0xAB652F2A
// levels 0 9 10 15 16
// expect v0:2 32767
// expect v0+2:4 1
// expect v0+6:4 4294967294
// expect g1 0
// expect v2:2 32767
// expect v2+2:4 21874
// expect v2+6:4 4294967294
// expect v2+10:2 8
// expect v2+12:4 4294967294
// expect v2+16:4 3068397082
// expect g3 1
// expect crc:4 2875535210
// expect done 165
#ifdef __QOI__
#device PIC18F452
#fuses HS,NOWDT,NOLVP
#else
#include <stdio.h>
// These widths have to be macros: C accepts "unsigned" in front of a macro that expands to char,
// but not in front of a typedef name, and the typedefs below depend on that.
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

// The printed labels count ten unpadded bytes per element, so v2+12:4 is v2[1].m1 (10 + 2). A host
// compiler may pad the struct, so members have to be reached by name.
struct st0 { s16 m0; u32 m1; unsigned int32 m2; };
struct st0 v0 = {0x7FFF, 1, 4294967294};
u8 g1 = 0x1;
struct st0 v2[2] = {{32767, 4294967295, 0xFFFFFFFE}, {1, 13, 0xB6E4061A}};
u8 g3 = 168;
struct st0 *p2 = &v2[0];
// Nothing moves p3, so *p3 and g1 stay the same byte and a store through one changes the other.
u8 *p3 = &g1;
u32 crc = 0xFFFFFFFF;
u8 done = 0;

// Rotates crc left by three bits, then XORs in v, so the result depends on the order of the calls.
// The first call, with 32767, turns 0xFFFFFFFF into 0xFFFF8000.
void mix(u32 v)
{
   crc = ((crc << 3) | (crc >> 29)) ^ v;
}

// Writes only its own locals, so a call matters through its return value alone. That value is 1
// whenever v2[0].m1 is nonzero and l0_2 is not 1 at the first return.
u32 f0(void)
{
   u8 i0;
   u8 i1;
   unsigned int16 l0_0 = 32768;
   signed int16 l0_1 = -18557;
   u8 l0_2 = 128;
   l0_2 = (((signed int16)(l0_0 + l0_0) % (signed int16)1) && v0.m1);
   l0_2 *= ((v2[0].m0 || (s16)(-7227)) * *p3);
   l0_1 = (l0_0 >= g3) ? (signed int16)(g1 && 5058) : (signed int16)(!0x0);
   // l0_0 is 32768 and g3 is at most 255, so this yields 1. Case 1 has no break and runs on into
   // default.
   switch ((g3 <= l0_0)) {
   case 128:
      l0_2 = (l0_0 <= l0_0) ? (unsigned int8)l0_2 : (u8)v0.m0;
      break;
   case 1:
      for (i0 = 0; i0 < 2; i0++) {
         l0_2 = ((u16)(signed int16)(!p2->m1) >> (u8)((v2[0 & 1].m0 + g1) & 15));
         l0_2 = (p2->m0 - p2->m1);
      }
      --l0_1;
   default:
      // Dividing by the most negative s32 truncates to 0, and 0 stays 0 when shifted, so case 0 is
      // taken and then falls into case 32768.
      switch ((u16)(u32)((u32)((s32)0x625100CB / (signed int32)(s32)2147483648) << (unsigned int8)((l0_0 - (u8)128) & 31))) {
      case 0:
         l0_1 = (u8)((v0.m0 | (signed int16)(-32768)) ^ (u8)(-0));
         for (i1 = 0; i1 < 3; i1++) {
            l0_1 = (g1 & ((g3 >> (u8)(g1 & 7)) >= 2343940447));
            l0_0 %= (unsigned int16)39179;
            if ((l0_2 <= p2->m1)) break;
         }
      case 32768:
         if (v2[(g3 > l0_0) & 1].m1) {
            // Both m2 values are 0xFFFFFFFE, so the XOR is larger only when l0_2 is 1. With l0_2 =
            // 8 it gives 0xFFFFFFF6 and the function returns 1.
            if (((u32)(v0.m2 ^ l0_2) <= v2[0].m2)) return (l0_2 <= 20409);
            if (((!*p3) <= (signed int8)(-116))) return (-(p2->m1 & p2->m0));
         } else {
            l0_2 |= l0_1;
         }
         break;
      default:
         l0_0 <<= 4;
      }
   }
   if ((l0_1 ^ l0_1)) {
      l0_2 = (*p3 != (signed int8)76) ? (u8)p2->m2 : (unsigned int8)l0_1;
      l0_0 >>= 14;
      l0_0 *= v0.m2;
   } else {
      l0_0 = (l0_1 <= l0_2) ? (unsigned int16)(p2->m1 | *p3) : (u16)g3;
      if (((u8)l0_2 > (u8)((s32)l0_1 / (signed int32)3))) return *p3;
   }
   if (*p3) {
      l0_0 = ((v2[l0_2 & 1].m1 * 0x9D) + (u16)(~(g3 - l0_0)));
   }
   return v2[(((u8)0x0 >> (g1 & 7)) * (g1 >= *p3)) & 1].m2;
}

s16 f1(void)
{
   u8 i0;
   u8 i1;
   signed int8 l1_0 = 0x69;
   s16 l1_1 = 21874;
   i0 = 0;
   do {
      // This compares g1 with itself through p3, which gives 0, so case 0 scales g1 by the result
      // of f0.
      switch ((g1 < *p3)) {
      case 1:
         if ((l1_1 != (u8)(~*p3))) {
            *p3 = (((u32)(v0.m1 | g3) < f0()) + (!f0()));
            l1_0 = f0();
            if (((signed int32)(v2[0].m2 - v0.m0) != (signed int16)(g3 - p2->m0))) return (u8)(~*p3);
         }
         if ((f0() == (u32)(u8)0x80)) return (p2->m1 - (v2[1].m0 || l1_0));
      case 0:
         *p3 *= f0();
         break;
      default:
         i1 = 0;
         do {
            if (((signed int32)1 >= (s32)(s32)((signed int8)55 ^ v2[1].m1))) return (unsigned int8)(~(-g3));
            i1++;
         } while (i1 < 1);
      }
      g3 = ((((s32)1991236774 ^ v2[1].m1) * (g1 >= p2->m0)) - (signed int16)(~l1_1));
      l1_0 = f0();
      i0++;
   } while (i0 < 4);
   // The shift is done in 32 bits and the cast keeps the low 16. With v0.m1 = 1 and a count of 23,
   // the kept part is 0 and the sum is 4294967294. This must run before the next statement, which
   // overwrites the p2->m1 used as the count.
   v2[1].m1 = ((signed int16)(v0.m1 << (u8)(p2->m1 & 31)) + v0.m2);
   p2->m1 = l1_1;
   g3 = l1_0;
   return (u16)f0();
}

void main()
{
   s32 m0 = 8;
   s16 m1 = -26568;
   signed int8 m2 = 0x0;
   m1 = ((unsigned int32)m2 < (u32)v0.m2) ? (s16)m0 : (s16)(-v0.m2);
   v2[(0 + (signed int32)0x7FFFFFFF) & 1].m0 = m1;
   m0 = (s32)((signed int16)(-1) || ((s32)(m2 & 2049174310) != (signed int32)(v2[0].m1 - m0)));
   *p3 = ((u16)((m1 | (signed int16)(-18032)) - (*p3 < p2->m1)) << (g3 & 15));
   f0();
   p2->m1 = (~(((signed int32)g1 / (s32)0x3) + m1));
   ++m2;
   g1 = (~(m1 | (~(signed int16)(-710))));
   g1 = (((unsigned int8)((s8)1 > 1) << (*p3 & 7)) * ((s32)(v0.m2 ^ (s32)2147483648) > (signed int32)0x7FFFFFFF));
   m1 = f1();
   mix(v0.m0);
   mix(v0.m1);
   mix(v0.m2);
   mix(g1);
   mix(v2[0].m0);
   mix(v2[0].m1);
   mix(v2[0].m2);
   mix(v2[1].m0);
   mix(v2[1].m1);
   mix(v2[1].m2);
   mix(g3);
   // Set after the last mix, so a reader who finds 165 here knows that crc and the globals are
   // final.
   done = 0xA5;
#ifdef __QOI__
   while (1) ;
#else
   // The inner cast cuts the value to the width in the label, which drops sign extension; the
   // outer one matches %lu.
   printf("// expect v0:2 %lu\n", (unsigned long)(u16)(v0.m0));
   printf("// expect v0+2:4 %lu\n", (unsigned long)(u32)(v0.m1));
   printf("// expect v0+6:4 %lu\n", (unsigned long)(u32)(v0.m2));
   printf("// expect g1 %lu\n", (unsigned long)(u8)(g1));
   printf("// expect v2:2 %lu\n", (unsigned long)(u16)(v2[0].m0));
   printf("// expect v2+2:4 %lu\n", (unsigned long)(u32)(v2[0].m1));
   printf("// expect v2+6:4 %lu\n", (unsigned long)(u32)(v2[0].m2));
   printf("// expect v2+10:2 %lu\n", (unsigned long)(u16)(v2[1].m0));
   printf("// expect v2+12:4 %lu\n", (unsigned long)(u32)(v2[1].m1));
   printf("// expect v2+16:4 %lu\n", (unsigned long)(u32)(v2[1].m2));
   printf("// expect g3 %lu\n", (unsigned long)(u8)(g3));
   printf("// expect crc:4 %lu\n", (unsigned long)(u32)(crc));
   printf("// expect done %lu\n", (unsigned long)(u8)(done));
#endif
}
