// Set bits of every byte value 0..255 summed, and the parity of a 16-bit word.
// expect total:2 1024
// expect parity 0
#include "kernel_types.h"

u16 total;
u8 parity;

u8 ones(u8 x)
{
    u8 n = 0;
    while (x) {
        n += x & 1;
        x >>= 1;
    }
    return n;
}

void main()
{
    u8 i;
    u16 w;
    total = 0;
    i = 0;
    do {
        total += ones(i);
        i++;
    } while (i != 0);
    w = 0xB3A1;
    parity = 0;
    while (w) {
        parity ^= (u8)w & 1;
        w >>= 1;
    }
    while (1) ;
}
