// An element address built into FSR0 right where the two ways of an `if` join is not built again
// when both ways come straight from the same build (a word array's minimum and maximum, a byte
// array's count). It is built again where a way in changes the index, points FSR0 at another
// element, writes through the element, or calls; a timer interrupt that walks its own array through
// FSR0 runs all the while.
// expect lo:2 12
// expect hi:2 1200
// expect big 3
// expect moved:2 1493
// expect other:2 4419
// expect wrote:2 1200
// expect called:2 1698
// expect clean 1
// cycles 400000
// levels 0 9 10 16
#device PIC18F452
#define GLOBAL 0xF2C0
#define INT_TIMER0 0xF220
#byte T0CON = 0xFD5

unsigned int16 a[8] = {300, 12, 1200, 450, 999, 31, 700, 698};
unsigned int16 b[8] = {5, 6, 7, 8, 9, 10, 11, 12};
unsigned int8 c[6] = {3, 200, 17, 150, 129, 90};
unsigned int8 t[4] = {1, 2, 3, 4};
unsigned int16 lo, hi, moved, other, wrote, called;
unsigned int8 big, i, ticks, tsum, clean, turn;

#int_timer0
void tick(void)
{
   unsigned int8 k;
   tsum = 0;
   for (k = 0; k < 4; k++)
      tsum += t[k];
   ticks++;
}

void bump(void)
{
   i = 7 - i;
}

void main()
{
   T0CON = 0xC0;
   enable_interrupts(INT_TIMER0);
   enable_interrupts(GLOBAL);
   clean = 1;
   for (turn = 0; turn < 20; turn++) {
      lo = 0xFFFF;
      hi = 0;
      for (i = 0; i < 8; i++) {
         if (a[i] < lo)
            lo = a[i];
         if (a[i] > hi)
            hi = a[i];
      }
      big = 0;
      for (i = 0; i < 6; i++) {
         if (c[i] > 128)
            big++;
         if (c[i] > 100)
            c[i] = c[i];
      }
      // A way in changes the index.
      moved = 0;
      for (i = 0; i < 8; i += 2) {
         if (a[i] > 500)
            i--;
         moved += a[i];
      }
      // A way in points FSR0 at another element.
      other = 0;
      for (i = 0; i < 8; i++) {
         if (a[i] > 600)
            other += b[7 - i];
         other += a[i];
      }
      // A way in writes through the element.
      wrote = 0;
      for (i = 0; i < 8; i++) {
         if (a[i] == 999)
            a[i] = 0;
         if (a[i] > wrote)
            wrote = a[i];
      }
      a[4] = 999;
      // A way in calls.
      called = 0;
      for (i = 0; i < 8; i++) {
         if (a[i] == 12)
            bump();
         called += a[i];
         if (a[i] == 1200)
            bump();
      }
      if (tsum != 0 && tsum != 10)
         clean = 0;
   }
   while (1) ;
}
