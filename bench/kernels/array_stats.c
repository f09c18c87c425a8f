// Sum, minimum, maximum and the count of elements below the mean of a 16-bit array.
// expect sum:2 4390
// expect lo:2 12
// expect hi:2 1200
// expect below 4
// cores 18 14
#include "kernel_types.h"

u16 a[8] = {300, 12, 1200, 450, 999, 31, 700, 698};
u16 sum, lo, hi;
u8 below;

void main()
{
    u8 i;
    u16 mean;
    sum = 0;
    lo = 0xFFFF;
    hi = 0;
    for (i = 0; i < 8; i++) {
        sum += a[i];
        if (a[i] < lo)
            lo = a[i];
        if (a[i] > hi)
            hi = a[i];
    }
    mean = sum >> 3;
    below = 0;
    for (i = 0; i < 8; i++)
        below += a[i] < mean;
    while (1) ;
}
