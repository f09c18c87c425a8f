// A word halved and added to another word, stored back into itself: the sum is made in place
// where nothing reads W after it: words in RAM, a sum that wraps past 0xFFFF, and the square
// roots running it in a loop. Kept as it is: the halved word added to itself (the other word names
// the target, which the in-place form would have changed before reading it).
// expect r1 255
// expect r2 100
// expect r3 31
// expect h:2 0x3A6A
// expect top:2 0x0680
// expect same:2 0x2D00
// expect carried 1
// expect wsum:2 0xC001
// expect copy 0xC0
// levels 0 9 10 15 16
#device PIC18F452
#fuses HS,NOWDT,NOLVP

unsigned int8 r1, r2, r3, carried, copy;
unsigned int16 h, same, wsum, top;

unsigned int8 isqrt(unsigned int16 n)
{
   unsigned int16 root = 0;
   unsigned int16 bit = 0x4000;
   while (bit > n)
      bit >>= 2;
   while (bit != 0) {
      if (n >= root + bit) {
         n -= root + bit;
         root = (root >> 1) + bit;
      } else {
         root >>= 1;
      }
      bit >>= 2;
   }
   return (unsigned int8)root;
}

void main()
{
   unsigned int16 b;
   r1 = isqrt(65535);
   r2 = isqrt(10000);
   r3 = isqrt(1000);
   h = 0x1234;
   b = 0x3150;
   h = (h >> 1) + b;
   same = 0x1E00;
   same = (same >> 1) + same;
   wsum = 0x8002;
   b = 0x8000;
   wsum = (wsum >> 1) + b;
   copy = (unsigned int8)(wsum >> 8);
   h = h;
   carried = 0;
   b = 0xF000;
   top = 0x2D00;
   top = (top >> 1) + b;
   if (top < b)
      carried = 1;
   while (1) ;
}
