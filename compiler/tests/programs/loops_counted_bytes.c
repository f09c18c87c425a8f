// Loops counting a byte, from level 7 on counted down with DECFSZ where the counter only counts the
// trips, walked by FSR0 where it indexes one-byte elements, and tested at the end where the first
// test passes; beside them the loops that must keep their counter: read after the loop, written or
// read through a pointer, a bound changed in the body, break and continue, nested loops, counters
// of two bytes, a global and a volatile counter, a start past the bound (no trip) and a wrap round.
// expect trips:2 543
// expect sum:2 162
// expect after 9
// expect wide:2 300
// expect bounded 6
// expect broken 102
// expect continued 4
// expect nested:2 80
// expect global_i 6
// expect vol_trips 5
// expect pointer_sum 10
// expect none 0
// expect wrapped 11
// expect down 58
// expect elements:2 111
// expect last 4
// expect shifted:2 225
// expect calls:2 4
// expect skipped 37
// expect copy+9 4
// levels 0 9 10 16
#device PIC18F452
#fuses HS,NOWDT,NOLVP
typedef unsigned int8 u8;
typedef unsigned int16 u16;

u8 data[10] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3};
u8 copy[10];
u16 trips, sum, nested, wide, elements, shifted, calls;
u8 after, bounded, broken, continued, global_i, wrapped, down, pointer_sum, last, skipped, none;
volatile u8 vol_i;
u8 vol_trips;

u8 twice(u8 v) { calls++; return v + v; }

// A counter of the function's own that ends it: the element walk ends at a return.
u16 total(u8 n)
{
   u8 i;
   u16 s;
   s = 0;
   for (i = 0; i < 10; i++) s += data[i] * n;
   return s;
}

void main()
{
   u8 i, j, k, n, x;
   u8 *p;
   u16 q;

   // Only the trips counted: DECFSZ.
   trips = 0;
   for (i = 0; i < 10; i++) trips += 3;
   for (i = 2; i <= 6; i++) trips += 100;
   for (i = 0; i != 7; i++) trips++;
   // The counter read after the loop: it ends at the bound.
   sum = 0;
   for (i = 0; i < 10; i++) sum += i;
   after = i;
   for (i = 3; i <= 254; i++) wide++;
   after += i;
   // A bound the body changes.
   n = 10;
   bounded = 0;
   for (i = 0; i < n; i++) {
      if (i == 3) n = 6;
      bounded++;
   }
   // break, with the counter read after and not.
   broken = 0;
   x = 0;
   for (i = 0; i < 20; i++) {
      if (x > 40) break;
      x += 7;
   }
   broken = i;
   for (i = 0; i < 20; i++) {
      if (x > 90) break;
      x += 9;
   }
   broken += x;
   // continue, the counter not read in the body.
   continued = 0;
   x = 0x5A;
   for (i = 0; i < 8; i++) {
      if (x & 1) {
         x >>= 1;
         continue;
      }
      continued++;
      x >>= 1;
   }
   // Nested loops, the inner bound fixed and the outer counter read by the inner bound.
   nested = 0;
   for (i = 0; i < 4; i++)
      for (j = 0; j < 5; j++) nested++;
   for (i = 0; i < 4; i++)
      for (j = 0; j < i; j++) nested += 10;
   // Two-byte counter.
   wide = 0;
   for (q = 0; q < 300; q++) wide++;
   // A global counter keeps its end value; a volatile one is read each time.
   for (global_i = 0; global_i < 6; global_i++) trips++;
   vol_trips = 0;
   for (vol_i = 0; vol_i < 5; vol_i++) vol_trips++;
   // The counter read through a pointer in the body.
   p = &k;
   pointer_sum = 0;
   for (k = 0; k < 5; k++) pointer_sum += *p;
   // No trip, and a wrap round past 255.
   none = 0;
   for (i = 9; i < 4; i++) none++;
   wrapped = 0;
   for (i = 250; i != 5; i++) wrapped++;
   // Counting down to 0.
   down = 0;
   for (i = 10; i != 0; i--) down += i;
   for (i = 3; i > 0; i--) down++;
   // Elements walked: i, i + 1 and i - 1; the counter read after; a second read of the element;
   // a store; a call in the body; a break after the read.
   elements = 0;
   for (i = 0; i < 10; i++) elements += data[i];
   for (i = 0; i < 9; i++) elements += data[i + 1];
   for (i = 1; i < 10; i++) elements += data[i - 1];
   for (i = 0; i < 10; i++) {
      x = data[i];
      if (x > 4) break;
   }
   last = i;
   shifted = 0;
   for (i = 0; i < 10; i++) shifted += data[i] * data[i];
   for (i = 0; i < 10; i++) copy[i] = data[i] + 1;
   calls = 0;
   for (i = 0; i < 4; i++) shifted += twice(data[i]);
   skipped = 0;
   for (i = 0; i < 10; i++) {
      x = data[i];
      if (x == 1) continue;
      skipped += x;
   }
   sum += total(2) + total(1);
   while (1) ;
}
