// Stores into arrays of 2- and 4-byte elements at an int32 index reach the element the index names.
// expect w+4:2 0x1234
// expect d+8:4 0x89ABCDEF
// expect w:2 0
// expect d:4 0
// levels 0 9 10
#device PIC18F452
#fuses HS,NOWDT,NOLVP

long w[4];
int32 d[4];
int32 k;

void main() {
   k = 2;
   w[k] = 0x1234;
   d[k] = 0x89ABCDEF;
   while (1) ;
}
