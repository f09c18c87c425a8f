// Expressions that name a variable but fold to a constant (an unsigned compare with 0, a product
// or remainder of 0, && 0 and || 1) convert to their target type as their type says, as the same
// expressions on values known only at run time do; no range error as for a constant written so.
// expect a:2 0xFFFF
// expect w:2 0xFFFF
// expect m 0xFF
// expect n 0xFF
// expect o 0xFF
// expect p 0x7F
// expect q:2 0xFF00
// expect r 0
// levels 0 9 16
// parts PIC18F452 PIC16F877A
#device PIC18F452
#fuses HS,NOWDT,NOLVP

unsigned int8 b, c, x, n, o, r;
signed int8 m, p;
unsigned int16 a, w, q;

void main() {
   b = 3;
   c = 5;
   x = 7;
   a = -((unsigned int16)(b >= 0));
   w = (unsigned int32)~((unsigned int32)0 % c);
   m = ~(0 * c);
   n = 0 * c - 1;
   o = -(x || 1);
   p = (x && 0) - 129;
   q = ((unsigned int16)(b < 0) - 1) << 8;
   r = (x && 0) * 300;
   while (1) ;
}
