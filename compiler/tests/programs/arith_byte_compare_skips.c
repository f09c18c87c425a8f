// Byte compares that skip on the compare (a < b falling through when true): two variables, two
// elements (the bubble sort's v[i] > v[i + 1]), a value made in W on either side, a do-while whose
// true way jumps back; at the edges 0, 127/128, 254/255 and equal bytes. Then x + 1 made by an
// increment: an element index, a byte that wraps to 0, and the carry into a two-byte sum.
// expect res+0 0x28
// expect res+1 0x31
// expect res+2 0x22
// expect res+3 0x64
// expect res+4 0x71
// expect res+5 0x62
// expect res+6 0x7D
// expect res+7 0x62
// expect res+8 0x64
// expect v+0 0
// expect v+1 1
// expect v+2 1
// expect v+3 2
// expect v+4 0
// expect v+5 255
// expect v+6 0
// expect v+7 128
// expect v+8 129
// expect v+9 6
// expect loops 1
// expect wide:2 0x0101
// expect wrap 0
// levels 0 9 10 16
#device PIC18F452
#fuses HS,NOWDT,NOLVP
typedef unsigned int8 u8;
typedef unsigned int16 u16;

u8 xs[9] = {0, 0, 1, 255, 254, 255, 127, 128, 5};
u8 ys[9] = {0, 1, 0, 255, 255, 254, 128, 127, 5};
u8 res[9];
u8 v[10];
u8 loops;
u16 wide;
u8 wrap;

void main()
{
   u8 j, x, y, r, n;
   for (j = 0; j < 9; j++) {
      x = xs[j];
      y = ys[j];
      r = 0;
      if (x < y) r |= 1;
      if (xs[j] > ys[j]) r |= 2;
      if ((u8)(x ^ 1) < y) r |= 4;
      if (x < (u8)(y ^ 1)) r |= 8;
      if (y > x) r |= 16;
      n = 0;
      do {
         n++;
      } while (n < y && n < 3);
      r |= n << 5;
      res[j] = r;
   }
   for (j = 0; j < 9; j++) v[j + 1] = xs[j] + 1;
   loops = 0;
   for (j = 0; v[j] < v[j + 1]; j++) loops++;
   x = xs[3];
   wide = (u16)x + 1;
   wide += 1;
   wrap = x + 1;
   while (1) ;
}
