// A 16-bit product of a constant on the left and a widened byte on the right.
// expect a:2 3000
// expect b:2 3000
// expect c:2 3000
// levels 0 9 10
#device PIC18F452
#fuses HS,NOWDT,NOLVP

int v;
long a, b, c;

void main() {
   v = 3;
   a = 1000 * (long)v;
   b = (long)v * 1000;
   c = 1000 * v;
   while (1) ;
}
