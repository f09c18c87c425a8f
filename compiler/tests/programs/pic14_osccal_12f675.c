// A 12F675 on its internal oscillator: the start-up code loads OSCCAL from the RETLW in the last
// program word, which no code takes (the #rom here stands in for the factory word, which gpsim's
// image lacks), and a timer interrupt runs beside main.
// expect cal 0x88
// expect ticks 10
// expect sum:2 0x0123
// cycles 200000
// levels 0 5 9 10
#device PIC12F675
#fuses INTRC_IO,NOWDT
#rom 0x3FF = {0x3488}

#byte INTCON = 0x0B
#byte OPTION_REG = 0x81
#byte OSCCAL = 0x90

int cal, ticks;
long sum;

#int_timer0
void tick(void)
{
   if (ticks < 10)
      ticks++;
}

void main() {
   cal = OSCCAL;
   sum = 0x0100;
   sum += 0x23;
   OPTION_REG = 0x88;
   INTCON = 0xA0;
   while (ticks < 10) ;
   INTCON = 0;
   while (1) ;
}
