// A string reversed in place after its length is counted, and a checksum of it.
// expect text 0x6F
// expect text+4 0x68
// expect len 5
// expect sum 0x62
#include "kernel_types.h"

u8 text[8] = {'h', 'e', 'l', 'l', 'o', 0};
u8 len, sum;

void main()
{
    u8 i, j, t;
    len = 0;
    while (text[len] != 0)
        len++;
    i = 0;
    j = len - 1;
    while (i < j) {
        t = text[i];
        text[i] = text[j];
        text[j] = t;
        i++;
        j--;
    }
    sum = 0;
    for (i = 0; i < len; i++)
        sum ^= text[i];
    while (1) ;
}
