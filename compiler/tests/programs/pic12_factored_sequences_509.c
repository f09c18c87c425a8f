// Repeated statements on the 12F509, which the size optimizer makes subroutines of at levels 15 and
// 16 (ended by RETLW: a sequence ending with a constant load returns it, any other is called only
// where W is loaded again after it); every value checked.
// expect x:2 0x0FCD
// expect y 0x11
// expect z 0x15
// expect n 10
// levels 0 9 15 16
#device PIC12F509
#fuses INTRC,NOWDT,NOMCLR

unsigned int16 x;
unsigned int8 y, z, n;

void stir(unsigned int8 k) {
   x += k; y ^= 0x5A; z = y + 3;
   n++;
   x += k; y ^= 0x5A; z = y + 3;
   y += 7; n++;
   x += k; y ^= 0x5A; z = y + 3;
   z += 9; n++;
}

void churn(unsigned int8 k) {
   x += k; y ^= 0x5A; z = y + 3;
   x <<= 1; n++;
   x += k; y ^= 0x5A; z = y + 3;
   y -= 1; n++;
}

void main() {
   unsigned int8 k;
   x = 1000; y = 17; z = 0; n = 0;
   for (k = 1; k < 3; k++) {
      stir(k);
      churn(k + 1);
   }
   while (1) ;
}
