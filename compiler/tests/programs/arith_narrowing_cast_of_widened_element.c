// A narrowing cast of a widened element read at a run-time index or through a pointer holds in a
// compare and in a sum: (signed int8)((signed int16)a[k]) of 255 is -1.
// expect r+0 0
// expect r+1 0
// expect r+2 0
// expect r+3 0
// expect r+4 0
// expect r+5 1
// expect r+6 1
// expect q+0 0
// expect q+1 1
// expect q+2:2 5
// expect q+4 0
// expect q+5 1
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
typedef unsigned int16 u16;
u8 a[2] = {255, 0};
u8 k;
s8 g;
u8 *p;
u8 r[7];
u8 q[6];
s8 sa[2] = {-1, 3};
u16 wa[2] = {0xFFFF, 2};
s16 sw;
typedef unsigned int32 u32;
typedef signed int32 s32;
void main() {
   k = 0;
   g = 6;
   p = &a[0];
   r[0] = (s8)((s16)a[k]) > g;
   r[1] = (s8)((u16)a[k]) > g;
   r[2] = (s8)((s16)*p) > g;
   r[3] = (s8)((s16)a[k]) >= (s8)0;
   r[4] = (s8)a[k] > g;
   r[5] = (s8)((s16)a[k]) < g;
   r[6] = (s8)((s16)a[k + 1]) == 0;
   sw = 6;
   q[0] = (s8)((s32)a[k]) > g;
   q[1] = (u8)((s16)sa[k]) > g;
   *(s16 *)&q[2] = (s8)((s16)a[k]) + g;
   q[4] = (s16)((u32)wa[k]) > sw;
   q[5] = (s16)((u32)wa[k + 1]) < sw;
   while (1) ;
}
