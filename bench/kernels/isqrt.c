// Integer square roots of 16-bit numbers, bit by bit.
// expect r1 255
// expect r2 100
// expect r3 1
// expect r4 31
#include "kernel_types.h"

u8 r1, r2, r3, r4;

u8 isqrt(u16 n)
{
    u16 root = 0;
    u16 bit = 0x4000;
    while (bit > n)
        bit >>= 2;
    while (bit != 0) {
        if (n >= root + bit) {
            n -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
        bit >>= 2;
    }
    return (u8)root;
}

void main()
{
    r1 = isqrt(65535);
    r2 = isqrt(10000);
    r3 = isqrt(3);
    r4 = isqrt(1000);
    while (1) ;
}
