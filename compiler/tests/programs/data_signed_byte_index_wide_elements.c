// An index held in a signed byte is widened to the address width before it is scaled: an element
// offset of 128 bytes or more (a 32-bit element at index 33, a 43-byte structure at index 3 of an array of 215 bytes) reads
// and writes its own element, not one 256 bytes below it; an unsigned byte index past offset 255
// too, and a negative signed index stays negative.
// expect got 0x12345678
// expect w+132:4 0xA1B2C3D4
// expect w+148:4 0x01020304
// expect got2 0x55
// expect sv+169:2 0x1234
// expect sv+214 0x77
// expect got3 0x66
// expect uw+280:4 0x0BADBEEF
// expect got4 0x0BADBEEF
// expect got5 0x99
// expect w+0:4 0
// expect w+4:4 0
// expect w+20:4 0
// levels 0 9 10 16
#device PIC18F452
#fuses HS,NOWDT,NOLVP

typedef unsigned int32 u32;
typedef unsigned int16 u16;
typedef signed int8 s8;
typedef unsigned int8 u8;

struct big { u8 a[40]; u16 m; u8 k; };
u32 w[40];
struct big sv[5];
u32 uw[72];
u32 got, got4;
u8 got2, got3, got5;
s8 n, j, neg;
u8 un;
u8 base[4];
u8 after[40];

void main() {
   n = 33;
   w[n] = 0xA1B2C3D4;
   w[37] = 0x12345678;
   n = 37;
   got = w[n];
   n = 33;
   w[n + 4] = 0x01020304;
   j = 3;
   sv[j].m = 0x1234;
   sv[j].a[0] = 0x55;
   got2 = sv[3].a[0];
   j = 4;
   sv[j].k = 0x77;
   sv[4].a[1] = 0x66;
   got3 = sv[j].a[1];
   un = 70;
   uw[un] = 0x0BADBEEF;
   got4 = uw[70];
   after[2] = 0x99;
   neg = -2;
   got5 = after[neg + 4];
   while (1) ;
}
