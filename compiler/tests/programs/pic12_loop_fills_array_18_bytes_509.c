// An array filled in a loop through the pointer register on the 12F509, beside 13 more bytes of
// variables: 18 bytes of the 25 that 5-bit pointers reach, so the compiler's scratch bytes must
// leave them room. The loops' compares (with a constant on either side and with a variable), the
// index, the stored values and the bytes around the arrays.
// expect a+0:4 0x07050301
// expect a+4 9
// expect i 5
// expect low 0xDA
// expect b+0:4 0x03020100
// expect b+8:2 0x0908
// expect high 0xA5
// levels 0 5 9 10 15 16
#device PIC12F509
unsigned int8 low;
unsigned int8 a[5];
unsigned int8 i;
unsigned int8 b[10];
unsigned int8 high;

void main()
{
   low = 0x5A;
   high = 0xA5;
   for (i = 0; i < 5; i++) a[i] = i * 2 + 1;
   for (i = 0; 10 > i; i++) b[i] = i;
   i = 0;
   while (i <= 4) i++;
   while (low < high) low += 0x40;
   while (1) ;
}
