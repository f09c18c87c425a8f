// On the word cores: a sum worked out into scratch slots again on the straight way after the same
// sum, while the slots still hold it (an integer square root's root + bit), and the same sum again
// after one of its bytes changed, which must be worked out anew.
// expect r1 255
// expect r2 100
// expect r3 31
// expect r4 3
// expect r5 1
// parts PIC16F877A PIC16F505
// levels 0 7 8 9 10 16
#device PIC16F877A

unsigned int8 r1, r2, r3;
unsigned int8 r4, r5;

unsigned int8 isqrt(unsigned int16 n) {
   unsigned int16 root = 0;
   unsigned int16 bit = 0x4000;
   while (bit > n)
      bit >>= 2;
   while (bit != 0) {
      if (n >= root + bit) {
         n -= root + bit;
         root = (root >> 1) + bit;
      } else {
         root >>= 1;
      }
      bit >>= 2;
   }
   return (unsigned int8)root;
}

// The same sum again straight after (its slots still hold it), then after one of its bytes changed.
void changed(unsigned int16 a, unsigned int16 b) {
   if (a + b > 900) {
      if (a + b > 998) r4 = 3;
   }
   if (a + b > 900) {
      b++;
      if (a + b >= 1000) r5 = 1;
   }
}

void main() {
   r1 = isqrt(65535);
   r2 = isqrt(10000);
   r3 = isqrt(1000);
   changed(600, 399);
   while (1) ;
}
