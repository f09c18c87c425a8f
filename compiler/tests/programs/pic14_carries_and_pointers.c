// Carries and borrows through every byte on a core without add-with-carry: sums whose middle bytes
// overflow, differences that borrow through zero bytes, increments and decrements through a pointer
// by 1 and by larger steps that carry into the top byte, and a difference made in the scratch bytes
// that also hold its subtrahend (a wider value behind a pointer).
// expect s1:4 0x00010000
// expect s2:4 0x01000000
// expect s3:4 0x00000000
// expect d1:4 0x0000FFFF
// expect d2:4 0xFFFFFFFF
// expect d3:4 0x00FF0000
// expect w1:2 0x0100
// expect w2:2 0x00FF
// expect p1:4 0x00010004
// expect p2:4 0x0000FFF9
// expect p3:4 0x01000000
// expect q1:2 0x0102
// expect q2:2 0xFFFE
// expect narrow:2 0xF02E
// expect old:4 0x00FFFFFF
// expect lo 0x3C
// levels 0 5 9 10
#device PIC16F877A
#fuses HS,NOWDT,NOLVP

int32 s1, s2, s3, d1, d2, d3, p1, p2, p3, old;
int16 w1, w2, q1, q2, narrow;
signed int32 wide = 0x0FD3;
int lo;

void bump(int32 *p, int32 *q) { *p += 5; *q -= 7; }

void main() {
   int32 x, y;
   int16 *wp;
   int32 *lp;
   int *bp;
   x = 0x0000FFFF; y = 1;
   s1 = x + y;
   x = 0x00FFFFFF;
   s2 = x + 1;
   x = 0xFFFFFFFF;
   s3 = x + y;
   x = 0x00010000;
   d1 = x - y;
   x = 0;
   d2 = x - 1;
   x = 0x01000000;
   d3 = x - 0x10000;
   w1 = 0x00FF; w1 = w1 + 1;
   w2 = 0x0100; w2 = w2 - 1;
   p1 = 0x0000FFFF; p2 = 0x00010000;
   bump(&p1, &p2);
   p3 = 0x00FFFFFF;
   lp = &p3;
   old = (*lp)++;
   q1 = 0x00FE; wp = &q1; *wp += 4;
   q2 = 0x0001; wp = &q2; *wp -= 3;
   bp = &lo; *bp = 0x3C;
   narrow = 1;
   wp = &narrow;
   lp = &wide;
   *wp -= *lp;
   while (1) ;
}
