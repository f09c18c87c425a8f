// On a 12F509 with 8-bit pointers: variables in bank 1 (0x30..0x3F) next to bank-0 ones, arrays
// indexed and walked by pointers across both banks, and FSR loaded from its RAM copy.
// expect lowv+2 107
// expect sum 84
// expect wide:2 894
// expect check 107
// expect far 6
// expect far+5 3
// expect farsum 71
// levels 0 5 9 10
#device PIC12F509 *=8
#fuses INTRC,NOWDT,NOMCLR

unsigned int8 lowv[6];
unsigned int8 sum, n, check;
unsigned int16 wide;
unsigned int8 highv[8];
unsigned int8 *p;
unsigned int8 far[6];
unsigned int8 farsum;

void main() {
   for (n = 0; n < 6; n++) lowv[n] = n + n + n + 1;
   for (n = 0; n < 8; n++) highv[n] = lowv[n < 6 ? n : n - 6] + n;
   sum = 0;
   for (p = highv; p < highv + 8; p++) sum += *p;
   wide = 0;
   for (n = 0; n < 6; n++) wide += ((unsigned int16)lowv[n] << 4) + highv[7 - n];
   check = 0;
   p = &lowv[2];
   *p += 100;
   check = lowv[2];
   for (n = 0; n < 6; n++) far[n] = highv[n + 1] ^ n;
   farsum = 0;
   for (p = far; p != far + 6; p++) { *p += 1; farsum += *p; }
   while (1) ;
}
