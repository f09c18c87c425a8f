// Calling an interrupt handler from main sets its interrupt flag instead of calling it: the handler
// then runs through the interrupt entry once interrupts are on.
// expect ticks 10
// expect done 1
// levels 0 9 11
#device PIC18F452
#fuses HS,NOWDT,NOLVP

#byte INTCON = 0xFF2
#byte T0CON = 0xFD5

int ticks, done;

#int_timer0
void tick(void) { if (ticks < 10) ticks++; }

void main() {
   tick();
   T0CON = 0xC8;
   INTCON = 0xA0;
   while (ticks < 10) ;
   INTCON = 0;
   done = 1;
   while (1) ;
}
