// A logical operator whose side is a 32-bit shift of constants: the shift folds into a constant
// and the operator is decided by it, as with any constant side. A side decided at compile time
// that read through a pointer leaves the other side's test whole.
// expect q1 1
// expect q2 0
// expect q3 1
// expect q4 1
// expect q5 0
// expect q6 0
// levels 0 9 10
#device PIC18F452
#fuses HS,NOWDT,NOLVP

long g8;
int q1, q2, q3, q4, q5, q6, v;
int *p;

void main() {
   g8 = 1;
   q1 = ((127 >> (int)(g8 & 7)) && (int32)((int32)0x7C34F98E << 7));
   q2 = ((127 >> (int)(g8 + 6)) && ((int32)0x7C34F98E << 1));
   q3 = ((g8 - 1) || ((int32)1 << 31));
   v = 3;
   p = &v;
   q4 = ((g8 < 9) || (*p && 0));
   q5 = ((g8 > 9) || (*p && 0));
   q6 = ((g8 > 9) && (*p || 1));
   while (1) ;
}
