// A compound assignment to a bit field through a pointer or at a run-time index whose right side is
// worked out into W (a condition, a sum, a field): the field is read as a byte before the right
// side, and an operation in place on the pointed byte keeps to a constant or a variable, so W
// holding the right side is not lost to the field's read (a field at bit 5 through a pointer with
// ^= of a sum of 16 bits on the 12-bit core too; a product of 32 bits, which lies in the scratch
// bytes).
// expect r+0 3
// expect r+1 0
// expect r+2 1
// expect r+3 15
// expect r+4 1
// expect r+5 1
// expect r+6 3
// expect r+7 6
// expect r+8 3
// expect r+9 17
// expect r+10 5
// levels 0 9 16
// parts PIC18F452 PIC16F877A PIC16F505
#device PIC18F452
#ifdef __QOA__
#device *=8
#endif
#fuses NOWDT
typedef unsigned int8 u8;
typedef signed int16 s16;
typedef unsigned int16 u16;
typedef unsigned int32 u32;
struct FB { u8 f0:1; u8 f1:3; u8 f2:4; };
struct FB s[2];
struct FB t;
struct FB *p;
struct FH { u8 f0:5; u8 f1:2; } h = {17, 1};
struct FH *ph;
u16 w;
u8 a, b, k;
u8 r[11];
u32 g;
void first() {
   a = 3;
   b = 7;
   k = 1;
   t.f1 = 2;
   t.f2 = 9;
   s[1].f1 = 5;
   s[1].f2 = 11;
   p = &t;
   p->f1 |= (a < b);
   r[0] = t.f1;
   p->f2 &= (a > b);
   r[1] = t.f2;
   s[k].f1 &= (b > a);
   r[2] = s[1].f1;
   s[k].f2 += (a + 1);
   r[3] = s[1].f2;
}

void second() {
   t.f2 = 5;
   p->f2 ^= (a + 1);
   r[4] = t.f2;
   p->f0 |= (a != b);
   r[5] = t.f0;
   s[1].f1 = 4;
   s[k].f1 -= t.f0;
   r[6] = s[1].f1;
   p->f1 += s[k].f1;
   r[7] = t.f1;
}

void third() {
   w = 65535;
   ph = &h;
   ph->f1 ^= (ph->f1 ^ ((s16)(-32768) + w));
   r[8] = h.f1;
   r[9] = h.f0;
}

void fourth() {
   g = 2;
   t.f2 = 15;
   p->f2 -= (u8)(g * 5);
   r[10] = t.f2;
}

void main() {
   first();
   second();
   third();
   fourth();
   while (1) ;
}
