// A variable combined (XOR, OR) with a shift of itself or of another value by a constant: the
// bytes the shift leaves zero are left alone, and a one-bit or whole-byte shift goes byte by byte
// from the source into the variable, each byte changed once nothing later reads it.
// expect a:4 0x9E3736A2
// expect b:4 0x9E786205
// expect c:4 0x6D4579B9
// expect d:4 0x710059B9
// expect e:4 0x6FF37304
// expect f:4 0x9E37E78E
// expect g:4 0xD12CC565
// expect h:4 0x9E3779FF
// expect i:4 0x9E3E9ACE
// expect j:4 0x9E3779B0
// expect k:4 0x0E3779B9
// expect m:4 0x9E37705A
// expect p:4 0x9E3736A2
// expect w1:2 0xB599
// expect w2:2 0x9634
// expect w3:2 0xEF22
// expect w4:2 0xDE45
// expect w5:2 0xB576
// parts PIC18F452 PIC16F877A
#device PIC18F452
#fuses HS,NOWDT,NOLVP

unsigned int32 a, b, c, d, e, f, g, h, i, j, k, m, p, s, t;
unsigned int32 *q;
unsigned int16 w1, w2, w3, w4, w5, v;

void main() {
   s = 0x9E3779B9;
   a = s; a ^= a >> 17;
   b = s; b ^= b >> 9;
   c = s; c ^= c << 17;
   d = s; d ^= d << 13;
   e = 0x01020304; e |= s << 9;
   f = s; f ^= f >> 16;
   g = s; g ^= g >> 1;
   h = s; h |= h >> 25;
   i = s; i ^= i >> 12;
   j = s; j ^= j >> 28;
   k = s; k ^= k << 28;
   m = s; m ^= m >> 20;
   t = s; q = &t; p = s; p ^= *q >> 17;
   v = 0xB5C3;
   w1 = v; w1 ^= w1 >> 9;
   w2 = 0x1234; w2 |= v << 9;
   w3 = v; w3 ^= w3 >> 1;
   w4 = v; w4 ^= w4 << 1;
   w5 = v; w5 ^= w5 >> 8;
   while (1) ;
}
