// A two-byte sum worked out for a compare and again on the way the compare takes (n -= root + bit in
// a bit-by-bit square root) is worked out once. It is worked out again where the way between changes
// an addend, or changes it in a call.
// expect r1 255
// expect r2 100
// expect r3 1
// expect changed:2 3014
// expect viacall:2 3001
// levels 0 9 10 16
#device PIC18F452

unsigned int16 x, y, changed, viacall;
unsigned int8 r1, r2, r3;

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

void grow(void)
{
   y += 13;
}

void main()
{
   r1 = isqrt(65535);
   r2 = isqrt(10000);
   r3 = isqrt(3);
   x = 1000;
   y = 985;
   changed = 5000;
   if (changed >= x + y) {
      y++;
      changed -= x + y;
   }
   viacall = 5000;
   if (viacall >= x + y) {
      grow();
      viacall -= x + y;
   }
   while (1) ;
}
