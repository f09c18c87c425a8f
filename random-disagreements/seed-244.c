// Random program of seed 244 (compiler/testing/RandomProgram.cpp).
// level 0: wrong result
//    // expect g7:4 2147418112: got 0xFFFFFFFF
//    // expect crc:4 3421727676: got 0xCBF49440
// level 9: wrong result
//    // expect g7:4 2147418112: got 0xFFFFFFFF
//    // expect crc:4 3421727676: got 0xCBF49440
// level 10: wrong result
//    // expect g7:4 2147418112: got 0xFFFFFFFF
//    // expect crc:4 3421727676: got 0xCBF49440
// level 15: wrong result
//    // expect g7:4 2147418112: got 0xFFFFFFFF
//    // expect crc:4 3421727676: got 0xCBF49440
// level 16: wrong result
//    // expect g7:4 2147418112: got 0xFFFFFFFF
//    // expect crc:4 3421727676: got 0xCBF49440
// levels 0 9 10 15 16
// expect g0:4 1
// expect g1 255
// expect g2:4 2147483648
// expect g3:2 65535
// expect g4:4 4294967295
// expect a5:2 65534
// expect a5+2:2 5200
// expect a5+4:2 9290
// expect a5+6:2 32768
// expect a5+8:2 1
// expect a5+10:2 65534
// expect a5+12:2 1
// expect a5+14:2 65534
// expect g6:4 4294967294
// expect g7:4 2147418112
// expect g8:2 26406
// expect crc:4 3421727676
// expect done 165
#ifdef __QOI__
#device PIC18F452
#fuses HS,NOWDT,NOLVP
#else
#include <stdio.h>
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

unsigned int32 g0 = 1;
signed int8 g1 = -1;
unsigned int32 g2 = 0x80000000;
u16 g3 = 27635;
s32 g4 = -1951075285;
unsigned int16 a5[8] = {0xFFFE, 0x1450, 9290, 32768, 0x1, 65534, 1, 0xFFFE};
unsigned int32 g6 = 4294967294;
signed int32 g7 = 2147483647;
s16 g8 = 26406;
u16 *p3 = &a5[4];
s32 *p4 = &g4;
u16 *p5 = &a5[6];
u32 crc = 0xFFFFFFFF;
u8 done = 0;

void mix(u32 v)
{
   crc = ((crc << 3) | (crc >> 29)) ^ v;
}

void f0(void)
{
   s32 l0_0 = (s32)2147483648;
   g7 -= (u8)((u8)((u32)0xFFFFFFFE > (unsigned int32)(s16)(-32768)) << (unsigned int8)(((s16)65534 % (s16)((s16)(g2 | 3) ^ 1)) & 7));
   if (((u32)*p4 <= (unsigned int32)g6)) {
      g3 = (u8)(-((u32)(s32)((u16)65534 | *p4) >= (u32)((u32)g4 >> 13)));
   }
   *p3--;
}

void main()
{
   u8 i0;
   u8 i1;
   u8 i2;
   u32 m0 = 0x80000000;
   unsigned int8 m1 = 255;
   signed int8 m2 = 1;
   *p3 *= ((signed int16)((unsigned int8)g1 >> (m1 & 7)) % (s16)((s16)((g6 * g2) | 3) ^ 1));
   if ((s32)(*p4 | g8)) {
      if (((u16)(~(u16)53580) == 32767)) {
         *p3 = (unsigned int16)(0xA && (unsigned int32)((u8)11 & g0));
      }
      f0();
   }
   i0 = 0;
   do {
      switch (*p3) {
      case 3:
         i1 = 0;
         do {
            f0();
            i1++;
         } while (i1 < 1);
         break;
      case 2:
         g4 = g6;
      default:
         f0();
      }
      switch ((s16)(unsigned int32)2147483648) {
      case 0:
         f0();
         break;
      }
      m1 = (-g0);
      i0++;
   } while (i0 < 1);
   g4 = (s32)(u32)(s32)2147483647;
   g7 = (g4 <= g4) ? (signed int32)(g6 >> (unsigned int8)(*p4 & 31)) : (s32)(g2 >= m1);
   f0();
   g7 |= (~(a5[7] - *p4));
   g3 = (signed int8)(g6 >> 9);
   switch (g1) {
   case 3:
      g4++;
      g2 &= *p3;
      break;
   case -128:
      g8 = (*p5 + ((signed int8)(u32)298437449 * (g3 - m2)));
      if (((u8)((u16)g4 == (unsigned int16)a5[1]) == (unsigned int8)(s32)(g3 * g4))) {
         i2 = 0;
         do {
            a5[0] = (g2 >> 24);
            i2++;
         } while (i2 < 4);
         *p3 += (!(m0 < g2));
      } else {
         m2 ^= m2;
         g7 = (u16)((u16)((s16)(*p4 && *p5) % (signed int16)((s16)(((s16)12 - g3) | 3) ^ 1)) << 7);
      }
   default:
      *p4 = ((s16)m0 <= (signed int16)g8) ? (s32)(s8)(0x0 | g1) : (signed int32)((u32)g4 >> (u8)(g8 & 31));
   }
   mix(g0);
   mix(g1);
   mix(g2);
   mix(g3);
   mix(g4);
   mix(a5[0]);
   mix(a5[1]);
   mix(a5[2]);
   mix(a5[3]);
   mix(a5[4]);
   mix(a5[5]);
   mix(a5[6]);
   mix(a5[7]);
   mix(g6);
   mix(g7);
   mix(g8);
   done = 0xA5;
#ifdef __QOI__
   while (1) ;
#else
   printf("// expect g0:4 %lu\n", (unsigned long)(u32)(g0));
   printf("// expect g1 %lu\n", (unsigned long)(u8)(g1));
   printf("// expect g2:4 %lu\n", (unsigned long)(u32)(g2));
   printf("// expect g3:2 %lu\n", (unsigned long)(u16)(g3));
   printf("// expect g4:4 %lu\n", (unsigned long)(u32)(g4));
   printf("// expect a5:2 %lu\n", (unsigned long)(u16)(a5[0]));
   printf("// expect a5+2:2 %lu\n", (unsigned long)(u16)(a5[1]));
   printf("// expect a5+4:2 %lu\n", (unsigned long)(u16)(a5[2]));
   printf("// expect a5+6:2 %lu\n", (unsigned long)(u16)(a5[3]));
   printf("// expect a5+8:2 %lu\n", (unsigned long)(u16)(a5[4]));
   printf("// expect a5+10:2 %lu\n", (unsigned long)(u16)(a5[5]));
   printf("// expect a5+12:2 %lu\n", (unsigned long)(u16)(a5[6]));
   printf("// expect a5+14:2 %lu\n", (unsigned long)(u16)(a5[7]));
   printf("// expect g6:4 %lu\n", (unsigned long)(u32)(g6));
   printf("// expect g7:4 %lu\n", (unsigned long)(u32)(g7));
   printf("// expect g8:2 %lu\n", (unsigned long)(u16)(g8));
   printf("// expect crc:4 %lu\n", (unsigned long)(u32)(crc));
   printf("// expect done %lu\n", (unsigned long)(u8)(done));
#endif
}
