// A bit field not at bit 0 read through a pointer as a condition (if, &&, ||, !, ?:) is tested
// where it lies in its byte: the test masked the byte's low bits instead.
// expect r1 1
// expect r2 1
// expect r3 0
// expect r4 3
// expect r5 11
// expect r6 0
// parts PIC18F452 PIC16F877A
#device PIC18F452
#fuses HS,NOWDT,NOLVP

typedef unsigned int8 u8;
typedef signed int16 s16;

struct fields { u8 f0:5; u8 f1:2; u8 f2:1; u8 f3:3; u8 f4:5; };
struct fields s[2] = {{0, 2, 0, 0, 9}, {31, 0, 1, 4, 0}};
struct fields *p = &s[0];
struct fields *q = &s[1];
u8 r1, r2, r3, r4, r5, r6;
s16 ten = 10;

void main() {
   if (p->f1) r1 = 1;          // 2 at bits 5 and 6
   r2 = (u8)(p->f1 && 5);
   r3 = (u8)(!p->f4);          // 9 at bits 3 to 7 of the second byte
   r4 = q->f3 ? 3 : 4;         // 4 at bits 0 to 2 of the second byte
   r5 = (u8)(ten | (p->f1 && 5));
   if (q->f1 || p->f2) r6 = 1; // both 0
   while (1) ;
}
