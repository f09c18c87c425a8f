// Initial values of globals and locals are written to their own bytes only: the variables next
// to them keep what the program gave them.
// expect v 7
// expect w:2 0x1234
// expect n0 0
// expect n1 0
// expect n2 0
// expect n3 0
// expect n4 0
// expect n5 0
// expect n6 0
// expect n7 0
// expect copy 9
// expect table+2 30
// levels 0 5 9 10
#device PIC18F452
#fuses HS,NOWDT,NOLVP

unsigned int8 v = 7;
unsigned int8 n0, n1, n2, n3, n4, n5, n6, n7;
unsigned int16 w = 0x1234;
unsigned int8 table[3] = {10, 20, 30};
unsigned int8 copy;

void main() {
   unsigned int8 local = 9;
   copy = local;
   while (1) ;
}
