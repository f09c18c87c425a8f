// INPUT reads a pin that gpsim drives high and low at set cycles; EXT_INT_EDGE picks the falling
// edge of INT0, so the rising edge does not interrupt and the falling one does.
// stimulus portb1 3000 1 9000 0
// stimulus portb0 20000 1 40000 0
// expect saw_high 1
// expect saw_low 1
// expect order 1
// expect edges 1
// expect level_at_edge 0
// expect before_fall 0
// cycles 120000
// levels 0 9 10
#device PIC18F452
#define PIN_B0 31752
#define PIN_B1 31753
#define GLOBAL 0xF2C0
#define INT_EXT 0xF210
#define H_TO_L 0

#byte PORTB = 0xF81

int saw_high, saw_low, order, edges, level_at_edge, before_fall, k;
long wait;

#int_ext
void falling(void)
{
   edges++;
   level_at_edge = PORTB & 1;
}

void main()
{
   edges = 0;
   output_float(PIN_B0);
   ext_int_edge(0, H_TO_L);
   clear_interrupt(INT_EXT);
   enable_interrupts(INT_EXT);
   enable_interrupts(GLOBAL);
   while (!input(PIN_B1)) ;
   saw_high = 1;
   while (input(PIN_B1)) ;
   saw_low = 1;
   order = saw_high;
   while (!input(PIN_B0)) ;
   for (wait = 0; wait < 500; wait++) ;
   before_fall = edges;
   while (edges == 0) ;
   while (1) ;
}
