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
// expect wlt 0
// expect top 1
// expect neg 0
// expect cnt 4
// expect gt 0
// expect z0 0
// expect weq 0
// levels 0 1 9 16
// parts PIC18F452 PIC16F877A
#device PIC18F452
unsigned int8 x = 3, y = 9, z = 0x80;
signed int8 sx = -4, sy = 2;
unsigned int16 wa = 0x1234, wb = 0x1300;
unsigned int8 lt, ge, sum, got, slt, both, either, pick, wlt, top, neg, cnt, gt, z0, weq;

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
   either = (x > y) || (wa < wb) || (y == 9);
   pick = x < y ? 7 : 200;
   wlt = wa > wb;
   top = (z & 0x80) != 0;
   neg = !(x < y);
   gt = x > y;
   z0 = (z & 0x40) != 0;
   weq = wa == wb;
   cnt = 0;
   for (i = 0; i < 10; i++)
      cnt += i < 4;
   while (1) ;
}
