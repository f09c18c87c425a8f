// On a 12F509: a program larger than the first 512-word page: calls into page 1 through the vectors
// of page 0 and back, calls within page 1, a constant table read with a variable index, and a
// switch.
// expect t 140
// expect acc:2 4353
// expect sw 187
// levels 0 5 9 10 16
#device PIC12F509
#fuses INTRC,NOWDT,NOMCLR

unsigned int8 t, k, sw;
unsigned int16 acc;
const unsigned int8 squares[8] = {0, 1, 4, 9, 16, 25, 36, 49};

unsigned int16 mix(unsigned int16 x, unsigned int8 y) {
   x += y; x ^= 0x5A5A; x -= (unsigned int16)y << 3; x += x >> 5; x = x - 77;
   x += y; x ^= 0x1234; x -= (unsigned int16)y << 2; x += x >> 3; x = x + 91;
   x += y; x ^= 0x0F0F; x -= (unsigned int16)y << 1; x += x >> 4; x = x - 13;
   return x;
}

unsigned int16 churn(unsigned int16 x, unsigned int8 y) {
   x = mix(x, y); x = mix(x, y + 1); x ^= 0xAAAA;
   x += y; x ^= 0x6B6B; x -= (unsigned int16)y << 3; x += x >> 5; x = x - 17;
   x += y; x ^= 0x1357; x -= (unsigned int16)y << 2; x += x >> 3; x = x + 23;
   return x;
}

unsigned int16 stir(unsigned int16 x, unsigned int8 y) {
   x += y; x ^= 0x2468; x -= (unsigned int16)y << 3; x += x >> 5; x = x - 29;
   x += y; x ^= 0x3579; x -= (unsigned int16)y << 2; x += x >> 3; x = x + 31;
   x += y; x ^= 0x4682; x -= (unsigned int16)y << 1; x += x >> 4; x = x - 37;
   x += y; x ^= 0x5793; x -= (unsigned int16)y << 3; x += x >> 5; x = x + 41;
   return x;
}

unsigned int8 pick(unsigned int8 v) {
   switch (v) {
   case 0: return 11;
   case 1: return 22;
   case 5: return 55;
   default: return 99;
   }
}

void main() {
   acc = 1000;
   for (k = 0; k < 3; k++) {
      acc = churn(acc, k);
      acc = stir(acc, k + 3);
   }
   acc = churn(acc, 9);
   acc = stir(acc, 7);
   t = 0;
   for (k = 0; k < 8; k++) t += squares[k];
   sw = pick(0) + pick(1) + pick(5) + pick(3);
   while (1) ;
}
