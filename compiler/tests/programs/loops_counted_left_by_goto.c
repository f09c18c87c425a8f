// A byte-counting loop left by a goto to a place that reads the counter keeps counting up (the
// value read is the trips made so far); one left by a goto to a place that does not read it, and
// ends where nothing reads it, counts down.
// expect at_goto 4
// expect other 33
// levels 0 7 9 10 16
// parts PIC18F452 PIC16F877A PIC12F509
#device PIC18F452
typedef unsigned int8 u8;

u8 at_goto, other;

void main()
{
   u8 i, x;
   x = 0;
   for (i = 0; i < 10; i++) {
      x += 3;
      if (x > 12) goto out;
   }
   at_goto = 0;
   goto done;
out:
   at_goto = i;
done:
   for (i = 0; i < 10; i++) {
      x += 3;
      if (x > 30) goto next;
   }
   x = 0;
next:
   other = x;
   while (1) ;
}
