// A timer 0 interrupt enabled, disabled and cleared through the built-ins; the external edges set.
// expect same 1
// expect enough 1
// expect flag 0
// expect ie 0
// expect edges 0xA5
// cycles 300000
// levels 0 9 10
#device PIC18F452
#define GLOBAL 0xF2C0
#define INT_TIMER0 0xF220

#byte INTCON = 0xFF2
#byte INTCON2 = 0xFF1
#byte T0CON = 0xFD5

int ticks, snap, after, same, enough, flag, ie, edges, i, j;

#int_timer0
void tick(void)
{
   ticks++;
}

void main()
{
   T0CON = 0xC8;
   enable_interrupts(INT_TIMER0);
   enable_interrupts(GLOBAL);
   while (ticks < 5) ;
   disable_interrupts(INT_TIMER0);
   snap = ticks;
   for (i = 0; i < 10; i++)
      for (j = 0; j < 100; j++) ;
   after = ticks;
   same = after == snap;
   enough = snap >= 5;
   while ((INTCON & 0x04) == 0) ;
   clear_interrupt(INT_TIMER0);
   flag = INTCON & 0x04;
   disable_interrupts(GLOBAL);
   ie = INTCON & 0xE0;
   ext_int_edge(0);
   ext_int_edge(2, 0);
   ext_int_edge(1, 1);
   edges = INTCON2;
   while (1) ;
}
