// Float arithmetic on the 14-bit core: a sum built in a loop, a product and a quotient, ABS, a value
// read through a pointer, compares, and conversions both ways.
// expect s:4 0x00002080
// expect p:4 0x0000F081
// expect q:4 0x0000C080
// expect a:4 0x00004080
// expect m:4 0x00006080
// expect i16:2 -750
// expect lt 3
// expect done 1
// levels 0 5 9 10
#include <16F877A.h>

float x, y, s, p, q, m, a;
float *pf;
signed int16 i16;
unsigned int8 n, lt, done;

void main()
{
   x = 0.25;
   s = 0;
   for (n = 0; n < 10; n++)
      s += x;
   y = -3.0;
   p = s * y;
   q = p / 2.5;
   a = abs(q);
   pf = &a;
   m = *pf + 0.5;
   i16 = (signed int16)(p * 100);
   lt = 0;
   if (q < s)
      lt |= 1;
   if (a == 3)
      lt |= 2;
   if (m >= 4)
      lt |= 4;
   done = 1;
   while (1) ;
}
