// A signed byte of a constant table read at a run-time index keeps its sign in compares, in
// arithmetic and when it is widened: one- and two-dimensional tables and a signed member of a
// table of structures.
// expect r+0 1
// expect r+1 1
// expect r+2 1
// expect r+3:4 0xFFFFFF80
// expect r+7:4 0xFFFFFF80
// expect r+11 0x80
// expect r+12 0
// expect q+0:2 0xFF8B
// expect q+2 1
// expect q+3 0xF6
// expect q+4 1
// expect q+5 1
// expect q+6 0xFE
// levels 0 9 16
// parts PIC18F452 PIC16F877A PIC16F505
#device PIC18F452
#ifdef __QOA__
#device *=8
#endif
#fuses NOWDT
typedef unsigned int8 u8;
typedef signed int8 s8;
typedef signed int16 s16;
typedef signed int32 s32;
struct P { u8 a; s8 b; };
const s8 c[4] = {-128, -128, 4, -117};
const s8 c2[2][3] = {{1, -2, 3}, {-10, 5, -6}};
const struct P cp[2] = {{1, -3}, {2, -4}};
u8 k;
s8 m;
u8 r[13];
u8 q[7];
void main() {
   k = 0;
   m = -128;
   r[0] = c[k] < 0;
   r[1] = c[k] == (s8)-128;
   r[2] = c[k] == m;
   *(s32 *)&r[3] = (s32)(c[k] * (s8)1);
   *(s32 *)&r[7] = (s32)(c[k] + (s8)0);
   r[11] = c[k] / (s8)1;
   r[12] = c[k] > 0;
   *(s16 *)&q[0] = c[k + 3];
   k = 1;
   q[2] = c2[k][0] < c2[0][k];
   q[3] = c2[k][k - 1];
   q[4] = cp[k].b < -3;
   q[5] = (s16)c[k + 2] < -100;
   q[6] = c2[k][2] / 3;
   while (1) ;
}
