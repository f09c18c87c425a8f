// An || or && whose right side is decided at compile time but keeps code of its own (a compare whose
// 0 or 1 is then compared with a constant out of that range, an increment multiplied by 0): the
// code runs only when the left side does not decide, and the constant is then the result.
// expect x1 7
// expect x2 1
// expect x3 7
// expect x4 7
// expect r1 0
// expect r2 1
// expect r3 1
// expect r4 0
// expect r5 0
// expect r6 1
// expect n 11
// levels 0 9 10 15 16
#device PIC18F452
#fuses HS,NOWDT,NOLVP

int b, one, x1, x2, x3, x4, r1, r2, r3, r4, r5, r6, n;

void main() {
   b = 0;
   one = 1;
   x1 = x2 = x3 = x4 = 7;
   n = 10;
   if (b || ((b <= 1) == -1)) x1 = 1;
   if (one || ((one <= 1) == -1)) x2 = 1;
   if (b || ((b <= 1) == -35)) x3 = 1;
   if (b || ((b <= 1) < -35)) x4 = 1;
   r1 = b || ((b <= 1) == -1);
   r2 = one || ((one <= 1) == -1);
   r3 = one && ((one <= 1) != -1);
   r4 = b && ((b <= 1) != -1);
   r5 = b || (n++ * 0);
   r6 = one || (n++ * 0);
   while (1) ;
}
