// A local copied into a global at its end while an interrupt writes that global: the local keeps
// its own byte, so the interrupt's writes do not reach the sum.
// expect shared 0x2C
// expect enough 1
// cycles 400000
// levels 0 9 10 16
#device PIC18F452
#define GLOBAL 0xF2C0
#define INT_TIMER0 0xF220

#byte T0CON = 0xFD5

unsigned int8 shared, busy, ticks, enough;

#int_timer0
void tick(void)
{
   ticks++;
   if (busy)
      shared = 0x55;
}

void main()
{
   unsigned int8 v, i, j;
   T0CON = 0xC8;
   enable_interrupts(INT_TIMER0);
   enable_interrupts(GLOBAL);
   busy = 1;
   v = 0;
   for (i = 0; i < 100; i++) {
      v += 3;
      for (j = 0; j < 20; j++) ;
   }
   busy = 0;
   shared = v;
   disable_interrupts(GLOBAL);
   enough = ticks >= 5;
   while (1) ;
}
