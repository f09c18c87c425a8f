// On a 12F509 with 8-bit pointers: pointers passed to and returned from functions, a store through
// a pointer chosen by a condition, a pointer walked in a loop, and a pointer read again after calls
// that load their own: FSR's RAM copy keeps every pointer that is read later.
// expect a 1
// expect a+1 4
// expect a+2 14
// expect a+3 12
// expect b 20
// expect b+1 22
// expect b+2 21
// expect b+3 17
// expect b+4 1
// expect r1 31
// expect r2 96
// expect r3 16
// levels 0 5 9 10
#device PIC12F509 *=8
#fuses INTRC,NOWDT,NOMCLR

unsigned int8 a[4];
unsigned int8 b[5];
unsigned int8 *q;
unsigned int8 r1, r2, r3, k;

unsigned int8 *pick(unsigned int8 which) {
   if (which) return &b[1];
   return &a[2];
}

void bump(unsigned int8 *p, unsigned int8 by) {
   *p += by;
   p[1] = *p ^ by;
}

unsigned int8 total(unsigned int8 *p, unsigned int8 n) {
   unsigned int8 s = 0;
   while (n--) {
      s += *p;
      p++;
   }
   return s;
}

void main() {
   for (k = 0; k < 4; k++) a[k] = k * 3 + 1;
   for (k = 0; k < 5; k++) b[k] = 20 - k;
   q = pick(0);
   *q += 5;
   bump(q, 2);
   q = pick(1);
   bump(q, 3);
   r1 = total(a, 4);
   r2 = total(b, 5);
   q = &b[4];
   if (r1 > 30) *q = 1; else *q = 2;
   r3 = *q + a[0] + *pick(0);
   while (1) ;
}
