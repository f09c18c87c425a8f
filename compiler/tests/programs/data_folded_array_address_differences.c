// An array of structures or unions named with a constant step, (sv + 2), is an address of its
// elements: subtracted from a pointer (w - (sv + 2)), or a pointer from it, it counts elements, and
// (sv + 2)->y reads the element two on. Rows of a two-dimensional array of structures and a member
// array of structures do the same.
// expect r+0 0xFE
// expect r+1 1
// expect r+2 0
// expect r+3 0xFF
// expect r+4 1
// expect r+5 3
// expect r+6 1
// expect r+7 0x34
// expect r+8 0x34
// expect r+9 1
// expect r+10 0xFF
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
struct S { u8 x; s16 y; };
union U { s16 w; u8 b[2]; };
struct T { u8 a; u8 b; };
struct N { u8 x; struct T in[2]; };
struct S sv[3];
union U vu[3];
struct T t2[2][2];
struct N ns;
u8 r[12];
u8 k;
void main() {
   struct S *w;
   union U *wu;
   struct T *wt;
   k = 1;
   w = &sv[0];
   r[0] = w - (sv + 2);
   w = &sv[2];
   r[1] = w - (sv + 1);
   r[2] = (sv + 2) - w;
   wu = &vu[1];
   r[3] = wu - (vu + 2);
   r[4] = (vu + 2) - wu;
   wt = &t2[1][1];
   r[5] = wt - (t2[0] + 0);
   r[6] = wt - (t2[1] + 0);
   sv[2].y = 0x1234;
   r[7] = (sv + 2)->y;
   r[8] = (*(sv + 2)).y;
   wt = &ns.in[1];
   r[9] = wt - (ns.in + 0);
   r[10] = (sv + k) - (sv + 2);
   r[11] = (sv + 2) - (sv + k);
   while (1) ;
}
