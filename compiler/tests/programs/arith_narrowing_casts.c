// A cast that narrows a complement or an operation holds when the value is stored into a wider
// variable.
// expect w:2 0x00F5
// expect x:2 0x00F5
// expect d:4 0x0000FFF5
// expect g:2 0x0037
// levels 0 9 10
#device PIC18F452
#fuses HS,NOWDT,NOLVP

int z, a;
long y, b, w, x, g;
int32 d;

void main() {
   z = 10;
   y = 10;
   w = (int)~z;
   x = (int)(~z) + 0;
   d = (long)~y;
   a = 3;
   b = 0x1234;
   g = (int)(a + b);
   while (1) ;
}
