// An element of an array of structures larger than 256 bytes at a 32-bit index that a routine
// computed (a product): the address is the 4-byte offset plus the array's address, each byte of the
// sum read before a result byte is parked in scratch.
// expect v+356:2 0x1234
// expect v+310:2 0xBEEF
// expect v+284:2 0x5678
// expect got 0xBEEF
// expect got2 0x5678
// levels 0 9 10 16
#device PIC18F452
#fuses HS,NOWDT,NOLVP

typedef unsigned int32 u32;
typedef unsigned int16 u16;
typedef unsigned int8 u8;

struct st { u8 a[20]; u16 m; u16 k; };
struct st v[16];
u32 n, ten;
u16 got, got2;

void main() {
   ten = 10;
   n = 3;
   v[(n * ten) & 15].m = 0x1234;
   n = 6;
   v[(n * ten) & 15].k = 0xBEEF;
   v[11].m = 0x5678;
   got = v[(n * ten) & 15].k;
   n = 1;
   got2 = v[(n * ten + 1) & 15].m;
   while (1) ;
}
