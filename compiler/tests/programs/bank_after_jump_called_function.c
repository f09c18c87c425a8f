// A function called once is entered by a jump and comes back by a jump with bank 0 selected. Where
// the call is followed by a jump (a break), the way back goes straight to that jump's label: the
// label is then entered with bank 0, so the other way into it (a case of a switch on a constant
// that wrote a local of main's in bank 1, and no jump of a case test before) selects bank 0 too,
// and what follows selects the bank it needs instead of taking bank 1 as selected.
// expect r 12
// expect r+1 16
// expect n 2
// levels 0 9 16
// parts PIC16F505 PIC16F877A
#device PIC16F505
#ifdef __QOA__
#device *=8
#fuses NOWDT
// Bank 0 full, so main's locals lie in bank 1.
unsigned int8 fill[17];
#else
#fuses NOWDT
// Bank 0 and the RAM shared by every bank full.
unsigned int8 fill[80];
unsigned int8 shared[12];
#endif
typedef unsigned int8 u8;
u8 r[2];
u8 k;
u8 n;
void once(void) {
   n++;
}
void twice(void) {
   n++;
}
void main() {
   u8 m0;
   u8 m1;
   m0 = 7;
   k = 1;
   if (k) {
      once();
   } else {
      m0 = 3;
   }
   m1 = 5;
   r[0] = m1 + m0;
   switch (1) {
   case 1:
      twice();
      break;
   case 2:
      m0 = 3;
   }
   m1 = 9;
   r[1] = m1 + m0;
   while (1) ;
}
