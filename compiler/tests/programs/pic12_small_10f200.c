// On a 10F200 (256 words, 16 bytes of RAM, two stack levels): calls from main and from a called
// function, a constant table, a switch and 16-bit sums of 8-bit products (13 * 20 keeps 8 bits).
// expect total:2 774
// expect t 78
// expect sel 49
// expect k 5
// levels 0 5 9 10
#device PIC10F200
#fuses NOWDT,NOMCLR

unsigned int8 k, t, sel;
unsigned int16 total;
const unsigned int8 steps[5] = {3, 5, 7, 11, 13};

unsigned int8 twice(unsigned int8 v) { return v + v; }

unsigned int8 classify(unsigned int8 v) {
   switch (v) {
   case 3: return twice(1);
   case 7: return twice(2);
   case 13: return 9;
   }
   return twice(v) + 1;
}

void main() {
   total = 250;
   t = 0;
   sel = 0;
   for (k = 0; k < 5; k++) {
      total += steps[k] * 20;
      t += twice(steps[k]);
      sel += classify(steps[k]);
   }
   while (1) ;
}
