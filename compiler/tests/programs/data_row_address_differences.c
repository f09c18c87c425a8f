// Differences of element addresses, rows of a two-dimensional array and a pointer, each counting
// elements of two bytes: w - &b[1], &b[4] - w, w - a[0], a[2] - a[0], and *(a[1] + 2) reads the
// element two on.
// expect d1 2
// expect d2 1
// expect d3 3
// expect d4 10
// expect d5:2 0x0707
// levels 0 9 16
// parts PIC18F452 PIC16F877A
#device PIC18F452
#fuses NOWDT
typedef signed int16 s16;
typedef unsigned int8 u8;
s16 b[5];
s16 a[3][5];
s16 *w;
u8 d1, d2, d3, d4;
s16 d5;
void main() {
   a[1][2] = 0x0707;
   w = &b[3];
   d1 = w - &b[1];
   d2 = &b[4] - w;
   w = &a[0][3];
   d3 = w - a[0];
   d4 = a[2] - a[0];
   d5 = *(a[1] + 2);
   while (1) ;
}
