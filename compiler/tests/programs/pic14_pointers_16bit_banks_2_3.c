// Two-byte pointers on a 16F877A (#device *=16) carry the bank of addresses in banks 2 and 3 in
// their high byte (STATUS.IRP when FSR is loaded): such pointers are kept, passed to functions that
// step them, compared, made from a constant address plus an index and from an element's address,
// and two-byte elements are reached through them. The bytes at the same FSR values with IRP clear
// keep theirs.
// expect a+0:4 0x04330201
// expect a+4:4 0x08070645
// expect w+2:2 0x1234
// expect w+4:2 0x5678
// expect w+6:2 0x9ABC
// expect wv:2 0x5678
// expect same 1
// expect less 1
// expect sum 0x94
// expect x 6
// expect y 4
// expect g+0:4 0xC3C3C3C3
// expect g+12:4 0xC3C3C3C3
// expect g30+0:4 0xC3C3C3C3
// expect g30+4:4 0xC3C3C3C3
// levels 0 5 9 10
#device PIC16F877A *=16
#fuses HS,NOWDT,NOLVP

int8 a[16], g[16], g30[8], i, x, y, same, less, sum;
int16 w[4], wv;
#locate a = 0x1A0
#locate g = 0xA0
#locate w = 0x130
#locate g30 = 0x30
int8 *p, *q;
int16 *pw;
void fill(int8 *t, int8 n, int8 v) {
   while (n--)
      *t++ = v++;
}

int8 total(int8 *t, int8 n) {
   int8 s = 0;
   while (n--)
      s += *t++;
   return s;
}

void main() {
   for (i = 0; i < 16; i++) g[i] = 0xC3;
   for (i = 0; i < 8; i++) g30[i] = 0xC3;
   fill(a, 8, 1);
   p = (int8*)0x1A0 + 2; *p = 0x33;
   i = 4; p = &a[i]; *p += 0x40;
   q = a + 4;
   same = (p == q);
   less = (a + 1 < p);
   sum = total(&a[0], 8);
   pw = &w[1]; *pw = 0x1234; pw++; *pw = 0x5678;
   i = 3; pw = (int16*)0x130 + i; *pw = 0x9ABC;
   wv = w[2];
   x = ((int8*)0x1A0)[5];
   y = a[i];
   while (1) ;
}
