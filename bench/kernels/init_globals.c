// A block of initialised globals of every width, each read into sums and a 32-bit mix.
// expect sum:2 0x17CB
// expect ssum:2 11957
// expect mix:4 0xDEACAF5C
// cores 18 14
#include "kernel_types.h"

u8 b0 = 1, b1 = 0x23, b2 = 0x45, b3 = 0x67, b4 = 0x89, b5 = 0xAB, b6 = 0xCD, b7 = 0xEF;
s8 sb0 = -5, sb1 = 17, sb2 = -100;
u16 w0 = 1000, w1 = 0x1234, w2 = 65000, w3 = 7;
s16 sw0 = -300, sw1 = 12345;
u32 l0 = 100000, l1 = 0xDEADBEEF;
u8 table[6] = {3, 1, 4, 1, 5, 9};
u16 wtable[4] = {10, 200, 3000, 40000};
u16 sum;
s16 ssum;
u32 mix;

void main()
{
    u8 i;
    sum = b0;
    sum += b1;
    sum += b2;
    sum += b3;
    sum += b4;
    sum += b5;
    sum += b6;
    sum += b7;
    sum += w0;
    sum += w1;
    sum += w2;
    sum += w3;
    ssum = sw0;
    ssum += sw1;
    ssum += sb0;
    ssum += sb1;
    ssum += sb2;
    mix = l0 ^ l1;
    for (i = 0; i < 6; i++)
        mix += table[i];
    for (i = 0; i < 4; i++)
        mix ^= wtable[i];
    while (1) ;
}
