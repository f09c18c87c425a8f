// Compare results used as values: stored, summed and passed as arguments, signed and unsigned.
// expect lt 1
// expect ge 0
// expect sum 3
// expect got 2
// expect slt 1
#include "kernel_types.h"

u8 x = 3, y = 9;
s8 sx = -4, sy = 2;
u8 lt, ge, sum, got, slt;

u8 twice(u8 b)
{
    return b + b;
}

void main()
{
    lt = x < y;
    ge = x >= y;
    sum = (x < y) + (y > 5) + (x != y) + (x == y);
    got = twice(x <= 3);
    slt = sx < sy;
    while (1) ;
}
