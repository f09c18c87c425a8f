// Random program of seed 0 (compiler/testing/RandomProgram.cpp).
// level 0: wrong result
//    // expect g2 254: got 0xFF
//    // expect crc:4 3762257541: got 0xE03FFE85
// level 9: wrong result
//    // expect g2 254: got 0xFF
//    // expect crc:4 3762257541: got 0xE03FFE85
// level 10: wrong result
//    // expect g2 254: got 0xFF
//    // expect crc:4 3762257541: got 0xE03FFE85
// level 15: wrong result
//    // expect g2 254: got 0xFF
//    // expect crc:4 3762257541: got 0xE03FFE85
// level 16: wrong result
//    // expect g2 254: got 0xFF
//    // expect crc:4 3762257541: got 0xE03FFE85
// levels 0 9 10 15 16
// expect g0 254
// expect g1 0
// expect g2 254
// expect v3 255
// expect v3+1 0
// expect g4:4 0
// expect g5 213
// expect v6 213
// expect crc:4 3762257541
// expect done 165
#ifdef __QOI__
#device PIC18F452
#fuses HS,NOWDT,NOLVP
#else
#include <stdio.h>
// Maps the device compiler's type names to host types of 8, 16 and 32 bits, so that both builds
// compute with the same widths.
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

struct st0 { s8 m0; };
u8 g0 = 254;
signed int8 g1 = -103;
s8 g2 = -1;
struct st0 v3[2] = {{1}, {0}};
u32 g4 = 0;
s8 g5 = 1;
struct st0 v6 = {-72};
s8 *p1 = &g1;
s8 *p2 = &g5;
// An alias of the second array element: reads through p3 see what is written to v3[1], just as p6
// stands for v6 and p2 for g5.
struct st0 *p3 = &v3[1];
struct st0 *p6 = &v6;
u32 crc = 0xFFFFFFFF;
u8 done = 0;

void mix(u32 v)
{
   // Rotates left by 3 before the XOR, so the order of the values counts. Signed arguments arrive
   // sign-extended to 32 bits. The first call, with 254, turns 0xFFFFFFFF into 0xFFFFFF01.
   crc = ((crc << 3) | (crc >> 29)) ^ v;
}

signed int8 f0(void)
{
   u16 l0_0 = 0xFFFE;
   unsigned int16 l0_1 = 0;
   unsigned int16 l0_2 = 17745;
   // ~2147483647 is 0x80000000, whose low 16 bits are 0, so this stores 0.
   l0_1 = (u16)(~2147483647);
   g1 = ((unsigned int8)p6->m0 >> 2);
   if ((u32)(signed int8)(v3[1].m0 + 0)) {
      g2 = ((unsigned int16)(-(u16)0xFFFF) % (u16)((u16)(((signed int8)(p6->m0 - p3->m0) < ((unsigned int32)g4 <= (unsigned int32)(s32)0)) | 3) ^ 1));
      *p1--;
   } else {
      // When main calls f0, v3[1].m0 is 0 and v6.m0 is 1. The left comparison gives 1 and the cast
      // product is -2, so the function returns 0 here.
      if (((v3[1].m0 <= g0) >= (s8)(v6.m0 * g0))) return l0_1;
      g1 ^= (v6.m0 - *p1);
   }
   return ((l0_1 >= (g1 == p6->m0)) ^ ((u16)(l0_2 - g0) == g4));
}

