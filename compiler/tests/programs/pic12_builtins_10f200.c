// Built-ins on a 10F200 (GPIO at file 6, 16 bytes of RAM in one bank): pins through the @TRIS_B
// shadow, GP2 an output only once SETUP_TIMER_0 takes Timer 0 off the T0CKI pin, SETUP_COUNTERS
// with the prescaler on the watchdog, READ_BANK/WRITE_BANK on bank 0 and RESET_CPU keeping OSCCAL.
// stimulus gpio3 1 1
// expect v_pins 0x05
// expect v_gp3 1
// expect counted 1
// expect banked 0x3C
// expect cell 0x3C
// expect runs 2
// expect osc_after 0x24
// levels 0 5 9 10
#include <10F200.h>
#fuses NOWDT,NOMCLR

#byte GPIO = 6
#byte OSCCAL = 5

int v_pins, v_gp3, counted, banked, runs, osc_after, mark, t, cell;
#locate cell = 0x1C

void main()
{
   if (mark != 0xA5) {
      runs = 1;
      setup_timer_0(RTCC_INTERNAL | RTCC_DIV_1);
      output_high(PIN_B0);
      output_low(PIN_B1);
      output_high(PIN_B2);
      v_pins = GPIO & 0x07;
      v_gp3 = input(PIN_B3);
      setup_counters(RTCC_INTERNAL, WDT_18MS);
      set_rtcc(0);
      for (t = 0; t < 10; t++) ;
      counted = get_rtcc() > 20;
      write_bank(0, 12, 0x3C);
      banked = read_bank(0, 12);
      OSCCAL = 0x24;
      mark = 0xA5;   // W holds something else than OSCCAL at the reset
      reset_cpu();
   }
   runs++;
   osc_after = OSCCAL;
   while (1) ;
}
