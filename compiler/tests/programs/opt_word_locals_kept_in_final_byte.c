// On the word cores: locals whose last value is copied into another byte, kept in that byte where
// nothing else needs it meanwhile, and left apart where something does: the copy into a global at
// the end, the copy between locals of a loop that rotates three values, a global read while the
// local is worked out, a global a way leaves the procedure without copying into, a local read after
// its copy, bit operations on the local, a copy whose value W and Z still carry on.
// expect r1:2 46368
// expect r2:2 4660
// expect r3 30
// expect r4 0x90
// expect r5 8
// expect r6 0xA4
// expect r7 1
// expect r8 12
// expect r9 3
// expect r10 60
// parts PIC16F877A PIC16F505
// levels 0 7 8 9 10 16
#device PIC16F877A

unsigned int16 r1, r2;
unsigned int8 r3, r4, r5, r6, r7, r8, r9, r10;
unsigned int8 seen;

// The sum's last value copied into the global at the end.
void fib(void) {
   unsigned int16 a, b, t;
   unsigned int8 i;
   a = 0;
   b = 1;
   for (i = 0; i < 24; i++) {
      t = a + b;
      a = b;
      b = t;
   }
   r1 = a;
}

// The global read while the local is worked out: it may not live in r3's byte.
void readsTarget(unsigned int8 n) {
   unsigned int8 x;
   x = n + 3;
   seen = r3;
   x = x + seen;
   r3 = x;
}

// A way that leaves before the copy keeps r4 as it was.
void leavesEarly(unsigned int8 n) {
   unsigned int8 x;
   x = n << 1;
   if (n > 100) return;
   r4 = x;
}

// The local read after its copy.
void readAfter(unsigned int8 n) {
   unsigned int8 x;
   x = n ^ 0x0F;
   r5 = x;
   r5 = r5 + (x & 1);
}

// Bit operations on the local before its copy.
void bitsOnLocal(unsigned int8 n) {
   unsigned int8 x;
   x = n;
   x |= 0x80;
   x &= ~0x02;
   if (x & 0x20) x ^= 0x01;
   r6 = x;
   seen = 5;
}

// The copy's value tested right after it.
void testedAfter(unsigned int8 n) {
   unsigned int8 x;
   x = n - 5;
   r7 = x;
   if (r7 == 0) r7 = 1;
}

// Two locals swapped through a third, then one copied out.
void swapped(void) {
   unsigned int8 p, q, s;
   p = 12;
   q = 3;
   s = p;
   p = q;
   q = s;
   r8 = q;
   r9 = p;
}

// A local copied into another local that is read again later, and one copied into a local whose
// earlier value is still read after the first local is worked out.
void twoLocals(unsigned int8 n) {
   unsigned int8 x, y, z, u, v;
   x = n + 10;
   y = x;
   u = 1;
   v = n - u;
   z = u;
   u = v;
   r10 = y + n + z + u - 25;
}

void main() {
   fib();
   r2 = 0x1234;
   r3 = 2;
   readsTarget(25);
   r4 = 0x90;
   leavesEarly(200);
   readAfter(8);
   bitsOnLocal(0x27);
   testedAfter(5);
   swapped();
   twoLocals(25);
   while (1) ;
}
