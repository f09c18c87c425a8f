// Structure assignment copies the whole structure: 1, 6 and 300 bytes, between globals, into an
// array element and through a pointer.
// expect a1 0x42
// expect b6:6 0x060504030201
// expect b6+6 0x5A
// expect c6:6 0x060504030201
// expect big2+0 0x07
// expect big2+255 0x07
// expect big2+256 0x08
// expect big2+299 0x08
// expect after 0x5A
// expect arr+6:6 0x060504030201
// expect arr+12 0x5A
// levels 0 9 10
#device PIC18F452

struct one { char c; };
struct six { char b[6]; };
struct large { char b[300]; };

struct one a0, a1;
struct six s6, b6;
char guard6;
struct six c6;
struct large big1, big2;
char after;
struct six arr[2];
char guard_arr;
struct six *ps;
long k;

void main()
{
   a0.c = 0x42;
   a1 = a0;
   s6.b[0] = 1; s6.b[1] = 2; s6.b[2] = 3; s6.b[3] = 4; s6.b[4] = 5; s6.b[5] = 6;
   guard6 = 0x5A;
   b6 = s6;
   ps = &s6;
   c6 = *ps;
   for (k = 0; k < 300; k++) big1.b[k] = k < 256 ? 7 : 8;
   after = 0x5A;
   big2 = big1;
   guard_arr = 0x5A;
   arr[1] = s6;
   while (1) ;
}
