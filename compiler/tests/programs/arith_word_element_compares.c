// Two-byte elements compared with a variable, read where they lie: the minimum and maximum kept over
// an array (v[i] < lo, v[i] > hi, each followed by a store of the element), a compare whose result
// is added, <= and >= on either side, two compares of one element joined by &&, a compare through a
// pointer that steps on, against a constant and with the element on the right; at the edges 0, 1,
// 0x00FF/0x0100, 0x7FFF/0x8000, 0xFFFE/0xFFFF and equal values.
// expect lo:2 0
// expect hi:2 0xFFFF
// expect below 3
// expect atMost 5
// expect atLeast 7
// expect above 5
// expect mixed 1
// expect last:2 0x0100
// expect flags+0 8
// expect flags+1 13
// expect flags+2 10
// expect flags+3 12
// expect flags+4 13
// expect flags+5 12
// expect flags+6 5
// expect flags+7 8
// expect flags+8 8
// expect flags+9 12
// levels 0 9 10 16
#device PIC18F452
#fuses HS,NOWDT,NOLVP
typedef unsigned int8 u8;
typedef unsigned int16 u16;

u16 a[10] = {0x8000, 0x0001, 0xFFFF, 0x0100, 0x00FF, 0x7FFF, 0x0000, 0x8000, 0xFFFE, 0x0100};
u16 lo, hi, m;
u8 below, atMost, atLeast, above, mixed;
u16 last;
u8 flags[10];

void main()
{
   u8 i, f;
   u16 *p;
   lo = 0xFFFF;
   hi = 0;
   m = 0x0100;
   below = 0;
   atMost = 0;
   atLeast = 0;
   above = 0;
   mixed = 0;
   for (i = 0; i < 10; i++) {
      if (a[i] < lo)
         lo = a[i];
      if (a[i] > hi)
         hi = a[i];
      below += a[i] < m;
      if (a[i] <= m) atMost++;
      if (m <= a[i]) atLeast++;
      if (m < a[i]) above++;
      if (a[i] < m && a[i] > 0x00FE) mixed++;
   }
   p = &a[0];
   last = 0;
   for (i = 0; i < 10; i++) {
      f = 0;
      if (*p < m) f |= 1;
      p++;
      if (a[i] >= hi) f |= 2;
      if (a[i] < 0x8000) f |= 4;
      if (lo < a[i]) f |= 8;
      flags[i] = f;
      last = a[i];
   }
   while (1) ;
}
