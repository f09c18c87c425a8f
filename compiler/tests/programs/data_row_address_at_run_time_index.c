// The row of a 2-D array at a run-time index is its address: stored into a pointer, passed to a
// pointer parameter, it has the pointer's size (it was taken as a value of the row's size, so the
// pointer got the bytes of a 4-byte value in W).
// expect mx+16:4 51
// expect mx+24:4 75
// expect r2:2 -5
// expect r3:2 4
// expect r4:2 9
// parts PIC18F452 PIC16F877A
#device PIC18F452
#fuses HS,NOWDT,NOLVP

typedef unsigned int8 u8;
typedef signed int16 s16;
typedef signed int32 s32;

s32 mx[2][4] = {{10, 20, 30, 40}, {50, 60, 70, 80}};
s16 my[3][2] = {{1, 2}, {3, 4}, {-5, 6}};
u8 k = 1, j = 2;
s32 *w;
s16 *v;
s16 r2, r3, r4;

s16 second(s16 *p) {
   return p[1];
}

void main() {
   s16 local[2][2] = {{7, 8}, {9, 10}};
   w = mx[k];
   (*w)++;
   w[2] += 5;
   v = my[j];
   r2 = *v;
   r3 = second(my[k]);
   v = local[k];
   r4 = *v;
   while (1) ;
}
