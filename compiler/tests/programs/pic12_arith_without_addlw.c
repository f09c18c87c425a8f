// On a 12F509: 8-, 16- and 32-bit arithmetic without ADDLW and SUBLW: sums and differences with
// literals on either side, compares against constants, multiply, divide and remainder.
// expect q 28
// expect r 4
// expect m:2 60000
// expect d:2 4615
// expect s -102
// expect lt 31
// levels 0 5 9 10
#device PIC12F509
#fuses INTRC,NOWDT,NOMCLR

unsigned int8 a, b, q, r, lt;
unsigned int16 m, d;
signed int8 s;

void main() {
   a = 200; b = 7;
   q = a / b;
   r = a % b;
   m = (unsigned int16)a * 300;
   d = m / 13;
   s = 5 - b;
   s = s - 100;
   lt = 0;
   if (a > 150) lt |= 1;
   if (b < 8) lt |= 2;
   if (s >= -102) lt |= 4;
   if (a != 201) lt |= 8;
   if (250 - a == 50) lt |= 16;
   while (1) ;
}
