// A constant address cast to a pointer steps by its elements, as a pointer variable does:
// (int16*)0x300 + i is 0x300 + 2i, (int32*)0x310 + 1 is 0x314; read and written.
// expect w0:2 0x1111
// expect w1:2 0x2222
// expect w2:2 0x3333
// expect l1:4 0x44444444
// expect got:2 0x2222
// expect gotl:4 0x44444444
// expect gap 0x5A
// levels 0 9 10
#device PIC18F452
#fuses HS,NOWDT,NOLVP

long w0, w1, w2, got;
int gap;
int32 l0, l1, gotl;
int i;
#locate w0 = 0x300
#locate w1 = 0x302
#locate w2 = 0x304
#locate gap = 0x306
#locate l0 = 0x310
#locate l1 = 0x314

void main() {
   gap = 0x5A;
   for (i = 0; i < 3; i++)
      *((long*)0x300 + i) = 0x1111 * (i + 1);
   i = 1;
   got = *((long*)0x300 + i);
   *((int32*)0x310 + 1) = 0x44444444;
   gotl = *((int32*)0x310 + i);
   while (1) ;
}
