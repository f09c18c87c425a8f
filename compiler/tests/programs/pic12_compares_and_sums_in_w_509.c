// Byte compares with a constant on either side, at the edges (0, 254, 255), and sums whose top byte
// is made from the instructions that loaded W (an element beside the index, a doubled value plus or
// minus one, a sum of three) on the 12F509.
// expect lt 0x15
// expect le 0x2A
// expect gt 0x0B
// expect ge 0x34
// expect odd+0:3 0x050301
// expect even+0:3 0x0301FF
// expect sum 0x0A
// levels 0 5 9 10 15 16
#device PIC12F509
unsigned int8 x0 = 0, x5 = 5, x254 = 254, x255 = 255;
unsigned int8 lt, le, gt, ge, sum, i;
unsigned int8 odd[3], even[3];

void main()
{
   lt = 0; le = 0; gt = 0; ge = 0;
   if (x0 < 1) lt |= 1;
   if (x5 < 5) lt |= 2;
   if (x5 < 6) lt |= 4;
   if (x254 < 255) lt |= 0x10;
   if (x255 < 255) lt |= 0x20;
   if (x0 <= 0) le |= 2;
   if (x5 <= 4) le |= 4;
   if (x5 <= 5) le |= 8;
   if (x254 <= 253) le |= 0x10;
   if (x255 <= 254) le |= 0x40;
   if (x255 <= 255) le |= 0x20;
   if (x5 > 4) gt |= 1;
   if (x5 > 5) gt |= 4;
   if (x255 > 254) gt |= 2;
   if (x0 > 0) gt |= 0x10;
   if (254 < x255) gt |= 8;
   if (x5 >= 5) ge |= 4;
   if (x5 >= 6) ge |= 8;
   if (x0 >= 1) ge |= 1;
   if (x255 >= 255) ge |= 0x10;
   if (x254 >= 255) ge |= 2;
   if (3 < x5) ge |= 0x20;
   for (i = 0; i < 3; i++) odd[i] = i * 2 + 1;
   for (i = 1; i <= 3; i++) even[i - 1] = i * 2 - 3;
   sum = 0;
   for (i = 0; i < 2; i++) sum += odd[i + 1] + even[i] + 1;
   while (1) ;
}
