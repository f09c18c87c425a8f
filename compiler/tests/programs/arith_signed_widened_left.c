// A signed intermediate result that a wider operation widens as its left operand is
// sign-extended.
// expect a:4 0x0000FFFC
// expect b:4 0x0000FFFC
// expect c:2 0x00FC
// levels 0 9 10
#device PIC18F452
#fuses HS,NOWDT,NOLVP

signed int sb;
signed long sw;
int32 a, b;
long c;

void main() {
   sb = -2;
   sw = -2;
   a = (sb + sb) + 0x10000;
   b = (sw + sw) + 0x10000;
   c = (sb + sb) + (long)0x100;
   while (1) ;
}
