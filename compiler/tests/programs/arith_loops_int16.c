// Loops and conditions over 16-bit counters, signed and unsigned: counting through zero and across
// byte boundaries, sums that carry into the high byte, and compares in while, for and do.
// expect sum:2 2545
// expect down:2 -6
// expect steps 11
// expect crossed:2 0x0104
// expect hits 2
// expect total:2 -17
// expect last:2 0x7FFF
// levels 0 5 9 10
// parts PIC18F452 PIC16F877A
#device PIC18F452
#fuses HS,NOWDT,NOLVP

unsigned int16 sum, crossed, i, last;
signed int16 down, total, j;
unsigned int8 steps, hits;

void main() {
   sum = 0;
   for (i = 250; i < 260; i++) sum += i;
   steps = 0;
   down = 5;
   while (down > -6) { down--; steps++; }
   crossed = 0xFC;
   do crossed += 2; while (crossed < 0x103);
   hits = 0;
   for (j = -300; j <= 300; j += 200) if (j > -250 && j < 250) hits++;
   total = 0;
   for (j = 5; j >= -5; j--) total -= 1 + (j & 1);
   last = 0x7FF0;
   while (last != 0x7FFF) last++;
   while (1) ;
}
