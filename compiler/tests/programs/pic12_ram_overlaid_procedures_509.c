// Two procedures that are never active at the same time share their locals and scratch bytes on the
// 12F509, so that with 15 bytes of globals the program still fits the 25 bytes 5-bit pointers reach;
// the division routine that the second calls sits above the bytes it has in use at the call.
// expect a 1
// expect a+4 9
// expect b 4
// expect b+1 7
// expect b+2 10
// expect b+3 13
// expect b+4 16
// expect b+5 9
// expect c 25
// expect d 30
// expect e 55
// expect h 0xAA
// levels 0 9 16
#device PIC12F509
unsigned int8 a[5];
unsigned int8 b[6];
unsigned int8 c, d, e, h;

unsigned int8 fill(unsigned int8 n)
{
   unsigned int8 i, s;
   s = 0;
   for (i = 0; i < n; i++) {
      a[i] = i * 2 + 1;
      s += a[i];
   }
   return s;
}

unsigned int8 mix(unsigned int8 k)
{
   unsigned int8 j, t;
   t = k;
   for (j = 0; j < 6; j++) {
      b[j] = a[j % 5] + j + k;
      t ^= b[j];
   }
   return t;
}

void main()
{
   c = fill(5);
   d = mix(3);
   e = c + d;
   h = 0xAA;
   while (1);
}
