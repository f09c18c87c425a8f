// A bit field shifted in place (<<=, >>=) through a pointer or at a run-time index by a count that
// is computed (in W): the count waits while the field is read; it was taken from W after the read,
// so the field shifted by its own value (to 0).
// expect r1 10
// expect r2 12
// expect r3 20
// expect r4 127
// parts PIC18F452 PIC16F877A
#device PIC18F452
#fuses HS,NOWDT,NOLVP

typedef unsigned int8 u8;

struct fields { u8 f0:7; u8 f1:1; };
struct fields s[2] = {{127, 0}, {0, 0}};
struct fields *q = &s[1];
u8 x = 9, k = 1, zero = 0, r1, r2, r3, r4;

void main() {
   q->f0 = 5;
   q->f0 <<= (x & 3);
   r1 = s[1].f0;
   s[k].f0 = 6;
   s[k].f0 <<= (x & 3);
   r2 = s[1].f0;
   q->f0 = 40;
   q->f0 >>= (x & 3);
   r3 = s[1].f0;
   q->f0 = 127;
   q->f0 <<= (zero & 7);
   r4 = s[1].f0;
   while (1) ;
}
