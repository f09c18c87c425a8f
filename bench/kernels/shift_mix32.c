// A 32-bit xorshift generator run a few times, with bytes of the state taken out.
// expect state:4 0x7B0859A0
// expect top 0x7B
// cores 18 14
#include "kernel_types.h"

u32 state;
u8 top;

void main()
{
    u8 i;
    state = 2463534242;
    for (i = 0; i < 3; i++) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
    }
    top = (u8)(state >> 24);
    while (1) ;
}
