// Fibonacci numbers: the 24th in 16 bits and the 40th in 32 bits, iteratively.
// expect f16:2 46368
// expect f32:4 102334155
// cores 18 14
#include "kernel_types.h"

u16 f16;
u32 f32;

void main()
{
    u16 a, b, t;
    u32 x, y, z;
    u8 i;
    a = 0;
    b = 1;
    for (i = 0; i < 24; i++) {
        t = a + b;
        a = b;
        b = t;
    }
    f16 = a;
    x = 0;
    y = 1;
    for (i = 0; i < 40; i++) {
        z = x + y;
        x = y;
        y = z;
    }
    f32 = x;
    while (1) ;
}
