// 32-bit sums, differences, shifts, masks and compares of globals, with no library routine.
// expect acc:4 0x60B8099C
// expect lo:4 0x08A42D6D
// expect hi:4 0x60B8099C
// expect neg:4 0xF8A020E9
// expect flags 25
// cores 18 14
#include "kernel_types.h"

u32 a = 123456789, b = 987654, c = 0x00FF00FF;
u32 acc, lo, hi, neg;
u8 flags;

void main()
{
    u8 i;
    acc = 0;
    lo = 0xFFFFFFFF;
    hi = 0;
    for (i = 0; i < 6; i++) {
        acc += a;
        acc -= b;
        acc ^= acc >> 3;
        acc += c << i;
        acc &= 0x7FFFFFFF;
        if (acc < lo)
            lo = acc;
        if (acc > hi)
            hi = acc;
    }
    neg = 0 - (a | b);
    flags = 0;
    if (a > b)
        flags |= 1;
    if (acc < a)
        flags |= 2;
    if (lo == hi)
        flags |= 4;
    if (neg != 0)
        flags |= 8;
    if (c >= 0x00FF00FF)
        flags |= 16;
    while (1) ;
}
