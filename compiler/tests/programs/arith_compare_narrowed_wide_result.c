// A signed byte compare whose operand narrows a 32-bit result (held in scratch byte 0) keeps that
// byte while it flips or tests the other operand's sign.
// expect r1 0
// expect r2 1
// expect r3 0
// expect r4 0
// levels 0 9 10
#device PIC18F452
#fuses HS,NOWDT,NOLVP

int32 g1;
signed int g3;
int b, c, r1, r2, r3, r4;

void main() {
   g1 = 0x60479CD3;
   g3 = -1;
   b = 200;
   c = 100;
   r1 = ((signed int)(g1 & 128) > g3);
   r2 = ((signed int)(g1 & 128) < (int)(b + c));
   r3 = ((int)(b + c) < (signed int)(g1 & 128));
   r4 = ((int)(g1 & 255) < (signed int)(b + c));
   while (1) ;
}
