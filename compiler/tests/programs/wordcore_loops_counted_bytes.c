// Loops counting a byte on the 14-bit and 12-bit cores, from level 7 on counted down with DECFSZ
// where the counter only counts the trips (up to a bound by SUBLW or SUBWF, up to a value by XORLW,
// down to 0) and tested at the end where the first test passes; beside them the loops that must
// keep their counter: read after the loop or after a goto out of it, read in the body, read through a pointer, a bound
// changed in the body, break and continue, nested loops, a global, a static and a volatile counter,
// a parameter counted down, a start past the bound (no trip), a wrap round, a body that reads the
// carry an addition left and counters in the second bank of the 14-bit core.
// expect trips:2 580
// expect after 13
// expect bounded 6
// expect broken 102
// expect continued 4
// expect nested 80
// expect global_i 6
// expect down 73
// expect carried 0x18
// expect counted 21
// expect stat_trips 9
// expect far_trips 7
// levels 0 7 9 10 16
// parts PIC16F877A PIC12F509 PIC16F505
#device PIC16F877A
typedef unsigned int8 u8;
typedef unsigned int16 u16;

u16 trips;
u8 after, bounded, broken, continued, nested, global_i, down, carried, counted, stat_trips, far_trips;
volatile u8 vol_i;
#ifdef __QOE__
u8 fill[70];  // bank 0 full: the locals of main and far lie in the second bank
#endif

// A parameter counted down to 0, and a local counted up whose function returns at once.
void countdown(u8 n)
{
   while (n != 0) {
      counted++;
      n--;
   }
}

void times(u8 v)
{
   u8 i;
   for (i = 0; i < 5; i++) counted += v;
}

// A static counter keeps its value from call to call.
void statics(void)
{
   static u8 s;
   for (s = 0; s < 3; s++) stat_trips++;
}

// Counters of their own in the second bank on the 14-bit core, the loop's body in bank 0.
void far(void)
{
   u8 a, b;
   for (a = 0; a < 4; a++) far_trips++;
   for (b = 5; b != 8; b++) far_trips++;
#ifdef __QOE__
   fill[0] = far_trips;
#endif
}

void main()
{
   u8 i, k, x;
   u8 *p;

   // Only the trips counted: DECFSZ.
   trips = 0;
   for (i = 0; i < 10; i++) trips += 3;
   for (i = 2; i <= 6; i++) trips += 100;
   for (i = 0; i != 7; i++) trips++;
   x = 5;
   while (x != 0) {
      trips += 2;
      x--;
   }
   // The counter read after the loop, and in the body.
   for (i = 0; i < 9; i++) trips++;
   after = i;
   for (i = 0; i < 3; i++) trips += i;
   // A goto out of the body to where the counter is read.
   x = 0;
   for (i = 0; i < 10; i++) {
      x += 3;
      if (x > 12) goto out;
   }
   after = 0;
   goto done;
out:
   after += i;
done:
   // A bound the body changes.
   x = 10;
   bounded = 0;
   for (i = 0; i < x; i++) {
      if (i == 3) x = 6;
      bounded++;
   }
   // break, with the counter read after and not.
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
      for (x = 0; x < 5; x++) nested++;
   for (i = 0; i < 4; i++)
      for (x = 0; x < i; x++) nested += 10;
   // A global counter keeps its end value; a volatile one is read each time.
   for (global_i = 0; global_i < 6; global_i++) trips++;
   for (vol_i = 0; vol_i < 5; vol_i++) trips++;
   // The counter read through a pointer in the body.
   p = &k;
   for (k = 0; k < 5; k++) trips += *p;
   // No trip, and a wrap round past 255.
   down = 0;
   for (i = 9; i < 4; i++) down += 100;
   for (i = 250; i != 5; i++) down++;
   // Counting down to 0, the counter read in the body.
   for (i = 10; i != 0; i--) down += i;
   for (i = 3; i > 0; i--) down++;
   for (i = 4; i != 0; i--) down = down + 1;
   // A body whose first test reads the carry the addition before it left.
   carried = 0;
   x = 0xF0;
   for (i = 0; i < 4; i++) {
      x += 0x20;
      if (x < 0x20) carried += 0x10;
      carried += 2;
   }
   counted = 0;
   countdown(6);
   times(3);
   stat_trips = 0;
   statics();
   statics();
   statics();
   far_trips = 0;
   far();
   while (1) ;
}
