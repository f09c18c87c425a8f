// On the word cores: a local whose last value is copied into a global, kept apart from it where a
// call writes the global while the local holds its value, and a local copied into the parameter of
// the procedure it calls, kept in the parameter's byte; the calls made both ways (a procedure
// called once is entered by a jump, one called twice by a call); and a local copied into a global
// and then used again, the global looked at while main's last loop runs.
// expect r1 41
// expect r2 43
// expect r3 9
// expect r4 5
// expect r5 3
// parts PIC16F877A PIC16F505
// levels 0 7 8 9 10 16
#device PIC16F877A

unsigned int8 r1, r2, r3, r4, r5, seen;

void bump(void) {
   r1++;
}

// bump writes r1 between x's value and its copy.
void callsBetween(unsigned int8 n) {
   unsigned int8 x;
   x = n + 1;
   bump();
   r1 = x;
   seen = 1;
}

void take(unsigned int8 v) {
   r2 = v + 1;
}

void passes(unsigned int8 n) {
   unsigned int8 x;
   x = n << 1;
   take(x);
}

void add(unsigned int8 v) {
   r3 += v;
}

void passesTwice(unsigned int8 n) {
   unsigned int8 x, y;
   x = n + 1;
   y = n - 1;
   add(x);
   add(y);
   r4 = y + 2;
   seen = 2;
}

void main() {
   unsigned int8 j;
   r1 = 7;
   callsBetween(40);
   passes(21);
   r3 = 1;
   passesTwice(4);
   for (j = 0; j < 3; j++)
      seen++;
   r5 = j;
   for (j = 0; j < 5; j++)
      seen++;
   while (1) ;
}
