// A large switch on a byte, dense cases, a few far ones and a default, stepped over many values.
// expect total:2 0x8424
// expect hits 8
// expect last 40
#include "kernel_types.h"

u16 total;
u8 hits, last;

void step(u8 k)
{
    switch (k) {
    case 0: total += 1; break;
    case 1: total += 3; break;
    case 2: total ^= 0x55; break;
    case 3: hits++; break;
    case 4: total <<= 1; break;
    case 5: total -= 7; break;
    case 6: last = k; break;
    case 7: total += 100; break;
    case 8: hits += 2; break;
    case 9: total >>= 1; break;
    case 10: total ^= 0x1234; break;
    case 11: last = 11; hits++; break;
    case 12: total += 12; break;
    case 13: total -= 1; break;
    case 14: hits--; break;
    case 15: total |= 0x80; break;
    case 16: total &= 0xFFF0; break;
    case 17: total += 17; break;
    case 40: last = 40; break;
    case 100: total += 1000; break;
    case 200: hits += 5; break;
    default: total++; break;
    }
}

void main()
{
    u8 i;
    total = 0;
    hits = 0;
    last = 0;
    for (i = 0; i < 48; i++) {
        step(i);
        step((u8)(i * 5));
    }
    while (1) ;
}
