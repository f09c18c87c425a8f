/*
 * Loops over two-level calls: with step 1, outer(1) gives 4 + 4 = 8 and outer(2) gives 5 + 4 = 9.
 */
#device PIC18F452 ICD=TRUE
#fuses HS,NOWDT,NOLVP,NOPROTECT
#use delay(clock=20000000)

int8 total;
int8 step;

#separate
int8 inner(int8 x) {
   return x + 3;
}

#separate
int8 outer(int8 x) {
   return inner(x) + inner(step);
}

void main() {
   step = 1;
   total = 0;
   while (1) {
      total = total + outer(step);
      total = total ^ outer(2);
   }
}
