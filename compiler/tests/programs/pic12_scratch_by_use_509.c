// The 12F509 with an array filled in a loop, 18 bytes of variables with it and a 16-bit value: the
// scratch bytes the code never names are not reserved, so variables take them (with the whole
// scratch area kept the program had no room in the 25 bytes 5-bit pointers reach). The loop's
// compare and index, the wide sum through its carry, a wide compare, and the bytes around the
// arrays.
// expect a+0:4 0x07050301
// expect a+4 9
// expect i 5
// expect low 0xDA
// expect b+0:4 0x03020100
// expect b+8:2 0x0908
// expect high 0xA5
// expect w:2 0x1335
// levels 0 9 16
#device PIC12F509
unsigned int8 low;
unsigned int8 a[5];
unsigned int8 i;
unsigned int8 b[10];
unsigned int8 high;
unsigned int16 w;

void main()
{
   low = 0x5A;
   high = 0xA5;
   for (i = 0; i < 5; i++) a[i] = i * 2 + 1;
   w = 0x12F0;
   for (i = 0; 10 > i; i++) {
      b[i] = i;
      w += a[i >> 1];
   }
   if (w > 0x1320) w += 0x13;
   i = 0;
   while (i <= 4) i++;
   while (low < high) low += 0x40;
   while (1) ;
}
