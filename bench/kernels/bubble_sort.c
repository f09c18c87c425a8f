// Bubble sort of eight bytes in place, with an early stop when a pass swaps nothing.
// expect v 3
// expect v+1 7
// expect v+2 19
// expect v+7 250
// expect passes 5
#include "kernel_types.h"

u8 v[8] = {250, 19, 7, 64, 3, 128, 77, 21};
u8 passes;

void main()
{
    u8 i, t, swapped;
    passes = 0;
    do {
        swapped = 0;
        for (i = 0; i < 7; i++) {
            if (v[i] > v[i + 1]) {
                t = v[i];
                v[i] = v[i + 1];
                v[i + 1] = t;
                swapped = 1;
            }
        }
        passes++;
    } while (swapped);
    while (1) ;
}
