// A 32-bit constant of 0x80000000 and above is unsigned as a factor, dividend or divisor, and so is
// a negative constant cast to unsigned int32.
// expect p:4 0x80000000
// expect q:4 1
// expect m:4 0x7FFFFFFF
// expect n:4 0xFFFFFEE8
// levels 0 9 10
#device PIC18F452
#fuses HS,NOWDT,NOLVP

unsigned int32 x, p, q, m, n;

void main() {
   x = 1;
   p = x * 0x80000000;
   q = 0xFFFFFFFF / 0xFFFFFFFF;
   x = 0xFFFFFFFF;
   q = x / 0xFFFFFFFF;
   m = x % 0x80000000;
   x = 4;
   n = x * (unsigned int32)(-70);
   while (1) ;
}
