// Compare results used as values: stored, summed, passed as an argument, joined by && and ||,
// chosen between two constants and counted in a loop; each a 0 or 1 (or the chosen constant).
// expect lt 1
// expect ge 0
// expect sum 3
// expect got 2
// expect slt 1
// expect both 1
// expect either 1
// expect pick 7
// expect top 1
// expect neg 0
// expect cnt 4
// expect gt 0
// expect z0 0
// levels 0 1 9 16
#device PIC12F509
unsigned int8 x = 3, y = 9, z = 0x80;
signed int8 sx = -4, sy = 2;
unsigned int8 lt, ge, sum, got, slt, both, either, pick, top, neg, cnt, gt, z0;

unsigned int8 twice(unsigned int8 b)
{
   return b + b;
}

void main()
{
   unsigned int8 i;
   lt = x < y;
   ge = x >= y;
   sum = (x < y) + (y > 5) + (x != y) + (x == y);
   got = twice(x <= 3);
   slt = sx < sy;
   both = (x < y) && (sx < sy);
   either = (x > y) || (sx < sy) || (y == 9);
   pick = x < y ? 7 : 200;
   top = (z & 0x80) != 0;
   neg = !(x < y);
   gt = x > y;
   z0 = (z & 0x40) != 0;
   cnt = 0;
   for (i = 0; i < 10; i++)
      cnt += i < 4;
   while (1) ;
}
