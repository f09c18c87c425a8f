// Under the default one-byte pointers a constant address in bank 2 or 3 plus a run-time index,
// dereferenced at once, is read through FSR with STATUS.IRP set for that access; IRP is clear again
// for every other pointer access: in the same loop, after a compare through the sum and in a
// called function. A member through a constant pointer there is reached directly. The bytes at the
// same addresses mod 256 in banks 0 and 1 keep their values.
// expect m1 7
// expect low 0x20
// expect low1 0x66
// expect near 0x55
// expect near2 0x77
// expect sum 46
// expect hits 1
// expect viaCall 0x44
// levels 0 5 9 10
#device PIC16F877A
#fuses HS,NOWDT,NOLVP

struct Pair { int8 a; int8 b; };
int8 h0, h1, h2, h3, m1, b2;
int8 low, low1, near, near2, sum, hits, viaCall, i;
#locate h0 = 0x1A0
#locate h1 = 0x1A1
#locate h2 = 0x1A2
#locate h3 = 0x1A3
#locate m1 = 0x1A5
#locate b2 = 0x124
#locate low = 0x20
#locate low1 = 0xA5

void store(int8 *p, int8 v) { *p = v; }

void main() {
   int8 *q;
   low = 0x20;
   low1 = 0x66;
   h0 = 10; h1 = 11; h2 = 12; h3 = 13;
   b2 = 40;
   ((struct Pair*)0x1A4)->b = 7;
   sum = 0;
   q = &near;
   for (i = 0; i < 4; i++) {
      if (*((int8*)0x1A0 + i) == 12)
         hits++;
      sum += *((int8*)0x1A0 + i) - 10;
      *q = 0x55;
   }
   sum += *((int8*)0x120 + i);
   // The compare's jump past the increment reaches the store with IRP clear.
   q = &near2;
   i = 0;
   if (*((int8*)0x1A0 + i) > 100)
      hits++;
   *q = 0x77;
   i = 1;
   sum += *(i + (int8*)0x1A0) - 11;
   i = 2;
   store(&viaCall, *((int8*)0x1A0 + i) + 0x38);
   while (1) ;
}
