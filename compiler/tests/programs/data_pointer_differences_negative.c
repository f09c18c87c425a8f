// A pointer difference whose second address lies above the first is a negative count of elements,
// kept negative when it is stored into a wider signed variable: two-byte elements (divided by a
// shift), three-byte structures (divided as signed values) and bytes, where one-byte addresses
// count them too.
// expect d1:2 0xFFFE
// expect d2 0xFE
// expect d3:2 0xFFFF
// expect d4 0xFE
// expect d5:2 0xFFFD
// expect d6:2 3
// levels 0 9 16
// parts PIC18F452 PIC16F877A PIC16F505
#device PIC18F452
#ifdef __QOA__
#device *=8
#endif
#fuses NOWDT
typedef signed int16 s16;
typedef signed int8 s8;
typedef unsigned int8 u8;
struct S { u8 x; s16 y; };
s16 b[4];
struct S sv[3];
s16 *w, *v;
s16 d1, d3;
s8 d2, d4;
u8 c[5];
u8 *pc;
s16 d5, d6;
void main() {
   w = &b[1];
   v = &b[3];
   d1 = w - v;
   d2 = w - v;
   d3 = &sv[1] - &sv[2];
   d4 = &sv[0] - &sv[2];
   pc = &c[1];
   d5 = pc - &c[4];
   d6 = &c[4] - pc;
   while (1) ;
}
