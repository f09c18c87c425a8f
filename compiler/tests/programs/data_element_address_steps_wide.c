// Element addresses of 32-bit arrays, arrays of structures and member arrays step by their element:
// q - &e[0], *(&e[0] + k), (ps + 1) - &sv[0], &sv[1].y - &sv[0].y (the member's size, 2),
// &sv[k + 1] - &sv[k - 1] (three-byte elements), (&sv[0] + 2)->y, &b[3] - b, &st.m[2] - &st.m[0];
// an element's value stepped by ++ or -- is a number, no address (b[1]++ + 1).
// expect r+0 1
// expect r+1 1
// expect r+2 2
// expect r+3 1
// expect r+4 2
// expect r+5 1
// expect r+6 2
// expect r+7 2
// expect r+8 1
// expect r+9 1
// expect r+10 8
// expect r+11 4
// levels 0 9 16
// parts PIC18F452 PIC16F877A PIC16F505
#device PIC18F452
#ifdef __QOA__
#device *=8
#endif
#fuses NOWDT
typedef signed int16 s16;
typedef signed int32 s32;
typedef unsigned int8 u8;
struct S { u8 x; s16 y; };
s32 e[2];
struct S sv[3];
s16 b[4];
s32 *q;
struct S *ps;
u8 r[12];
struct M { u8 x; s16 m[3]; } st;
u8 k;
void main() {
   k = 1;
   e[1] = 0x11223344;
   sv[2].y = 0x0102;
   q = &e[1];
   r[0] = q - &e[0];
   r[1] = *(&e[0] + k) == 0x11223344;
   ps = &sv[1];
   r[2] = (ps + 1) - &sv[0];
   r[3] = &sv[1].y - &sv[0].y;
   r[4] = &sv[k + 1] - &sv[k - 1];
   r[5] = (&sv[0] + 2)->y == 0x0102;
   r[6] = &b[3] - b - k;
   st.m[2] = 0x0304;
   r[7] = &st.m[2] - &st.m[0];
   r[8] = &st.m[k + 1] - &st.m[k];
   r[9] = *(&st.m[0] + 2 * k) == 0x0304;
   b[1] = 7;
   r[10] = b[1]++ + 1;
   r[11] = b[1]-- - 4;
   while (1) ;
}
