// All the RAM that 5-bit pointers reach on the 12F509 (0x07..0x1F): 18 bytes of globals, the loop
// counter and the scratch bytes the loops need; an array filled by a loop, then read back by index.
// expect a 1
// expect a+1 3
// expect a+2 5
// expect a+3 7
// expect a+4 9
// expect b 1
// expect b+1 4
// expect b+2 7
// expect b+3 10
// expect b+4 5
// expect b+5 8
// expect b+6 11
// expect b+7 14
// expect c 9
// expect d 14
// expect e 23
// expect f 0x42
// expect g 0x41
// levels 0 9 16
#device PIC12F509
unsigned int8 a[5];
unsigned int8 b[8];
unsigned int8 c, d, e, f, g;

void main()
{
   unsigned int8 i;
   for (i = 0; i < 5; i++) a[i] = i * 2 + 1;
   for (i = 0; i < 8; i++) b[i] = a[i & 3] + i;
   c = a[4];
   d = b[7];
   e = c + d;
   f = e ^ 0x55;
   g = f - 1;
   while (1);
}
