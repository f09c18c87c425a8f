// Timers, watchdog prescaler and CCP/PWM on a 16F877A: SETUP_TIMER_0 keeps OPTION_REG's RBPU and
// INTEDG, SET_TIMER1 writes the high byte first and GET_TIMER1 reads back what was set, Timer1 runs
// and counts, SETUP_TIMER_2 with its postscale and period, Timer0 and Timer1 overflow interrupts,
// SETUP_COUNTERS and SETUP_WDT moving the prescaler to the watchdog, SETUP_CCP1 in PWM mode driving
// C2, SET_PWM1_DUTY with constant and run-time 10-bit duties, and a CCP mode known only at run time
// setting C2's direction as a constant one does (compare toggle 2 an output, compare 10 an input).
// expect v_opt0 0xC1
// expect t1set:2 0x1234
// expect v_t1con 0x35
// expect t1moved 1
// expect v_t2con 0x0D
// expect v_pr2 0xC0
// expect v_t2con_var 0x3E
// expect t0ticks 3
// expect t1ticks 2
// expect v_optc 0xC8
// expect v_optw 0xCF
// expect v_ccpr1l 0x80
// expect v_ccp1con 0x0C
// expect v_ccpr1l_var 0x55
// expect v_ccp1con_var 0x1C
// expect v_trisc 0xFB
// expect v_tmr0 0x42
// expect tris_toggle 0xFB
// expect tris_compare_int 0xFF
// cycles 2000000
// levels 0 5 9 10
#include <16F877A.h>
#fuses HS,NOWDT,NOLVP
#use delay(clock=20000000)

#byte OPTION_REG = 0x81
#byte T1CON = 0x10
#byte T2CON = 0x12
#byte PR2 = 0x92
#byte CCPR1L = 0x15
#byte CCP1CON = 0x17
#byte TRISC = 0x87

int v_opt0, v_t1con, t1moved, v_t2con, v_pr2, v_t2con_var, t0ticks, t1ticks, v_optc, v_optw;
int v_ccpr1l, v_ccp1con, v_ccpr1l_var, v_ccp1con_var, v_trisc, v_tmr0, post, scale, mode, tris_toggle, tris_compare_int;
long t1set, t1a, t1b, duty;

#int_rtcc
void rtcc_tick(void)
{
   if (t0ticks < 3)
      t0ticks++;
}

#int_timer1
void timer1_tick(void)
{
   if (t1ticks < 2)
      t1ticks++;
   set_timer1(0xF000);
}

void main()
{
   setup_timer_0(RTCC_INTERNAL | RTCC_DIV_4);
   v_opt0 = OPTION_REG;
   set_timer1(0x1234);
   t1set = get_timer1();
   setup_timer_1(T1_INTERNAL | T1_DIV_BY_8);
   v_t1con = T1CON;
   t1a = get_timer1();
   delay_us(100);
   t1b = get_timer1();
   t1moved = t1b > t1a;
   setup_timer_2(T2_DIV_BY_4, 0xC0, 2);
   v_t2con = T2CON;
   v_pr2 = PR2;
   post = 8; scale = T2_DIV_BY_16;
   setup_timer_2(scale, 0xC0, post);
   v_t2con_var = T2CON;

   set_timer1(0xF000);
   enable_interrupts(INT_RTCC);
   enable_interrupts(INT_TIMER1);
   enable_interrupts(GLOBAL);
   while (t0ticks < 3 || t1ticks < 2) ;
   disable_interrupts(GLOBAL);

   setup_counters(RTCC_INTERNAL, WDT_18MS);
   v_optc = OPTION_REG;
   setup_wdt(WDT_2304MS);
   v_optw = OPTION_REG;

   setup_ccp1(CCP_PWM);
   set_pwm1_duty(512);
   v_ccpr1l = CCPR1L;
   v_ccp1con = CCP1CON;
   duty = 0x155;
   set_pwm1_duty(duty);
   v_ccpr1l_var = CCPR1L;
   v_ccp1con_var = CCP1CON;
   v_trisc = TRISC;
   mode = 10;
   setup_ccp1(mode);
   tris_compare_int = TRISC;
   mode = 2;
   setup_ccp1(mode);
   tris_toggle = TRISC;
   setup_timer_0(RTCC_EXT_L_TO_H);
   set_rtcc(0x42);
   v_tmr0 = get_rtcc();
   while (1);
}
