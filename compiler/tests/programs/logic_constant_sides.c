// Logical operators with a constant side: a compare with a constant above 0x7FFFFFFF on the right of
// ||, and an || dropped by && 0.
// expect r 1
// expect s 0
// expect t 0
// levels 0 9 10
#device PIC18F452
#fuses HS,NOWDT,NOLVP

int a, b, r, s, t;
signed long l;

void main() {
   b = 1;
   l = 5;
   r = b || (l > 3038003029);
   b = 0;
   s = b || (l > 3038003029);
   a = 1;
   t = (a || l) && 0;
   while (1) ;
}
