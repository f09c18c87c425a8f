// CRC-16/CCITT-FALSE (polynomial 0x1021, start 0xFFFF) of "123456789", bit by bit.
// expect crc:2 0x29B1
// cores 18 14
#include "kernel_types.h"

u8 data[9] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
u16 crc;

void main()
{
    u8 i, k;
    crc = 0xFFFF;
    for (i = 0; i < 9; i++) {
        crc ^= (u16)data[i] << 8;
        for (k = 0; k < 8; k++) {
            if (crc & 0x8000)
                crc = (crc << 1) ^ 0x1021;
            else
                crc <<= 1;
        }
    }
    while (1) ;
}
