// Pin and Timer 0 built-ins on a 12F509: directions through the @TRIS_B shadow and the TRIS
// instruction (a pin made an input again reads the level driven on it, not its latch), a whole port
// through SET_TRIS_B and OUTPUT_B, Timer 0 counting edges on GP2 after SETUP_COUNTERS, with the
// prescaler, and SETUP_TIMER_0 and SETUP_WDT leaving the counter on the instruction clock.
// stimulus gpio4 1 1 3000 0
// stimulus gpio3 1 1
// stimulus gpio2 20000 1 20100 0 20200 1 20300 0 20400 1 20500 0 20600 1 20700 0 20800 1 20900 0
// expect v_out 0x11
// expect v_float 0
// expect v_input 1
// expect v_port 0x03
// expect edges 5
// expect prescaled 1
// expect running 1
// expect after_wdt 1
// expect back 0x02
// cycles 40000
// levels 0 5 9 10
#include <12F509.h>
#fuses INTRC,NOWDT,NOMCLR

#byte GPIO = 6

int v_out, v_float, v_input, v_port, edges, prescaled, running, after_wdt, back, i, t;

void main()
{
   output_high(PIN_B0);
   output_low(PIN_B1);
   output_high(PIN_B4);
   v_out = GPIO & 0x13;
   output_float(PIN_B4);
   while (input(PIN_B4)) ;   // the latch stays high; the pin follows the stimulus from cycle 3000
   v_float = input(PIN_B4);
   v_input = input(PIN_B3);
   set_tris_b(0x3C);
   GPIO = 0x03;
   v_port = GPIO & 0x03;

   setup_counters(RTCC_EXT_L_TO_H, RTCC_DIV_1);
   set_rtcc(0);
   while (get_rtcc() < 5) ;
   for (i = 0; i < 250; i++) ;
   edges = get_rtcc();

   setup_counters(RTCC_INTERNAL, RTCC_DIV_256);
   set_timer0(0);
   for (i = 0; i < 100; i++) ;
   t = get_timer0();
   prescaled = t >= 1 && t <= 8;

   setup_timer_0(RTCC_INTERNAL | RTCC_DIV_1);
   set_rtcc(0);
   for (i = 0; i < 10; i++) ;
   t = get_rtcc();
   running = t > 20;

   setup_wdt(WDT_2304MS);
   set_rtcc(0);
   for (i = 0; i < 10; i++) ;
   t = get_rtcc();
   after_wdt = t > 20;
   output_b(0x02);
   back = GPIO & 0x03;
   while (1) ;
}
