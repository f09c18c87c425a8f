// An interrupt that no handler of its own takes goes to the #int_default routine: timer 0 has no
// handler, so its interrupts run the default routine, which clears the flag itself; the external
// interrupt's handler never runs, and main's values survive every interrupt.
// expect ticks 0
// expect others 12
// expect sum:2 3000
// cycles 300000
// levels 0 5 9 10
#device PIC16F877A
#fuses HS,NOWDT,NOLVP

#byte INTCON = 0x0B
#byte OPTION_REG = 0x81

int ticks, others;
long sum;

#int_ext
void edge(void)
{
   ticks++;
}

#int_default
void fallback(void)
{
   if (others < 12)
      others++;
   INTCON &= 0xFB;
}

void main() {
   int i, j;
   OPTION_REG = 0x88;
   INTCON = 0xB0;
   sum = 0;
   for (j = 0; j < 10; j++)
      for (i = 0; i < 100; i++)
         sum += 3;
   while (others < 12) ;
   INTCON = 0;
   while (1) ;
}
