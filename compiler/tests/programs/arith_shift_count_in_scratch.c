// A variable shift count that is itself a result: a 32-bit one (its bytes in the scratch bytes, not
// in W) and a byte one whose scratch byte the copy of the shifted value would overwrite.
// expect r1:4 0x80000000
// expect r2:4 0x00000000
// expect r3:4 0xFFFF7FFE
// expect r4:2 0x0180
// expect r5:4 0x00000600
// levels 0 9 10
#device PIC18F452
#fuses HS,NOWDT,NOLVP

unsigned int32 a = 1, n = 0xFFFFFFFF, b = 0xFFFFFFFE, r1, r2, r3, r5;
unsigned int16 h = 3, r4;

void main() {
   r1 = a << (n & 31);
   r2 = (unsigned int16)(a << (unsigned int8)(n & 31));
   r3 = (signed int16)(a << (unsigned int8)(n & 15)) + b;
   r4 = h << (n & 7);
   r5 = (a + 2) << (unsigned int8)(n & 9);
   while (1) ;
}
