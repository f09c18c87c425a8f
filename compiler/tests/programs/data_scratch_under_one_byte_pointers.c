// With one-byte pointers and no 16-bit variable, a constant table's index still passes through
// scratch byte 3: the variables declared first must not sit there.
// expect a 11
// expect b 3
// expect c 3
// levels 0 5 9 10
#device PIC18F452 *=8
#fuses HS,NOWDT,NOLVP

const int tab[4] = {1, 2, 3, 4};
int a, b, c, i;
int *p;

void main() {
   a = 1; b = 2; c = 3;
   for (i = 0; i < 4; i++) a += tab[i];
   p = &b; *p = *p + 1;
   while (1) ;
}
