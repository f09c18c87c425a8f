// A function whose result type is a typedef name is called inside expressions and compound
// assignments like any other.
// expect r 6
// expect s 7
// expect w:2 0x1236
// levels 0 9 10
#device PIC18F452
#fuses HS,NOWDT,NOLVP

typedef int u8;
typedef long u16;
u8 r, s;
u16 w;

u8 f(u8 v) { return v + 3; }
u8 g(u8 v) { return f(v) + 2; }
u8 h(u8 a, u8 b) { return a + b; }
u16 big(u16 v) { return v + 1; }

void main() {
   r = g(1);
   s = 3;
   s += h(s, 1);
   w = big(0x1234) + 1;
   while (1) ;
}
