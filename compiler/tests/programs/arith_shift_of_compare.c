// A value in W (a compare's result) shifted into a temporary: the shift reads the value, not a
// scratch byte.
// expect r 0x25
// expect s:2 0x0180
// levels 0 9 10
#device PIC18F452
#fuses HS,NOWDT,NOLVP

int m0, k, r;
int a[4] = {5, 6, 7, 8};
int32 big;
long s, w[2] = {0x0100, 0x0200};

void main() {
   big = 0x12345678;
   big = big + 1;
   m0 = 1;
   k = 0;
   r = ((m0 < 3) << 5) ^ a[k];
   s = ((long)(m0 < 3) << 7) ^ w[k];
   while (1) ;
}
