// Under the default one-byte pointers, compound assignments to elements of arrays #located in banks
// 2 and 3 (and through a constant address there plus an index) whose operation calls a run-time
// routine or loops (multiply, divide, remainder, shifts by a variable count, a called function's
// value) read the element with STATUS.IRP raised for it and store the result with FSR and IRP loaded
// again; increments and decrements keep their old values; elements copied between banks. The bytes
// at the same FSR values with IRP clear keep theirs.
// expect a+0 16
// expect a+1 0
// expect a+2 0x90
// expect a+3 6
// expect a+4 0x9C
// expect a+5 0x35
// expect a+6 0x37
// expect a+7 0x6F
// expect w+0:2 0x0100
// expect w+2:2 0x0303
// expect w+4:2 0x0056
// expect w+6:2 0x0003
// expect b+0 0x32
// expect b+1 0x35
// expect g+3 0x32
// expect k 0x35
// expect g+0:4 0x32424140
// expect g+4:4 0x47464544
// expect gw+0:4 0x55555555
// expect gw+4:4 0x55555555
// levels 0 5 9 10
#device PIC16F877A
#fuses HS,NOWDT,NOLVP

int8 a[8], b[2], g[8], i, j, n, k;
int16 w[4], gw[4];
#locate a = 0x1A0
#locate b = 0x120
#locate g = 0xA0
#locate w = 0x130
#locate gw = 0x30

int8 twice(int8 v) {
   return v + v;
}

void main() {
   for (i = 0; i < 8; i++) {
      a[i] = 0x30 + i;
      g[i] = 0x40 + i;
   }
   for (i = 0; i < 4; i++) {
      w[i] = 0x100 + i;
      gw[i] = 0x5555;
   }
   n = 3;
   i = 0;
   a[i] /= 3;
   i = 1;
   a[i] %= 7;
   i = 2;
   b[0] = a[i];
   a[i] <<= n;
   i = 3;
   a[i] >>= n;
   i = 4;
   a[i] *= n;
   i = 5;
   k = a[i]--;
   a[i]++;
   j = 6;
   ++((int8*)0x1A0)[j];
   i = 7;
   a[i] += twice(0x1C);
   i = 1;
   w[i] *= 3;
   i = 2;
   w[i] /= n;
   i = 3;
   (*((int16*)0x130 + i)) %= 0x10;
   i = 1;
   j = 6;
   b[i] = a[j] - 2;
   j = 3;
   g[j] = b[0];
   while (1) ;
}
