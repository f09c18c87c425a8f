// A 32-bit remainder used as a subscript after an earlier call of the same routine: the value is
// moved from the routine's bytes to a temporary one byte below them, and every byte must be read
// before it is overwritten (the remainder's low byte picks the element).
// expect b:2 0
// expect b+2:2 0xD187
// expect a 128
// expect a+1 53
// levels 0 9 10 15 16
#device PIC18F452
#fuses HS,NOWDT,NOLVP

unsigned int32 g = 0xD87C4EDD;
unsigned int16 b[2] = {0, 0};
unsigned int8 a[2] = {128, 52};

void main() {
   unsigned int16 m = 65535;
   unsigned int8 k = 0x0D;
   b[k & 1] += ((0 && (unsigned int16)14547) - ((unsigned int32)g % (unsigned int32)0x92052064));
   ++a[((unsigned int32)g % (unsigned int32)((unsigned int32)(m | 3) ^ 1)) & 1];
}
