// Stepping through a pointer: (*p)++ and (*p)-- step the value pointed at, *p++ and *p-- the pointer
// (a postfix step binds tighter than *), as in C.
// expect a:2 0x0100
// expect b:2 0x7FFE
// expect c 0x11
// expect d 0x22
// expect e 0x33
// levels 0 9 10
#device PIC18F452
#fuses HS,NOWDT,NOLVP

long a, b;
long *p, *q;
int t[3] = {0x10, 0x20, 0x30};
int *r;
int c, d, e;

void main() {
   a = 0xFF;
   b = 0x7FFF;
   p = &a;
   q = &b;
   (*p)++;
   (*q)--;
   r = &t[0];
   (*r)++;
   c = *r++;
   *r++ += 2;
   *r += 3;
   d = t[1];
   e = t[2];
   while (1) ;
}
