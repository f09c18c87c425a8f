// On a 12F509 with 8-bit pointers: a jump taken right after FSR is loaded from its RAM copy leaves
// the bank unknown where it meets a way that selected bank 1 (a local of f0 at 0x32).
// expect a0:2 32767
// expect a0+2:2 1
// expect crc:2 5
// expect done 165
#ifdef __QOA__
#device PIC12F509 *=8
#fuses INTRC,NOWDT,NOMCLR
#else
#include <stdio.h>
// These are macros rather than typedefs because C does not let unsigned or signed be joined to a
// typedef name.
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

signed int16 a0[2] = {0x7FFF, 1};
u16 crc = 0xFFFF;
u8 done = 0;

// Rotates crc left by 3 bits, then XORs v in, so the order of calls matters: from 0xFFFF, 0x7FFF
// gives 0x8000, and 1 then gives 5.
void mix(u16 v)
{
   crc = ((crc << 3) | (crc >> 13)) ^ v;
}

// While a0 holds {0x7FFF, 1} this returns 1 for any argument: (0x7FFF >> 3) & 9 is 9, so the first
// pass sets f0_a to 1 whatever came in.
u16 f0(signed int16 f0_a)
{
   u8 i0;
   u8 i1;
   u8 i2;
   unsigned int16 l0_0 = 9;
   i0 = 0;
   while (i0 < 2) {
      f0_a = ((u16)f0_a << (unsigned int8)(((u16)26855 & f0_a) & 15));
      f0_a = ((((u16)a0[0] >> 3) & l0_0) >= (s8)l0_0);
      l0_0 = (!((l0_0 || l0_0) <= a0[i0]));
      i0++;
   }
   l0_0 = (l0_0 < a0[0]) ? (u16)((u16)(u8)0 / (u16)32768) : (u16)(f0_a <= l0_0);
   i1 = 0;
   do {
      l0_0 = (unsigned int16)(u16)((unsigned int8)61 && a0[0]);
      f0_a = (-f0_a);
      i2 = 0;
      do {
         // The mask keeps the count in 0 to 15: f0_a = -1 gives 14 and l0_0 = 0x4000, f0_a = 1
         // gives 0 and l0_0 = 1.
         l0_0 = ((u16)(a0[1] * (51105 > l0_0)) << (u8)((f0_a + (a0[0] | f0_a)) & 15));
         i2++;
      } while (i2 < 2);
      i1++;
   } while (i1 < 3);
   if (((u8)0xF9 >> 7)) {
      --f0_a;
      l0_0 = ((unsigned int16)a0[1] << 6);
   }
   return (a0[(a0[1] <= l0_0) & 1] && (s16)((signed int16)(signed int16)(-32768) ^ (a0[0] | l0_0)));
}

void main()
{
   u8 i0;
   u8 i1;
   u8 m0 = 0;
   signed int16 m1 = -1;
   i0 = 0;
   do {
      m1 = f0(m1);
      m0 = (u16)((u16)(m1 & m0) >> 11);
      i0++;
   } while (i0 < 4);
   // Here m1 is 1 and m0 is 0, so 1 is compared with 0x7FFF and the block that would change a0 is
   // skipped.
   if (((m1 || m0) == (signed int16)(m0 ^ a0[0]))) {
      switch (0x39) {
      case 255:
         a0[0] = (u8)((unsigned int8)((a0[0] <= m0) < (u16)((unsigned int16)m1 << (unsigned int8)(127 & 15))) << 7);
         m0 = f0(((s16)a0[1] + m1));
         break;
      case 0:
         m0 = (m0 == ((s16)(~m1) >= (s16)(m1 ^ (s8)(-90))));
         break;
      default:
         m1 = ((!((unsigned int16)0xFFFE >> 12)) - a0[0]);
      }
      a0[a0[a0[0] & 1] & 1] = ((u16)(~(m1 & a0[1])) >> 1);
      m1 = ((-a0[0]) * (!(signed int16)(65535 ^ m1)));
   }
   f0(((unsigned int16)(signed int16)m0 << 0));
   a0[1] = a0[m1 & 1];
   // 1 > 1 is 0, so the selector is 1 and the default loop runs.
   switch ((128 != (a0[1] > m1))) {
   case 6:
      ++m1;
      ++m1;
      break;
   default:
      for (i1 = 0; i1 < 2; i1++) {
         m0 <<= (m0 & 7);
         m0 = f0(a0[i1]);
      }
   }
   m1 = (s16)(u8)0x72;
   mix(a0[0]);
   mix(a0[1]);
   // Written last, so 165 shows that every call before it returned.
   done = 0xA5;
#ifdef __QOA__
   while (1) ;
#else
   printf("// expect a0:2 %lu\n", (unsigned long)(u16)(a0[0]));
   printf("// expect a0+2:2 %lu\n", (unsigned long)(u16)(a0[1]));
   printf("// expect crc:2 %lu\n", (unsigned long)(u16)(crc));
   printf("// expect done %lu\n", (unsigned long)(u8)(done));
#endif
}
