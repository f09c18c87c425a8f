// A signed 16-bit left operand widened to meet an unsigned 32-bit call result keeps its value
// across the call, in compound assignments and plain expressions alike.
// expect a:2 0x0106
// expect b:2 0x0100
// expect c:2 0x0106
// expect d:2 0x0106
// levels 0 9 10
#device PIC18F452
#fuses HS,NOWDT,NOLVP

signed int16 a, b, c, d;
signed int32 g4;

unsigned int32 f1(signed int16 x, signed int32 y) { return x + y; }
unsigned int32 f3(signed int32 y) { return y; }

void main() {
   g4 = 0;
   a = 0x100;
   a |= f1(6, g4);
   b = 0x100;
   b |= f3(g4);
   c = 0x100;
   c = c | f1(6, g4);
   d = 0x100;
   d = f1(6, g4) | d;
   while (1) ;
}
