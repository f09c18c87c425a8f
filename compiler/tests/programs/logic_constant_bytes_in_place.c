// Bitwise operations with constants byte by byte: bytes the constant leaves alone, clears, sets or
// complements; a byte shifted into the upper bytes XORed or ORed in; an operation computed into the
// variable it is assigned to with the constant applied in place; an array element read through the
// pointer register with such a constant.
// expect w1:2 0x1200
// expect w2:2 0x12FF
// expect w3:2 0xED34
// expect w4:2 0x0034
// expect w5:2 0xFF34
// expect w6:2 0x12CB
// expect w7:2 0xEDCB
// expect v1:2 0x0034
// expect v2:2 0xFF34
// expect v3:2 0x12CB
// expect d1:4 0xED345687
// expect d2:4 0x00345600
// expect d3:4 0xFF34FF78
// expect x1:2 0xB734
// expect x2:2 0x3E34
// expect y1:4 0xB7345678
// expect y2:4 0x3EB55678
// expect y3:4 0x12085678
// expect c1:2 0x3449
// expect c2:2 0x848D
// expect c3:2 0x0330
// expect c4:4 0x20A9B147
// expect c5:2 0x12CE
// expect e1:4 0xFF66FF88
// expect e2:4 0x00660088
// expect e3:4 0xAA997788
// levels 0 1 9 16
// parts PIC18F452 PIC16F877A
#device PIC18F452

unsigned int16 w, w1, w2, w3, w4, w5, w6, w7, v1, v2, v3, x1, x2, c1, c2, c3, c5;
unsigned int32 d, d1, d2, d3, y1, y2, y3, c4, e1, e2, e3;
unsigned int8 b1, b2, j;
unsigned int32 arr[2] = {0x11223344, 0x55667788};

void main()
{
   w = 0x1234;
   d = 0x12345678;
   b1 = 0xA5;
   b2 = 0x3C;
   w1 = w;
   w1 &= 0xFF00;
   w2 = w;
   w2 |= 0x00FF;
   w3 = w;
   w3 ^= 0xFF00;
   w4 = w;
   w4 &= 0x00FF;
   w5 = w;
   w5 |= 0xFF00;
   w6 = w;
   w6 ^= 0x00FF;
   w7 = w;
   w7 ^= 0xFFFF;
   v1 = w & 0x00FF;
   v2 = w | 0xFF00;
   v3 = w ^ 0x00FF;
   d1 = d;
   d1 ^= 0xFF0000FF;
   d2 = d;
   d2 &= 0x00FFFF00;
   d3 = d;
   d3 |= 0xFF00FF00;
   x1 = w;
   x1 ^= (unsigned int16)b1 << 8;
   x2 = w;
   x2 |= (unsigned int16)b2 << 8;
   y1 = d;
   y1 ^= (unsigned int32)b1 << 24;
   y2 = d;
   y2 |= (unsigned int32)((unsigned int16)b2 << 8 | b1) << 16;
   y3 = d;
   y3 ^= (unsigned int32)b2 << 16;
   c1 = w;
   c1 = (c1 << 1) ^ 0x1021;
   c2 = w;
   c2 = (c2 >> 2) | 0x8001;
   c3 = (w + 0x0101) & 0x0FF0;
   c4 = d;
   c4 = (c4 << 1) ^ 0x04C11DB7;
   c5 = (w - 3) ^ 0x00FF;
   j = 1;
   e1 = arr[j] | 0xFF00FF00;
   e2 = arr[j] & 0x00FF00FF;
   e3 = arr[j] ^ 0xFFFF0000;
   while (1) ;
}
