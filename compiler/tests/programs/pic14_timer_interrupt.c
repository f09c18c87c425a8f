// A timer 0 interrupt handler runs beside main on a part of four pages (the 16F877A, W kept in 0x7F)
// and on one of two (the 16F648A, W kept in the RAM every bank shares): both read one constant table
// and call one function,
// main's sums and locals survive every interrupt, and the handler counts its own runs.
// expect ticks 100
// expect hsum 36
// expect bad 0
// expect done 1
// expect wide:2 0x1234
// cycles 400000
// levels 0 5 9 10 11
// parts PIC16F877A PIC16F648A
#device PIC16F877A
#fuses HS,NOWDT,NOLVP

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
