// A signed byte widened on the left of a 32-bit operation, stored into an int32 element at a
// variable index.
// expect a:4 6
// expect a+4:4 0xFFFFFFFE
// levels 0 9 10
#device PIC18F452
#fuses HS,NOWDT,NOLVP

int32 a[2];
signed int sb;
int32 z;
int k;

void main() {
   sb = 6;
   z = 0;
   k = 0;
   a[k] = sb | z;
   sb = -2;
   k = 1;
   a[k] = sb | z;
   while (1) ;
}
