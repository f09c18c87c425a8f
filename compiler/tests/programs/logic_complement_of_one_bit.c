// The result of &&, || and ! is one bit: its complement is its logical not, as for a short. Cast to a
// byte first, it complements as a byte. A compare whose variable's range decides it is a constant.
// expect r1 1
// expect r2 0
// expect r3 0
// expect r4 0xFE
// expect r5 0xFF
// expect r6 0xFF
// levels 0 9 10
#device PIC18F452
#fuses HS,NOWDT,NOLVP

long g6, g7;
int r1, r2, r3, r4, r5;
signed int r6;
signed int sb;

void main() {
   g6 = 0;
   g7 = 1;
   r1 = ~(g6 || 0);
   r2 = ~(g6 || g7);
   r3 = ~(!g6);
   r4 = ~(int)(g6 || g7);
   r5 = ~(int)(g6 && g7);
   sb = 5;
   r6 = (signed int)(-(sb >= (signed long)(-32768)));
   while (1) ;
}
