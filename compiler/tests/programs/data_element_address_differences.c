// The address of an array's element, and a row of a two-dimensional array, step by the element:
// differences of such addresses with each other and with a pointer count elements (w - &b[1],
// &b[3] - &b[2], w - a[0], a[1] - a[0], at constant and run-time indexes, the row taken at a
// run-time index too), (w + 1) - w is 1, and *(a[1] + 1), *(&b[1] + k) read the element so many
// elements on.
// expect r+0 2
// expect r+1 1
// expect r+2 1
// expect r+3 2
// expect r+4 3
// expect r+5 2
// expect r+6 1
// expect r+7 3
// expect r+8 3
// expect r+9 1
// expect r+10 1
// expect r+11 1
// levels 0 9 16
// parts PIC18F452 PIC16F877A PIC16F505
#device PIC18F452
#ifdef __QOA__
#device *=8
#endif
#fuses NOWDT
typedef signed int16 s16;
typedef unsigned int8 u8;
s16 b[4];
s16 a[3][2];
s16 *w;
u8 r[12];
u8 k;
void main() {
   k = 2;
   a[1][1] = 0x0707;
   b[3] = 0x0505;
   a[2][0] = 0x0606;
   w = &b[3];
   r[0] = w - &b[1];
   r[1] = &b[3] - &b[2];
   w = &a[0][1];
   r[2] = w - a[0];
   r[3] = a[1] - a[0];
   r[9] = *(a[1] + 1) == 0x0707;
   w = &b[3];
   r[4] = w - &b[k - 2];
   r[5] = &b[k + 1] - &b[k - 1];
   r[6] = (w + 1) - w;
   r[7] = a[k - 1] - a[0] + 1;
   r[8] = &a[k - 1][0] - a[0] + 1;
   r[10] = *(&b[1] + k) == 0x0505;
   r[11] = *(a[k - 1] + k) == 0x0606;
   while (1) ;
}
