// A negative constant cast to a narrower signed type keeps the low bits of its value.
// expect a 56
// expect b:2 13248
// expect c 0xFF
// levels 0 9 10
#device PIC18F452
#fuses HS,NOWDT,NOLVP

signed int a, c;
signed long b;

void main() {
   a = (signed int)(-200);
   b = (signed long)(-117824);
   c = (signed int)(-1);
   while (1) ;
}
