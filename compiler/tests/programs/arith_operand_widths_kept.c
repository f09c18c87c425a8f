// A 2-byte remainder used as an operand keeps its high byte (compared, divided again); a product
// with 0 keeps the operation's width, so its complement is all ones in that width; a byte plus a
// 16-bit 0 (or times a 16-bit 1) is a 16-bit value; a folded negative constant takes the signed
// size its value needs (63373 ^ -121 is the 32-bit -63478).
// expect r6 0
// expect t:2 0xFF9C
// expect c1:4 0xFFFFFFF7
// expect c2:2 0xFFF7
// expect g8:2 0xFF02
// expect g9:2 0xFF02
// expect k32:4 0xFFFF0908
// levels 0 9 10
#device PIC18F452
#fuses HS,NOWDT,NOLVP

signed int16 m, d, n, e, t;
unsigned int16 a, w;
signed int32 v;
signed int32 c1;
long c2;
int r6, x;
signed long g8, g9;
signed int32 k32;

void main() {
   m = -1;
   d = 7;
   a = 2;
   r6 = ((m % d) > a);
   n = -300;
   e = 1000;
   t = (n % e) / 3;
   v = 5;
   w = 7;
   c1 = (~(v * 0)) ^ 8;
   c2 = (~(w * 0)) ^ 8;
   x = 254;
   g8 = -(x + (long)0);
   g9 = -(x * (long)1);
   k32 = x + (63373 ^ (signed int)(-121));
   while (1) ;
}
