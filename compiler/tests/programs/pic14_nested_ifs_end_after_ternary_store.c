// Nested ifs that end together right after a conditional-expression store: the outer ifs leave
// for their common end with bank 1 selected (their compares keep temporaries there), the innermost
// with bank 0. The end is placed where bank 1 was in force when the store's label was reached, and
// the peephole pass had shortened the statement before that place by as many entries as the store
// added: the outer ifs jumped onto the store's last word, wrote a byte of bank 1 and ran the next
// statement in bank 1 (b read from 0xDE).
// expect r:2 0
// expect after:2 0x1235
// expect m1 1
// levels 0 5 9 10
#device PIC16F877A
#fuses HS,NOWDT,NOLVP

unsigned int8 fill[60];  // bank 0 full: the compares' temporaries go to bank 1
signed int16 a = -32768;
unsigned int32 b = 1;
signed int16 c = 1;
signed int16 d = 5;
unsigned int32 x[2] = {7, 3};
unsigned int32 t[4] = {10, 20, 30, 40};
unsigned int32 sel = 1;
signed int16 r;
signed int16 after;
unsigned int8 m1;

void main() {
   if ((signed int32)(a - b) > 1) {
      if ((signed int16)(c * (signed int8)(-1)) < 3) {
         if (d != 0) {
            r = (sel > (unsigned int32)a) ? (signed int16)(x[0] - x[1]) : (signed int16)t[t[3] & 3];
         }
      }
   }
   after = (signed int16)b + 0x1234;
   m1 = 1;
   while (1) ;
}
