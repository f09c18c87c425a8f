// Two compares of a signed byte with a wider value in one expression each keep their own result.
// expect r 2
// expect s 1
// levels 0 9 10
#device PIC18F452
#fuses HS,NOWDT,NOLVP

signed int a, c;
signed long b, d;
int r, s;

void main() {
   a = 8;
   c = 8;
   b = 22;
   d = 113;
   r = (a < b) + (c <= d);
   s = (a < b) & (c < d);
   while (1) ;
}
