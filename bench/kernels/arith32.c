// 32-bit sums, differences, shifts, products, quotients and compares of globals.
// expect acc:4 0x429E0363
// expect prod:4 0xA4CD487E
// expect quot:4 125
// expect rem:4 39
// expect flags 25
// cores 18 14
#include "kernel_types.h"

u32 a = 123456789, b = 987654, c = 0x00FF00FF;
u32 acc, prod, quot, rem;
u8 flags;

void main()
{
    u8 i;
    acc = 0;
    for (i = 0; i < 5; i++) {
        acc += a;
        acc -= b;
        acc ^= acc >> 3;
        acc += c << i;
    }
    prod = a * b;
    quot = a / b;
    rem = a % b;
    flags = 0;
    if (a > b)
        flags |= 1;
    if (acc < a)
        flags |= 2;
    if (prod == quot)
        flags |= 4;
    if (rem != 0)
        flags |= 8;
    if (c >= 0x00FF00FF)
        flags |= 16;
    while (1) ;
}
