// Shifts, masks and sums of 32- and 16-bit values kept in narrower variables or cast narrower:
// only the bytes kept are made, and every kept byte is right for signed and unsigned values,
// constant and variable counts, and a narrowed value widened again.
// expect r1 0x89
// expect r2 0xAB
// expect r3 0xCD
// expect r4 0x89
// expect r5:2 0x89AB
// expect r6 0x9A
// expect r7 0xDE
// expect r8 0xF7
// expect r9:2 0x0089
// expect r10:2 0xFF89
// expect r11 0x0C
// expect r12 0x00
// expect r13 0x44
// expect r14 0xFF
// expect r15 0x7F
// expect r16 0x01
// expect r17:2 0xCDEF
// expect r18 0x00
// levels 0 9 10 16
#device PIC18F452
#fuses HS,NOWDT,NOLVP

int32 x;
signed int32 sx;
long y;
int n;
int r1, r2, r3, r4, r6, r7, r8, r11, r12, r13, r14, r15, r16, r18;
long r5, r9, r17;
signed long r10;

void main()
{
   x = 0x89ABCDEF;
   sx = x;
   y = 0xF00F;
   n = 12;
   r1 = (int)(x >> 24);
   r2 = x >> 16;
   r3 = (int)(x >> 8);
   r4 = (signed int)(sx >> 24);
   r5 = x >> 16;
   r6 = x >> 20;
   r7 = (x << 4) >> 8;
   r8 = (int)(sx >> 1);
   r9 = (int)(x >> 24);
   r10 = (signed int)(sx >> 24);
   r11 = (x >> n) & 0x0F;
   r12 = x >> 32;
   r13 = (int)(x >> 25) & 0x7F;
   r14 = (int)(y >> 8) | 0x0F;
   r15 = (x ^ 0x11111111) >> 1;
   r16 = (int)(y >> 15);
   r17 = x & 0xFFFF;
   r18 = (int)((x + 0x12345678) >> 24) - 0x9B;
   while (1) ;
}