void main()
{
   u8 i0;
   u8 i1;
   u8 i2;
   u8 i3;
   signed int16 m0 = -32768;
   u8 m1 = 0x9E;
   *p2 = (signed int8)((v6.m0 * m0) + g0);
   // 14 matches no case 0, so control goes straight to the default branch.
   switch (14) {
   case 0:
      switch ((s8)((~g2) * v6.m0)) {
      case 2:
         g5 = (((!g2) ^ g2) + (p6->m0 & (~g5)));
         break;
      case 115:
         i0 = 0;
         while (i0 < 1) {
            v6.m0 = ((p6->m0 <= p3->m0) * ((m0 > p3->m0) - (~(s16)1)));
            i0++;
         }
         break;
      case 3:
         g1 = ((u8)0 == g5);
         for (i1 = 0; i1 < 2; i1++) {
            m1 = (u8)(g0 | (!(s8)(-128)));
            p6->m0 = (((unsigned int32)(0x5DC324CF - p3->m0) >> 11) | (p6->m0 && 255));
            m0 = (g0 >> 6);
         }
         break;
      default:
         if ((!v3[v6.m0 & 1].m0)) {
            g4 = v3[(g4 * p6->m0) & 1].m0;
            m1 = f0();
            m1 &= ((u8)(*p2 > (s8)14) << (unsigned int8)((p6->m0 > 0x1) & 7));
         } else {
            v3[g2 & 1].m0 *= (*p2 | ((u8)g2 >> 6));
         }
      }
      *p1 = ((u8)(s32)(g4 & (s16)(-32768)) > (u8)m1);
      break;
   default:
      // The operands give 71 * 103 = 7313, or 0x1C91, whose low byte is -111 as signed. Neither
      // case matches.
      switch ((s8)((g2 ^ v6.m0) * (g1 ^ *p2))) {
      case 1:
         *p1 = *p2;
         m1 = ((u8)(*p1 + g0) ^ (u16)((unsigned int8)128 + (unsigned int16)13824));
         break;
      case 2:
         m0 += (s16)0x1;
         break;
      }
   }
   m0 &= ((g1 == m1) <= g5);
   i2 = 0;
   do {
      *p2 = (g2 & m1);
      v6.m0 = ((u8)254 != p6->m0);
      m1 = (signed int16)g4;
      i2++;
   } while (i2 < 1);
   i3 = 0;
   do {
      --*p1;
      *p2 = (s8)0xD5;
      // m1 is 0 by now, so the index is 0 in both passes and v3[0].m0 goes from 1 to -1.
      v3[(g2 & m1) & 1].m0--;
      i3++;
   } while (i3 < 2);
   m1 = f0();
   v3[p3->m0 & 1].m0 ^= (s8)(signed int16)(-32768);
   // v6.m0 is 1 and has no bit 15, so the value is 0 and the default branch copies g5.
   switch ((u8)(p6->m0 & (unsigned int16)32768)) {
   case 3:
      g5 = (v6.m0 && (s8)(-g5));
   default:
      p6->m0 = g5;
   }
   if (p6->m0) {
      *p1--;
      *p1 = g0;
   }
   mix(g0);
   mix(g1);
   // A difference in bit 0 here is rotated by the five later calls to bit 15, which is how
   // 0xE03FFE85 differs from the expected 0xE03F7E85.
   mix(g2);
   mix(v3[0].m0);
   mix(v3[1].m0);
   mix(g4);
   mix(g5);
   mix(v6.m0);
   // Set last, so 165 shows that the run got through the whole program.
   done = 0xA5;
#ifdef __QOI__
   while (1) ;
#else
   // The cast to u8 prints signed values as their byte: g5 is -43 and appears as 213.
   printf("// expect g0 %lu\n", (unsigned long)(u8)(g0));
   printf("// expect g1 %lu\n", (unsigned long)(u8)(g1));
   printf("// expect g2 %lu\n", (unsigned long)(u8)(g2));
   printf("// expect v3 %lu\n", (unsigned long)(u8)(v3[0].m0));
   printf("// expect v3+1 %lu\n", (unsigned long)(u8)(v3[1].m0));
   printf("// expect g4:4 %lu\n", (unsigned long)(u32)(g4));
   printf("// expect g5 %lu\n", (unsigned long)(u8)(g5));
   printf("// expect v6 %lu\n", (unsigned long)(u8)(v6.m0));
   printf("// expect crc:4 %lu\n", (unsigned long)(u32)(crc));
   printf("// expect done %lu\n", (unsigned long)(u8)(done));
#endif
}
