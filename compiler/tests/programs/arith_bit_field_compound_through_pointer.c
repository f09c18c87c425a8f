// A compound assignment to a bit field that does not start at bit 0, through a pointer or at a
// run-time index, reads the field where it lies (s[k].m2 += 1, p->m2 += 1, *=, -=, |=, ^=, <<=,
// >>=, /=, %=, &=, on fields of 7, 3 and 2 bits in the second byte of a structure too), and leaves
// the fields beside it and the byte before it alone.
// expect r+0 114
// expect r+1 113
// expect r+2 101
// expect r+3 17
// expect r+4 0
// expect r+5 0
// expect r+6 1
// expect r+7 5
// expect r+8 3
// expect r+9 6
// expect r+10 2
// expect r+11 1
// expect r+12 7
// expect r+13 4
// expect r+14 3
// expect r+15 0x5A
// levels 0 9 16
// parts PIC18F452 PIC16F877A PIC16F505
#device PIC18F452
#ifdef __QOA__
#device *=8
#endif
#fuses NOWDT
typedef unsigned int8 u8;
struct B { u8 m1:1; u8 m2:7; };
struct C { u8 h; u8 lo:2; u8 mid:3; u8 hi:3; };
struct B s[2] = {{0, 113}, {0, 16}};
struct B t = {1, 100};
struct C cf[2];
struct B *p;
struct C *pq;
u8 k;
u8 r[16];
void main() {
   k = 0;
   p = &t;
   s[k].m2 += 1;
   r[0] = s[0].m2;
   s[k].m2 -= 1;
   s[k].m2 *= 1;
   r[1] = s[0].m2;
   p->m2 += 1;
   r[2] = t.m2;
   s[k + 1].m2 |= 1;
   r[3] = s[1].m2;
   r[4] = s[0].m1;
   r[5] = s[1].m1;
   r[6] = t.m1;
   cf[1].h = 0x5A;
   cf[1].lo = 3;
   cf[1].mid = 2;
   cf[1].hi = 5;
   pq = &cf[1];
   k = 1;
   pq->hi ^= 0;
   r[7] = cf[1].hi;
   cf[k].mid += 1;
   r[8] = cf[1].mid;
   pq->mid <<= 1;
   r[9] = cf[1].mid;
   cf[k].mid >>= 1;
   cf[k].mid /= 3;
   r[10] = cf[1].mid * 2;
   pq->mid %= 2;
   r[11] = cf[1].mid;
   cf[k].hi |= 2;
   r[12] = cf[1].hi;
   pq->hi &= 4;
   r[13] = cf[1].hi;
   r[14] = cf[1].lo;
   r[15] = cf[1].h;
   while (1) ;
}
