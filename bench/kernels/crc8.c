// CRC-8 (polynomial 0x07) of a byte buffer, bit by bit, in a function called once per byte.
// expect crc 0xF4
#include "kernel_types.h"

u8 data[9] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
u8 crc;

u8 crc8_step(u8 c, u8 b)
{
    u8 k;
    c ^= b;
    for (k = 0; k < 8; k++) {
        if (c & 0x80)
            c = (c << 1) ^ 0x07;
        else
            c <<= 1;
    }
    return c;
}

void main()
{
    u8 i;
    crc = 0;
    for (i = 0; i < 9; i++)
        crc = crc8_step(crc, data[i]);
    while (1) ;
}
