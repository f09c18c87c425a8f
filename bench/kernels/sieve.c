// Sieve of Eratosthenes over 0..79 in a bit array of ten bytes; the count of primes and the last.
// expect count 22
// expect last 79
#include "kernel_types.h"

u8 bits[10];
u8 count, last;

void main()
{
    u8 i, j;
    for (i = 0; i < 10; i++)
        bits[i] = 0;
    count = 0;
    for (i = 2; i < 80; i++) {
        if ((bits[i >> 3] & (1 << (i & 7))) == 0) {
            count++;
            last = i;
            for (j = i + i; j < 80; j += i)
                bits[j >> 3] |= 1 << (j & 7);
        }
    }
    while (1) ;
}
