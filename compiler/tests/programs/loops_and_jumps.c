// Loops, conditions, break, continue and goto on byte variables.
// expect sum 15
// expect x 7
// expect y 11
// expect z 10
// expect i 3
// levels 0 5 9 10
#device PIC18F452
#fuses HS,NOWDT,NOLVP

int x, y, z, i, sum;

void main() {
   sum = 0;
   for (i = 1; i <= 5; i++) sum += i;
   x = 0;
   while (1) { x++; if (x == 7) break; }
   y = 0;
   do { y += 2; if (y == 4) continue; z = y; } while (y < 9);
   if (sum > 10 && x != 3) y = y + 1; else y = 99;
   goto skip;
   y = 50;
skip:
   i = 0;
   while (i < 3) i++;
   while (1) ;
}
