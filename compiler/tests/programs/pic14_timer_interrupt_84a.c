// A timer 0 interrupt handler on a 16F84A (banks 0 and 1 only, W and STATUS saved in bank 0 whichever
// bank was selected; gpsim has no 16F84A and runs the 16F84, whose map is the same): both read one
// constant table and call one function,
// main's sums and locals survive every interrupt, and the handler counts its own runs.
// expect ticks 100
// expect hsum 36
// expect bad 0
// expect done 1
// expect wide:2 0x1234
// cycles 400000
// levels 0 5 9 10 11
// gpsim p16f84
#device PIC16F84A
#fuses HS,NOWDT

#byte INTCON = 0x0B
#byte OPTION_REG = 0x81

const int tab[8] = {1, 2, 3, 4, 5, 6, 7, 8};
int ticks, hsum, bad, done;
long wide;

int both(int v)
{
   int twice;
   twice = v + v;
   return twice + 1;
}

#int_timer0
void tick(void)
{
   int k, s;
   s = 0;
   for (k = 0; k < 8; k++)
      s += tab[k];
   hsum = s;
   if (both(s) != 73)
      hsum = 0xEE;
   if (ticks < 100)
      ticks++;
}

long twist(long v)
{
   return v + 0x1111;
}

void main() {
   int i;
   long s;
   OPTION_REG = 0x88;
   INTCON = 0xA0;
   while (ticks < 100) {
      s = 0;
      for (i = 0; i < 8; i++)
         s += tab[i];
      s = twist(s);
      if (s != 0x1135)
         bad++;
      if (both(i) != 17)
         bad++;
   }
   INTCON = 0;
   wide = twist(0x0123);
   done = 1;
   while (1) ;
}
