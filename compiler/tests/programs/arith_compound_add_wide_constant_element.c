// A compound assignment of a constant whose low byte is 0 (0x8000, 0x100) to a 16-bit element at a
// run-time index adds the constant's high byte to the element's high byte and leaves the element
// before it alone; in two dimensions as well, and with -= and the other operators.
// expect a+0:2 0x1111
// expect a+2:2 0x80C8
// expect a+4:2 0x0123
// expect a+6:2 0x3344
// expect d+0:2 0x8005
// expect d+2:2 0x0006
// expect d+4:2 0x8007
// expect d+6:2 0x0008
// expect e+0:2 0x5555
// expect e+2:2 0xC0FF
// expect e+4:2 0x7777
// expect l+0:4 0x00010203
// expect l+4:4 0x01050607
// levels 0 9 10 16
#device PIC18F452
#fuses HS,NOWDT,NOLVP

typedef unsigned int16 u16;
typedef unsigned int32 u32;
typedef unsigned int8 u8;

u16 a[4];
u16 d[2][2];
u16 e[3];
u32 l[2];
u8 i, k;

void main() {
   a[0] = 0x1111;
   a[1] = 200;
   a[2] = 0x0223;
   a[3] = 0x3344;
   i = 1;
   a[i] += 0x8000;
   i = 2;
   a[i] -= 0x100;
   d[0][0] = 5;
   d[0][1] = 6;
   d[1][0] = 7;
   d[1][1] = 8;
   for (k = 0; k < 2; k++)
      d[k][0] += 0x8000;
   e[0] = 0x5555;
   e[1] = 0xF0FF;
   e[2] = 0x7777;
   i = 1;
   e[i] |= 0x3000;
   e[i] ^= 0x3000;
   l[0] = 0x00010203;
   l[1] = 0x00050607;
   i = 1;
   l[i] += 0x1000000;
   while (1) ;
}
