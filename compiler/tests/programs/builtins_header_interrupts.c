// The part header's constants drive the interrupt built-ins: Timer1 interrupts run until they are
// disabled, its flag is cleared through the enable constant, and PIN_ constants reach the pins.
// expect enough 1
// expect still 1
// expect flag 0
// expect ie 0
// expect lat 1
// cycles 600000
// levels 0 9 10
#include <18F452.h>

#byte T1CON = 0xFCD
#byte PIR1 = 0xF9E
#byte PIE1 = 0xF9D
#byte LATB = 0xF8A

int ticks, snap, enough, still, flag, ie, lat, i, j;

#int_timer1
void tick(void)
{
   ticks++;
}

void main()
{
   T1CON = 0x01;
   enable_interrupts(INT_TIMER1);
   enable_interrupts(GLOBAL);
   while (ticks < 2) ;
   disable_interrupts(INT_TIMER1);
   snap = ticks;
   enough = snap >= 2;
   for (i = 0; i < 100; i++)
      for (j = 0; j < 100; j++) ;
   still = ticks == snap;
   while ((PIR1 & 0x01) == 0) ;
   clear_interrupt(INT_TIMER1);
   flag = PIR1 & 0x01;
   ie = PIE1 & 0x01;
   output_high(PIN_B3);
   lat = (LATB >> 3) & 1;
   disable_interrupts(GLOBAL);
   while (1) ;
}
