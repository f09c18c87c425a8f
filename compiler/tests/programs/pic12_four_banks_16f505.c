// On a 16F505 with 8-bit pointers: arrays in all four banks (0x10, 0x30, 0x50, 0x70), filled and
// summed through pointers and indexes, so that FSR bits 5 and 6 both change.
// expect s0 78
// expect s1 104
// expect s2 0
// expect s3 100
// expect a3+11 88
// levels 0 5 9 10
#device PIC16F505 *=8
#fuses INTRC_IO,NOWDT,NOMCLR

unsigned int8 a0[12];
unsigned int8 a1[16];
unsigned int8 a2[16];
unsigned int8 a3[12];
unsigned int8 i, s0, s1, s2, s3;
unsigned int8 *p;

void main() {
   for (i = 0; i < 12; i++) a0[i] = i + 1;
   for (i = 0; i < 16; i++) a1[i] = a0[i & 7] + 2;
   for (i = 0; i < 16; i++) a2[i] = a1[15 - i] ^ 0x55;
   for (i = 0; i < 12; i++) a3[i] = a2[i] + a1[i];
   s0 = 0; s1 = 0; s2 = 0; s3 = 0;
   for (p = a0; p != a0 + 12; p++) s0 += *p;
   for (p = a1; p != a1 + 16; p++) s1 += *p;
   for (p = &a2[0]; p <= &a2[15]; p++) s2 ^= *p;
   for (i = 0; i < 12; i++) s3 += a3[i];
   while (1) ;
}
