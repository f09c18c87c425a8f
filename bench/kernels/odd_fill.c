// The small loop that fills an array with odd numbers, beside a few more byte variables.
// expect a 1
// expect a+4 9
// expect s 25
#include "kernel_types.h"

u8 a[5];
u8 s;

void main()
{
    u8 i;
    for (i = 0; i < 5; i++)
        a[i] = i * 2 + 1;
    s = 0;
    for (i = 0; i < 5; i++)
        s += a[i];
    while (1) ;
}
