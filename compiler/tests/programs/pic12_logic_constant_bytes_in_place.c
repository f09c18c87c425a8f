// Bitwise operations with constants byte by byte: bytes the constant leaves alone, clears, sets or
// complements; a byte shifted into the upper bytes XORed or ORed in; an operation computed into the
// variable it is assigned to with the constant applied in place.
// expect w1:2 0x1200
// expect w3:2 0xED34
// expect w7:2 0xEDCB
// expect v3:2 0x12CB
// expect x1:2 0xB734
// expect c1:2 0x3449
// expect c5:2 0x12CE
// levels 0 1 9 16
#device PIC12F509

unsigned int16 w, c1, c5, v3, w1, w3, w7, x1;
unsigned int8 b1, b2;

void main()
{
   w = 0x1234;
   b1 = 0xA5;
   b2 = 0x3C;
   w1 = w;
   w1 &= 0xFF00;
   w3 = w;
   w3 ^= 0xFF00;
   w7 = w;
   w7 ^= 0xFFFF;
   v3 = w ^ 0x00FF;
   x1 = w;
   x1 ^= (unsigned int16)b1 << 8;
   c1 = w;
   c1 = (c1 << 1) ^ 0x1021;
   c5 = (w - 3) ^ 0x00FF;
   while (1) ;
}
