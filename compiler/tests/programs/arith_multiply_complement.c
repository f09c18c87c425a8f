// A 16-bit product whose right factor is a complement takes that complement as the factor.
// expect r:2 0xFFCA
// expect s:2 0xFFCA
// levels 0 9 10
#device PIC18F452
#fuses HS,NOWDT,NOLVP

long v, r, s;

void main() {
   v = 0x0011;
   r = 3 * ~v;
   s = v;
   s = ~s * 3;
   while (1) ;
}
